#pragma once

#include "core/clock.h"
#include "core/projector_link.h"
#include "core/workspace_notifier.h"
#include "platform/folders.h"

#include <QObject>

#include <memory>

namespace core {

class AppClosing;
class AppSettingsNotifier;
class CustomCommandsNotifier;
class EventLogNotifier;
class ScheduledTasksNotifier;

// What the stores take from outside the process; tests build one with fakes.
struct Environment {
    platform::Folders folders;
    // Wall time for log stamps and schedules, monotonic time for debounces.
    std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>();
    ntcontrol::Timeouts linkTimeouts;
    workspace::Timings workspaceTimings;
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
    CustomCommandsNotifier &customCommandsProvider();
    ScheduledTasksNotifier &scheduledTasksProvider();
    // Starts the status poll with the stored interval when first read.
    WorkspaceNotifier &workspaceProvider();

    // Set while the window is closing; clearing it after a cancelled close lets the status poll
    // go on.
    AppClosing &appClosing();

private:
    Environment m_environment;
    std::unique_ptr<AppClosing> m_appClosing;
    std::unique_ptr<AppSettingsNotifier> m_appSettings;
    std::unique_ptr<EventLogNotifier> m_eventLog;
    std::unique_ptr<CustomCommandsNotifier> m_customCommands;
    std::unique_ptr<ScheduledTasksNotifier> m_scheduledTasks;
    std::unique_ptr<WorkspaceNotifier> m_workspace;
};

} // namespace core
