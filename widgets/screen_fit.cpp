#include "widgets/screen_fit.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenu>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace widgets {

namespace {

// A title bar of the common desktops (31 px at any scale on Windows 10 and 11), counted until the
// system has said what its own takes.
constexpr int typicalTitleBarHeight = 31;

QScreen *screenOf(const QWidget &window)
{
    if (const QWindow *handle = window.windowHandle(); handle && handle->screen())
        return handle->screen();
    if (const QWidget *parent = window.parentWidget())
        return parent->window()->screen();
    return window.screen() ? window.screen() : QGuiApplication::primaryScreen();
}

bool isFramed(const QWidget &window)
{
    const Qt::WindowType type = window.windowType();
    return type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen
        && !window.windowFlags().testFlag(Qt::FramelessWindowHint);
}

// The windows the filter keeps on the screen: dialogs, drop-down lists and the pop-ups of our
// own. The main window is the operator's to place; menus and tooltips are placed by Qt.
bool isKept(const QWidget &window)
{
    if (!window.isWindow() || qobject_cast<const QMainWindow *>(&window) || qobject_cast<const QMenu *>(&window))
        return false;
    const Qt::WindowType type = window.windowType();
    if (type == Qt::ToolTip || type == Qt::Desktop || window.inherits("QTipLabel"))
        return false;
    return qobject_cast<const QDialog *>(&window) || type == Qt::Popup;
}

} // namespace

QRect availableArea(const QWidget &window)
{
    const QScreen *screen = screenOf(window);
    // At a fractional scale the two may be rounded apart by a point.
    return screen ? screen->availableGeometry() & screen->geometry() : QRect();
}

QSize windowDecoration(const QWidget &window)
{
    if (!isFramed(window))
        return { 0, 0 };
    // A frame without a title bar is one the system has not told yet (or a platform that draws
    // none, as the offscreen one): the title bar comes on a desktop.
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    if (client.top() - frame.top() > frame.bottom() - client.bottom())
        return frame.size() - client.size();
    const QStyle *style = window.style();
    const int border = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, &window);
    const int title = std::max(style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window), typicalTitleBarHeight);
    return { 2 * border, title + 2 * border };
}

QSize largestClientSize(const QSize &available, const QSize &decoration)
{
    return (available - decoration).expandedTo(QSize(1, 1));
}

void ScreenFit::fit(QWidget &window)
{
    const QRect available = availableArea(window);
    if (available.isEmpty())
        return;
    const QSize decoration = windowDecoration(window);
    const QSize largest = largestClientSize(available.size(), decoration);
    // A window of a fixed size keeps it where the screen has room for it.
    if (window.minimumWidth() > largest.width() || window.minimumHeight() > largest.height())
        window.setMinimumSize(window.minimumSize().boundedTo(largest));
    if (window.maximumWidth() > largest.width() || window.maximumHeight() > largest.height())
        window.setMaximumSize(window.maximumSize().boundedTo(largest));
    if (window.width() > largest.width() || window.height() > largest.height())
        window.resize(window.size().boundedTo(largest));

    // A window stands where its frame's corner is; before the system has framed it, that is the
    // place asked for.
    const QSize outer = window.size() + decoration;
    const QPoint corner = window.isVisible() ? window.frameGeometry().topLeft() : window.pos();
    const QPoint inside(std::clamp(corner.x(), available.left(), std::max(available.left(), available.right() + 1 - outer.width())),
        std::clamp(corner.y(), available.top(), std::max(available.top(), available.bottom() + 1 - outer.height())));
    if (inside != corner)
        window.move(inside);
}

bool ScreenFit::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::Show || type == QEvent::Resize || type == QEvent::Move) && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        // A pop-up is placed by its owner, also after it shows; a dialog moved by the operator
        // stays where it was put.
        const bool placed = type != QEvent::Move || widget->windowType() == Qt::Popup;
        if (placed && widget->isWindow() && (type == QEvent::Show || widget->isVisible()) && isKept(*widget))
            fit(*widget);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace widgets
