/*
 * Checks how the computer list reacts to probe results, edits, selection, wake and shutdown. A
 * test puts records into the store reached through the rig's arrow, a fake prober answers for each
 * host, and the test then compares the listed records, the log keys and the requests made. Setting
 * the prober's hold keeps answers back until release or failHeld, which is how overlapping and
 * unfinished probes are staged. Long waits are measured on the rig's own clock. Wake tests catch
 * real datagrams on loopback or use sockets that refuse chosen targets, and shutdown tests record
 * the command instead of running it.
 */
#include "computers/computer_list_notifier.h"
#include "platform/host_tools.h"
#include "tests/computers/computer_rig.h"
#include "tests/support/listed_adapters.h"

#include <QCoro/QCoroTask>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QSignalSpy>
#include <QTest>
#include <QUdpSocket>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using core::ComputerConnectionStatus;
using core::ComputerPowerStatus;
using core::ProbeConnectionStatus;
using testing::ComputerRig;
using testing::computerNode;

namespace {

using Status = ComputerConnectionStatus;

// The answer for every request about one host, offline for the others.
testing::FakeProber::Answer answers(QHash<QString, ProbeConnectionStatus> byHost)
{
    // The table is captured by value because the rig calls this function long after the argument
    // is gone. With an empty table every host is offline.
    return [byHost](const computers::ComputerProbeRequest &request) {
        return byHost.value(request.host, ProbeConnectionStatus::offline);
    };
}

// Searches from the newest entry backwards and gives null when no entry has the key. The pointer
// leads into the rig's log, so use it before the log changes again.
const core::LogEntry *lastEntry(const ComputerRig &rig, const QString &key)
{
    for (qsizetype i = rig.log.size() - 1; i >= 0; --i) {
        if (rig.log.at(i).message.key == key)
            return &rig.log.at(i);
    }
    return nullptr;
}

// Magic packets caught on loopback, by the MAC they carry.
struct WakeCatcher {
    // Also the context of the readyRead connection, so the lambda holding this goes away together
    // with the socket.
    QUdpSocket socket;
    QList<QByteArray> packets;

    // Call this before port(): binding to port 0 lets the system pick a free port, and only then
    // is there a number to hand to the wake settings.
    bool listen()
    {
        if (!socket.bind(QHostAddress(QHostAddress::AnyIPv4), 0))
            return false;
        QObject::connect(&socket, &QUdpSocket::readyRead, &socket, [this] {
            // One readyRead may stand for several datagrams, and Qt does not signal again while
            // one is left unread, so the queue is drained each time.
            while (socket.hasPendingDatagrams())
                packets << socket.receiveDatagram().data();
        });
        return true;
    }
    quint16 port() const { return socket.localPort(); }
    // Compares whole payloads with the packet built for this MAC, so a packet with extra or
    // missing bytes does not count.
    int packetsFor(const QString &mac) const
    {
        const QByteArray wanted = computers::buildMagicPacket(mac);
        return int(std::count(packets.begin(), packets.end(), wanted));
    }
};

// Settings for a wake test: packets go to the given port, and the answer function decides when the
// woken computer is seen online.
ComputerRig::Options wakeOptions(quint16 port, testing::FakeProber::Answer answer)
{
    ComputerRig::Options options;
    options.answer = std::move(answer);
    // The 3 is the number of passes over the destinations: two destinations give 2 x 3 = 6 packets
    // for one computer.
    options.wake = computers::WakeSettings { port, 3, 1ms, 15000ms };
    // The adapter facing the simulated computers: the packets leave from it on loopback.
    options.interfaces = [] {
        // The simulated computers must lie in this adapter's subnet, since the tests expect
        // packets to its broadcast, 127.0.18.255.
        return QList { testing::listedAdapter(u"sim"_s, u"127.0.18.1"_s) };
    };
    return options;
}

// Sends nothing; refuses the listed destinations as a host without a route to them does.
struct RefusingWakeSockets {
    // Shared by the test and by every socket the factory makes, so what was sent can still be read
    // after the service has dropped its sockets.
    struct Record {
        QStringList refused;
        QStringList sentTo;
    };
    std::shared_ptr<Record> record = std::make_shared<Record>();

    // The returned function holds its own reference to the record, not to this struct, and makes a
    // new socket on each call.
    computers::WakeOnLanService::MakeSocket factory() const
    {
        class Socket final : public computers::WakeSocket {
        public:
            explicit Socket(std::shared_ptr<Record> record)
                : m_record(std::move(record))
            {
            }
            // Binding succeeds whatever the source address, so a failure in these tests can only
            // come from send.
            bool bind(std::optional<quint32>) override { return true; }
            // Follows the WakeSocket convention used here: an empty string means the packet was
            // taken, other text is the error that ends up in the log. The target arrives as a
            // number and is compared in dotted form, so the refused list must hold plain dotted
            // addresses.
            QString send(const QByteArray &, quint32 target, quint16) override
            {
                const QString dotted = QHostAddress(target).toString();
                if (m_record->refused.contains(dotted))
                    return u"Network unreachable"_s;
                // Only accepted sends are recorded, so the count for one target equals the passes
                // that reached it.
                m_record->sentTo << dotted;
                return {};
            }

        private:
            std::shared_ptr<Record> m_record;
        };
        return [record = record] { return std::make_unique<Socket>(record); };
    }
};

// Host tools whose shutdown program ends with a chosen exit code. The tools own the fake runner;
// the raw pointer is for looking at the commands and is good only while the tools live.
struct ShutdownRunner {
    testing::FakeProgramRunner *runner = nullptr;
    std::shared_ptr<platform::HostTools> tools;

    explicit ShutdownRunner(int exitCode)
    {
        auto fake = std::make_unique<testing::FakeProgramRunner>();
        // The pointer has to be taken before the move below, which leaves the local unique_ptr
        // empty.
        runner = fake.get();
        runner->answers.insert(u"shutdown"_s, { true, exitCode, {}, 20 });
        tools = std::make_shared<platform::HostTools>(platform::ToolFlavour::windows, std::move(fake));
    }
};

} // namespace

// Qt Test runs each private slot as a test, and a slot with the same name plus _data fills its
// table first, so the two names must change together. Every test builds its own rig and none
// depends on the order of the slots.
class TestComputerList : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void probeResults_data();
    void probeResults();
    void resultForARemovedComputerChangesNothing();
    void overlappingProbesReportAChangeOnce();
    void anOlderProbeAnsweringLateChangesNothing();
    void aProbeInFlightWhenAnotherAnswersChangesNothing();
    void loadProbesEveryComputer();
    void tickProbesEveryComputerOnceAtATime();
    void bootingComputerIsFollowed_data();
    void bootingComputerIsFollowed();
    void refreshCountsAndFlags();
    void refreshWhileClosingDoesNothing();
    void refreshThatCannotProbeSaysNothing();
    void editsAreLogged();
    void selection();
    void countsAndLookupFollowEveryChange();
    void computersOfOneIdStayLinked_data();
    void computersOfOneIdStayLinked();
    void aLargeRoundIsSpreadOverTurns();
    void wakeSkipsOnlineAndWaitsForTheRest();
    void wakeIsSentWhenAnyDestinationTakesIt_data();
    void wakeIsSentWhenAnyDestinationTakesIt();
    void wakeTimesOutOnlyForListedComputers_data();
    void wakeTimesOutOnlyForListedComputers();
    void shutdownRunsForOnlineComputersOnly();
    void shutdownThatFailsKeepsTheState();
    void shutdownNeverReachesAProgramWithAnOddAddress_data();
    void shutdownNeverReachesAProgramWithAnOddAddress();
    void closingEndsTheWaitWithoutTimeouts();
};

// One row for each step from a known status to a probed one. While a computer is shutting down,
// only an offline answer moves it on; online and booting are taken as signs that it has not
// finished yet.
void TestComputerList::probeResults_data()
{
    QTest::addColumn<Status>("before");
    QTest::addColumn<Status>("probed");
    QTest::addColumn<Status>("after");
    QTest::addColumn<ComputerPowerStatus>("power");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<bool>("followed");

    const auto on = ComputerPowerStatus::on;
    const auto off = ComputerPowerStatus::off;
    const auto unknown = ComputerPowerStatus::unknown;
    const QStringList none;
    const QStringList cameOnline { u"logDeviceOnline"_s };
    const QStringList wentOffline { u"logDeviceOffline"_s };
    QTest::newRow("offline to online") << Status::offline << Status::online << Status::online << on << cameOnline
                                       << false;
    QTest::newRow("still online") << Status::online << Status::online << Status::online << on << none << false;
    QTest::newRow("online to offline") << Status::online << Status::offline << Status::offline << off << wentOffline
                                       << false;
    // Only the step into booting starts a follow-up. The next row is already booting, and a second
    // follow-up there would double the probes.
    QTest::newRow("offline to booting") << Status::offline << Status::booting << Status::booting << unknown << none
                                        << true;
    QTest::newRow("still booting") << Status::booting << Status::booting << Status::booting << unknown << none
                                   << false;
    // Nothing is logged here, because a computer that was only booting was never reported online.
    QTest::newRow("booting to offline") << Status::booting << Status::offline << Status::offline << off << none
                                        << false;
    QTest::newRow("shutting down, still online") << Status::shuttingDown << Status::online << Status::shuttingDown
                                                 << unknown << none << false;
    QTest::newRow("shutting down, booting") << Status::shuttingDown << Status::booting << Status::shuttingDown
                                            << unknown << none << false;
    QTest::newRow("shut down") << Status::shuttingDown << Status::offline << Status::offline << off << wentOffline
                               << false;
}

void TestComputerList::probeResults()
{
    QFETCH(Status, before);
    QFETCH(Status, probed);
    QFETCH(Status, after);
    QFETCH(ComputerPowerStatus, power);
    QFETCH(QStringList, log);
    QFETCH(bool, followed);

    ComputerRig rig({ answers({}) });
    // Power starts as unknown so that on or off can only have been set by the applied result.
    auto computer = computerNode(u"a"_s, u"127.0.18.31"_s, before).withPowerStatus(ComputerPowerStatus::unknown);
    rig->setComputers({ computer });
    // The result is applied directly, without a request, so a request seen at the end of the test
    // can only come from the follow-up.
    rig->applyProbeResult(computer, probed, 9);

    const auto current = *rig->computer(u"a"_s);
    QCOMPARE(current.connectionStatus, after);
    QCOMPARE(current.powerStatus, power);
    // Latency is kept for online computers only: the 9 ms given with an offline or booting result
    // becomes 0, and so does that of a computer still shutting down.
    QCOMPARE(current.latencyMs, after == Status::online ? 9 : 0);
    QCOMPARE(current.lastOnlineAt.has_value(), after == Status::online);
    QCOMPARE(rig.logKeys(), log);
    for (const auto &entry : rig.log) {
        QCOMPARE(entry.deviceAddress, std::optional(u"127.0.18.31"_s));
        QCOMPARE(entry.deviceName, std::optional(u"PC a"_s));
    }
    // A follow-up probes the booting computer again after its pause.
    ComputerRig::settle(50);
    QCOMPARE(rig.prober->requests.isEmpty(), !followed);
}

// The result belongs to a record that is not in the list. The whole list is compared, so neither a
// new row nor a change to the remaining computer can slip through.
void TestComputerList::resultForARemovedComputerChangesNothing()
{
    ComputerRig rig;
    const auto kept = computerNode(u"kept"_s, u"127.0.18.32"_s);
    const auto gone = computerNode(u"gone"_s, u"127.0.18.33"_s);
    rig->setComputers({ kept });
    rig->applyProbeResult(gone, Status::online, 4);
    QCOMPARE(rig->state(), QList { kept });
    // Its entry still says what was found, about the record the probe was for.
    QCOMPARE(rig.logKeys(), QStringList { u"logDeviceOnline"_s });
    QCOMPARE(rig.log.first().deviceName, std::optional(u"PC gone"_s));
}

// Both probes start while the computer is offline and both answer online. The first answer makes
// the change, and the second must not report it again.
void TestComputerList::overlappingProbesReportAChangeOnce()
{
    ComputerRig rig({ answers({ { u"127.0.18.30"_s, ProbeConnectionStatus::online } }) });
    const auto computer = computerNode(u"a"_s, u"127.0.18.30"_s);
    rig->setComputers({ computer });
    rig.prober->hold = true;
    auto tick = rig->probeComputer(computer);
    auto refresh = rig->probeComputer(computer);
    // Release comes before the waits; waiting on a held probe would not end.
    rig.prober->release();
    QVERIFY(QCoro::waitFor(std::move(tick)));
    QVERIFY(QCoro::waitFor(std::move(refresh)));
    QCOMPARE(rig.logKeys(), QStringList { u"logDeviceOnline"_s });
}

void TestComputerList::loadProbesEveryComputer()
{
    ComputerRig rig({ answers({ { u"127.0.18.34"_s, ProbeConnectionStatus::online } }) });
    // Unlike setComputers, replaceAll starts probes by itself. There is no task to wait for here,
    // hence the polling check on the next line.
    rig->replaceAll({ computerNode(u"a"_s, u"127.0.18.34"_s), computerNode(u"b"_s, u"127.0.18.35"_s) }, {});
    QTRY_COMPARE(rig->computer(u"a"_s)->connectionStatus, Status::online);
    QCOMPARE(rig->computer(u"b"_s)->powerStatus, ComputerPowerStatus::off);
    QCOMPARE(rig.prober->hosts(), (QStringList { u"127.0.18.34"_s, u"127.0.18.35"_s }));
}

void TestComputerList::tickProbesEveryComputerOnceAtATime()
{
    ComputerRig rig({ answers({ { u"127.0.18.36"_s, ProbeConnectionStatus::online } }) });
    // A round over an empty list ends without a request, and must not leave the store believing
    // that a round is still running.
    QCoro::waitFor(rig->probeAllComputers());
    QVERIFY(rig.prober->requests.isEmpty());

    rig->setComputers({ computerNode(u"a"_s, u"127.0.18.36"_s), computerNode(u"b"_s, u"127.0.18.37"_s),
        computerNode(u"c"_s, u"127.0.18.38"_s) });
    rig.prober->hold = true;
    // QCoro tasks run at once up to their first suspension, so the three requests are there before
    // the event loop turns.
    auto round = rig->probeAllComputers();
    QCOMPARE(rig.prober->requests.size(), 3);
    // The next tick finds the round still running and leaves it alone.
    QCoro::waitFor(rig->probeAllComputers());
    QCOMPARE(rig.prober->requests.size(), 3);

    const auto &first = rig.prober->requests.first();
    // Request ids count up from 1 in the order asked, so the third computer's request carries 3.
    QCOMPARE(first.id, 1);
    QCOMPARE(first.ports, (QList<quint16> { 445, 135 }));
    QCOMPARE(first.pingTimeoutMs, 500);
    QCOMPARE(first.tcpTimeoutMs, 250);
    QCOMPARE(first.arpDelayMs, 150);
    QVERIFY(first.useArp);
    QCOMPARE(rig.prober->requests.last().id, 3);

    rig.prober->release();
    QCoro::waitFor(std::move(round));
    QCOMPARE(rig->computer(u"a"_s)->connectionStatus, Status::online);
    QCoro::waitFor(rig->probeAllComputers());
    // With the first round over, a new tick asks all three again: 3 + 3 = 6.
    QCOMPARE(rig.prober->requests.size(), 6);
}

void TestComputerList::bootingComputerIsFollowed_data()
{
    QTest::addColumn<int>("onlineAtRequest"); // 0: never
    QTest::addColumn<int>("requests");
    QTest::addColumn<int>("followedMs");
    QTest::addColumn<Status>("after");

    // Passes start 5 s apart while less than 30 s have passed: at 5, 10, ... 30 s.
    QTest::newRow("stays booting") << 0 << 6 << 30000 << Status::booting;
    // The pass after the one that found it online sees it no longer booting.
    QTest::newRow("comes online") << 3 << 3 << 20000 << Status::online;
}

// Follows one booting computer to the end of its follow-up. The seconds pass on the rig's clock;
// the polling below waits only a few real seconds.
void TestComputerList::bootingComputerIsFollowed()
{
    QFETCH(int, onlineAtRequest);
    QFETCH(int, requests);
    QFETCH(int, followedMs);
    QFETCH(Status, after);

    // Declared before the rig because the answer function refers to it and must not outlive it.
    int asked = 0;
    ComputerRig rig({ [&](const computers::ComputerProbeRequest &) {
        ++asked;
        // Online is given for exactly one request. The count is at least 1 here, so a row with 0
        // never matches and the computer stays booting.
        return asked == onlineAtRequest ? ProbeConnectionStatus::online : ProbeConnectionStatus::booting;
    } });
    const auto computer = computerNode(u"a"_s, u"127.0.18.39"_s);
    rig->setComputers({ computer });
    const qint64 start = rig.clock.monotonicMs();
    rig->applyProbeResult(computer, Status::booting, 0);

    // Both conditions are needed: in the first row the status is booting from the start, and only
    // the count tells that the passes are done.
    QTRY_COMPARE(rig->computer(u"a"_s)->connectionStatus == after && asked == requests, true);
    // Leaves time for a pass too many to show up before the count is checked again.
    testing::ComputerRig::settle(100);
    QCOMPARE(asked, requests);
    // In the second row the requests go out at 5, 10 and 15 s and the third finds the computer
    // online. The pass at 20 s asks nothing and ends the follow-up, so 3 requests take 20000 ms.
    QCOMPARE(rig.clock.monotonicMs() - start, followedMs);
    QCOMPARE(rig.logKeys().count(u"logDeviceOnline"_s), after == Status::online ? 1 : 0);
}

// Five computers, one for each way of being counted: a and b answer online, c is booting, d is
// shutting down though it answers online, and e has no answer in the table and so is offline. The
// summary must add up to five: 2 + 1 + 2.
void TestComputerList::refreshCountsAndFlags()
{
    ComputerRig rig({ answers({ { u"127.0.18.41"_s, ProbeConnectionStatus::online },
        { u"127.0.18.42"_s, ProbeConnectionStatus::online }, { u"127.0.18.43"_s, ProbeConnectionStatus::booting },
        { u"127.0.18.44"_s, ProbeConnectionStatus::online } }) });
    rig->setComputers({ computerNode(u"a"_s, u"127.0.18.41"_s), computerNode(u"b"_s, u"127.0.18.42"_s),
        computerNode(u"c"_s, u"127.0.18.43"_s), computerNode(u"d"_s, u"127.0.18.44"_s, Status::shuttingDown),
        computerNode(u"e"_s, u"127.0.18.45"_s) });
    QSignalSpy flag(&rig->refreshing(), &computers::ComputersRefreshingNotifier::changed);
    auto refresh = rig->refreshAllComputers();
    // The flag goes up before the first suspension, so it can be read without turning the loop.
    QVERIFY(rig->refreshing().state());
    QVERIFY(QCoro::waitFor(std::move(refresh)));
    QVERIFY(!rig->refreshing().state());
    // Exactly one change to true and one back to false.
    QCOMPARE(flag.size(), 2);

    const auto *done = lastEntry(rig, u"logRefreshDone"_s);
    QVERIFY(done);
    // The computer shutting down stays so and counts as offline.
    QCOMPARE(done->message.params.value(u"online"_s).number(), 2);
    QCOMPARE(done->message.params.value(u"booting"_s).number(), 1);
    QCOMPARE(done->message.params.value(u"offline"_s).number(), 2);
    QCOMPARE(done->severity, core::LogSeverity::info);
    // The summary is about the whole list, so it carries no device address.
    QVERIFY(!done->deviceAddress);
}

void TestComputerList::refreshWhileClosingDoesNothing()
{
    ComputerRig rig;
    rig->setComputers({ computerNode(u"a"_s, u"127.0.18.46"_s) });
    rig.appClosing.set(true);
    QSignalSpy flag(&rig->refreshing(), &computers::ComputersRefreshingNotifier::changed);
    QCoro::waitFor(rig->refreshAllComputers());
    // The flag must not even flicker: a closing application gets no signal, no request and no
    // entry.
    QCOMPARE(flag.size(), 0);
    QVERIFY(rig.prober->requests.isEmpty());
    QVERIFY(rig.log.isEmpty());

    // An empty list is probed and summed up by nobody either.
    rig.appClosing.set(false);
    rig->setComputers({});
    // An empty list counts as a successful refresh, although there is nothing to sum up.
    QVERIFY(QCoro::waitFor(rig->refreshAllComputers()));
    QVERIFY(rig.log.isEmpty());
}

// A probe that saw the computer still booting must not undo what a newer probe found.
void TestComputerList::anOlderProbeAnsweringLateChangesNothing()
{
    // Read through a reference at the moment of each request. The held probe keeps the value it
    // was asked with, so changing this later affects only the requests that follow.
    auto seen = ProbeConnectionStatus::booting;
    ComputerRig rig({ [&seen](const computers::ComputerProbeRequest &) { return seen; } });
    const auto computer = computerNode(u"a"_s, u"127.0.18.48"_s);
    rig->setComputers({ computer });
    rig.prober->hold = true;
    auto older = rig->probeComputer(computer);
    // Ends holding for new requests only; the older one stays open until release.
    rig.prober->hold = false;
    seen = ProbeConnectionStatus::online;
    QVERIFY(QCoro::waitFor(rig->probeComputer(computer)));
    // The older probe now brings its booting answer after online was applied. It must be dropped,
    // or the computer would fall back to booting.
    rig.prober->release();
    QVERIFY(QCoro::waitFor(std::move(older)));
    QCOMPARE(rig->computer(u"a"_s)->connectionStatus, Status::online);
    QCOMPARE(rig.logKeys(), QStringList { u"logDeviceOnline"_s });
}

// Here the second probe was asked later but was still open when the first one's answer was
// applied. Being newer is not enough: an answer counts only if no other was applied while its
// probe was under way.
void TestComputerList::aProbeInFlightWhenAnotherAnswersChangesNothing()
{
    // Asked first, it found the computer up; asked second, it had looked before the boot.
    auto seen = ProbeConnectionStatus::online;
    ComputerRig rig({ [&seen](const computers::ComputerProbeRequest &) { return seen; } });
    const auto computer = computerNode(u"a"_s, u"127.0.18.49"_s);
    rig->setComputers({ computer });
    rig.prober->hold = true;
    auto first = rig->probeComputer(computer);
    seen = ProbeConnectionStatus::booting;
    auto second = rig->probeComputer(computer);
    // Lets both answers go, the one asked first ahead of the other.
    rig.prober->release();
    QVERIFY(QCoro::waitFor(std::move(first)));
    QVERIFY(QCoro::waitFor(std::move(second)));
    QCOMPARE(rig->computer(u"a"_s)->connectionStatus, Status::online);
    QCOMPARE(rig.logKeys(), QStringList { u"logDeviceOnline"_s });
}

// A probe that cannot be made is not an offline answer. The refresh returns false, the flag still
// comes down, nothing is summed up and the computer keeps its last known status.
void TestComputerList::refreshThatCannotProbeSaysNothing()
{
    ComputerRig rig;
    rig->setComputers({ computerNode(u"a"_s, u"127.0.18.47"_s, Status::online) });
    rig.prober->hold = true;
    auto refresh = rig->refreshAllComputers();
    rig.prober->failHeld();
    QVERIFY(!QCoro::waitFor(std::move(refresh)));
    QVERIFY(!rig->refreshing().state());
    QVERIFY(rig.log.isEmpty());
    QCOMPARE(rig->computer(u"a"_s)->connectionStatus, Status::online);
}

// One added computer is logged by name and address, while a batch gets a single entry with its
// count. Edits that touch no computer log nothing.
void TestComputerList::editsAreLogged()
{
    ComputerRig rig;
    const auto first = computerNode(u"a"_s, u"127.0.18.51"_s);
    QVERIFY(rig->addComputer(first));
    QVERIFY(rig->addComputers({ computerNode(u"b"_s, u"127.0.18.52"_s, Status::offline, true),
        computerNode(u"c"_s, u"127.0.18.53"_s, Status::offline, true), computerNode(u"d"_s, u"127.0.18.54"_s) }));
    // Each added computer is probed once by the call that added it, in list order.
    QCOMPARE(rig.prober->hosts(),
        (QStringList { u"127.0.18.51"_s, u"127.0.18.52"_s, u"127.0.18.53"_s, u"127.0.18.54"_s }));
    QCOMPARE(rig.logKeys(), (QStringList { u"logComputerAdded"_s, u"logComputersAdded"_s }));
    QCOMPARE(rig.log.at(0).message.params.value(u"name"_s).text(), u"PC a"_s);
    QCOMPARE(rig.log.at(0).deviceAddress, std::optional(u"127.0.18.51"_s));
    QCOMPARE(rig.log.at(1).message.params.value(u"count"_s).number(), 3);

    rig.log.clear();
    // A field given as nullopt stays as it is, so only the notes may differ from the record that
    // was added.
    rig->updateComputer(u"a"_s, std::nullopt, std::nullopt, std::nullopt, u"rack 2"_s);
    const auto updated = *rig->computer(u"a"_s);
    QCOMPARE(updated, first.withNotes(u"rack 2"_s));
    QCOMPARE(rig.logKeys(), QStringList { u"logComputerUpdated"_s });
    QCOMPARE(rig.log.first().message.params.value(u"name"_s).text(), u"PC a"_s);
    // An unknown id is ignored: no computer is created and no entry is written.
    rig->updateComputer(u"nobody"_s, u"X"_s, std::nullopt, std::nullopt, std::nullopt);
    QCOMPARE(rig.log.size(), 1);

    rig.log.clear();
    // Computers b and c were added as selected, so two go and a and d stay.
    rig->removeSelectedComputers();
    QCOMPARE(rig->state().size(), 2);
    QCOMPARE(rig.logKeys(), QStringList { u"logComputersRemoved"_s });
    QCOMPARE(rig.log.first().message.params.value(u"count"_s).number(), 2);
    // Nothing is selected any more, so this second removal leaves the log alone.
    rig->removeSelectedComputers();
    QCOMPARE(rig.log.size(), 1);
}

void TestComputerList::selection()
{
    ComputerRig rig;
    rig->setComputers({ computerNode(u"a"_s, u"127.0.18.55"_s), computerNode(u"b"_s, u"127.0.18.56"_s),
        computerNode(u"c"_s, u"127.0.18.57"_s) });
    // Draws the selection as text in list order, the id for a selected computer and a dash for the
    // others.
    const auto selected = [&rig] {
        QString ids;
        for (const auto &node : rig->state())
            ids += node.isSelected ? node.id : u"-"_s;
        return ids;
    };
    // With false the computer becomes the only one selected. With true its own mark is flipped and
    // the others stay, so selecting b with true a second time takes it out.
    rig->selectComputer(u"b"_s, false);
    QCOMPARE(selected(), u"-b-"_s);
    rig->selectComputer(u"c"_s, true);
    QCOMPARE(selected(), u"-bc"_s);
    rig->selectComputer(u"b"_s, true);
    QCOMPARE(selected(), u"--c"_s);
    rig->selectAllComputers();
    QCOMPARE(selected(), u"abc"_s);
    rig->selectOnlyComputer(u"a"_s);
    QCOMPARE(selected(), u"a--"_s);
    rig->deselectAllComputers();
    QCOMPARE(selected(), u"---"_s);
    QVERIFY(rig.log.isEmpty());
}

// The store keeps its counts and its index by id as it goes; after every change they must say
// what a fresh look at the list says: counted anew, and the first listed computer of each id.
void TestComputerList::countsAndLookupFollowEveryChange()
{
    // The check is tied to the change signal, so it also sees the states in the middle of an
    // action, not just the result the test compares at the end.
    ComputerRig rig;
    // Counts how often the check ran; without it the test would pass even if the signal never
    // came.
    int checks = 0;
    QObject::connect(rig.store.get(), &computers::ComputerListNotifier::changed, rig.store.get(), [&rig, &checks] {
        ++checks;
        const auto &list = rig->state();
        // A failing QCOMPARE leaves only this lambda. The failure is recorded, but the test goes
        // on to its next step.
        QCOMPARE(rig->counts(), computers::countComputers(list));
        for (qsizetype i = 0; i < list.size(); ++i) {
            const auto first = std::find_if(
                list.cbegin(), list.cend(), [&](const core::ComputerNode &node) { return node.id == list.at(i).id; });
            QCOMPARE(rig->computer(list.at(i).id), std::optional(*first));
        }
    });
    const auto counts = [&rig] {
        const auto &c = rig->counts();
        // The last four numbers add up to the first, since each computer has one status. The
        // selected count stands apart from them.
        return QList { c.total, c.selected, c.online, c.booting, c.shuttingDown, c.offline };
    };

    rig->addComputer(computerNode(u"a"_s, u"127.0.18.70"_s));
    rig->addComputers({ computerNode(u"b"_s, u"127.0.18.71"_s, Status::online, true),
        computerNode(u"c"_s, u"127.0.18.72"_s, Status::booting), computerNode(u"d"_s, u"127.0.18.73"_s) });
    ComputerRig::settle(); // the probes of the added computers answer offline
    // Computer b was added online and c booting, but their probes answered offline, so all four
    // are offline and only b is selected.
    QCOMPARE(counts(), (QList { 4, 1, 0, 0, 0, 4 }));

    rig->applyProbeResult(*rig->computer(u"a"_s), Status::online, 3);
    rig->applyProbeResult(*rig->computer(u"c"_s), Status::booting, 0);
    QCOMPARE(counts(), (QList { 4, 1, 1, 1, 0, 2 }));

    // Removing shifts the places of the computers after the removed one.
    rig->selectOnlyComputer(u"a"_s);
    rig->removeSelectedComputers();
    QVERIFY(!rig->computer(u"a"_s));
    // Removing a moved d from place 3 to place 2. An index left at the old place would miss it or
    // point past the end of the list.
    rig->applyProbeResult(*rig->computer(u"d"_s), Status::online, 5);
    QCOMPARE(rig->computer(u"d"_s)->connectionStatus, Status::online);
    QCOMPARE(rig->state().at(2).id, u"d"_s);
    QCOMPARE(counts(), (QList { 3, 0, 1, 1, 0, 1 }));

    // A file may list an id twice: the lookup finds the first, a result lands on both.
    rig->replaceAll({ computerNode(u"x"_s, u"127.0.18.74"_s, Status::shuttingDown, true),
                        computerNode(u"y"_s, u"127.0.18.75"_s), computerNode(u"x"_s, u"127.0.18.76"_s) },
        {});
    QCOMPARE(rig->computer(u"x"_s)->ipAddress, u"127.0.18.74"_s);
    QCOMPARE(counts(), (QList { 3, 1, 0, 0, 1, 2 }));
    // The outcome is worked out from the record passed in, which is offline, and not from the
    // listed one that is shutting down. It therefore becomes online, and both computers listed as
    // x take it: 2 online and y offline.
    rig->applyProbeResult(computerNode(u"x"_s, u"127.0.18.74"_s), Status::online, 2);
    QCOMPARE(counts(), (QList { 3, 1, 2, 0, 0, 1 }));
    // This second y lands at place 3, so the toggle below must reach places 1 and 3.
    rig->addComputer(computerNode(u"y"_s, u"127.0.18.77"_s));
    rig->toggleComputerSelection(u"y"_s);
    QCOMPARE(rig->state().at(1).isSelected, true);
    QCOMPARE(rig->state().at(3).isSelected, true);
    rig->selectAllComputers();
    QCOMPARE(counts(), (QList { 4, 4, 2, 0, 0, 2 }));
    rig->removeSelectedComputers();
    QCOMPARE(counts(), (QList { 0, 0, 0, 0, 0, 0 }));
    QVERIFY(!rig->computer(u"y"_s));
    QVERIFY(checks > 10);
}

// Steps on a list where ids repeat (an edited project file), then every id is toggled: exactly
// the computers listed under it change, and each id was probed once per load that listed it.
void TestComputerList::computersOfOneIdStayLinked_data()
{
    // Each row is a small script, one verb and its words for each step, and loadedMany says how
    // many computers each word of a "many" step stands for.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("loadedMany");

    // "load x y* x": a project of these ids, y selected; "add z": one computer; "addAll x x": a
    // scan's list; "remove": the selected ones.
    QTest::newRow("a removal, then an addition") << QStringList { u"load x y* x"_s, u"remove"_s, u"add z"_s } << 0;
    QTest::newRow("a removal before the chain, then an addition")
        << QStringList { u"load y* x x"_s, u"remove"_s, u"add z"_s } << 0;
    QTest::newRow("a removal before the chain") << QStringList { u"load y* x x"_s, u"remove"_s } << 0;
    QTest::newRow("a chain grown by additions")
        << QStringList { u"load x y"_s, u"add x"_s, u"addAll y x z x"_s, u"add y"_s } << 0;
    QTest::newRow("a shorter project over a longer one")
        << QStringList { u"load x x y x y"_s, u"load y x"_s, u"add x"_s } << 0;
    QTest::newRow("thousands of one id") << QStringList { u"many x"_s, u"add y"_s, u"add x"_s } << 4000;
    QTest::newRow("a chain's first, middle and last removed")
        << QStringList { u"load x* y x x* z x*"_s, u"remove"_s, u"add x"_s, u"add y"_s } << 0;
    QTest::newRow("every computer of an id removed")
        << QStringList { u"load y* x y* z"_s, u"remove"_s, u"add y"_s } << 0;
    QTest::newRow("removals one after another")
        << QStringList { u"load x y* x z* x"_s, u"remove"_s, u"addAll x* y*"_s, u"remove"_s, u"add x"_s } << 0;
    // Two words of 3000 each: the first 3000 are selected and removed, the other 3000 of the same
    // id must stay linked.
    QTest::newRow("thousands of one id, some removed") << QStringList { u"many x* x"_s, u"remove"_s, u"add x"_s } << 3000;
}

// Plays the script while keeping its own tally of the probes to expect, then tests the links
// between computers of one id by toggling.
void TestComputerList::computersOfOneIdStayLinked()
{
    QFETCH(QStringList, steps);
    QFETCH(int, loadedMany);
    ComputerRig rig;
    int address = 0;
    const auto node = [&address](QString word) {
        const bool selected = word.endsWith(u'*');
        word.remove(u'*');
        // The last part runs from 1 to 250 and then repeats, which does no harm because probes are
        // counted by id here, not by address.
        return computerNode(word, u"127.0.18.%1"_s.arg(++address % 250 + 1), Status::offline, selected);
    };
    // Grows by the number of different ids in each step that adds computers. For "load x y", "add
    // x", "addAll y x z x" and "add y" that is 2 + 1 + 3 + 1 = 7.
    qsizetype probesAsked = 0;
    for (const QString &step : std::as_const(steps)) {
        QStringList words = step.split(u' ');
        const QString verb = words.takeFirst();
        QList<core::ComputerNode> nodes;
        for (const QString &word : std::as_const(words)) {
            for (int i = 0; i < (verb == u"many"_s ? loadedMany : 1); ++i)
                nodes << node(word);
        }
        QStringList ids;
        for (const core::ComputerNode &each : std::as_const(nodes))
            ids << each.id;
        ids.removeDuplicates();
        if (verb == u"load"_s || verb == u"many"_s) {
            rig->replaceAll(nodes, {});
            probesAsked += ids.size();
        } else if (verb == u"add"_s) {
            rig->addComputer(nodes.first());
            ++probesAsked;
        } else if (verb == u"addAll"_s) {
            rig->addComputers(nodes);
            probesAsked += ids.size();
        } else {
            // Told as the places removed, the rest of the list kept in order.
            QList<qsizetype> selected;
            QList<core::ComputerNode> kept;
            for (qsizetype at = 0; at < rig->state().size(); ++at) {
                if (rig->state().at(at).isSelected)
                    selected << at;
                else
                    kept << rig->state().at(at);
            }
            QSignalSpy replaced(rig.store.get(), &computers::ComputerListNotifier::computersReplaced);
            QSignalSpy removed(rig.store.get(), &computers::ComputerListNotifier::computersRemoved);
            rig->removeSelectedComputers();
            // A removal must be told as removed places. Replacing the whole list would give the
            // same content but a different signal to those listening.
            QCOMPARE(replaced.size(), 0);
            QCOMPARE(removed.size(), 1);
            QCOMPARE(removed.constFirst().constFirst().value<QList<qsizetype>>(), selected);
            QCOMPARE(rig->state(), kept);
            QCOMPARE(rig->counts(), computers::countComputers(kept));
        }
        // Lets this step's probes go out before the next step changes the list, because a computer
        // removed before its turn is not probed and the tally would be off.
        ComputerRig::settle();
    }
    QCOMPARE(rig.prober->requests.size(), probesAsked);

    // Every toggle below starts from an empty selection, so exactly the computers of that id
    // should be marked.
    rig->deselectAllComputers();
    QStringList ids;
    for (const core::ComputerNode &each : rig->state())
        ids << each.id;
    // The ids with their repeats, one for each place, while the other list is cut down to one of
    // each.
    const QStringList listed = ids;
    ids.removeDuplicates();
    for (const QString &id : std::as_const(ids)) {
        rig->toggleComputerSelection(id);
        for (qsizetype at = 0; at < listed.size(); ++at)
            QCOMPARE(rig->state().at(at).isSelected, listed.at(at) == id);
        QCOMPARE(rig->counts().selected, int(listed.count(id)));
        // The lookup by id must give the first computer listed under it, even after removals and
        // additions.
        QCOMPARE(rig->computer(id), std::optional(rig->state().at(listed.indexOf(id))));
        // Toggling back must clear all the computers of this id and leaves the next one a clean
        // start.
        rig->toggleComputerSelection(id);
        QCOMPARE(rig->counts().selected, 0);
    }
}

// Tens of thousands of computers are not asked for in one turn of the loop, and each is probed
// once; one removed before its turn is not probed.
void TestComputerList::aLargeRoundIsSpreadOverTurns()
{
    ComputerRig rig;
    constexpr int count = 5000;
    QList<core::ComputerNode> list;
    for (int i = 0; i < count; ++i)
        list << computerNode(QString::number(i), u"127.0.%1.%2"_s.arg(i / 250).arg(i % 250 + 1));
    // Selected so that it can be removed while the round has not yet reached it.
    list.last().isSelected = true;
    rig->setComputers(list);
    rig.prober->hold = true;
    auto round = rig->probeAllComputers();
    // Read before the loop turns again: some requests must be out, but not all of them.
    const qsizetype firstTurn = rig.prober->requests.size();
    QVERIFY(firstTurn > 0 && firstTurn < count);
    rig->removeSelectedComputers();
    // The remaining requests go out although no answer has come yet, so a round does not wait for
    // one batch to answer before asking the next.
    QTRY_COMPARE(rig.prober->requests.size(), count - 1);
    rig.prober->release();
    QCoro::waitFor(std::move(round));
    QStringList hosts = rig.prober->hosts();
    QCOMPARE(hosts.size(), count - 1);
    hosts.removeDuplicates();
    QCOMPARE(hosts.size(), count - 1);
    QVERIFY(!hosts.contains(list.last().ipAddress));
    // The mark of a running round must be cleared, or later ticks would be skipped.
    QVERIFY(!rig->isProbingAll());
}

// One selected computer is online and one is asleep. The first is only mentioned in the log; the
// second is sent packets and probed until the second probe finds it online.
void TestComputerList::wakeSkipsOnlineAndWaitsForTheRest()
{
    WakeCatcher catcher;
    // The catcher must be bound before the rig is built, because its port goes into the wake
    // settings.
    QVERIFY(catcher.listen());
    int asked = 0;
    ComputerRig rig(wakeOptions(catcher.port(), [&asked](const computers::ComputerProbeRequest &) {
        return ++asked >= 2 ? ProbeConnectionStatus::online : ProbeConnectionStatus::offline;
    }));
    const auto running = computerNode(u"on"_s, u"127.0.18.61"_s, Status::online, true);
    const auto sleeping = computerNode(u"off"_s, u"127.0.18.62"_s, Status::offline, true);
    rig->setComputers({ running, sleeping });

    QCoro::waitFor(rig->wakeSelectedComputers());
    QCOMPARE(rig.logKeys(), (QStringList { u"logWakeSkipOnline"_s, u"logWakeSent"_s, u"logDeviceOnline"_s }));
    QCOMPARE(rig.log.at(0).deviceName, std::optional(u"PC on"_s));
    QCOMPARE(rig.log.at(1).deviceName, std::optional(u"PC off"_s));
    // Only the computer that slept was probed, until it answered.
    QCOMPARE(rig.prober->hosts(), (QStringList { u"127.0.18.62"_s, u"127.0.18.62"_s }));
    QCOMPARE(rig->computer(u"off"_s)->connectionStatus, Status::online);

    // Two targets (the subnet's broadcast and 255.255.255.255), three passes.
    QTRY_COMPARE(catcher.packets.size(), 6);
    // The packet builder is given the MAC in its normalized form; the computer's own text may be
    // written differently.
    QCOMPARE(catcher.packetsFor(*computers::normalizeMac(sleeping.macAddress)), 6);
}

void TestComputerList::wakeIsSentWhenAnyDestinationTakesIt_data()
{
    QTest::addColumn<QStringList>("refused");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<Status>("status");

    const QString subnet = u"127.0.18.255"_s;
    const QString limited = u"255.255.255.255"_s;
    const QString failed = u"logWakeTargetFailed"_s;
    QTest::newRow("every destination") << QStringList() << QStringList { u"logWakeSent"_s, u"logDeviceOnline"_s }
                                       << Status::online;
    // Linux without a route for the limited broadcast: the subnet's broadcast still wakes it.
    QTest::newRow("limited broadcast unreachable")
        << QStringList { limited } << QStringList { failed, u"logWakeSent"_s, u"logDeviceOnline"_s } << Status::online;
    // With no packet sent there is nothing to wait for: the computer stays offline even though the
    // prober would have answered online.
    QTest::newRow("no destination") << QStringList { subnet, limited }
                                    << QStringList { failed, failed, u"logWakeFailed"_s } << Status::offline;
}

void TestComputerList::wakeIsSentWhenAnyDestinationTakesIt()
{
    QFETCH(QStringList, refused);
    QFETCH(QStringList, log);
    QFETCH(Status, status);
    RefusingWakeSockets sockets;
    sockets.record->refused = refused;
    // Port 0 will do, as these sockets send nothing.
    auto options = wakeOptions(0, answers({ { u"127.0.18.64"_s, ProbeConnectionStatus::online } }));
    options.wakeSocket = sockets.factory();
    ComputerRig rig(std::move(options));
    rig->setComputers({ computerNode(u"a"_s, u"127.0.18.64"_s, Status::offline, true) });

    QCoro::waitFor(rig->wakeSelectedComputers());
    QCOMPARE(rig.logKeys(), log);
    QCOMPARE(rig->computer(u"a"_s)->connectionStatus, status);
    // Each refused destination is said once, as a warning naming it; the others get every pass.
    for (qsizetype i = 0; i < refused.size(); ++i) {
        const core::LogEntry &entry = rig.log.at(i);
        QCOMPARE(entry.severity, core::LogSeverity::warning);
        QCOMPARE(entry.message.params.value(u"target"_s).text(), refused.at(i));
        QCOMPARE(entry.message.params.value(u"error"_s).text(), u"Network unreachable"_s);
        QCOMPARE(entry.deviceName, std::optional(u"PC a"_s));
    }
    // A refused destination does not cut the passes short for the other: 3 sends where it was
    // taken, none where it was refused.
    for (const QString &target : { u"127.0.18.255"_s, u"255.255.255.255"_s })
        QCOMPARE(sockets.record->sentTo.count(target), refused.contains(target) ? 0 : 3);
}

void TestComputerList::wakeTimesOutOnlyForListedComputers_data()
{
    QTest::addColumn<bool>("removedWhileWaiting");
    QTest::addColumn<QStringList>("log");
    QTest::newRow("never comes online") << false << QStringList { u"logWakeSent"_s, u"logWakeTimeout"_s };
    QTest::newRow("removed meanwhile") << true << QStringList { u"logWakeSent"_s, u"logComputersRemoved"_s };
}

// The computer never answers online. If it is still listed when the wait runs out, a timeout is
// logged; if it was removed meanwhile, no timeout may be logged for it.
void TestComputerList::wakeTimesOutOnlyForListedComputers()
{
    QFETCH(bool, removedWhileWaiting);
    QFETCH(QStringList, log);
    WakeCatcher catcher;
    QVERIFY(catcher.listen());
    ComputerRig rig(wakeOptions(catcher.port(), answers({})));
    rig->setComputers({ computerNode(u"a"_s, u"127.0.18.63"_s, Status::offline, true) });
    const qint64 start = rig.clock.monotonicMs();
    if (removedWhileWaiting) {
        connect(rig.store.get(), &computers::ComputerListNotifier::changed, rig.store.get(), [&rig] {
            // Acts once the first probe has been asked. The removal raises the same signal from
            // inside this handler, and the check for an empty list stops it from removing again.
            if (rig.prober->requests.size() == 1 && !rig->state().isEmpty())
                rig->removeSelectedComputers();
        });
    }

    QCoro::waitFor(rig->wakeSelectedComputers());
    QCOMPARE(rig.logKeys(), log);
    // Holds for both rows: the wait runs its full 40 s even after the computer was removed.
    QVERIFY(rig.clock.monotonicMs() - start >= 40000);
    if (!removedWhileWaiting) {
        const auto &timeout = rig.log.last();
        QCOMPARE(timeout.message.params.value(u"name"_s).text(), u"PC a"_s);
        QCOMPARE(timeout.severity, core::LogSeverity::warning);
        QCOMPARE(timeout.type, core::LogEventType::connectivity);
        // Probed every 2 s until 40 s had passed.
        QCOMPARE(rig.prober->requests.size(), 20);
    }
}

// The first probe after the command still finds the computer up and the second finds it gone, so
// the wait has to go on past an online answer.
void TestComputerList::shutdownRunsForOnlineComputersOnly()
{
    ShutdownRunner shutdown(0);
    int asked = 0;
    ComputerRig::Options options;
    options.answer = [&asked](const computers::ComputerProbeRequest &) {
        return ++asked == 1 ? ProbeConnectionStatus::online : ProbeConnectionStatus::offline;
    };
    options.hostTools = shutdown.tools;
    ComputerRig rig(std::move(options));
    rig->setComputers({ computerNode(u"on"_s, u"127.0.18.71"_s, Status::online, true),
        computerNode(u"off"_s, u"127.0.18.72"_s, Status::offline, true) });

    auto action = rig->shutdownSelectedComputers();
    // The loop turns while the action is under way, which lets the status in between be seen
    // before the wait ends it.
    QTRY_COMPARE(rig->computer(u"on"_s)->connectionStatus, Status::shuttingDown);
    QCOMPARE(rig->computer(u"on"_s)->powerStatus, ComputerPowerStatus::unknown);
    QCoro::waitFor(std::move(action));

    QCOMPARE(shutdown.runner->commands.size(), 1);
    // Shuts down the named machine at once, with no delay and with open programs forced to close.
    // The order and the two backslashes before the address are part of what the program expects.
    QCOMPARE(shutdown.runner->commands.first().arguments,
        (QStringList { u"/s"_s, u"/m"_s, u"\\\\127.0.18.71"_s, u"/t"_s, u"0"_s, u"/f"_s }));
    // The first pass still finds it online (no entry); the second finds it gone.
    QCOMPARE(rig.logKeys(), (QStringList { u"logShutdownSent"_s, u"logDeviceOffline"_s }));
    QCOMPARE(rig.prober->hosts(), (QStringList { u"127.0.18.71"_s, u"127.0.18.71"_s }));
    QCOMPARE(rig->computer(u"on"_s)->connectionStatus, Status::offline);

    // Nothing online in the selection: nothing sent, logged or awaited.
    rig.log.clear();
    // Both computers are still selected but now offline, so the command and request counts stay at
    // 1 and 2.
    QCoro::waitFor(rig->shutdownSelectedComputers());
    QCOMPARE(shutdown.runner->commands.size(), 1);
    QVERIFY(rig.log.isEmpty());
    QCOMPARE(rig.prober->requests.size(), 2);
}

// An exit code other than 0 means the computer was not told to shut down. It stays online, the
// failure is logged as an error and no wait follows, which the empty request list shows.
void TestComputerList::shutdownThatFailsKeepsTheState()
{
    ShutdownRunner shutdown(53);
    ComputerRig::Options options;
    options.hostTools = shutdown.tools;
    ComputerRig rig(std::move(options));
    rig->setComputers({ computerNode(u"a"_s, u"127.0.18.73"_s, Status::online, true) });
    QCoro::waitFor(rig->shutdownSelectedComputers());
    QCOMPARE(rig.logKeys(), QStringList { u"logShutdownFailed"_s });
    QCOMPARE(rig.log.first().severity, core::LogSeverity::error);
    QCOMPARE(rig->computer(u"a"_s)->connectionStatus, Status::online);
    QVERIFY(rig.prober->requests.isEmpty());
}

// None of these texts is a full dotted IPv4 address. The first three could be read as switches by
// the program, the fourth names another machine, and the last is a short form that many parsers
// accept as 127.0.0.1.
void TestComputerList::shutdownNeverReachesAProgramWithAnOddAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("an option") << u"-r"_s;
    QTest::newRow("a switch") << u"/r"_s;
    QTest::newRow("address and switch") << u"127.0.18.74 /r"_s;
    QTest::newRow("a share path") << u"\\\\server"_s;
    QTest::newRow("short form") << u"127.1"_s;
}

void TestComputerList::shutdownNeverReachesAProgramWithAnOddAddress()
{
    QFETCH(QString, address);
    ShutdownRunner shutdown(0);
    ComputerRig::Options options;
    options.hostTools = shutdown.tools;
    ComputerRig rig(std::move(options));
    rig->setComputers({ computerNode(u"a"_s, address, Status::online, true) });
    QCoro::waitFor(rig->shutdownSelectedComputers());
    // The refusal comes before the runner is called, and the user sees it as a failed shutdown.
    QVERIFY(shutdown.runner->commands.isEmpty());
    QCOMPARE(rig.logKeys(), QStringList { u"logShutdownFailed"_s });
}

void TestComputerList::closingEndsTheWaitWithoutTimeouts()
{
    ComputerRig rig;
    rig->setComputers({ computerNode(u"a"_s, u"127.0.18.75"_s, Status::booting) });
    // The first probe turns the booting computer offline, which raises this signal and starts
    // closing in the middle of the wait.
    connect(rig.store.get(), &computers::ComputerListNotifier::changed, rig.store.get(), [&rig] { rig.appClosing.set(true); });
    // Probes every 2 s for at most 40 s until the condition holds for the computers given. The
    // last argument is the key that would be logged on running out of time; closing must end the
    // wait without it and after a single probe.
    QCoro::waitFor(rig->waitForComputerState(
        rig->state(), [](const core::ComputerNode &node) { return node.connectionStatus == Status::online; }, 2000ms,
        40000ms, u"logWakeTimeout"_s));
    QVERIFY(!rig.logKeys().contains(u"logWakeTimeout"_s));
    QCOMPARE(rig.prober->requests.size(), 1);
}

// Runs the tests with an event loop but without a GUI; sockets and coroutines need the loop. The
// moc file is included below because the Q_OBJECT class is declared in this source file and not in
// a header.
QTEST_GUILESS_MAIN(TestComputerList)
#include "tst_computer_list.moc"
