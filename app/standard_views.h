#pragma once

#include "shell/shell_screens.h"
#include "shell/ui/workspace_content.h"

namespace computers {
class ComputerProviders;
}
namespace core {
class Providers;
}
namespace platform {
class UrlOpener;
}

namespace app {

// The screens that the menus and toolbars open, as far as they exist.
shell::ShellScreens standardScreens(
    core::Providers &providers, computers::ComputerProviders &computerStores, platform::UrlOpener &urlOpener);

// The parts of the three workspace views that exist, and the event-log panel, built on the
// application's stores.
shell::WorkspaceViews standardWorkspaceViews(core::Providers &providers, computers::ComputerProviders &computerStores,
    platform::UrlOpener &urlOpener, const shell::ShellScreens &screens);

} // namespace app
