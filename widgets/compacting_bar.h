#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QAbstractButton;

namespace widgets {

// A bar whose parts have a shorter form (an icon without its text, a count without its label)
// and take it in turn when the bar runs out of room, the first added first; they take their
// full form back, last first, as the room returns. Every part stays whole and within reach, its
// full text in its tooltip; no text is cut and nothing scrolls sideways.
class CompactingBar : public QObject {
    Q_OBJECT
public:
    // The part's width in either form, and the switch between them.
    struct Part {
        QPointer<QWidget> widget;
        std::function<int(bool compact)> width;
        std::function<void(bool compact)> setCompact;
    };

    // Watches `bar`, whose layout holds the parts (directly or in rows of their own).
    explicit CompactingBar(QWidget *bar);

    void add(Part part);
    // A push button, tool button or check box: its icon (or box) alone, its text as its tooltip.
    void addButton(QAbstractButton *button);
    void clear();

    // How many parts show their shorter form now.
    int compactCount() const { return m_compact; }
    // Chooses the forms for the bar's width now.
    void refit();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_bar;
    QList<Part> m_parts;
    int m_compact = 0;
    bool m_fitting = false;
};

// A button's text; in its shorter form the button shows its icon alone and the text as its
// tooltip.
void setButtonCompact(QAbstractButton *button, bool compact);
bool isButtonCompact(const QAbstractButton *button);
// The text a button shows in its full form.
QString fullButtonText(const QAbstractButton *button);

} // namespace widgets
