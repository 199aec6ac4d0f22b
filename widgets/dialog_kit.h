#pragma once

#include <QColor>
#include <QFont>
#include <QFrame>
#include <QString>

class QAbstractButton;
class QDialog;
class QLabel;
class QPushButton;
class QScrollArea;
class QWidget;

// The parts every dialog and panel builds from, so that they look alike.
namespace widgets {

// The theme's push-button styles; the application's style sheet draws each variant.
enum class ButtonVariant { outlined, text, filled, danger };

// Button, action and tab texts show "&" as itself.
QString escapedMnemonic(QString text);

// A button of the variant with `text` as it is; it never becomes the dialog's default button.
QPushButton *makeButton(const QString &text, ButtonVariant variant, QWidget *parent);
void setButtonVariant(QPushButton *button, ButtonVariant variant);
// Makes `button` its dialog's confirming button (Save, Add, Create): Enter presses it from the
// dialog's fields. Enter on a focused button presses that button instead, and Esc still cancels.
// Of several confirming buttons (one per tab), the one on screen answers.
void setConfirmingButton(QPushButton *button);
// A field whose Enter has an action of its own: it does not confirm the dialog.
void keepEnterInField(QWidget *field);

// A dialog whose size its content decides, called once it is built: the window manager offers
// no maximise button and no resizing, and the dialog stays wide enough for its title in the title
// bar. Bounds the dialog set on its own width and height hold (a fixed width stays); within
// them it takes its content's size, and follows the content when it grows (a check message).
void makeFixedSize(QDialog *dialog);
// The width a title bar needs for `title`: the text, the window's icon and its close button.
int titleBarWidth(const QString &title, const QWidget *dialog);
// A button's text as it is; a button that shows its icon alone keeps it as its tooltip.
void setButtonText(QAbstractButton *button, const QString &text);
// A filled button in colours of its own (green for "on", amber for a warning), drawn like the
// theme's filled buttons.
void setButtonColors(QPushButton *button, const QColor &background, const QColor &text);

// A one-pixel line in the theme's line colour, which it follows when the theme changes.
class Divider : public QFrame {
    Q_OBJECT
public:
    explicit Divider(QWidget *parent = nullptr, Qt::Orientation orientation = Qt::Horizontal);

protected:
    void paintEvent(QPaintEvent *event) override;
};
QFrame *makeDivider(QWidget *parent);

// A label showing text as it is (names, addresses): never rich text. A pixel size of 0 keeps
// the font's own size.
QLabel *makePlainLabel(const QString &text, QWidget *parent, int pixelSize = 0, QFont::Weight weight = QFont::Normal);
// A dialog or section heading: semi-bold, 18 px.
QLabel *makeHeading(const QString &text, QWidget *parent);

// A frameless, resizable scroll area that lets the dialog's own background show through. It takes
// no keyboard focus of its own: a page that has nothing else to focus sets a policy again.
QScrollArea *makeScrollArea(QWidget *parent);

// The small line with an information icon, in the secondary text colour.
QWidget *makeInfoLine(const QString &text, QWidget *parent);

// `font` at `factor` times the size of `reference`, in the unit `reference` is sized in: the
// application's font is sized in pixels, where the point size reads -1.
QFont withRelativeSize(QFont font, const QFont &reference, qreal factor);

} // namespace widgets
