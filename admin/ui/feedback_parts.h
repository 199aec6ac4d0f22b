#pragma once

#include <QColor>
#include <QPushButton>
#include <QTimer>

class QBoxLayout;
class QLabel;
class QPlainTextEdit;
class QScrollArea;

namespace widgets {
class CompactIconButton;
}

// Small pieces the feedback dialogs share.
namespace admin {

// A push button that shows a small turning arc instead of its text while busy; it is disabled
// meanwhile.
class BusyButton : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;

    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QTimer m_turn;
    int m_angle = 0;
    bool m_busy = false;
    bool m_turnConnected = false;
};

// A bold text on its colour at 12 %, bordered at 40 % (the ticket's state).
class StatusBadge : public QWidget {
    Q_OBJECT
public:
    explicit StatusBadge(QWidget *parent = nullptr);
    void set(const QString &text, const QColor &color);
    QString text() const { return m_text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QColor m_color;
};

// Text typed or pasted beyond `maxLength` characters is cut back.
void limitPlainText(QPlainTextEdit *field, int maxLength);
// A field `lines` text lines high.
void setHeightInLines(QPlainTextEdit *field, int lines);

// The header row of a feedback dialog: the title, then `extra` buttons, then the close button
// that rejects `dialog`; a divider follows.
struct DialogHeader {
    QLabel *title;
    widgets::CompactIconButton *close;
};
DialogHeader addDialogHeader(QBoxLayout *column, class QDialog *dialog, const QList<QWidget *> &extra = {});

// A frameless scroll area over the dialog's background, scrolling up and down only.
QScrollArea *makeBodyScroll(QWidget *parent);

// Style sheet of a selectable chip: tinted and primary-bordered when selected.
QString feedbackChipStyle(bool selected, const QColor &primary, const QColor &outline);

} // namespace admin
