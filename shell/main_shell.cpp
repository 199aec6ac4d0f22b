/*
 * Builds the main page and ties it to the top-level window that hosts it. An event filter on that
 * window catches close requests and state changes, and shortcuts lead to the shared ShellActions
 * object. A close goes round twice: the first attempt is refused and handed to the actions, whose
 * later request sets a flag and closes the window again, this time unhindered. Window activity is
 * written to the notifier from both the window's events and the application's.
 */
#include "shell/main_shell.h"

#include "core/app_closing.h"
#include "core/app_settings_notifier.h"
#include "core/providers.h"
#include "core/user_file.h"
#include "core/window_active_notifier.h"
#include "l10n/app_localizations.h"
#include "l10n/log_message_text.h"
#include "shell/ui/main_menu_bar.h"
#include "shell/ui/workspace_header.h"
#include "shell/window_title.h"
#include "widgets/message_bar.h"
#include "widgets/unsaved_changes_prompt.h"

#include <QCloseEvent>
#include <QApplication>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

using namespace Qt::StringLiterals;

namespace shell {

widgets::UnsavedPromptWording leaveProjectWording()
{
    // The texts are looked up from the prompt widget when the function runs, so building the
    // wording needs no catalogue.
    return { [](const QWidget *prompt) {
        const auto &messages = l10n::AppLocalizations::of(prompt);
        return widgets::UnsavedPromptTexts { messages.unsavedChanges(), messages.unsavedChangesConfirm(),
            messages.cancel(), messages.discard(), messages.save() };
    } };
}

MainShell::MainShell(core::Providers &providers, ProjectStore &project, core::WindowActiveNotifier &windowActive,
    ShellScreens screens, const WorkspaceViews &views, ShellActions::AskUnsavedChanges askUnsavedChanges,
    QWidget *parent)
    : QWidget(parent)
    , m_providers(providers)
    , m_project(project)
    , m_windowActive(windowActive)
{
    setObjectName(u"MainShell"_s);
    setAttribute(Qt::WA_StyledBackground);
    // An empty function means the caller supplied no question of its own; the standard prompt over
    // this shell stands in.
    if (!askUnsavedChanges)
        askUnsavedChanges = [this] { return widgets::UnsavedChangesPrompt::ask(this, leaveProjectWording()); };
    // Created before the menu bar and header, which both take a reference to it.
    m_actions = new ShellActions(project, providers.projectorService(), providers.appSettingsProvider(),
        providers.appClosing(), std::move(askUnsavedChanges), this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_menuBar = new MainMenuBar(*m_actions, screens, this);
    column->addWidget(m_menuBar);
    if (views.updateBanner)
        column->addWidget(views.updateBanner(this));
    m_header = new WorkspaceHeader(*m_actions, screens, this);
    column->addWidget(m_header);
    m_content = new WorkspaceContent(providers.appSettingsProvider(), views, this);
    // The stretch of 1 gives the content the spare height; the rows above keep their own.
    column->addWidget(m_content, 1);

    // Queued: the request may come from inside the close event that it answers.
    connect(m_actions, &ShellActions::destroyWindowRequested, this, &MainShell::destroyWindow, Qt::QueuedConnection);
    connect(m_actions, &ShellActions::saveFailed, this, [this] {
        const auto &messages = l10n::AppLocalizations::of(this);
        const QString reason = m_project.lastSaveError();
        // The system's reason is added only when there is one; an empty string selects the plain
        // message.
        widgets::showMessageBar(
            this, reason.isEmpty() ? messages.projectSaveFailed() : messages.projectSaveFailedBecause(reason));
    });
    connect(&m_project, &ProjectStore::openFailed, this, [this](const QString &error) {
        widgets::showMessageBar(this, l10n::AppLocalizations::of(this).logProjectOpenFailed(error));
    });
    connect(&providers.projectorService(), &core::ProjectorService::placedOverFullCanvas, this, [this](int count) {
        widgets::showMessageBar(this, l10n::AppLocalizations::of(this).projectorsPlacedOverCards(count));
    });
    connect(&m_project, &ProjectStore::changed, this, &MainShell::updateWindowTitle);
    // A per-user file that was not saved or not read whole: said over whatever is open.
    connect(&providers.userFileReports(), &core::UserFileReports::reported, this,
        [this](const core::LogMessage &message, core::LogSeverity severity) { showFileReport(message, severity); });
    // Any window of the program counts: an open dialog keeps the window active, and only the
    // whole program's losing the focus ends it.
    m_applicationActivation = platform::subscribeAppEvents(
        { QEvent::ApplicationActivate, QEvent::ApplicationDeactivate }, [this](QObject *watched, QEvent *) {
            if (watched == qApp)
                scheduleActiveCheck();
            return false;
        });
    bindShortcuts();
    // With no parent yet, this attaches to the shell itself; showEvent attaches again once the
    // real window is known.
    attachToWindow();
}

void MainShell::scheduleActiveCheck()
{
    // Queued: moving between two of our windows may pass through "none" for a moment.
    if (m_activeCheckPending)
        return;
    // Set until the queued check has run, so a burst of activation events costs a single check.
    // With this as context, Qt drops the call if the shell is destroyed first.
    m_activeCheckPending = true;
    QMetaObject::invokeMethod(this, [this] {
        m_activeCheckPending = false;
        // A minimized window counts as inactive even while another window of the program has the
        // focus.
        const bool minimized = m_window && (m_window->windowState() & Qt::WindowMinimized);
        m_windowActive.setWindowActive(!minimized && QApplication::activeWindow() != nullptr);
    }, Qt::QueuedConnection);
}

MainShell::~MainShell()
{
    // The callback captures this shell, so the subscription ends before the teardown goes on.
    m_applicationActivation.reset();
    // m_window is null when the window went first, and equals this when the shell was its own
    // window; neither leaves a filter to remove from another object.
    if (m_window && m_window != this)
        m_window->removeEventFilter(this);
}

void MainShell::bindShortcuts()
{
    // The lambdas below capture the object behind this reference, not the local name, so they
    // remain valid after the function returns.
    ShellActions &a = *m_actions;
    const auto bind = [this](const QKeySequence &keys, std::function<void()> run) {
        auto *shortcut = new QShortcut(keys, this);
        // Only while the keyboard focus is inside the shell: an open dialog keeps its keys.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        // The actions return coroutine tasks that are dropped here; QCoro tasks start at once and
        // run on without being awaited.
        connect(shortcut, &QShortcut::activated, this, [run = std::move(run)] { run(); });
    };
    bind(QKeySequence(Qt::CTRL | Qt::Key_N), [&a] { a.newProjectAction(); });
    bind(QKeySequence(Qt::CTRL | Qt::Key_O), [&a] { a.openProjectAction(); });
    bind(QKeySequence(Qt::CTRL | Qt::Key_S), [&a] { a.save(); });
    bind(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), [&a] { a.saveAs(); });
    bind(QKeySequence(Qt::CTRL | Qt::Key_Q), [&a] { a.quitAction(); });
    bind(QKeySequence(Qt::Key_F5), [&a] { a.refreshStatus(); });
    bind(QKeySequence(Qt::CTRL | Qt::Key_1), [&a] { a.showView(core::WorkspaceView::controls); });
    bind(QKeySequence(Qt::CTRL | Qt::Key_2), [&a] { a.showView(core::WorkspaceView::monitoring); });
    bind(QKeySequence(Qt::CTRL | Qt::Key_3), [&a] { a.showView(core::WorkspaceView::computerManager); });
}

void MainShell::updateWindowTitle()
{
    if (!m_window)
        return;
    // Path, unsaved mark and the label for a project without a file are read afresh, so calling
    // this again at any time is harmless.
    m_window->setWindowTitle(projectWindowTitle(
        m_project.filePath(), m_project.isDirty(), l10n::AppLocalizations::of(this).newProjectLabel()));
}

void MainShell::attachToWindow()
{
    QWidget *window = this->window();
    if (window == m_window)
        return;
    // The filter sits on one window at a time. After a move, the old window's close must no longer
    // be answered by this shell.
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    m_window->installEventFilter(this);
}

void MainShell::showEvent(QShowEvent *event)
{
    // The host may put the shell into its window after building it.
    attachToWindow();
    QWidget::showEvent(event);
    // Moving into the window drops a focus chosen before, so the view takes the keys now.
    if (!m_shown) {
        // Only the first show moves the focus and takes the early reports; hiding and showing the
        // shell later leaves the operator's focus where it is.
        m_shown = true;
        m_content->focusCurrentView();
        // What the reads at start found; the event log holds every one, the bar the latest.
        const auto earlier = m_providers.userFileReports().takeEarlier();
        // These reports came before the constructor connected to the signal, so they would
        // otherwise not reach the message bar.
        if (!earlier.isEmpty())
            showFileReport(earlier.last().message, earlier.last().severity);
    }
}

void MainShell::showFileReport(const core::LogMessage &message, core::LogSeverity severity)
{
    // Only the error severity gets the error tone; every other one is shown as a warning.
    widgets::showMessageBar(this, l10n::translateLogMessage(l10n::AppLocalizations::of(this), message),
        widgets::MessageBarTimes::notice,
        severity == core::LogSeverity::error ? widgets::MessageTone::error : widgets::MessageTone::warning);
}

void MainShell::destroyWindow()
{
    // Must be set before close(), which delivers the close event at once: eventFilter would
    // otherwise refuse it and ask again.
    m_closeConfirmed = true;
    if (m_window)
        m_window->close();
}

bool MainShell::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Close:
        // Already confirmed: the event goes on to the window, which closes in the usual way.
        if (m_closeConfirmed)
            break;
        // Both steps are needed. A close event starts out accepted, so returning true alone would
        // still let the window close; ignoring it alone would let the window's own handler decide.
        event->ignore();
        m_actions->handleWindowClose();
        return true;
    case QEvent::ActivationChange:
        scheduleActiveCheck();
        break;
    case QEvent::WindowStateChange:
        // windowState() is already the new state and oldState() the one before. Normal to
        // minimized reports inactive, minimized to normal reports active, and normal to maximized
        // matches neither branch and leaves the report alone.
        if (m_window->windowState() & Qt::WindowMinimized)
            m_windowActive.setWindowActive(false);
        else if (static_cast<QWindowStateChangeEvent *>(event)->oldState() & Qt::WindowMinimized)
            m_windowActive.setWindowActive(true);
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace shell
