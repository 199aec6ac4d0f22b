#include "widgets/focus_rules.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QScrollArea>

namespace widgets {

namespace {

// Ignoring the wheel in a filter hands it on to the parents, as a widget that ignores it would.
class WheelOnlyWithFocus : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Wheel && !static_cast<QWidget *>(watched)->hasFocus()) {
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void applyPanelFocusRules(QWidget *panel)
{
    QList<QWidget *> parts = panel->findChildren<QWidget *>();
    parts.prepend(panel);
    for (QWidget *part : std::as_const(parts)) {
        if (qobject_cast<QComboBox *>(part)) {
            // Not WheelFocus: the wheel would give the drop-down the focus before it turns it.
            part->setFocusPolicy(Qt::StrongFocus);
            part->installEventFilter(new WheelOnlyWithFocus(part));
        } else if (qobject_cast<QAbstractButton *>(part) || qobject_cast<QScrollArea *>(part)) {
            // A click on a button also offers the focus to the scroll area around it.
            if (part->focusPolicy() & Qt::ClickFocus)
                part->setFocusPolicy(Qt::TabFocus);
        }
    }
}

} // namespace widgets
