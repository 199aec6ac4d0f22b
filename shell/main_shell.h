#pragma once

#include "core/log_entry.h"
#include "platform/app_event_hub.h"
#include "shell/shell_actions.h"
#include "shell/shell_screens.h"
#include "shell/ui/workspace_content.h"

#include <QPointer>
#include <QWidget>

namespace core {
class Providers;
class WindowActiveNotifier;
} // namespace core

namespace widgets {
struct UnsavedPromptWording;
}

namespace shell {

// The question before the current project is dropped or replaced.
widgets::UnsavedPromptWording leaveProjectWording();

class MainMenuBar;
class WorkspaceHeader;

// The main window's only page: menu bar, header and workspace in one column. It binds the
// window-wide shortcuts, guards every way out of the project with the unsaved-changes question,
// keeps the title in step with the project and reports whether the window is active.
class MainShell : public QWidget {
    Q_OBJECT
public:
    MainShell(core::Providers &providers, ProjectStore &project, core::WindowActiveNotifier &windowActive,
        ShellScreens screens, const WorkspaceViews &views, ShellActions::AskUnsavedChanges askUnsavedChanges = {},
        QWidget *parent = nullptr);
    ~MainShell() override;

    ShellActions &actions() const { return *m_actions; }
    MainMenuBar *menuBar() const { return m_menuBar; }
    WorkspaceHeader *header() const { return m_header; }
    WorkspaceContent *content() const { return m_content; }

    void updateWindowTitle();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void attachToWindow();
    void bindShortcuts();
    void destroyWindow();
    void showFileReport(const core::LogMessage &message, core::LogSeverity severity);
    void scheduleActiveCheck();

    core::Providers &m_providers;
    ProjectStore &m_project;
    core::WindowActiveNotifier &m_windowActive;
    ShellActions *m_actions = nullptr;
    MainMenuBar *m_menuBar = nullptr;
    WorkspaceHeader *m_header = nullptr;
    WorkspaceContent *m_content = nullptr;
    QPointer<QWidget> m_window;
    bool m_closeConfirmed = false;
    bool m_shown = false;
    bool m_activeCheckPending = false;
    platform::AppEventSubscription m_applicationActivation;
};

} // namespace shell
