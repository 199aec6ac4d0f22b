// A project's computers against the simulator, through the application's own stores, the probe
// worker and real child processes (the simulator's tool mode standing in for ping, arp and
// shutdown).
#include "computers/computer_list_notifier.h"
#include "computers/computer_providers.h"
#include "core/event_log_notifier.h"
#include "core/project_state_notifier.h"
#include "core/providers.h"
#include "sim/computer/computer_simulator.h"
#include "tests/computers/computer_rig.h"
#include "tests/support/listed_adapters.h"
#include "tests/support/own_network.h"
#include "tests/support/temporary_folders.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QTest>

#include <type_traits>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using core::ComputerConnectionStatus;
using platform::ToolFlavour;
using testing::ComputerSimulator;

Q_DECLARE_METATYPE(platform::ToolFlavour)

namespace {

// On this test's own network: what answers there is this test's simulator alone.
QString computer(int host)
{
    return testing::OwnNetwork::get().address(host, 18);
}
// The names say how a host answers at the start. The test sets the simulator up to match.
const QString smbOnly = computer(101);
const QString rpcOnly = computer(102);
const QString pingOnly = computer(103);
const QString unreachable = computer(104);
const QString asleep = computer(105);

// Writes a project file with one computer per address. The address doubles as the id, so the test
// can look a computer up by its address, and the last part becomes the name: an address ending in
// .101 is "PC 101". The hardware address is the simulator's own, or a wake packet would match no
// host.
QByteArray projectWith(const QStringList &addresses)
{
    QByteArrayList computers;
    for (const QString &address : addresses) {
        computers << R"({"id":")" + address.toLatin1() + R"(","name":"PC )" + address.section(u'.', 3).toLatin1()
                + R"(","ipAddress":")" + address.toLatin1() + R"(","macAddress":")"
                + ComputerSimulator::macFor(address).toLatin1() + R"(","notes":"","groupId":null})";
    }
    return R"({"version":3,"groups":[],"nodes":[],"scheduledTasks":[],"computers":[)" + computers.join(',') + "]}";
}

// The project store's open, awaited when it runs asynchronously.
template<typename Result> bool opened(Result result)
{
    if constexpr (std::is_same_v<Result, bool>)
        return result;
    else
        return QCoro::waitFor(std::move(result));
}

// Counts the log entries with this message key for one device. The test compares exact numbers, so
// a message logged twice fails like a missing one.
int entries(const core::EventLogNotifier &log, const QString &key, const QString &address)
{
    int count = 0;
    for (const auto &entry : log.state())
        count += entry.message.key == key && entry.deviceAddress == address ? 1 : 0;
    return count;
}

} // namespace

class TestComputersSimulated : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void probedWokenAndShutDown_data();
    void probedWokenAndShutDown();
};

void TestComputersSimulated::initTestCase()
{
    QVERIFY2(QFile::exists(testing::computerSimulatorProgram()), "kestrava-computer-sim is not built");
}

void TestComputersSimulated::probedWokenAndShutDown_data()
{
    QTest::addColumn<ToolFlavour>("flavour");
    QTest::addColumn<QString>("wording");
    QTest::newRow("windows, english") << ToolFlavour::windows << u"en"_s;
    QTest::newRow("windows, chinese") << ToolFlavour::windows << u"zh"_s;
    QTest::newRow("linux") << ToolFlavour::gnuLinux << u"en"_s;
}

// Follows the same five computers through opening, waking and shutting down. The steps build on
// one another: the log is never cleared, so each count covers the whole run up to that point.
void TestComputersSimulated::probedWokenAndShutDown()
{
    QFETCH(ToolFlavour, flavour);
    QFETCH(QString, wording);

    ComputerSimulator simulator;
    simulator.addHost(smbOnly, ComputerSimulator::State::online).rpc = false;
    simulator.addHost(rpcOnly, ComputerSimulator::State::online).smb = false;
    auto &quiet = simulator.addHost(pingOnly, ComputerSimulator::State::online);
    quiet.smb = quiet.rpc = false;
    // A router answers the ping in the host's place, which must still end as offline.
    simulator.addHost(unreachable, ComputerSimulator::State::offline).ping = ComputerSimulator::Ping::routerUnreachable;
    simulator.addHost(asleep, ComputerSimulator::State::offline);
    // Several times the 100 ms pause between checks, so the wake has to follow a host that is not
    // up yet and cannot succeed on its first look.
    simulator.setBootDelay(600ms);
    simulator.setShutdownDelay(300ms);
    // Started with zeros, so the ports are read back from the simulator below; the settings that
    // use them must be filled in after this.
    QVERIFY(simulator.start({ 0, 0, 0, 0 }));

    testing::TemporaryFolders temp;
    core::Environment environment { temp.folders() };
    computers::ComputerProviders::Services settings;
    // Far longer than the test, so the periodic probe does not come round again and disturb the
    // log counts.
    settings.timings.probePeriod = 1h;
    settings.timings.wakeWaitPause = 100ms;
    settings.timings.shutdownWaitPause = 100ms;
    settings.timings.bootFollowPause = 100ms;
    settings.probe.ports = { simulator.ports().smb, simulator.ports().rpc };
    settings.probe.pingTimeout = 150ms;
    settings.probe.arpDelay = 20ms;
    settings.wakeOnLan.port = simulator.ports().wake;
    settings.wakeOnLan.passPause = 5ms;
    // Offers one adapter in the simulated subnet, so what is sent does not depend on the machine's
    // real adapters.
    environment.adapterAddresses = [] {
        return QList { testing::listedAdapter(u"sim"_s, computer(1)) };
    };
    // Makes the stores run the simulator program in place of the real tools; a real shutdown
    // command is therefore never started.
    const auto launcher = simulator.launcher(testing::computerSimulatorProgram(), wording);
    // Captured by value, because the function is kept in the environment and called later, from
    // wherever the tools are needed.
    environment.hostTools = [flavour, launcher](platform::ChildProcesses &processes) {
        return std::make_unique<platform::HostTools>(flavour, processes.runner(launcher));
    };
    // The environment is moved in here, so its hooks have to be set before this line. The computer
    // stores refer to the providers and come after them, which also destroys them first.
    core::Providers providers(std::move(environment));
    computers::ComputerProviders computerStores(providers, settings);
    auto &computers = computerStores.computerListProvider();
    const auto &log = providers.eventLogProvider();

    // Opening the project probes its computers.
    const QString path = QDir(temp.root()).filePath(u"show.brixo"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(projectWith({ smbOnly, rpcOnly, pingOnly, unreachable, asleep }));
    // Closing flushes the text to disk; the store opens the file by its path and would otherwise
    // find it incomplete.
    file.close();
    QVERIFY(opened(providers.projectStateProvider().openProject(path)));
    // Looks the computer up anew at each call, so a status is never read from an old copy of the
    // list.
    const auto status = [&computers](const QString &id) { return computers.computer(id)->connectionStatus; };
    QTRY_COMPARE_WITH_TIMEOUT(entries(log, u"logDeviceOnline"_s, pingOnly), 1, 10000);
    // Two entries in all, one per host: each was found through its single open port.
    QTRY_COMPARE(entries(log, u"logDeviceOnline"_s, smbOnly) + entries(log, u"logDeviceOnline"_s, rpcOnly), 2);
    // A host that does not answer is known only when its probes time out: as long as the first
    // answer above may take on a loaded machine.
    QTRY_COMPARE_WITH_TIMEOUT(computers.computer(asleep)->powerStatus, core::ComputerPowerStatus::off, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(computers.computer(unreachable)->powerStatus, core::ComputerPowerStatus::off, 10000);
    // Checked after the power status has settled, as before the first probe an offline status
    // would prove nothing.
    QCOMPARE(status(unreachable), ComputerConnectionStatus::offline);
    QCOMPARE(status(asleep), ComputerConnectionStatus::offline);

    // Woken: booting (the neighbour table knows it), then online.
    computers.selectOnlyComputer(asleep);
    // Returns once the wake has been followed to its end, so the status can be compared directly,
    // with no further waiting.
    QCoro::waitFor(computers.wakeSelectedComputers());
    QCOMPARE(status(asleep), ComputerConnectionStatus::online);
    QCOMPARE(simulator.magicPackets(ComputerSimulator::macFor(asleep)), 6);
    QCOMPARE(entries(log, u"logWakeSent"_s, asleep), 1);
    QCOMPARE(entries(log, u"logDeviceOnline"_s, asleep), 1);
    // Lookups of a single address are what reveal a host that is booting. This holds in the Linux
    // row too, where the program is ip.
    QVERIFY(simulator.controlRequests(u"arp"_s) > 0);

    // Shut down through the stand-in.
    computers.selectOnlyComputer(smbOnly);
    QCoro::waitFor(computers.shutdownSelectedComputers());
    QCOMPARE(simulator.shutdownRequests(smbOnly), 1);
    // The host goes down 300 ms after the request, so offline here means that the shutdown was
    // followed and not merely sent.
    QCOMPARE(status(smbOnly), ComputerConnectionStatus::offline);
    QCOMPARE(entries(log, u"logShutdownSent"_s, smbOnly), 1);
    QCOMPARE(entries(log, u"logDeviceOffline"_s, smbOnly), 1);
    // The wait must end because the host went offline; giving up would leave this entry.
    QCOMPARE(entries(log, u"logShutdownTimeout"_s, smbOnly), 0);
}

// The stores, timers and child processes need an event loop but no windows, so a QCoreApplication
// is enough.
QTEST_GUILESS_MAIN(TestComputersSimulated)
#include "tst_computers_simulated.moc"
