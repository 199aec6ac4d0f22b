#pragma once

#include "core/date_text.h"

#include <QDate>
#include <QDateTime>
#include <QWidget>

#include <optional>

class QCalendarWidget;
class QFrame;
class QLabel;
class QLineEdit;
class QToolButton;

namespace core {
class Clock;
}

namespace automation {

// Two-digit day, "/", two-digit month, "/", the year.
QString formatDayMonthYear(const QDate &date);

// A date typed (in the language's order, marks and digits; DD/MM/YYYY where it has no numeric
// short format) or picked from a pop-up calendar. Only a complete date from today on is
// reported; the owner keeps the last one and hands it back with setValue.
class ScheduleDateField : public QWidget {
    Q_OBJECT
public:
    // Below this much room under the field the calendar opens above it.
    static constexpr int roomNeededBelow = 340;
    static constexpr int calendarWidth = 300;
    static constexpr int lastDayOffset = 1825;
    static constexpr int iconSize = 18;

    ScheduleDateField(const core::Clock &clock, std::optional<QDateTime> value, QWidget *parent = nullptr);

    void setValue(const std::optional<QDateTime> &value);
    void setShowError(bool show);

    QLineEdit *textField() const { return m_text; }
    QToolButton *calendarButton() const { return m_button; }
    QCalendarWidget *calendar() const { return m_calendar; }
    bool isCalendarOpen() const;
    bool calendarOpensAbove() const { return m_showAbove; }
    QString errorText() const;

    void toggleCalendar();

Q_SIGNALS:
    // A day at 00:00 local time.
    void dateChanged(const QDateTime &date);

protected:
    void changeEvent(QEvent *event) override;

private:
    void onEdited(const QString &text);
    void pick(const QDate &day);
    void refreshLook();
    void greyOutOfRange(const QDate &first, const QDate &last);
    void fitDayNames();
    void markWeekend();
    void placeButtonRoom();
    void applyPattern();
    QDate today() const;

    const core::Clock &m_clock;
    core::DateFieldPattern m_pattern;
    std::optional<QDateTime> m_value;
    bool m_showError = false;
    bool m_showAbove = false;
    std::optional<QString> m_ownError;
    QLineEdit *m_text;
    QToolButton *m_button;
    QLabel *m_error;
    QFrame *m_popup;
    QCalendarWidget *m_calendar;
};

// A two-digit number (hour or minute) that reports its clamped value on Enter or focus loss.
class TwoDigitField : public QWidget {
    Q_OBJECT
public:
    TwoDigitField(int value, int maximum, const QString &hint, QWidget *parent = nullptr);

    void setValue(int value);
    QLineEdit *textField() const { return m_text; }

Q_SIGNALS:
    void valueChanged(int value);

private:
    void commit();

    int m_value;
    int m_maximum;
    QLineEdit *m_text;
};

} // namespace automation
