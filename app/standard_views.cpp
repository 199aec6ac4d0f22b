/*
 * Fills two sets of callbacks through which the shell opens its dialogs and makes its panels,
 * binding each to the stores it needs. No dialog or panel is made while the sets are filled: that
 * happens when a callback is called with a parent widget. The callbacks refer to the providers,
 * the computer stores and the URL opener without owning them, so these must outlive both sets. The
 * screens are made first, because the workspace views take the group manager from them.
 */
#include "app/standard_views.h"

#include "admin/ui/event_log_panel.h"
#include "automation/osc_reference.h"
#include "automation/ui/custom_commands_panel.h"
#include "computers/computer_list_notifier.h"
#include "computers/computer_providers.h"
#include "computers/scan_tools.h"
#include "computers/ui/computer_manager_view.h"
#include "computers/ui/computer_screens.h"
#include "core/event_log_notifier.h"
#include "core/providers.h"
#include "core/user_file.h"
#include "l10n/app_localizations.h"
#include "panels/test_pattern_favorites.h"
#include "panels/ui/color_adjust_dialog.h"
#include "panels/ui/geometry_dialog.h"
#include "panels/ui/light_output_dialog.h"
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
#include "widgets/message_bar.h"

#include <QDir>
#include <QLayout>

namespace app {

namespace {

// A free coroutine rather than a coroutine lambda: the store reference is a parameter and so lives
// in the coroutine's own frame, while a lambda's captures would be gone if the lambda were
// destroyed before the refresh resumed. The store itself must still outlive the task.
QCoro::Task<void> refreshComputers(computers::ComputerListNotifier &store)
{
    co_await store.refreshAllComputers();
}

} // namespace

// Sets only the screens that need nothing beyond these three arguments. startApplication adds the
// others, such as preferences, the lock and feedback, to the returned object before the views and
// the root are built from it.
shell::ShellScreens standardScreens(
    core::Providers &providers, computers::ComputerProviders &computerStores, platform::UrlOpener &urlOpener)
{
    shell::ShellScreens screens;
    screens.addProjector = [&providers](QWidget *parent) {
        shell::AddProjectorDialog::open(
            parent, providers.projectorService(), providers.projectorLink(), providers.environment().clock);
    };
    // The clock is handed over by reference here, so the environment must hold one by the time
    // this is called.
    screens.manageGroups = [&providers](QWidget *parent) {
        shell::GroupsManagerDialog::open(parent, providers.workspaceProvider(), *providers.environment().clock);
    };
    screens.keyboardShortcuts = [](QWidget *parent) { shell::KeyboardShortcutsDialog::open(parent); };
    screens.userGuide = [](QWidget *parent) { shell::TutorialDialog::open(parent); };
    screens.oscReference = [&providers, &urlOpener](QWidget *parent) {
        // The service is a temporary for this one opening; only its result, with the path, the
        // error and the two flags, is used afterwards.
        const automation::OscReferenceOpening opening
            = automation::DocsService(providers.environment().folders, urlOpener).openOscReference();
        const auto &messages = l10n::AppLocalizations::of(parent);
        // Writing and opening fail separately. A failed write goes to the event log as well as the
        // message bar; a file that was written but not opened is only named in the bar, so that
        // the user can find it. When both succeed nothing is said.
        if (!opening.written) {
            providers.eventLogProvider().log(core::LogSeverity::error, core::LogEventType::command,
                core::UserFileReports::notSavedMessage(opening.path, opening.error));
            widgets::showMessageBar(parent, messages.oscReferenceNotWritten(opening.error));
        }
        else if (!opening.opened)
            widgets::showMessageBar(parent, messages.oscReferenceNotOpened(QDir::toNativeSeparators(opening.path)));
    };
    screens.scanComputers = [&providers, &computerStores](QWidget *parent) {
        const core::Environment &environment = providers.environment();
        computers::ComputerScanSetup setup;
        // The factory is copied into the function when the dialog is opened, so the function needs
        // no reference to the providers. The tools themselves are made when the function is
        // called, a new set for each call.
        setup.scanTools = [make = providers.hostToolsFactory()]() -> std::shared_ptr<computers::ScanTools> {
            return std::make_shared<computers::ScanTools>(make);
        };
        setup.adapterAddresses = environment.adapterAddresses;
        computers::openComputerScanDialog(parent, computerStores.computerListProvider(), std::move(setup));
    };
    screens.addComputer = [&computerStores](QWidget *parent) {
        computers::openAddComputerDialog(parent, computerStores.computerListProvider());
    };
    screens.refreshComputers = [&computerStores] { return refreshComputers(computerStores.computerListProvider()); };
    return screens;
}

// Of `screens` only the group manager is used, and it is copied, so the views do not depend on
// that object staying alive.
shell::WorkspaceViews standardWorkspaceViews(core::Providers &providers, computers::ComputerProviders &computerStores,
    platform::UrlOpener &urlOpener, const shell::ShellScreens &screens)
{
    // These two locals are references, so a lambda that captures them by reference refers to the
    // service and the store themselves and stays valid after this function has returned.
    core::ProjectorService &projectors = providers.projectorService();
    core::WorkspaceNotifier &workspace = projectors.store();
    // Each function stored here returns a new widget made with the given parent; nothing here
    // keeps or deletes it.
    shell::WorkspaceViews views;
    views.summaryBar = [&workspace](QWidget *parent) { return new shell::StatusSummaryBar(workspace, parent); };
    // With no group manager set, `open` stays an empty function and is passed on like that, so the
    // bar can tell that there is nothing to open.
    views.groupBar = [&workspace, manageGroups = screens.manageGroups](QWidget *parent) {
        std::function<void()> open;
        if (manageGroups)
            open = [manageGroups, parent] { manageGroups(parent->window()); };
        return new shell::GroupBar(workspace, open, parent);
    };
    // The dialog functions keep `parent` as a plain pointer and ask for its window when a dialog
    // opens, not when the canvas is made, so each dialog belongs to the top-level window of that
    // moment.
    views.canvas = [&providers, &projectors, &urlOpener](QWidget *parent) {
        shell::CanvasDialogs dialogs;
        dialogs.sendToSelected = [&projectors](const QString &command) { return projectors.sendToSelected(command); };
        dialogs.editConnection = [parent](const core::ProjectorNode &node,
                                     const QSet<QString> &otherIps) -> std::optional<shell::CanvasDialogs::Connection> {
            // No answer from the dialog is passed on as no connection, which leaves the canvas
            // nothing to apply. Otherwise the address, login and password are copied into the
            // canvas's own type, so it need not know the dialog's.
            const auto edited = shell::EditProjectorDialog::ask(parent->window(), node, otherIps);
            if (!edited)
                return std::nullopt;
            return shell::CanvasDialogs::Connection { edited->ipAddress, edited->login, edited->password };
        };
        dialogs.newGroup = [parent, &providers] {
            return shell::showGroupDialog(
                parent->window(), providers.workspaceProvider(), *providers.environment().clock);
        };
        dialogs.lightOutput = [parent, &providers](const core::ProjectorNode &node) {
            panels::LightOutputDialog::open(parent->window(), node, providers.projectorLink());
        };
        dialogs.colorAdjust = [parent, &providers](const core::ProjectorNode &node) {
            panels::ColorAdjustDialog::open(parent->window(), node, providers.projectorLink());
        };
        dialogs.geometry = [parent, &providers](const core::ProjectorNode &node) {
            panels::GeometryDialog::open(parent->window(), node, providers.projectorLink());
        };
        // The functions must be set before this line, as the canvas is given `dialogs` in its
        // constructor.
        return new shell::ProjectorCanvas(projectors.store(), urlOpener, dialogs, parent);
    };
    views.controlPanel = [&projectors, &providers](QWidget *parent) {
        auto *panel = new panels::ProjectorControlPanel(projectors,
            panels::testPatternFavoritesPath(providers.environment().folders), &providers.userFileReports(), parent);
        // The custom commands live with the automation; the panel only gives them their tab,
        // which builds them the first time it is shown.
        panel->setCustomTabContent([&providers, panel](QWidget *tab) {
            auto *custom = new automation::CustomCommandsPanel(
                automation::customCommandScreens(providers), providers.projectorService(), tab);
            // The tab must already have a layout when this runs; the panel is added to it, not
            // given a new one.
            tab->layout()->addWidget(custom);
            // The signal below tells only of later changes, and the tab may be built long after
            // the panel. Without this line, commands already disabled by then would look enabled,
            // or the reverse, until the next change.
            custom->setCommandsEnabled(panel->commandsEnabled());
            QObject::connect(panel, &panels::ProjectorControlPanel::commandsEnabledChanged, custom,
                &automation::CustomCommandsPanel::setCommandsEnabled);
        });
        return panel;
    };
    views.statusTable = [&workspace](QWidget *parent) { return new shell::ProjectorStatusTable(workspace, parent); };
    views.computerManager = [&computerStores](QWidget *parent) {
        return new computers::ComputerManagerView(
            computerStores.computerListProvider(), computerStores.computersRefreshingProvider(), parent);
    };
    // The height limit comes from whoever places the panel, at the time it is made, so the same
    // function can serve places of different heights.
    views.logPanel = [&providers](QWidget *parent, int maxHeight) {
        return new admin::EventLogPanel(
            providers.eventLogProvider(), providers.appSettingsProvider(), maxHeight, parent);
    };
    // The update banner is not set here: startApplication adds it afterwards, since it needs the
    // administration's update store and the project's save functions.
    return views;
}

} // namespace app
