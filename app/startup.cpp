#include "app/startup.h"

#include "admin/admin_providers.h"
#include "admin/app_lock_store.h"
#include "admin/feedback/installation_id.h"
#include "admin/ui/about_panel.h"
#include "admin/ui/feedback_dialog.h"
#include "admin/ui/lock_button.h"
#include "admin/ui/lock_gate.h"
#include "admin/ui/my_feedback_dialog.h"
#include "admin/ui/settings_dialog.h"
#include "admin/ui/update_banner.h"
#include "app/standard_views.h"
#include "automation/automation_providers.h"
#include "automation/osc_reference.h"
#include "automation/osc_server_notifier.h"
#include "automation/scheduler.h"
#include "automation/ui/scheduled_tasks_panel.h"
#include "computers/computer_providers.h"
#include "core/app_settings_notifier.h"
#include "core/custom_commands_notifier.h"
#include "core/project_state_notifier.h"
#include "core/providers.h"
#include "core/secure_store.h"
#include "core/user_file.h"
#include "panels/test_pattern_favorites.h"
#include "platform/folders.h"
#include "platform/single_instance.h"
#include "platform/title_bar_theme.h"
#include "platform/url_opener.h"
#include "shell/app_root.h"
#include "shell/core_project_store.h"
#include "shell/window_title.h"
#include "widgets/screen_fit.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <memory>
#include <utility>

namespace app {

namespace {

// The minimum size holds where the screen has room for it; on a smaller screen (or at a large
// display scale) the window may become as small as the screen, and its content scrolls.
void boundMinimum(QWidget &window, const QSize &minimum)
{
    const QRect available = widgets::availableArea(window);
    window.setMinimumSize(available.isEmpty()
            ? minimum
            : fittedWindowSize(minimum, available.size(), widgets::windowDecoration(window)));
}

} // namespace

void keepMinimumOnScreen(QWidget &window, const QSize &minimum)
{
    boundMinimum(window, minimum);
    QWindow *handle = window.windowHandle();
    if (!handle)
        return; // bound again when shown
    // Moved to another screen, or this one changed (a task bar, a new scale): bound again.
    QPointer<QWidget> guarded = &window;
    const auto rebound = [guarded, minimum] {
        if (guarded)
            boundMinimum(*guarded, minimum);
    };
    const auto watchScreen = [handle, rebound](QScreen *screen) {
        if (screen)
            QObject::connect(screen, &QScreen::availableGeometryChanged, handle, rebound);
    };
    watchScreen(handle->screen());
    QObject::connect(handle, &QWindow::screenChanged, handle, [rebound, watchScreen](QScreen *screen) {
        watchScreen(screen);
        rebound();
    });
}

QPoint centredOrigin(const QRect &available, const QSize &size)
{
    return { available.x() + (available.width() - size.width()) / 2,
        available.y() + (available.height() - size.height()) / 2 };
}

QSize fittedWindowSize(const QSize &wanted, const QSize &available, const QSize &decoration)
{
    return wanted.boundedTo(widgets::largestClientSize(available, decoration));
}

void prepareMainWindow(QWidget &window, const WindowOptions &options)
{
    Qt::WindowStates state = window.windowState();
    state &= ~(Qt::WindowFullScreen | Qt::WindowMaximized | Qt::WindowMinimized);
    window.setWindowState(state);

    QSize size = options.size;
    const QRect available = widgets::availableArea(window);
    if (!available.isEmpty())
        size = fittedWindowSize(options.size, available.size(), widgets::windowDecoration(window));
    window.resize(size);
    if (!available.isEmpty()) {
        const QRect frame = window.frameGeometry();
        const QSize outer = frame.isValid() && frame.size().width() >= size.width() ? frame.size() : size;
        window.move(centredOrigin(available, outer));
    }
    boundMinimum(window, options.minimumSize);
    window.setWindowTitle(QString::fromLatin1(shell::windowTitle));
    window.show();
    keepMinimumOnScreen(window, options.minimumSize);
    // The widgets shown with the window ask for their layouts to be done again, and the requests wait
    // in the queue behind the window's first paint: answered now, the first frame is laid out as
    // every later one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    window.raise();
    window.activateWindow();
    // The content has chosen which part takes the keys (the view shown); only an empty window
    // takes them itself.
    if (!window.focusWidget())
        window.setFocus(Qt::ActiveWindowFocusReason);
}

namespace {

class FirstPaintHook : public QObject {
public:
    FirstPaintHook(QWidget &window, std::function<void()> run)
        : QObject(&window)
        , m_run(std::move(run))
    {
        window.installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_painted) {
            m_painted = true;
            watched->removeEventFilter(this);
            // After this paint has finished.
            QTimer::singleShot(0, this, [this] {
                const auto run = std::move(m_run);
                deleteLater();
                run();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_run;
    bool m_painted = false;
};

// The files of ours that are saved through a temporary beside them.
QStringList ownFilePaths(core::Providers &providers)
{
    const platform::Folders &folders = providers.environment().folders;
    return QStringList { core::appSettingsFilePath(folders), core::customCommandsFilePath(folders),
               core::recentProjectsFilePath(folders), panels::testPatternFavoritesPath(folders),
               admin::InstallationId(folders.user).filePath(), automation::oscReferenceFilePath(folders),
               QDir(folders.user).filePath(admin::AppLockStore::markerFileName) }
        + providers.secureStore().copyFilePaths(admin::AppLockStore::recordKey);
}

// Whether the feedback polls may run, and who waits for them.
struct FeedbackStart {
    bool started = false;
    QList<std::function<void()>> waiting;
};

} // namespace

void afterFirstPaint(QWidget &window, std::function<void()> run)
{
    new FirstPaintHook(window, std::move(run));
}

void wireFeedback(
    shell::ShellScreens &screens, admin::AdminProviders &admin, core::AppSettingsNotifier &settings, QWidget &window)
{
    // The client of the moment: a changed setting reaches the next dialog opened.
    const auto current = [&admin, &settings] {
        return admin::FeedbackScreens { admin.siteApiProvider().state(), settings };
    };
    screens.feedback = [current](QWidget *parent) { admin::FeedbackDialog::openFeedback(parent, current()); };
    screens.myFeedback = [current](QWidget *parent) {
        admin::MyFeedbackDialog::openMyFeedback(parent ? parent->window() : nullptr, current());
    };
    // The polls are made (and so start) when first asked, which waits for the first paint.
    auto start = std::make_shared<FeedbackStart>();
    afterFirstPaint(window, [start] {
        start->started = true;
        for (const auto &run : std::exchange(start->waiting, {}))
            run();
    });
    screens.feedbackState.available = [&admin, start] {
        return start->started && admin.feedbackServiceAvailableProvider().state().value_or(false);
    };
    screens.feedbackState.unreadReplies
        = [&admin, start] { return start->started ? admin.feedbackUnreadRepliesProvider().state().value_or(0) : 0; };
    screens.feedbackState.watch = [&admin, start](QObject *context, std::function<void()> onChange) {
        const auto watch = [&admin, context = QPointer(context), onChange] {
            if (!context)
                return;
            QObject::connect(
                &admin.feedbackServiceAvailableProvider(), &admin::FeedbackPoll::changed, context, onChange);
            QObject::connect(&admin.feedbackUnreadRepliesProvider(), &admin::FeedbackPoll::changed, context, onChange);
            onChange();
        };
        if (start->started)
            watch();
        else
            start->waiting << watch;
    };
}

std::optional<int> startApplication(QMainWindow &window, const QStringList &arguments)
{
    Q_UNUSED(arguments); // handed over by the host, read by nobody

    const auto guard = platform::checkSingleInstance();
    if (guard.result != platform::SingleInstanceResult::firstInstance) {
        if (guard.result == platform::SingleInstanceResult::error)
            std::fprintf(stderr, "kestrava: cannot take the single-instance guard (%s); exiting.\n",
                qUtf8Printable(guard.reason));
        else // whoever started this one looks here first when no window comes
            std::fprintf(stderr, "kestrava: already running on this machine (%s is held); exiting.\n",
                qUtf8Printable(platform::singleInstanceLockPath()));
        return 0;
    }
    // The title bar is dark or light as the system says, now and whenever the setting changes.
    // Only a system with title bars of its own makes the native window this early.
    if (platform::TitleBarTheme::System system = platform::TitleBarTheme::system(); system.apply)
        new platform::TitleBarTheme(window.winId(), std::move(system), &window);

    // The stores live as long as the window. They are handed to it after its content, so
    // that the content, which uses them, is destroyed first; the administration, automation and
    // computer services go before the core stores they stand on.
    auto *providers = new core::Providers(core::Environment { platform::Folders::fromEnvironment() });
    // Before any store reads its file: this instance is the only one, so a save's temporary from
    // before its start belongs to a run that was cut short.
    core::removeStaleSaveTemporaries(ownFilePaths(*providers), QDateTime::currentDateTime());
    auto *automation = new automation::AutomationProviders(*providers);
    automation->scheduler(); // scheduled tasks run from the start
    automation->oscProvider().startIfSwitchedOn(); // a show controller expects what the switch says
    // Read before anything of the application is built: a lock that is on starts locked.
    auto *admin = new admin::AdminProviders(*providers);
    admin::AppLockNotifier &lock = admin->appLockProvider();
    // Before the project store, which then makes the computer store (and its probing) to watch it.
    auto *computerStores = new computers::ComputerProviders(*providers);
    auto *project = new shell::CoreProjectStore(providers->projectStateProvider(), &window);
    auto *urlOpener = new platform::DesktopUrlOpener;
    // The window reports its destruction before its children go, so the opener is kept until
    // the stores go (last).
    QObject::connect(providers, &QObject::destroyed, [urlOpener] { delete urlOpener; });
    shell::ShellScreens screens = standardScreens(*providers, *computerStores, *urlOpener);
    screens.scheduledTasks = [providers](QWidget *parent) {
        automation::ScheduledTasksPanel::open(parent, automation::scheduleScreens(*providers));
    };
    screens.preferences = [providers, automation, admin](QWidget *parent) {
        admin::SettingsDialog::openPreferences(parent, providers->appSettingsProvider(), providers->projectorService(),
            automation->oscProvider(), admin->appLockProvider());
    };
    screens.lockButton = [&lock](QWidget *parent) { return new admin::LockButton(lock, parent); };
    screens.lockGate = [&lock, providers](QWidget *parent, const std::function<QWidget *(QWidget *)> &makeContent) {
        return new admin::LockGate(lock, *providers->environment().clock, makeContent, parent);
    };
    const admin::UpdateScreens updateScreens { admin->updateProvider(), providers->appSettingsProvider(),
        [project] { return project->isDirty(); }, [project] { return project->saveProject(); } };
    screens.about = [updateScreens](QWidget *parent) { admin::AboutPanel::openAbout(parent, updateScreens); };
    wireFeedback(screens, *admin, providers->appSettingsProvider(), window);
    shell::WorkspaceViews views = standardWorkspaceViews(*providers, *computerStores, *urlOpener, screens);
    views.updateBanner = [updateScreens, delay = admin->updateTimings().automaticCheckDelay](
                             QWidget *parent) { return new admin::UpdateBanner(updateScreens, delay, parent); };
    // Built inside the window: moved into it afterwards, the whole content would be styled again.
    window.setCentralWidget(new shell::AppRoot(*providers, *project, screens, views, &window));
    admin->setParent(&window);
    automation->setParent(&window);
    computerStores->setParent(&window);
    providers->setParent(&window);
    // Every dialog and pop-up stays inside the screen it opens on, however large the display scale.
    qApp->installEventFilter(new widgets::ScreenFit(&window));
    // The window is prepared after the root has started, as the host lets it.
    QTimer::singleShot(0, &window, [w = &window] { prepareMainWindow(*w); });
    return std::nullopt;
}

} // namespace app
