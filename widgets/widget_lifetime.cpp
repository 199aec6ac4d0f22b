/*
 * Removes widgets by way of the event loop, singly or from the front of a layout.
 */
#include "widgets/widget_lifetime.h"

#include <QLayout>
#include <QWidget>

namespace widgets {

void discardLater(QWidget *widget)
{
    if (!widget)
        return;
    widget->setObjectName(QString());
    widget->hide();
    widget->deleteLater();
}

void discardLayoutItems(QLayout *layout, int keepLast)
{
    while (layout->count() > keepLast) {
        QLayoutItem *item = layout->takeAt(0);
        // A spacer has no widget; the null is ignored.
        discardLater(item->widget());
        delete item;
    }
}

} // namespace widgets
