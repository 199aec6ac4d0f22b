/*
 * Hands out the factories that build the workspace's widgets, each for the parent it is given. No
 * widget is made here: the lambdas run later and keep references to the workspace notifier, the
 * providers or the URL opener, so those objects must outlive the returned views. `screens` is
 * needed only during the call, because the one opener used from it is copied.
 */
#include "shell/standard_views.h"

#include "core/providers.h"
#include "panels/test_pattern_favorites.h"
#include "panels/ui/projector_control_panel.h"
#include "shell/ui/group_bar.h"
#include "shell/ui/projector_canvas.h"
#include "shell/ui/projector_status_table.h"
#include "shell/ui/status_summary_bar.h"

namespace shell {

WorkspaceViews standardWorkspaceViews(
    core::Providers &providers, platform::UrlOpener &urlOpener, const ShellScreens &screens)
{
    core::WorkspaceNotifier &workspace = providers.workspaceProvider();
    WorkspaceViews views;
    views.summaryBar = [&workspace](QWidget *parent) { return new StatusSummaryBar(workspace, parent); };
    views.groupBar = [&workspace, manageGroups = screens.manageGroups](QWidget *parent) {
        // Without an opener for managing groups this stays empty, and GroupBar gets an empty
        // function.
        std::function<void()> open;
        if (manageGroups)
            open = [manageGroups, parent] { manageGroups(parent->window()); };
        return new GroupBar(workspace, open, parent);
    };
    views.canvas
        = [&workspace, &urlOpener](QWidget *parent) { return new ProjectorCanvas(workspace, urlOpener, {}, parent); };
    views.controlPanel = [&workspace, &providers](QWidget *parent) {
        return new panels::ProjectorControlPanel(
            workspace, panels::testPatternFavoritesPath(providers.environment().folders), parent);
    };
    views.statusTable = [&workspace](QWidget *parent) { return new ProjectorStatusTable(workspace, parent); };
    return views;
}

} // namespace shell
