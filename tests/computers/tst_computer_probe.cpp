/*
 * Checks how a probe of one address turns port attempts, a ping and a neighbour table lookup into
 * a status and a latency. Some slots call probeHost or probeTcpPort directly on the test's thread,
 * others go through the isolate, which runs the probes on a worker. The ports are real sockets on
 * loopback, while the programs are played by runners that give canned answers, wait until aborted
 * or block their thread. Slots with a _data partner take their values from its rows, whose
 * streamed order has to match the order of the addColumn calls.
 */
#include "computers/computer_probe.h"
#include "computers/computer_probe_isolate.h"
#include "platform/child_processes.h"
#include "platform/host_tools.h"
#include "sim/held_port.h"
#include "tests/computers/computer_rig.h"
#include "tests/support/own_network.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>

using namespace Qt::StringLiterals;
using core::ProbeConnectionStatus;
using platform::ToolFlavour;

// QTest keeps row values by metatype, so addColumn and QFETCH need the enum to be known as one.
Q_DECLARE_METATYPE(platform::ToolFlavour)

namespace {

// On this test's own network: no other test's listener answers there.
const QString host = testing::OwnNetwork::get().address(21, 18);

// Builds a run that took place, unlike the default ProgramRun {} of the runners below. The elapsed
// time shows in a result when the output gives no time itself, as in the row that passes 42.
platform::ProgramRun ran(int exitCode, const QString &output, qint64 elapsedMs = 5)
{
    // UTF-8 bytes, so the Chinese reply arrives as multi-byte text, just as a program would write
    // it.
    return { true, exitCode, output.toUtf8(), elapsedMs };
}

// The host's own address, a time and a TTL: the row that uses it expects a latency of 3.
const QString windowsReply = u"Reply from "_s + host + u": bytes=32 time=3ms TTL=128\r\n"_s;
// The words differ from the English reply, so what is left to go by is the address, the numbers
// and the TTL. Expected latency: 12.
const QString chineseReply = u"来自 "_s + host + u" 的回复: 字节=32 时间=12ms TTL=64\r\n"_s;
// Without a time in the text, the latency has to come from how long the run took.
const QString windowsReplyNoTime = u"Reply from "_s + host + u": bytes=32 TTL=128\r\n"_s;
// Comes from another address and has no TTL. Its row pairs it with exit code 0, so the exit code
// alone must not make a host online.
const QString routerUnreachable = u"Reply from 127.0.18.254: Destination host unreachable.\r\n"_s;
// The fraction is dropped: 2.2 ms is expected as 2.
const QString linuxReply = u"64 bytes from "_s + host + u": icmp_seq=1 ttl=64 time=2.2 ms\n"_s;
// The same hardware address as in the Linux entry below, but with dashes and in the column layout
// of arp.
const QString windowsArp = u"  "_s + host + u"           00-1a-2b-3c-4d-5e     dynamic\r\n"_s;
const QString linuxNeighbour = host + u" dev eth0 lladdr 00:1a:2b:3c:4d:5e STALE\n"_s;

// Two ports on the host: one listening for each open service, the others refusing (bound and
// never listened on, so that no one else takes them).
struct Services {
    // All four sockets live as long as the struct, which keeps both ports either listening or held
    // until the probe is over. For each service just one of its two sockets is used.
    QTcpServer smb;
    QTcpServer rpc;
    QTcpSocket smbRefusing;
    QTcpSocket rpcRefusing;
    quint16 smbPort = 0;
    quint16 rpcPort = 0;

    // Has to succeed before the port numbers are read, as they are 0 until then. A failure on the
    // first service leaves the second untouched.
    bool open(bool smbOpen, bool rpcOpen)
    {
        return service(smbOpen, smb, smbRefusing, smbPort) && service(rpcOpen, rpc, rpcRefusing, rpcPort);
    }

private:
    static bool service(bool open, QTcpServer &listening, QTcpSocket &refusing, quint16 &port)
    {
        // Port 0 lets the system pick a free port, so runs side by side do not collide.
        if (!(open ? listening.listen(QHostAddress(host), 0) : sim::holdPort(refusing, host)))
            return false;
        // The number is known only after the bind, and has to be read from the socket that was
        // actually bound.
        port = open ? listening.serverPort() : refusing.localPort();
        return true;
    }
};

// A port in each state a probe can find: listening, refusing, or silent (its listener's queue is
// full and not taken from, so the system drops further attempts unanswered).
struct PortStates {
    // Takes connections for the open state; portOutcomes later asks it whether an attempt really
    // arrived.
    QTcpServer open;
    QTcpSocket closed;
    QTcpServer silent;
    // Its one connection occupies the silent listener's queue, so it must stay open for as long as
    // that listener is to be silent.
    QTcpSocket filler;
    quint16 closedPort = 0;

    // Brings up all three ports or returns false. The steps for the silent port depend on their
    // order: backlog, listen, pause, then fill.
    bool start()
    {
        if (!open.listen(QHostAddress(host), 0) || !sim::holdPort(closed, host))
            return false;
        closedPort = closed.localPort();
        // Takes effect only when set before listen(). The smallest backlog lets a single waiting
        // connection fill the queue.
        silent.setListenBacklogSize(0);
        if (!silent.listen(QHostAddress(host), 0))
            return false;
        // Without the pause the event loop would accept the filler as soon as it ran, and the
        // queue would have room again.
        silent.pauseAccepting();
        filler.connectToHost(QHostAddress(host), silent.serverPort());
        // Waits until the filler is in the queue; otherwise the probe's own attempt could take
        // that place and connect.
        return filler.waitForConnected(2000);
    }
};

// The request shared by the direct tests. The id is fixed at 41 so that a test can check that the
// reply carries it back.
computers::ComputerProbeRequest request(const QString &target, QList<quint16> ports)
{
    return { 41, target, std::move(ports), 500, 250, 5, true };
}

// A runner whose every run waits until the worker stops.
class StuckRunner final : public platform::ProgramRunner {
public:
    // The counter belongs to the test and is held by reference, so it has to outlive the runner.
    // It is atomic because the worker raises it while the test's thread reads it.
    explicit StuckRunner(std::atomic<int> &started)
        : m_started(started)
    {
    }
    QCoro::Task<platform::ProgramRun> run(platform::ToolCommand) override
    {
        // Counted before the wait, so a count of 3 means that three runs have been entered.
        ++m_started;
        // Shared between this coroutine and the list: abort() drops the list's share, and the gate
        // must still exist while the run resumes from it.
        auto gate = std::make_shared<platform::Race>();
        m_gates.append(gate);
        co_await *gate;
        co_return platform::ProgramRun {};
    }
    void abort() override
    {
        // The list is emptied before the first gate is finished. A resumed run may start another,
        // and its append must not change the list being walked; a second abort() finds nothing
        // left to finish.
        for (const auto &gate : std::exchange(m_gates, {}))
            gate->finish(1);
    }

private:
    std::atomic<int> &m_started;
    QList<std::shared_ptr<platform::Race>> m_gates;
};

// Holds the thread it runs on for a while, as the start of a program does on a busy machine
// (the fork and exec), and answers that nothing ran.
class SlowStarts final : public platform::ProgramRunner {
public:
    // Also the upper bound for the latency in the test that uses this runner, so a wait for one
    // whole start is enough to fail it.
    static constexpr int holdMs = 400;

    QCoro::Task<platform::ProgramRun> run(platform::ToolCommand) override
    {
        // Blocks the thread instead of suspending the coroutine: nothing else on that thread, a
        // finished connection included, is handled meanwhile.
        QThread::msleep(holdMs);
        co_return platform::ProgramRun {};
    }
};

} // namespace

// Rows do not share state: sockets, runners and isolates are locals of the slots and are made anew
// for each row.
class TestComputerProbe : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void classifies_data();
    void classifies();
    void refusesWhatIsNotAnAddress_data();
    void refusesWhatIsNotAnAddress();
    void workerAnswersFromItsOwnThread();
    void disposingFailsEveryPendingRequest();
    void latencyIsTheHostsOwnBesideOtherProbes_data();
    void latencyIsTheHostsOwnBesideOtherProbes();
    void portOutcomes_data();
    void portOutcomes();
};

// Each row sets the two ports, the output of both tools, and the outcome. The programs column
// fixes how far the probe had to go: an open port needs none, an answered ping needs one, and
// otherwise the neighbour table is asked too.
void TestComputerProbe::classifies_data()
{
    QTest::addColumn<ToolFlavour>("flavour");
    QTest::addColumn<bool>("smbOpen");
    QTest::addColumn<bool>("rpcOpen");
    QTest::addColumn<platform::ProgramRun>("ping");
    QTest::addColumn<platform::ProgramRun>("arp");
    QTest::addColumn<ProbeConnectionStatus>("status");
    QTest::addColumn<int>("latencyMs"); // -1: whatever the connection took
    QTest::addColumn<QStringList>("programs");

    const auto w = ToolFlavour::windows;
    const auto l = ToolFlavour::gnuLinux;
    // A ping without an answer: a failing exit code and a text that holds no reply.
    const auto none = ran(1, u"Request timed out.\r\n"_s);
    const auto noArp = ran(1, u"No ARP Entries Found.\r\n"_s);
    const auto online = ProbeConnectionStatus::online;
    // One open port of the two is enough. The ping given here would fail, and the empty program
    // list shows that it is not even started.
    QTest::newRow("445 only") << w << true << false << none << noArp << online << -1 << QStringList {};
    QTest::newRow("135 only") << w << false << true << none << noArp << online << -1 << QStringList {};
    QTest::newRow("both") << w << true << true << none << noArp << online << -1 << QStringList {};
    QTest::newRow("ping only, english") << w << false << false << ran(0, windowsReply) << noArp << online << 3
                                        << QStringList { u"ping"_s };
    QTest::newRow("ping only, chinese") << w << false << false << ran(0, chineseReply) << noArp << online << 12
                                        << QStringList { u"ping"_s };
    // 42 is the run's elapsed time, since this reply names none.
    QTest::newRow("ping only, no time given") << w << false << false << ran(0, windowsReplyNoTime, 42) << noArp
                                              << online << 42 << QStringList { u"ping"_s };
    QTest::newRow("ping only, linux") << l << false << false << ran(0, linuxReply) << noArp << online << 2
                                      << QStringList { u"ping"_s };
    // The text is a good reply with 3 ms, yet the exit code wins: offline, latency 0, and the
    // neighbour table is asked as after any failed ping.
    QTest::newRow("ping exits 1 despite a time") << w << false << false << ran(1, windowsReply) << noArp
                                                 << ProbeConnectionStatus::offline << 0
                                                 << QStringList { u"ping"_s, u"arp"_s };
    QTest::newRow("unreachable reply from a router") << w << false << false << ran(0, routerUnreachable) << noArp
                                                     << ProbeConnectionStatus::offline << 0
                                                     << QStringList { u"ping"_s, u"arp"_s };
    // Silent to ports and ping but present in the neighbour table, which counts as booting, with a
    // latency of 0.
    QTest::newRow("arp entry with dashes") << w << false << false << none << ran(0, windowsArp)
                                           << ProbeConnectionStatus::booting << 0
                                           << QStringList { u"ping"_s, u"arp"_s };
    // The Linux flavour runs ip in place of arp, so both the program name and the entry's format
    // differ from the row above.
    QTest::newRow("neighbour entry with colons") << l << false << false << none << ran(0, linuxNeighbour)
                                                 << ProbeConnectionStatus::booting << 0
                                                 << QStringList { u"ping"_s, u"ip"_s };
    QTest::newRow("nothing") << w << false << false << none << noArp << ProbeConnectionStatus::offline << 0
                             << QStringList { u"ping"_s, u"arp"_s };
}

// Runs one whole probe on the test's own thread with canned tool output, then compares the reply
// and the programs that were started, in order.
void TestComputerProbe::classifies()
{
    QFETCH(ToolFlavour, flavour);
    QFETCH(bool, smbOpen);
    QFETCH(bool, rpcOpen);
    QFETCH(platform::ProgramRun, ping);
    QFETCH(platform::ProgramRun, arp);
    QFETCH(ProbeConnectionStatus, status);
    QFETCH(int, latencyMs);
    QFETCH(QStringList, programs);

    Services services;
    QVERIFY(services.open(smbOpen, rpcOpen));
    auto runner = std::make_unique<testing::FakeProgramRunner>();
    // The runner is moved into the tools below; this plain pointer still reaches it and is valid
    // while tools lives.
    auto *fake = runner.get();
    fake->answers.insert(u"ping"_s, ping);
    // Filed under the name the flavour will ask for, or the lookup would find no answer.
    fake->answers.insert(flavour == ToolFlavour::windows ? u"arp"_s : u"ip"_s, arp);
    platform::HostTools tools(flavour, std::move(runner));
    computers::ProbeStop stop;

    // waitFor runs an event loop until the coroutine ends, which the real sockets need in order to
    // report.
    const auto reply = QCoro::waitFor(probeHost(request(host, { services.smbPort, services.rpcPort }), tools, stop));
    QCOMPARE(reply.id, 41);
    QCOMPARE(reply.status, status);
    if (latencyMs < 0)
        QVERIFY(reply.latencyMs >= 0);
    else
        QCOMPARE(reply.latencyMs, latencyMs);
    // Compares the whole list, so an extra, missing or reordered program fails as well as a wrong
    // one.
    QCOMPARE(fake->programs(), programs);
}

// Strings that must be refused before they reach a socket or a command line, where a leading dash
// or slash could be read as an option.
void TestComputerProbe::refusesWhatIsNotAnAddress_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("an option") << u"-a"_s;
    QTest::newRow("a windows switch") << u"/s"_s;
    QTest::newRow("address and option") << u"127.0.18.21 -n 5"_s;
    QTest::newRow("line end") << u"127.0.18.21\n"_s;
    QTest::newRow("short form") << u"127.1"_s;
    QTest::newRow("hexadecimal") << u"0x7f.0.0.1"_s;
    QTest::newRow("octet too large") << u"127.0.18.256"_s;
    QTest::newRow("a name") << u"localhost"_s;
    QTest::newRow("ipv6") << u"::1"_s;
    QTest::newRow("empty") << QString();
}

void TestComputerProbe::refusesWhatIsNotAnAddress()
{
    QFETCH(QString, target);
    Services services;
    // Everything is set up to succeed: the port listens and the ping would answer. Offline can
    // therefore not be blamed on a host that was down.
    QVERIFY(services.open(true, true));
    auto runner = std::make_unique<testing::FakeProgramRunner>();
    auto *fake = runner.get();
    fake->answers.insert(u"ping"_s, ran(0, windowsReply));
    platform::HostTools tools(ToolFlavour::windows, std::move(runner));
    computers::ProbeStop stop;

    const auto reply = QCoro::waitFor(probeHost(request(target, { services.smbPort }), tools, stop));
    QCOMPARE(reply.status, ProbeConnectionStatus::offline);
    // The status alone would not show a program that was started and failed, so the commands are
    // checked too.
    QVERIFY(fake->commands.isEmpty());
    QVERIFY(!services.smb.hasPendingConnections());
}

// Checks that the tools are made and used on the worker, and that replies to overlapping requests
// reach the right caller.
void TestComputerProbe::workerAnswersFromItsOwnThread()
{
    // Written on the worker and read here, hence atomic. Declared before the isolate so that it
    // still exists while the isolate is being destroyed.
    std::atomic<QThread *> toolsThread { nullptr };
    computers::ComputerProbeIsolate isolate([&toolsThread] {
        toolsThread = QThread::currentThread();
        auto runner = std::make_unique<testing::FakeProgramRunner>();
        // The text names the first host. The second request asks for another address, so this
        // reply must not make that one online.
        runner->answers.insert(u"ping"_s, ran(0, windowsReply));
        return std::make_unique<platform::HostTools>(ToolFlavour::windows, std::move(runner));
    });
    Services services;
    QVERIFY(services.open(false, false));

    // Asked before the worker has started: the request waits for it.
    auto first = isolate.requestProbe(request(host, { services.smbPort }));
    auto second = isolate.requestProbe({ 42, u"127.0.18.22"_s, {}, 500, 250, 5, false });
    // Both requests are already under way when the first is awaited; the ids 41 and 42 tell the
    // replies apart.
    const auto one = testing::waitForResult(std::move(first));
    const auto two = testing::waitForResult(std::move(second));
    QVERIFY(one && two);
    QCOMPARE(*one, (computers::ComputerProbeReply { 41, ProbeConnectionStatus::online, 3 }));
    QCOMPARE(*two, (computers::ComputerProbeReply { 42, ProbeConnectionStatus::offline, 0 }));
    QVERIFY(toolsThread.load() != nullptr);
    // Differs from the test's thread only if the factory was called on the worker.
    QVERIFY(toolsThread.load() != QThread::currentThread());
    // An answered request must leave the pending list, or the list would grow with every probe.
    QCOMPARE(isolate.pendingCount(), 0);
}

// Requests caught in the middle of a program must end with an error when the isolate goes, rather
// than leave their callers waiting for ever.
void TestComputerProbe::disposingFailsEveryPendingRequest()
{
    std::atomic<int> started { 0 };
    computers::ComputerProbeIsolate isolate([&started] {
        return std::make_unique<platform::HostTools>(ToolFlavour::windows, std::make_unique<StuckRunner>(started));
    });
    std::vector<QCoro::Task<core::Expected<computers::ComputerProbeReply>>> requests;
    // Ids 1 to 3 for the addresses ending in 23 to 25. The port list is empty, so the probes go on
    // to their programs.
    for (int i = 0; i < 3; ++i)
        requests.push_back(isolate.requestProbe({ i + 1, u"127.0.18.2%1"_s.arg(i + 3), {}, 500, 250, 5, true }));
    // Disposing any earlier could meet requests that are still queued, and the case of a running
    // program would go untested.
    QTRY_COMPARE(started.load(), 3);

    isolate.disposeProbeIsolate();
    for (auto &pending : requests) {
        const auto result = testing::waitForResult(std::move(pending));
        QVERIFY(!result);
        // Callers get this exact text, so a change to it in the isolate has to be made here as
        // well.
        QCOMPARE(result.error(), u"Isolate disposed"_s);
    }
    QCOMPARE(isolate.pendingCount(), 0);
    QVERIFY(!isolate.isReady());
}

void TestComputerProbe::latencyIsTheHostsOwnBesideOtherProbes_data()
{
    QTest::addColumn<int>("pinging");
    QTest::newRow("alone") << 0;
    QTest::newRow("beside probes that ping") << 3;
}

// A probe's latency must not include time its thread spent on other probes. One host that answers
// is probed alone and then beside three whose pings block their thread for 400 ms each.
void TestComputerProbe::latencyIsTheHostsOwnBesideOtherProbes()
{
    QFETCH(int, pinging);
    Services services;
    QVERIFY(services.open(true, false));
    // The factory ignores its arguments and hands out the slow runner, so the runs take the path
    // through ChildProcesses that real programs take. The isolate's factory captures a share,
    // which keeps it alive for the worker.
    const auto processes = std::make_shared<platform::ChildProcesses>(platform::ProcessRunnerOptions {},
        [](const platform::ProcessRunnerOptions &, std::shared_ptr<platform::ProcessTurns>) {
            return std::make_unique<SlowStarts>();
        });
    computers::ComputerProbeIsolate isolate([processes] {
        return std::make_unique<platform::HostTools>(ToolFlavour::windows, processes->runner());
    });
    // Waits for the worker first, so that its start-up does not spread the requests out in time.
    QVERIFY(testing::waitForResult(isolate.ensureProbeIsolate()));

    // The worker takes these in one go: the connection to the answering host is under way when
    // the others, which have no port to try, start their pings.
    std::vector<QCoro::Task<core::Expected<computers::ComputerProbeReply>>> requests;
    // Has to be the first request: the connection must already be open or opening when the
    // blocking starts.
    requests.push_back(isolate.requestProbe(request(host, { services.smbPort })));
    for (int i = 0; i < pinging; ++i)
        requests.push_back(isolate.requestProbe({ 50 + i, u"127.0.18.3%1"_s.arg(i), {}, 500, 250, 5, false }));
    // Moving from the front leaves the element in place, so the loop below can go on from index 1.
    const auto answering = testing::waitForResult(std::move(requests.front()));
    QVERIFY(answering);
    QCOMPARE(answering->status, ProbeConnectionStatus::online);
    // A loopback connection takes well under a millisecond; a latency as long as a held start
    // would be the wait for the thread, not the host.
    QVERIFY2(answering->latencyMs < SlowStarts::holdMs, qPrintable(QString::number(answering->latencyMs)));
    // SlowStarts reports that nothing ran, so these end offline. Waiting for them also lets them
    // finish before the isolate is destroyed.
    for (std::size_t i = 1; i < requests.size(); ++i)
        QCOMPARE(testing::waitForResult(std::move(requests.at(i)))->status, ProbeConnectionStatus::offline);
}

// Selects which of the PortStates ports a row probes.
enum class PortState { open, closed, silent };
Q_DECLARE_METATYPE(PortState)

void TestComputerProbe::portOutcomes_data()
{
    // The two bounds show why an attempt ended, not just how: a maximum below the timeout means
    // that the timeout was not the reason.
    QTest::addColumn<PortState>("state");
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<int>("stopAfterMs"); // -1: never, 0: before the probe starts
    // When the silent listener takes its queue again (-1: never); the attempt then gets through
    // when the system tries again, about a second after the first try.
    QTest::addColumn<int>("acceptAfterMs");
    QTest::addColumn<bool>("connects");
    QTest::addColumn<int>("minMs");
    QTest::addColumn<int>("maxMs");
    // 2500 ms is half the timeout: room for a loaded machine, yet short enough to tell an answer
    // from a timeout.
    QTest::newRow("open") << PortState::open << 5000 << -1 << -1 << true << 0 << 2500;
    QTest::newRow("refused at once") << PortState::closed << 5000 << -1 << -1 << false << 0 << 2500;
    QTest::newRow("stopped before it starts") << PortState::open << 5000 << 0 << -1 << false << 0 << 2500;
#ifndef Q_OS_WIN // Windows refuses an attempt that finds the listener's queue full
    // The minimum sits 50 ms under the 300 ms timeout, as timers may fire slightly early.
    QTest::newRow("silent until the time runs out") << PortState::silent << 300 << -1 << -1 << false << 250 << 2500;
    QTest::newRow("silent until stopped") << PortState::silent << 5000 << 100 << -1 << false << 50 << 2500;
    // Room is made at 100 ms, but the system's next try comes at about 1000 ms. The minimum of 500
    // proves the wait, and the maximum of 4500 stays below the timeout of 5000.
    QTest::newRow("silent, then answering") << PortState::silent << 5000 << -1 << 100 << true << 500 << 4500;
#endif
}

// Times a single connection attempt and checks its result, its duration and, for the open port,
// what the listener saw.
void TestComputerProbe::portOutcomes()
{
    QFETCH(PortState, state);
    QFETCH(int, timeoutMs);
    QFETCH(int, stopAfterMs);
    QFETCH(int, acceptAfterMs);
    QFETCH(bool, connects);
    QFETCH(int, minMs);
    QFETCH(int, maxMs);
    PortStates ports;
    QVERIFY(ports.start());
    const quint16 port = state == PortState::open ? ports.open.serverPort()
        : state == PortState::closed              ? ports.closedPort
                                                  : ports.silent.serverPort();
    // Declared before the timers that use it. Giving it to singleShot as the context also drops
    // the call if the object is gone first.
    computers::ProbeStop stop;
    if (stopAfterMs == 0)
        stop.set();
    else if (stopAfterMs > 0)
        QTimer::singleShot(stopAfterMs, &stop, &computers::ProbeStop::set);
    // Resuming lets the event loop take the filler out of the queue, which makes room for the next
    // try. The timer fires inside the waitFor below.
    if (acceptAfterMs > 0)
        QTimer::singleShot(acceptAfterMs, &ports.silent, [&ports] { ports.silent.resumeAccepting(); });
    const quint32 address = QHostAddress(host).toIPv4Address();

    QElapsedTimer clock;
    clock.start();
    // A negative result stands for no connection, whether refused, timed out or stopped.
    const int latencyMs
        = QCoro::waitFor(computers::probeTcpPort(address, port, std::chrono::milliseconds(timeoutMs), stop));
    const qint64 tookMs = clock.elapsed();
    QCOMPARE(latencyMs >= 0, connects);
    // The latency is part of the call, so it cannot exceed the time measured around it.
    QVERIFY2(latencyMs <= tookMs, qPrintable(QString::number(latencyMs)));
    QVERIFY2(tookMs >= minMs && tookMs <= maxMs, qPrintable(QString::number(tookMs)));
    // A probe stopped before it started never reaches the listener.
    if (state == PortState::open)
        QCOMPARE(ports.open.waitForNewConnection(connects ? 0 : 100), connects);
}

// Runs the slots under a QCoreApplication, which gives them an event loop without a display. The
// moc file is included because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestComputerProbe)
#include "tst_computer_probe.moc"
