#pragma once

#include "core/clock.h"
#include "core/projector_link.h"
#include "core/projector_service.h"
#include "core/window_active_notifier.h"
#include "core/workspace_notifier.h"
#include "platform/folders.h"
#include "platform/host_tools.h"
#include "core/network_adapters.h"

#include <QObject>

#include <functional>
#include <memory>

namespace core {

class AppClosing;
class AppSettingsNotifier;
class ComputerDocument;
class ProjectStateNotifier;
class SecureStore;
class CustomCommandsNotifier;
class EventLogNotifier;
class ScheduledTasksNotifier;
class UserFileReports;

// What the stores take from outside the process; tests build one with fakes.
struct Environment {
    platform::Folders folders;
    // Wall time for log stamps and schedules, monotonic time for debounces.
    std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>();
    ntcontrol::Timeouts linkTimeouts;
    workspace::Timings workspaceTimings;
    // Every program the computers' probes, the PC scan and the remote shut-down start, with one
    // budget of programs alive at once for the whole application.
    std::shared_ptr<platform::ChildProcesses> childProcesses = std::make_shared<platform::ChildProcesses>();
    // Ping, the neighbour table and the remote shut-down, their programs run by the child
    // processes above; made once inside the probe worker's thread, once for the UI loop and once
    // per PC scan.
    std::function<std::unique_ptr<platform::HostTools>(platform::ChildProcesses &)> hostTools
        = [](platform::ChildProcesses &processes) { return platform::systemHostTools(processes); };
    // The addresses of the machine's adapters, each apart, as the computer features offer them.
    core::NetworkAdapterLister adapterAddresses = core::listAdapterAddresses;
};

// The one container of the application's stores. Each store is made when it is first read
// and lives as long as the container; the workspace goes first, since it writes to the others.
class Providers : public QObject {
    Q_OBJECT
public:
    explicit Providers(Environment environment, QObject *parent = nullptr);
    ~Providers() override;

    const Environment &environment() const { return m_environment; }

    AppSettingsNotifier &appSettingsProvider();
    EventLogNotifier &eventLogProvider();
    // What is said about the per-user files (failed writes, files kept aside); it writes to the
    // event log, and the window shows it.
    UserFileReports &userFileReports();
    CustomCommandsNotifier &customCommandsProvider();
    ScheduledTasksNotifier &scheduledTasksProvider();
    // Made together with the projector service, which starts the status poll with the stored
    // interval.
    WorkspaceNotifier &workspaceProvider();
    // The status poll and the commands of the workspace's projectors.
    ProjectorService &projectorService();
    // A link of its own for a screen that talks to a projector (the adjustment dialogs): the
    // environment's time limits and the one memory, shared by every link, of which answer case
    // each projector takes, so a screen pays for nothing the poll has learned already.
    ProjectorLink projectorLink() const;

    // Set while the window is closing; clearing it after a cancelled close lets the status poll
    // go on.
    AppClosing &appClosing();
    // True while the main window is focused and not minimised; the shell sets it.
    WindowActiveNotifier &windowActiveProvider() { return m_windowActive; }

    // Makes the host tools of one user (the probe worker, the remote shut-down, a PC scan), all
    // on the environment's one set of child processes; none when the environment has no tools.
    std::function<std::unique_ptr<platform::HostTools>()> hostToolsFactory() const;

    // What the project file keeps of the show computers. Their subsystem hands in how to make
    // its store before the project store is first read (and takes it back when it goes); without
    // it a project leaves the computers as they are and saves none.
    void setComputerDocument(std::function<ComputerDocument &()> make) { m_computerDocument = std::move(make); }
    // The open project, its unsaved changes and the recent projects (recent.json).
    ProjectStateNotifier &projectStateProvider();
    // Sealed records (the application lock) in a file and the registry copy.
    SecureStore &secureStore();

private:
    Environment m_environment;
    std::shared_ptr<ntcontrol::DigestCaseMemory> m_digestCases = std::make_shared<ntcontrol::DigestCaseMemory>();
    WindowActiveNotifier m_windowActive;
    std::unique_ptr<AppClosing> m_appClosing;
    std::unique_ptr<AppSettingsNotifier> m_appSettings;
    std::unique_ptr<EventLogNotifier> m_eventLog;
    std::unique_ptr<UserFileReports> m_userFileReports;
    std::unique_ptr<CustomCommandsNotifier> m_customCommands;
    std::unique_ptr<ScheduledTasksNotifier> m_scheduledTasks;
    std::function<ComputerDocument &()> m_computerDocument;
    std::unique_ptr<SecureStore> m_secureStore;
    std::unique_ptr<WorkspaceNotifier> m_workspace;
    // Goes before the store it writes to.
    std::unique_ptr<ProjectorService> m_projectorService;
    // Last: it watches the workspace and the tasks (and the computers, which live elsewhere).
    std::unique_ptr<ProjectStateNotifier> m_projectState;
};

} // namespace core
