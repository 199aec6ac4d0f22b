#pragma once

#include <QObject>
#include <QRect>
#include <QSize>

class QWidget;

namespace widgets {

// The area of the screen a window may use: the screen it stands on (or will be shown on, beside
// its parent), without task bars and docks.
QRect availableArea(const QWidget &window);

// What the system's frame adds around a window's client area: the title bar and the borders.
// Before the window has been shown the system may not have said yet; a frame of the style's size
// stands in for it then.
QSize windowDecoration(const QWidget &window);

// The largest client size with which a window and its frame fit in `available`.
QSize largestClientSize(const QSize &available, const QSize &decoration);

// Keeps every dialog and pop-up window inside the available area of its screen: a window that
// would be larger is made smaller (its content scrolls), and one that would stand beyond an edge
// is moved in. Menus, tooltips and drop-down lists are placed by Qt itself and left alone.
// Installed on the application, it looks at windows as they are shown and as they grow.
class ScreenFit : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Makes `window` fit now.
    static void fit(QWidget &window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace widgets
