/*
 * Starts the real program in a main window against simulated projectors and a local service
 * simulator, then loads it with sample data for layout tests. The constructor prepares folders,
 * service, environment variables and three fake projectors before it starts the application,
 * because the program picks up its surroundings from them. The provider getters then look up the
 * stores that start-up hung under the window, and fill() writes through these and into the
 * service's ticket list. scan() works apart from fill(): it runs two scan dialogs against loopback
 * hosts and keeps them for the tests.
 */
#include "tests/layout/tst_ui_layout_check_rig.h"

#include "admin/admin_providers.h"
#include "admin/display_text.h"
#include "admin/feedback/installation_id.h"
#include "app/startup.h"
#include "automation/automation_providers.h"
#include "computers/computer_list_notifier.h"
#include "computers/computer_providers.h"
#include "computers/ui/computer_scan_dialog.h"
#include "core/projector_link.h"
#include "shell/ui/add_projector_dialog.h"
#include "shell/ui/projector_scan_tab.h"
#include "shell/ui/manual_add_form.h"
#include "widgets/form_field.h"
#include "core/custom_commands_notifier.h"
#include "core/event_log_notifier.h"
#include "core/projector_scan.h"
#include "core/projector_service.h"
#include "core/providers.h"
#include "core/scheduled_tasks_notifier.h"
#include "core/workspace_notifier.h"
#include "tests/support/listed_adapters.h"
#include "tests/support/program_environment.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QLineEdit>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace layoutcheck {

// Setup failures end the process with qFatal, since a constructor has no result a test could
// check. The order matters: everything the program reads from its environment must be in place
// before startApplication.
Rig::Rig()
{
    const QString root = m_folders.root();
    if (!testing::prepareProgramEnvironment(root))
        qFatal("cannot write the settings");
    // The working folder belongs to the whole process, so every relative path used after this line
    // resolves inside the venue folder.
    if (!m_venueFolder.isValid() || !QDir::setCurrent(m_venueFolder.path()))
        qFatal("cannot make the venue folder");

    const QString certificate = root + u"/service.pem"_s;
    // Port 0 leaves the choice of a free port to the system, so the service's addresses can be
    // read only after start has returned.
    const QString error = m_service.start({ QHostAddress::LocalHost, 0, certificate });
    if (!error.isEmpty())
        qFatal("service simulator: %s", qPrintable(error));
    qputenv("KESTRAVA_FEEDBACK_URL", m_service.feedback().baseUrl().toString().toUtf8());
    // Both CA variables name the same file that was handed to the service at its start; encodeName
    // turns the path into the bytes the file system uses.
    qputenv("KESTRAVA_FEEDBACK_CA_FILE", QFile::encodeName(certificate));
    // A release whose version is as long as the update screens show one.
    m_service.update().setOfferedVersion(u"12.345.6789-preview.15+build.2026.1231.19"_s.left(admin::shownVersionChars));
    qputenv("KESTRAVA_UPDATE_URL", m_service.update().baseUrl().toString().toUtf8());
    qputenv("KESTRAVA_UPDATE_CA_FILE", QFile::encodeName(certificate));

    for (int i = 0; i < 3; ++i) {
        auto simulated = std::make_shared<testing::SimulatedProjector>(i);
        // The window is the parent and owns the fake, so m_projectors holds plain pointers that
        // are valid as long as the window lives.
        auto *fake = new testing::FakeProjector(&m_window);
        // The responder holds its own share of the simulated projector. It is the same object as
        // in m_simulated, so a state changed through setOnProjector shows in the next reply over
        // the network.
        fake->setResponder([simulated](const QString &command) { return simulated->reply(command); });
        fake->setCloseAfterReply(true);
        fake->listen();
        m_simulated << simulated;
        m_projectors << fake;
    }
    // The first one shows what the others do not: seven-colour matching and a curved screen.
    setOnProjector(0, u"VXX:CMAI0=+00002"_s);
    setOnProjector(0, u"VXX:GMMI0=+00002"_s);

    m_window.setWindowTitle(u"kestrava"_s);
    m_window.setGeometry(QRect { 10, 10, 1280, 720 });
    // A result that tests true means failure. The getters below depend on this call, as it puts
    // the provider objects under the window.
    if (app::startApplication(m_window, {}))
        qFatal("the program did not start");
}

// Members are destroyed in reverse order of declaration: the window goes first with the dialogs
// and fake projectors it owns, and the service and the temporary folders follow after it.
Rig::~Rig() = default;

// Searches the window's whole object tree and dereferences the result unchecked, so it holds only
// after start-up has succeeded, which the constructor enforces. The three getters below work the
// same way.
core::Providers &Rig::providers()
{
    return *m_window.findChild<core::Providers *>();
}

admin::AdminProviders &Rig::admin()
{
    return *m_window.findChild<admin::AdminProviders *>();
}

automation::AutomationProviders &Rig::automation()
{
    return *m_window.findChild<automation::AutomationProviders *>();
}

computers::ComputerProviders &Rig::computerStores()
{
    return *m_window.findChild<computers::ComputerProviders *>();
}

// Hands the command straight to the simulator and drops the reply. Nothing passes through the
// program, so its stores keep the old value until it asks the projector again.
void Rig::setOnProjector(int index, const QString &command)
{
    m_simulated.at(index)->reply(command);
}

// The QTRY check in here returns from fill() when it fails, leaving tasks, computers, log and
// tickets unfilled; a caller that goes on should first ask whether the test has failed.
void Rig::fill()
{
    core::Providers &p = providers();
    const QList<core::ProjectorGroup> groups {
        { u"g1"_s, u"Main hall"_s, 0xff22c55eu, u"/group/main-hall"_s },
        { u"g2"_s, LongNames::group, 0xfff97316u, u"/group/balcony"_s },
    };
    QList<core::ProjectorNode> nodes;
    // Indexed in step with m_projectors, so it needs at least as many names as there are fake
    // projectors.
    const QStringList names { u"Stage left"_s, LongNames::projector, u"Balcony"_s };
    for (int i = 0; i < m_projectors.size(); ++i) {
        core::ProjectorNode node;
        node.id = u"p%1"_s.arg(i);
        node.name = names[i];
        node.ipAddress = m_projectors[i]->ip();
        node.port = m_projectors[i]->port();
        node.connectionStatus = core::ConnectionStatus::unprotected;
        node.isSelected = i < 2;
        node.x = core::scan::gridOrigin + i * core::scan::gridPitch;
        node.y = core::scan::gridOrigin;
        // Alternates the groups: projectors 0 and 2 go to g1, projector 1 to g2, so the long
        // projector name sits in the group with the long name.
        node.groupId = groups[i % 2].id;
        nodes << node;
    }
    core::ProjectorNode silent;
    silent.id = u"p9"_s;
    silent.name = u"Foyer screen with a long name nobody reads"_s;
    // Nothing listens there: refused at once.
    silent.ipAddress = testing::OwnNetwork::get().address(1);
    silent.port = testing::OwnNetwork::get().port(0);
    silent.connectionStatus = core::ConnectionStatus::offline;
    silent.x = core::scan::gridOrigin;
    silent.y = core::scan::gridOrigin + core::scan::gridPitch;
    nodes << silent;
    p.workspaceProvider().setGroups(groups);
    p.workspaceProvider().setProjectors(nodes);
    // The tables show what a status pass read.
    QCoro::waitFor(p.projectorService().refreshAllStatus());
    // Keeps the event loop turning for up to 20 seconds until the first projector's serial number
    // has been read. The fakes answer through this same loop, so a blocking wait would stall them.
    QTRY_VERIFY_WITH_TIMEOUT(p.workspaceProvider().state().first().serialNumber != core::ProjectorNode::noValue(), 20000);

    core::ScheduledTask morning;
    morning.id = u"t1"_s;
    morning.name = u"Morning power on"_s;
    morning.command = u"PON"_s;
    morning.commandLabel = u"Power On"_s;
    morning.timeOfDay = u"08:30"_s;
    // The other tasks start as copies of the first, so a field not set again below keeps the
    // morning's value.
    core::ScheduledTask night = morning;
    night.id = u"t2"_s;
    night.name = LongNames::task;
    night.command = u"VPM:DYN"_s;
    night.commandLabel = LongNames::customCommand;
    night.scheduleType = core::ScheduleType::weekly;
    night.weekdays = QList<int> { 1, 3, 5, 6, 7 };
    night.target = core::ScheduleTarget::group;
    // Must match a group id from the list above, here the group with the long name.
    night.targetGroupId = u"g2"_s;
    night.timeOfDay = u"23:15"_s;
    core::ScheduledTask premiere = morning;
    premiere.id = u"t3"_s;
    premiere.name = u"Premiere"_s;
    premiere.command = u"OSH:1"_s;
    premiere.commandLabel = u"Shutter Close"_s;
    premiere.scheduleType = core::ScheduleType::once;
    // The copied 08:30 has to go: a task that runs once carries its moment in oneTimeAt instead.
    premiere.timeOfDay.reset();
    premiere.oneTimeAt = QDateTime(QDate(2031, 12, 31), QTime(19, 45));
    p.scheduledTasksProvider().setTasks({ morning, night, premiere });
    p.customCommandsProvider().setCommands({ { u"c1"_s, u"Lamp low"_s, u"OLP:1"_s },
        { u"c2"_s, LongNames::customCommand, u"VPM:DYN"_s } });

    QList<core::ComputerNode> computers;
    for (int i = 0; i < 3; ++i) {
        core::ComputerNode computer;
        computer.id = u"c%1"_s.arg(i);
        computer.name = QStringList { u"Media server"_s, LongNames::computer, u"Backup"_s }[i];
        computer.ipAddress = u"127.0.0.%1"_s.arg(200 + i);
        // The index supplies the last digit, giving 50, 51 and 52 as final bytes; the pattern
        // works for indexes below 10.
        computer.macAddress = u"00:11:22:33:44:5%1"_s.arg(i);
        computer.notes = u"Rack B, second shelf"_s;
        computer.isSelected = i < 2; // the header's actions are offered
        computers << computer;
    }
    computerStores().computerListProvider().replaceAll(computers, {});

    // One entry of each type, as the program writes them, with a device and a file path.
    core::EventLogNotifier &log = p.eventLogProvider();
    // Node 1 is the one with the long name, so address and device name in the entries below belong
    // to the same projector.
    const QString address = nodes[1].ipAddress;
    // A message is a key with named values rather than finished text, so a new entry must supply
    // the values its key expects.
    log.log(core::LogSeverity::warning, core::LogEventType::connectivity, { u"logDeviceOffline"_s, {} }, address,
        LongNames::projector);
    log.log(core::LogSeverity::error, core::LogEventType::connectivity, { u"logAuthFailed"_s, {} }, address,
        LongNames::projector);
    log.log(core::LogSeverity::success, core::LogEventType::connectivity, { u"logDeviceOnline"_s, {} }, address,
        LongNames::projector);
    log.log(core::LogSeverity::error, core::LogEventType::hardware,
        { u"logHardwareError"_s, { { u"error"_s, u"Fan 2 stopped, lamp temperature high"_s } } }, address,
        LongNames::projector);
    log.log(core::LogSeverity::info, core::LogEventType::osc,
        { u"logOscSent"_s, { { u"label"_s, u"Power On"_s }, { u"target"_s, u"group: /group/balcony"_s } } });
    log.log(core::LogSeverity::error, core::LogEventType::osc,
        { u"logOscStartFailed"_s, { { u"error"_s, u"The address is already in use"_s } } });
    log.log(core::LogSeverity::info, core::LogEventType::command,
        { u"logCommandSent"_s, { { u"label"_s, LongNames::customCommand } } });
    log.log(core::LogSeverity::error, core::LogEventType::command,
        { u"logFileNotSaved"_s,
            { { u"file"_s, u"/home/operator/Shows/Winter season/evening-concert.brixo"_s },
                { u"error"_s, u"No space left on device"_s } } });

    // Tickets are filed under the installation id from the program's own user folder, so that they
    // belong to this running copy.
    const QString machine = admin::InstallationId(p.environment().folders.user).value();
    const qint64 ticket = m_service.feedback().addTicket(machine, u"The shutter button answers late on the balcony projector."_s);
    m_service.feedback().addStaffReply(ticket, u"Thank you, we are looking into it."_s);
    const qint64 approved = m_service.feedback().addTicket(machine, u"Please add a dark title bar."_s, u"approved"_s);
    // Longer than a card shows: it offers the whole text.
    QString report;
    // The sentence has 80 characters, so the loop stops after 33 rounds with 2640.
    while (report.size() < 2600)
        report += u"The colour of the left projector drifts towards green after an hour of running. "_s;
    m_service.feedback().addStaffReply(approved, report);
    m_service.feedback().addTicket(machine, u"Export the event log as a spreadsheet."_s, u"rejected"_s);
}

// Meant to be called once, as every call adds hosts and builds new dialogs. A failed check returns
// early, and if that happens in the projector half, computerScan() stays null.
void Rig::scan()
{
    using namespace std::chrono_literals;
    // Projectors on a /24 of their own: two that answer with their model, one that wants a login.
    // They answer from this thread, which may be slow to come round: the scan waits for them as
    // long as it takes (the other addresses refuse at once).
    m_subnet.addProjector(21, "PT-RZ990");
    m_subnet.addProjector(22, "PT-RQ35KU");
    // The dialog is given no login, yet this projector still counts among the three results
    // expected below.
    m_subnet.addProjector(23, "PT-MZ17K").setProtected(u"admin"_s, u"right"_s);
    QVERIFY(m_subnet.listen());
    auto *projectors = new shell::AddProjectorDialog({}, [](const auto &) {},
        shell::ScanSetup { core::ProjectorLink(core::ntcontrol::Timeouts { 60s, 60s, 60s, 60s }),
            [address = m_subnet.address(9)] { return QList { testing::listedAdapter(u"Ethernet"_s, address) }; } },
        &m_window);
    // The window owns the dialog; the QPointer turns null by itself should the dialog be deleted
    // earlier.
    m_projectorScan = projectors;
    shell::ProjectorScanTab *tab = projectors->scanTab();
    // The fake projectors share one port that is known only at run time, so it is typed in before
    // the scan starts. The field is found by its object name and dereferenced unchecked: renaming
    // it breaks this line.
    tab->findChild<widgets::FormField *>(u"port"_s)->edit()->setText(QString::number(m_subnet.port()));
    tab->startProjectorScan();
    QTRY_VERIFY_WITH_TIMEOUT(!tab->isScanning(), 60000);
    QCOMPARE(tab->results().size(), 3);

    // Computers: online ones answering on both ports or one, and one booting.
    m_computers.simulator.addHost(testing::ScanRig::address(9), testing::ComputerSimulator::State::online);
    m_computers.simulator.addHost(testing::ScanRig::address(12), testing::ComputerSimulator::State::online).rpc = false;
    m_computers.simulator.addHost(testing::ScanRig::address(15), testing::ComputerSimulator::State::booting);
    QVERIFY(m_computers.start());
    computers::ComputerScanSetup setup;
    setup.scanTools = [this] { return m_computers.tools(); };
    // With no adapters on offer, the range has to come from the two fields filled in below.
    setup.adapterAddresses = [] { return QList<core::NetworkAdapter> {}; };
    setup.options = m_computers.options();
    auto *computers = new computers::ComputerScanDialog(setup, [](const auto &) {}, &m_window);
    m_computerScan = computers;
    computers->show();
    QTRY_VERIFY_WITH_TIMEOUT(!computers->isLoadingInterfaces(), 60000);
    computers->findChild<widgets::FormField *>(u"startIp"_s)->edit()->setText(testing::ScanRig::address(1));
    // The range 1 to 20 takes in all three hosts added above, at 9, 12 and 15.
    computers->findChild<widgets::FormField *>(u"endIp"_s)->edit()->setText(testing::ScanRig::address(20));
    // The spy must exist before the scan runs, or a signal sent during the call itself would be
    // missed.
    QSignalSpy ended(computers, &computers::ComputerScanDialog::scanEnded);
    computers->runComputerScan();
    // wait() reports only a signal that arrives after it is called, so one already caught is
    // checked for first.
    QVERIFY(!ended.isEmpty() || ended.wait(60000));
    QVERIFY(!computers->results().isEmpty());
    computers->hide();
}

} // namespace layoutcheck
