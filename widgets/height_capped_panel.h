#pragma once

#include <QWidget>

namespace widgets {

// A strip whose host caps its height and tells it each new cap (the event-log panel under the
// workspace views), so the host needs to know nothing more of it.
class HeightCappedPanel : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // A smaller cap shrinks the panel to it; a larger one leaves the height alone.
    virtual void setMaxHeight(qreal maxHeight) = 0;
    virtual qreal maxHeight() const = 0;
};

} // namespace widgets
