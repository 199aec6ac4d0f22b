#include "app/standard_views.h"

#include "admin/ui/event_log_panel.h"
#include "automation/osc_reference.h"
#include "automation/ui/custom_commands_panel.h"
#include "core/event_log_notifier.h"
#include "core/providers.h"
#include "panels/test_pattern_favorites.h"
#include "panels/ui/projector_control_panel.h"
#include "shell/ui/add_projector_dialog.h"
#include "shell/ui/edit_projector_dialog.h"
#include "shell/ui/group_bar.h"
#include "shell/ui/group_dialog.h"
#include "shell/ui/keyboard_shortcuts_dialog.h"
#include "shell/ui/projector_canvas.h"
#include "shell/ui/projector_status_table.h"
#include "shell/ui/status_summary_bar.h"
#include "shell/ui/tutorial_dialog.h"

#include <QLayout>

#include <algorithm>

namespace app {

shell::ShellScreens standardScreens(core::Providers &providers, platform::UrlOpener &urlOpener)
{
    shell::ShellScreens screens;
    screens.addProjector = [&providers](QWidget *parent) { shell::AddProjectorDialog::open(parent, providers); };
    screens.manageGroups = [&providers](QWidget *parent) { shell::GroupsManagerDialog::open(parent, providers); };
    screens.keyboardShortcuts = [](QWidget *parent) { shell::KeyboardShortcutsDialog::open(parent); };
    screens.userGuide = [](QWidget *parent) { shell::TutorialDialog::open(parent); };
    screens.oscReference = [&providers, &urlOpener](QWidget *) {
        automation::DocsService(providers.environment().folders, urlOpener).openOscReference();
    };
    return screens;
}

shell::WorkspaceViews standardWorkspaceViews(
    core::Providers &providers, platform::UrlOpener &urlOpener, const shell::ShellScreens &screens)
{
    core::WorkspaceNotifier &workspace = providers.workspaceProvider();
    shell::WorkspaceViews views;
    views.summaryBar = [&workspace](QWidget *parent) { return new shell::StatusSummaryBar(workspace, parent); };
    views.groupBar = [&workspace, manageGroups = screens.manageGroups](QWidget *parent) {
        std::function<void()> open;
        if (manageGroups)
            open = [manageGroups, parent] { manageGroups(parent->window()); };
        return new shell::GroupBar(workspace, open, parent);
    };
    views.canvas = [&providers, &workspace, &urlOpener](QWidget *parent) {
        shell::CanvasDialogs dialogs;
        dialogs.editConnection = [parent](const core::ProjectorNode &node,
                                     const QSet<QString> &otherIps) -> std::optional<shell::CanvasDialogs::Connection> {
            const auto edited = shell::EditProjectorDialog::ask(parent->window(), node, otherIps);
            if (!edited)
                return std::nullopt;
            return shell::CanvasDialogs::Connection { edited->ipAddress, edited->login, edited->password };
        };
        dialogs.newGroup = [parent, &providers] { return shell::showGroupDialog(parent->window(), providers); };
        return new shell::ProjectorCanvas(workspace, urlOpener, dialogs, parent);
    };
    views.controlPanel = [&workspace, &providers](QWidget *parent) {
        auto *panel = new panels::ProjectorControlPanel(
            workspace, panels::testPatternFavoritesPath(providers.environment().folders), parent);
        // The custom commands live with the automation; the panel only gives them their tab.
        auto *custom = new automation::CustomCommandsPanel(providers, panel->customTab());
        panel->customTab()->layout()->addWidget(custom);
        const auto &nodes = workspace.state();
        custom->setCommandsEnabled(
            std::any_of(nodes.cbegin(), nodes.cend(), [](const core::ProjectorNode &node) { return node.isSelected; }));
        QObject::connect(panel, &panels::ProjectorControlPanel::commandsEnabledChanged, custom,
            &automation::CustomCommandsPanel::setCommandsEnabled);
        return panel;
    };
    views.statusTable = [&workspace](QWidget *parent) { return new shell::ProjectorStatusTable(workspace, parent); };
    views.logPanel = [&providers](QWidget *parent, int maxHeight) {
        return new admin::EventLogPanel(
            providers.eventLogProvider(), providers.appSettingsProvider(), maxHeight, parent);
    };
    return views;
}

} // namespace app
