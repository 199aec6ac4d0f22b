/*
 * Checks how outside programs are run within limits on their number, run time and output, and how
 * they end when aborted or when their runner goes. Most tests start a simulator, take a launcher
 * from it, and send ping commands through a runner. The simulator counts the requests that reach
 * it, so a test can tell a program that really ran from one that was refused or still queued.
 * Runners made from one shared ChildProcesses draw on one budget, yet each is aborted separately.
 * The queue behind that budget is also tested directly, with no program at all.
 */
#include "computers/computer_list_notifier.h"
#include "computers/computer_providers.h"
#include "computers/computer_scan.h"
#include "computers/scan_addresses.h"
#include "computers/scan_tools.h"
#include "core/providers.h"
#include "platform/child_processes.h"
#include "platform/host_tools.h"
#include "platform/program_runner.h"
#include "platform/race.h"
#include "sim/computer/computer_simulator.h"
#include "tests/computers/computer_rig.h"
#include "tests/support/child_count.h"
#include "tests/support/own_network.h"
#include "tests/support/temporary_folders.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QStandardPaths>
#include <QTest>

#include <vector>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using testing::ComputerSimulator;

namespace {

// Initialised before main runs, so the network helper has to work without an application object.
// The tests take it as the address that does not answer; one of them switches its computer on
// first.
const QString silent = testing::OwnNetwork::get().address(91, 18);

// Gives the address as a number in host byte order, the form the ping and shut-down calls here
// take. Text that does not parse would give 0 rather than an error.
quint32 ip(const QString &text)
{
    return QHostAddress(text).toIPv4Address();
}

// A simulator whose one computer is switched off, on free ports.
struct Peer {
    // The tests declare their Peer before any runner, so it is destroyed last and the simulator is
    // still there while the runner's programs end.
    ComputerSimulator simulator;

    // Adds the computer before starting. The result must be checked, because a test whose
    // simulator did not start would fail later for an unrelated reason.
    bool start()
    {
        simulator.addHost(silent, ComputerSimulator::State::offline);
        return simulator.start({ 0, 0, 0, 0 });
    }
    // Called after start() in every test here. The launcher it puts in is what sends a runner's
    // commands to the simulator; the default of 16 equals the shared budget checked further down.
    platform::ProcessRunnerOptions options(int maxRunning = 16) const
    {
        platform::ProcessRunnerOptions options;
        options.maxRunning = maxRunning;
        options.launcher = simulator.launcher(testing::computerSimulatorProgram());
        return options;
    }
};

} // namespace

class TestProgramRunner : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void runsAtMostTheAllowedNumberAtOnce();
    void killsAProgramThatOutstaysItsLimit();
    void abortEndsRunsAtOnce();
    void standInRunsOnlyThroughALauncher();
    void outputIsReadUpToTheLimit_data();
    void outputIsReadUpToTheLimit();
    void oneBudgetForEveryUserOfPrograms();
    void abortEndsOnlyItsUsersPrograms();
    void turnsGoInTheOrderAsked();
    void runnerDestroyedMidProgramFreesItsTurn();
};

void TestProgramRunner::initTestCase()
{
    // A failure here makes Qt Test skip the test functions, so an unbuilt simulator is reported
    // once instead of as many failed starts.
    QVERIFY2(QFile::exists(testing::computerSimulatorProgram()), "kestrava-computer-sim is not built");
}

void TestProgramRunner::runsAtMostTheAllowedNumberAtOnce()
{
    Peer peer;
    QVERIFY(peer.start());
    platform::ProcessRunner runner(peer.options(4));
    std::vector<QCoro::Task<platform::ProgramRun>> runs;
    // A QCoro task runs as soon as it is called, up to its first wait. All ten runs are therefore
    // asked for before the first one is awaited: four start and six queue.
    for (int i = 0; i < 10; ++i)
        runs.push_back(runner.run(pingCommand(platform::ToolFlavour::windows, ip(silent), 150)));
    for (auto &run : runs) {
        const auto result = QCoro::waitFor(std::move(run));
        QVERIFY(result.started);
        QCOMPARE(result.exitCode, 1);
        QVERIFY(result.standardOutput.contains("Request timed out."));
    }
    // An exact match checks both sides: never more than four at once, and the four places really
    // used rather than the runs going one by one.
    QCOMPARE(runner.peakRunning(), 4);
    // Each of the ten runs reached the simulator once, so queueing neither dropped nor repeated
    // one.
    QCOMPARE(peer.simulator.controlRequests(u"ping"_s), 10);
}

void TestProgramRunner::killsAProgramThatOutstaysItsLimit()
{
    Peer peer;
    QVERIFY(peer.start());
    auto options = peer.options();
    // Far shorter than the ping's own wait of 20000 ms, so the run can end early only by being
    // stopped.
    options.runLimit = 200ms;
    platform::ProcessRunner runner(options);
    QElapsedTimer clock;
    clock.start();
    const auto result = QCoro::waitFor(runner.run(pingCommand(platform::ToolFlavour::windows, ip(silent), 20000)));
    QVERIFY(result.started);
    // A run stopped at its limit still counts as started and has exit code -1; an aborted run, in
    // the next test, reports that it did not start.
    QCOMPARE(result.exitCode, -1);
    // Measured against the ping's full wait and not against 200 ms, so a slow machine does not
    // fail the test.
    QVERIFY(clock.elapsed() < 20000);
}

void TestProgramRunner::abortEndsRunsAtOnce()
{
    Peer peer;
    QVERIFY(peer.start());
    // With one place, the first run takes it and the second has to queue, so a single abort covers
    // both cases.
    platform::ProcessRunner runner(peer.options(1));
    auto running = runner.run(pingCommand(platform::ToolFlavour::windows, ip(silent), 20000));
    auto waiting = runner.run(pingCommand(platform::ToolFlavour::windows, ip(silent), 20000));
    // Waits until the first ping has reached the simulator; aborting sooner would not test ending
    // a running program.
    QTRY_COMPARE(peer.simulator.controlRequests(u"ping"_s), 1);
    runner.abort();
    QVERIFY(!QCoro::waitFor(std::move(running)).started);
    QVERIFY(!QCoro::waitFor(std::move(waiting)).started);
    // Abort is lasting: a run asked for afterwards is refused as well, and the unchanged count
    // below shows that neither it nor the queued one ever ran.
    QVERIFY(!QCoro::waitFor(runner.run(pingCommand(platform::ToolFlavour::windows, ip(silent), 100))).started);
    QCOMPARE(peer.simulator.controlRequests(u"ping"_s), 1);
}

void TestProgramRunner::standInRunsOnlyThroughALauncher()
{
    Peer peer;
    QVERIFY(peer.start());
    // Switched on so that the shut-down that is let through at the end has a running computer to
    // act on.
    peer.simulator.setState(silent, ComputerSimulator::State::online);
    // Were it run, this would reach the simulator: the system's own shutdown is never at risk here.
    platform::ToolCommand standIn { testing::computerSimulatorProgram(),
        { u"tool"_s, u"--control"_s, peer.simulator.controlAddress(), u"shutdown"_s, u"/s"_s, u"/m"_s,
            u"\\\\"_s + silent, u"/t"_s, u"0"_s, u"/f"_s },
        true };
    // Default options hold no launcher. The command's last field is true, which marks it as one to
    // be run through a launcher, so this runner refuses it and the simulator counts no shut-down.
    platform::ProcessRunner system;
    QVERIFY(!QCoro::waitFor(system.run(standIn)).started);
    QCOMPARE(peer.simulator.shutdownRequests(silent), 0);

    // The same kind of request through a runner that has the launcher does arrive, which shows
    // that the zero above came from the refusal and not from an unreachable simulator.
    platform::HostTools tools(platform::ToolFlavour::gnuLinux, std::make_unique<platform::ProcessRunner>(peer.options()));
    QVERIFY(QCoro::waitFor(tools.shutdownRemote(ip(silent))));
    QCOMPARE(peer.simulator.shutdownRequests(silent), 1);
}

void TestProgramRunner::outputIsReadUpToTheLimit_data()
{
    QTest::addColumn<qsizetype>("written");
    QTest::addColumn<qsizetype>("kept");
    QTest::addColumn<int>("exitCode");

    // Must equal the outputLimit set in the test, 65536 bytes, or the rows no longer stand at the
    // boundary.
    constexpr qsizetype limit = 64 * 1024;
    QTest::newRow("fits") << qsizetype(1000) << qsizetype(1000) << 0;
    // Output of exactly the limit is not an overflow: all 65536 bytes are kept and the program
    // ends by itself with 0.
    QTest::newRow("just fits") << limit << limit << 0;
    // A thousand times the limit: reading stops there and the program is stopped before it has
    // written the rest.
    QTest::newRow("flood") << 1000 * limit << limit << -1;
}

void TestProgramRunner::outputIsReadUpToTheLimit()
{
    QFETCH(qsizetype, written);
    QFETCH(qsizetype, kept);
    QFETCH(int, exitCode);
    const QString head = QStandardPaths::findExecutable(u"head"_s);
    if (head.isEmpty())
        QSKIP("head is not installed");
    // No launcher here: head is a real program of the system and its command leaves the launcher
    // mark at its default.
    platform::ProcessRunnerOptions options;
    options.outputLimit = 64 * 1024;
    platform::ProcessRunner runner(options);
    // head writes exactly the asked number of bytes and exits with 0, so a shorter result or
    // another code comes from the runner.
    const auto result
        = QCoro::waitFor(runner.run({ head, { u"-c"_s, QString::number(written), u"/dev/zero"_s } }));
    QVERIFY(result.started);
    QCOMPARE(result.standardOutput.size(), kept);
    QCOMPARE(result.exitCode, exitCode);
}

void TestProgramRunner::oneBudgetForEveryUserOfPrograms()
{
    // Nothing answers on these addresses: every probe and scan pings, and each ping waits.
    const auto silent = [](int host) { return testing::OwnNetwork::get().address(host, 42); };
    ComputerSimulator simulator;
    QVERIFY(simulator.start({ 0, 0, 0, 0 }));
    testing::TemporaryFolders temp;
    core::Environment environment { temp.folders() };
    computers::ComputerProviders::Services settings;
    // An hour between periodic probes keeps them out of the test; otherwise extra pings would
    // upset the exact count below.
    settings.timings.probePeriod = 1h;
    settings.probe.ports = { simulator.ports().smb, simulator.ports().rpc };
    settings.probe.pingTimeout = 300ms;
    settings.probe.useArp = false;
    // Each user that asks gets its own HostTools and runner, but the runners come from the one
    // ChildProcesses passed in, and that is what makes the budget common.
    environment.hostTools = [launcher = simulator.launcher(testing::computerSimulatorProgram())](
                                platform::ChildProcesses &processes) {
        return std::make_unique<platform::HostTools>(platform::ToolFlavour::windows, processes.runner(launcher));
    };
    // Taken before the environment is moved into the providers, since it cannot be read from there
    // afterwards.
    const std::shared_ptr<platform::ChildProcesses> processes = environment.childProcesses;
    core::Providers providers(std::move(environment));
    computers::ComputerProviders computerStores(providers, settings);
    auto &store = computerStores.computerListProvider();
    QList<core::ComputerNode> probed;
    // The three users have separate addresses: 1 to 30 are probed, 101 to 150 scanned and 201 to
    // 220 shut down. That makes 100 programs competing for 16 places.
    for (int host = 1; host <= 30; ++host)
        probed << testing::computerNode(QString::number(host), silent(host));
    store.setComputers(probed);
    computers::ComputerScanOptions scanOptions;
    scanOptions.ports = { simulator.ports().smb, simulator.ports().rpc };
    scanOptions.connectTimeout = 300ms;
    const QStringList scanned = computers::expandIpRange(silent(101), silent(150)).addresses;

    // All three users at once: the probe worker, a PC scan and the remote shut-down.
    testing::ChildProcessSampler sampler;
    auto refresh = store.refreshAllComputers();
    auto scan = computers::scanComputers(
        scanOptions, scanned, std::make_shared<computers::ScanTools>(providers.hostToolsFactory()), {}, nullptr);
    std::vector<QCoro::Task<bool>> shutdowns;
    for (int host = 201; host <= 220; ++host)
        shutdowns.push_back(store.shutdownRemote(silent(host)));
    QCoro::waitFor(std::move(refresh));
    QVERIFY(testing::waitForResult(std::move(scan)).isEmpty());
    for (auto &shutdown : shutdowns)
        QVERIFY(!testing::waitForResult(std::move(shutdown)));
    const int most = sampler.stop();

    // One ping for each probed and each scanned address, however long it had to queue.
    QCOMPARE(simulator.controlRequests(u"ping"_s), 30 + 50);
    QCOMPARE(simulator.controlRequests(u"shutdown"_s), 20);
    // Counted by the system, not by the budget itself.
    QCOMPARE(most, processes->maxRunning());
    // Pins the default budget, so that changing it is a deliberate step.
    QCOMPARE(processes->maxRunning(), 16);
}

// The probe worker stopping must not end a scan's programs, nor the other way round.
void TestProgramRunner::abortEndsOnlyItsUsersPrograms()
{
    Peer peer;
    QVERIFY(peer.start());
    const auto processes = std::make_shared<platform::ChildProcesses>();
    const auto launcher = peer.options().launcher;
    // Two runners from one ChildProcesses: they share the count of running programs, while abort()
    // acts on one of them alone.
    const auto stopping = processes->runner(launcher);
    const auto going = processes->runner(launcher);
    const auto ping = [] { return pingCommand(platform::ToolFlavour::windows, ip(silent), 20000); };
    auto stopped = stopping->run(ping());
    auto kept = going->run(ping());
    // Both programs must be running before the abort, or the test would not show that the second
    // one survives it.
    QTRY_COMPARE(peer.simulator.controlRequests(u"ping"_s), 2);

    stopping->abort();
    QVERIFY(!testing::waitForResult(std::move(stopped)).started);
    QVERIFY(!testing::waitForResult(stopping->run(ping())).started);
    // Polled, because the turn may be given back a little after the aborted run has its result.
    QTRY_COMPARE(processes->running(), 1);
    QVERIFY(!kept.isReady());

    going->abort();
    QVERIFY(!testing::waitForResult(std::move(kept)).started);
    QTRY_COMPARE(processes->running(), 0);
    QCOMPARE(peer.simulator.controlRequests(u"ping"_s), 2);
}

// Who waits longest goes first: a scan's programs queued behind a probe pass start in turn, and
// none waits for ever behind later ones.
void TestProgramRunner::turnsGoInTheOrderAsked()
{
    platform::ProcessTurns turns(2);
    // These two take both turns, so every later request has to wait.
    platform::Race holders[2];
    for (platform::Race &holder : holders)
        QVERIFY(turns.tryTake(holder));
    platform::Race waiting[4];
    for (platform::Race &waiter : waiting)
        QVERIFY(!turns.tryTake(waiter));
    turns.withdraw(waiting[1]); // one that stopped waiting is passed over

    // Draws the state as four characters, a digit where that waiter has been granted a turn and a
    // dot where not: "0.2." means that 0 and 2 have theirs. The outcome is read only once the race
    // is finished.
    const auto granted = [&] {
        QString order;
        for (int i = 0; i < 4; ++i)
            order += waiting[i].isFinished() && waiting[i].outcome() == platform::ProcessTurns::granted
                ? QChar(u'0' + i)
                : u'.';
        return order;
    };
    turns.release();
    QCOMPARE(granted(), u"0..."_s);
    // Waiter 1 has withdrawn, so this turn goes to 2 and not to a waiter that would never use it.
    turns.release();
    QCOMPARE(granted(), u"0.2."_s);
    turns.release();
    QCOMPARE(granted(), u"0.23"_s);
    // Each ended turn went straight to the next in line.
    QCOMPARE(turns.running(), 2);
    // Nobody is waiting any more, so these two releases lower the count instead of passing the
    // turn on.
    turns.release();
    turns.release();
    QCOMPARE(turns.running(), 0);
}

// A user that goes (a probe worker destroyed) while its program runs: the program is ended and
// its turn freed, not left to run out its time in the shared budget.
void TestProgramRunner::runnerDestroyedMidProgramFreesItsTurn()
{
    Peer peer;
    QVERIFY(peer.start());
    const auto processes = std::make_shared<platform::ChildProcesses>();
    auto runner = processes->runner(peer.options().launcher);
    auto pending = runner->run(pingCommand(platform::ToolFlavour::windows, ip(silent), 20000));
    QTRY_COMPARE(processes->running(), 1);
    runner.reset();
    // The ping would last 20 seconds, longer than QTRY_COMPARE waits by default, so the count
    // cannot reach 0 in time by the program simply ending.
    QTRY_COMPARE(processes->running(), 0);
    // The task outlives its runner and must still finish, as not started, or whoever awaits it
    // would hang.
    QVERIFY(!testing::waitForResult(std::move(pending)).started);
}

// No window is needed, only an event loop. The moc file is included below because the Q_OBJECT
// class is defined in this source file.
QTEST_GUILESS_MAIN(TestProgramRunner)
#include "tst_program_runner.moc"
