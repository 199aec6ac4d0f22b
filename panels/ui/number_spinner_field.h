#pragma once

#include "panels/spinner_number.h"

#include <QWidget>

#include <chrono>
#include <functional>

class QLineEdit;
class QTimer;
class QToolButton;

namespace panels {

// Holding an arrow: one step at once, then a pause, then steady repeats.
struct SpinnerTimings {
    std::chrono::milliseconds repeatDelay { 400 };
    std::chrono::milliseconds repeatInterval { 80 };
};

// A compact number box with an up and a down arrow. It only normalises what is typed or stepped
// and hands the text to its owner, which keeps the value. Every arrow step is handed on; a typed
// number only when it differs from the value last handed on or given (Enter, then leaving the
// field, hands it on once; leaving without typing hands on nothing). Esc drops what was typed.
class NumberSpinnerField : public QWidget {
    Q_OBJECT
public:
    NumberSpinnerField(const QString &text, SpinnerRange range, std::function<void(const QString &)> onCommitted,
        QWidget *parent = nullptr, SpinnerTimings timings = {});

    // The owner's new value; shown unless the operator is typing.
    void setText(const QString &text);
    QString shownText() const;
    QLineEdit *editor() const { return m_edit; }
    QToolButton *upArrow() const { return m_up; }
    QToolButton *downArrow() const { return m_down; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void stepValue(int direction);
    void commitText();
    void startHold(int direction);
    void stopHold();
    void report(const QString &text);
    bool isCommitted(const QString &text) const;

    QString m_text;
    // The value the owner has: what it gave last, or what was handed to it since.
    QString m_committed;
    // Handing a value on; what the owner gives meanwhile is its answer to it.
    bool m_reporting = false;
    SpinnerRange m_range;
    std::function<void(const QString &)> m_onCommitted;
    SpinnerTimings m_timings;
    QLineEdit *m_edit;
    QToolButton *m_up;
    QToolButton *m_down;
    QTimer *m_repeatDelayTimer;
    QTimer *m_repeatTimer;
    int m_holdDirection = 0;
    bool m_focused = false;
};

} // namespace panels
