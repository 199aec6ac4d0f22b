/*
 * Carries out the menu, shortcut and window commands as coroutines over the project store, the
 * projector service and the settings. Whatever would drop the current project first awaits
 * confirmUnsavedChanges and goes on only when that yields true. Saves pass through reportedSave,
 * which turns a failure into a signal. This object may be destroyed during a wait, so the
 * continuations check a QPointer to it before using its members.
 */
#include "shell/shell_actions.h"

#include "core/app_closing.h"
#include "core/app_settings_notifier.h"
#include "core/projector_service.h"
#include "core/workspace_notifier.h"

#include <QPointer>
#include <QScopedValueRollback>

namespace shell {

ShellActions::ShellActions(ProjectStore &project, core::ProjectorService &projectors,
    core::AppSettingsNotifier &settings, core::AppClosing &closing, AskUnsavedChanges ask, QObject *parent)
    : QObject(parent)
    , m_project(project)
    , m_projectors(projectors)
    , m_settings(settings)
    , m_closing(closing)
    , m_ask(std::move(ask))
{
}

QCoro::Task<SaveOutcome> ShellActions::reportedSave(QCoro::Task<SaveOutcome> save)
{
    QPointer self = this;
    const SaveOutcome outcome = co_await std::move(save);
    // Only a failure is signalled; the outcome still goes back to the caller, so a cancelled save
    // passes quietly.
    if (self && outcome == SaveOutcome::failed)
        Q_EMIT saveFailed();
    co_return outcome;
}

QCoro::Task<bool> ShellActions::confirmUnsavedChanges()
{
    if (!m_project.isDirty())
        co_return true;
    // One question at a time: a second request is refused, not queued, and leaves the first one's
    // answer alone.
    if (m_asking)
        co_return false;
    QPointer self = this;
    std::optional<widgets::UnsavedChoice> choice;
    {
        // Covers the question only, not the save after it; the old value returns at the end of
        // this block.
        const QScopedValueRollback asking(m_asking, true);
        choice = co_await m_ask();
        if (!self)
            co_return false;
    }
    if (choice == widgets::UnsavedChoice::discard)
        co_return true;
    // Cancel and an empty choice both end here, so closing the prompt without an answer keeps the
    // project.
    if (choice != widgets::UnsavedChoice::save)
        co_return false;
    // Only a written file lets the caller go on: a failed or cancelled save keeps the changes.
    const SaveOutcome saved = co_await reportedSave(m_project.saveProject());
    co_return self &&saved == SaveOutcome::saved;
}

QCoro::Task<void> ShellActions::newProjectAction()
{
    QPointer self = this;
    // The await comes first in the condition, so self is tested after the wait, when it may have
    // become null.
    if (co_await confirmUnsavedChanges() && self)
        m_project.newProject();
}

QCoro::Task<void> ShellActions::openProjectAction()
{
    QPointer self = this;
    if (co_await confirmUnsavedChanges() && self)
        co_await m_project.openProjectWithDialog();
}

QCoro::Task<void> ShellActions::openRecentProjectAction(QString path)
{
    QPointer self = this;
    // path is a by-value parameter and lives in the coroutine's frame, so it is still there after
    // the question.
    if (co_await confirmUnsavedChanges() && self)
        co_await m_project.openProject(path);
}

QCoro::Task<void> ShellActions::save()
{
    co_await reportedSave(m_project.saveProject());
}

QCoro::Task<void> ShellActions::saveAs()
{
    co_await reportedSave(m_project.saveProjectAs());
}

QCoro::Task<void> ShellActions::quitAction()
{
    QPointer self = this;
    if (co_await confirmUnsavedChanges() && self)
        Q_EMIT destroyWindowRequested();
}

QCoro::Task<void> ShellActions::refreshStatus()
{
    co_await m_projectors.refreshAllStatus();
}

core::WorkspaceNotifier &ShellActions::workspace() const
{
    // The workspace belongs to the projector service; this hands out its reference, not a copy.
    return m_projectors.store();
}

void ShellActions::showView(core::WorkspaceView view)
{
    m_settings.setWorkspaceView(view);
}

void ShellActions::setShowLogs(bool show)
{
    m_settings.setShowLogs(show);
}

void ShellActions::clearRecentProjects()
{
    m_project.clearRecentProjects();
}

QCoro::Task<void> ShellActions::handleWindowClose()
{
    // The question is already on screen for an earlier request: that one decides.
    if (m_asking)
        co_return;
    // Set before the question, so the program counts as closing while the operator decides. It
    // stays set when they leave and is cleared below when they stay.
    m_closing.set(true);
    QPointer self = this;
    const bool leave = co_await confirmUnsavedChanges();
    if (!self)
        co_return;
    if (leave) {
        Q_EMIT destroyWindowRequested();
        co_return;
    }
    // Clearing the flag also lets the workspace resume a poll chain that a tick ended meanwhile.
    m_closing.set(false);
}

QCoro::Task<void> ShellActions::shutDownThisPcAction(std::function<QCoro::Task<void>()> shutDown)
{
    QPointer self = this;
    // The command comes from the caller and starts only after the question is settled; a cancelled
    // or failed save means it is not called.
    if (co_await confirmUnsavedChanges() && self)
        co_await shutDown();
}

} // namespace shell
