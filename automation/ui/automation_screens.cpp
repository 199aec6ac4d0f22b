/*
 * Collects the stores, clock and folders that the automation screens use; the results hold
 * references, so what the providers hand out must outlive the screens.
 */
#include "automation/ui/automation_screens.h"

#include "core/providers.h"

namespace automation {

ScheduleScreens scheduleScreens(core::Providers &providers)
{
    return { providers.scheduledTasksProvider(), providers.workspaceProvider(), providers.customCommandsProvider(),
        *providers.environment().clock };
}

CustomCommandScreens customCommandScreens(core::Providers &providers)
{
    return { providers.customCommandsProvider(), *providers.environment().clock, providers.environment().folders };
}

} // namespace automation
