#pragma once

#include "shell/shell_screens.h"
#include "shell/ui/workspace_content.h"

namespace core {
class Providers;
}
namespace platform {
class UrlOpener;
}

namespace shell {

// The parts of the three workspace views that exist, built on the application's stores.
// The screens that the menus and toolbars open, as far as they exist.
ShellScreens standardScreens(core::Providers &providers, platform::UrlOpener &urlOpener);

WorkspaceViews standardWorkspaceViews(
    core::Providers &providers, platform::UrlOpener &urlOpener, const ShellScreens &screens);

} // namespace shell
