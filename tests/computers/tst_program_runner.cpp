#include "platform/host_tools.h"
#include "platform/program_runner.h"
#include "tests/support/computer_simulator.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTest>

#include <vector>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using testing::ComputerSimulator;

namespace {

const QString silent = u"127.0.18.91"_s;

quint32 ip(const QString &text)
{
    return QHostAddress(text).toIPv4Address();
}

// A simulator whose one computer is switched off, on free ports.
struct Peer {
    ComputerSimulator simulator;

    bool start()
    {
        simulator.addHost(silent, ComputerSimulator::State::offline);
        return simulator.start({ 0, 0, 0, 0 });
    }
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
};

void TestProgramRunner::initTestCase()
{
    QVERIFY2(QFile::exists(testing::computerSimulatorProgram()), "kestrava-computer-sim is not built");
}

void TestProgramRunner::runsAtMostTheAllowedNumberAtOnce()
{
    Peer peer;
    QVERIFY(peer.start());
    platform::ProcessRunner runner(peer.options(4));
    std::vector<QCoro::Task<platform::ProgramRun>> runs;
    for (int i = 0; i < 10; ++i)
        runs.push_back(runner.run(pingCommand(platform::ToolFlavour::windows, ip(silent), 150)));
    for (auto &run : runs) {
        const auto result = QCoro::waitFor(std::move(run));
        QVERIFY(result.started);
        QCOMPARE(result.exitCode, 1);
        QVERIFY(result.standardOutput.contains("Request timed out."));
    }
    QCOMPARE(runner.peakRunning(), 4);
    QCOMPARE(peer.simulator.controlRequests(u"ping"_s), 10);
}

void TestProgramRunner::killsAProgramThatOutstaysItsLimit()
{
    Peer peer;
    QVERIFY(peer.start());
    auto options = peer.options();
    options.runLimit = 200ms;
    platform::ProcessRunner runner(options);
    QElapsedTimer clock;
    clock.start();
    const auto result = QCoro::waitFor(runner.run(pingCommand(platform::ToolFlavour::windows, ip(silent), 20000)));
    QVERIFY(result.started);
    QCOMPARE(result.exitCode, -1);
    QVERIFY(clock.elapsed() < 20000);
}

void TestProgramRunner::abortEndsRunsAtOnce()
{
    Peer peer;
    QVERIFY(peer.start());
    platform::ProcessRunner runner(peer.options(1));
    auto running = runner.run(pingCommand(platform::ToolFlavour::windows, ip(silent), 20000));
    auto waiting = runner.run(pingCommand(platform::ToolFlavour::windows, ip(silent), 20000));
    QTRY_COMPARE(peer.simulator.controlRequests(u"ping"_s), 1);
    runner.abort();
    QVERIFY(!QCoro::waitFor(std::move(running)).started);
    QVERIFY(!QCoro::waitFor(std::move(waiting)).started);
    QVERIFY(!QCoro::waitFor(runner.run(pingCommand(platform::ToolFlavour::windows, ip(silent), 100))).started);
    QCOMPARE(peer.simulator.controlRequests(u"ping"_s), 1);
}

void TestProgramRunner::standInRunsOnlyThroughALauncher()
{
    Peer peer;
    QVERIFY(peer.start());
    peer.simulator.setState(silent, ComputerSimulator::State::online);
    // Were it run, this would reach the simulator: the system's own shutdown is never at risk here.
    platform::ToolCommand standIn { testing::computerSimulatorProgram(),
        { u"tool"_s, u"--control"_s, peer.simulator.controlAddress(), u"shutdown"_s, u"/s"_s, u"/m"_s,
            u"\\\\"_s + silent, u"/t"_s, u"0"_s, u"/f"_s },
        true };
    platform::ProcessRunner system;
    QVERIFY(!QCoro::waitFor(system.run(standIn)).started);
    QCOMPARE(peer.simulator.shutdownRequests(silent), 0);

    platform::HostTools tools(platform::ToolFlavour::gnuLinux, std::make_unique<platform::ProcessRunner>(peer.options()));
    QVERIFY(QCoro::waitFor(tools.shutdownRemote(ip(silent))));
    QCOMPARE(peer.simulator.shutdownRequests(silent), 1);
}

QTEST_GUILESS_MAIN(TestProgramRunner)
#include "tst_program_runner.moc"
