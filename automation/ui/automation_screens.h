#pragma once

namespace core {
class Clock;
class CustomCommandsNotifier;
class Providers;
class ScheduledTasksNotifier;
class WorkspaceNotifier;
} // namespace core
namespace platform {
struct Folders;
}

namespace automation {

// What the scheduler's screens touch: the tasks, the workspace's groups as targets, the custom
// commands offered as actions, and the clock for new ids and the earliest date.
struct ScheduleScreens {
    core::ScheduledTasksNotifier &tasks;
    core::WorkspaceNotifier &workspace;
    core::CustomCommandsNotifier &customCommands;
    const core::Clock &clock;
};

// What the custom-command screens touch: the commands, the clock for new ids and the folders
// (the commands' file is named when it cannot be written).
struct CustomCommandScreens {
    core::CustomCommandsNotifier &commands;
    const core::Clock &clock;
    const platform::Folders &folders;
};

// Taken from the application's stores; for the composition root.
ScheduleScreens scheduleScreens(core::Providers &providers);
CustomCommandScreens customCommandScreens(core::Providers &providers);

} // namespace automation
