#pragma once

#include "core/enums.h"
#include "shell/project_store.h"
#include "widgets/unsaved_choice.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <functional>
#include <optional>

namespace core {
class AppClosing;
class AppSettingsNotifier;
class ProjectorService;
class WorkspaceNotifier;
} // namespace core

namespace shell {

// What the keyboard shortcuts and the menu bar run. Every way of leaving the current project
// goes through confirmUnsavedChanges.
class ShellActions : public QObject {
    Q_OBJECT
public:
    // None when the operator cancelled.
    using AskUnsavedChanges = std::function<QCoro::Task<std::optional<widgets::UnsavedChoice>>()>;

    ShellActions(ProjectStore &project, core::ProjectorService &projectors, core::AppSettingsNotifier &settings,
        core::AppClosing &closing, AskUnsavedChanges ask, QObject *parent = nullptr);

    // True when the caller may drop or replace the current project. While the question is open
    // a second caller gets false at once instead of a second question.
    QCoro::Task<bool> confirmUnsavedChanges();
    bool isAsking() const { return m_asking; }

    QCoro::Task<void> newProjectAction();
    QCoro::Task<void> openProjectAction();
    QCoro::Task<void> openRecentProjectAction(QString path);
    QCoro::Task<void> save();
    QCoro::Task<void> saveAs();
    QCoro::Task<void> quitAction();
    QCoro::Task<void> refreshStatus();
    void showView(core::WorkspaceView view);
    void setShowLogs(bool show);
    void clearRecentProjects();

    // The window's close button and every other close request of the system.
    QCoro::Task<void> handleWindowClose();
    // Asks about unsaved changes, then runs `shutDown` when the operator may leave.
    QCoro::Task<void> shutDownThisPcAction(std::function<QCoro::Task<void>()> shutDown);

    ProjectStore &project() const { return m_project; }
    core::WorkspaceNotifier &workspace() const;
    core::AppSettingsNotifier &settings() const { return m_settings; }

Q_SIGNALS:
    // A save that was attempted and did not write the file.
    void saveFailed();
    // The main window is to go away now, which ends the application.
    void destroyWindowRequested();

private:
    QCoro::Task<SaveOutcome> reportedSave(QCoro::Task<SaveOutcome> save);

    ProjectStore &m_project;
    core::ProjectorService &m_projectors;
    core::AppSettingsNotifier &m_settings;
    core::AppClosing &m_closing;
    AskUnsavedChanges m_ask;
    bool m_asking = false;
};

} // namespace shell
