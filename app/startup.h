#pragma once

#include <QPoint>
#include <QSize>
#include <QStringList>

#include <functional>
#include <optional>

class QMainWindow;
class QWidget;
class QRect;

namespace admin {
class AdminProviders;
}
namespace core {
class AppSettingsNotifier;
}
namespace shell {
struct ShellScreens;
}

namespace app {

struct WindowOptions {
    QSize size { 1280, 720 };
    QSize minimumSize { 800, 600 };
};

// Client size of a window that asks for `wanted`: the same, or smaller where it and its
// decoration would not fit in the available area (a small screen, or a large display scale).
QSize fittedWindowSize(const QSize &wanted, const QSize &available, const QSize &decoration);

// Sets the minimum size, bounded by the available area of the window's screen, and bounds it
// again whenever the window moves to another screen or that screen's area changes.
void keepMinimumOnScreen(QWidget &window, const QSize &minimum);

// Top-left corner that centres a window of the given size in the available area.
QPoint centredOrigin(const QRect &available, const QSize &size);

// Leaves full-screen, maximised or minimised state, sizes and centres the window,
// sets its minimum size and title, then shows and focuses it.
void prepareMainWindow(QWidget &window, const WindowOptions &options = {});

// Runs `run` once, just after `window` has been painted for the first time.
void afterFirstPaint(QWidget &window, std::function<void()> run);

// The Help menu's feedback entries and badge, fed by the feedback polls. The polls start once
// the window has been painted: their first exchange (and the TLS set-up it needs) does not hold
// up the window's first appearance; until then the menu shows no feedback service.
void wireFeedback(
    shell::ShellScreens &screens, admin::AdminProviders &admin, core::AppSettingsNotifier &settings, QWidget &window);

// The application's entry: takes the single-instance guard, prepares the window and
// starts the root application. Returns an exit code when the process must end now,
// nothing when the event loop should run. The arguments are kept, never read.
std::optional<int> startApplication(QMainWindow &window, const QStringList &arguments);

} // namespace app
