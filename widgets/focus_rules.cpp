#include "widgets/focus_rules.h"

#include "widgets/setting_wheel.h"

#include "platform/app_event_hub.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QScrollArea>

namespace widgets {

namespace {

constexpr char panelMark[] = "kestravaPanelFocusRules";

void applyTo(QWidget *part)
{
    if (qobject_cast<QComboBox *>(part)) {
        takeWheelOnlyWithFocus(part);
    } else if (qobject_cast<QAbstractButton *>(part) || qobject_cast<QScrollArea *>(part)) {
        // A click on a button also offers the focus to the scroll area around it.
        if (part->focusPolicy() & Qt::ClickFocus)
            part->setFocusPolicy(Qt::TabFocus);
    }
}

bool insidePanel(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (w->property(panelMark).toBool())
            return true;
    return false;
}

// Rows and buttons that a panel builds later (a list rebuilt after an edit) follow the same rules:
// every widget is polished once before it is first shown.
bool laterPartPolished(QObject *watched, QEvent *)
{
    if (!watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    if ((qobject_cast<QAbstractButton *>(widget) || qobject_cast<QComboBox *>(widget)
            || qobject_cast<QScrollArea *>(widget))
        && insidePanel(widget))
        applyTo(widget);
    return false;
}

} // namespace

void applyPanelFocusRules(QWidget *panel)
{
    // Stays for the rest of the program; the hub, and with it the listener, goes with the application.
    static platform::AppEventSubscription laterParts;
    if (!laterParts)
        laterParts = platform::subscribeAppEvents({ QEvent::Polish }, laterPartPolished);
    panel->setProperty(panelMark, true);
    QList<QWidget *> parts = panel->findChildren<QWidget *>();
    parts.prepend(panel);
    for (QWidget *part : std::as_const(parts))
        applyTo(part);
}

} // namespace widgets
