/*
 * Runs the projector scan against fake hosts on the test's own subnets, then the import of scan
 * results into a workspace store. Data goes from probeScanHost, which classifies one host, through
 * scanSubnet, which delivers the hits batch by batch, to importScanResults, which turns entries
 * into placed and named projectors. The placement and limit cases feed made-up entries straight
 * into the import and need no host. Where a service is used, its clock and store are declared
 * before it, because it is built on both and must be destroyed first.
 */
#include "core/projector_scan.h"
#include "core/projector_service.h"
#include "core/workspace_notifier.h"
#include "sim/held_port.h"
#include "sim/projector/fake_subnet.h"
#include "sim/projector/simulated_projector.h"
#include "tests/support/fake_clock.h"
#include "tests/support/own_network.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QtTest>

#include <cmath>
#include <memory>
#include <set>
#include <utility>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using core::DiscoveryStatus;
using core::ProjectorEntry;
using core::ScanResult;
using testing::FakeProjector;
using testing::FakeSubnet;

namespace {

// The scans' /24s: this test's own, where no other test's hosts answer.
QString ownSubnet(int index = 5)
{
    return testing::OwnNetwork::get().subnet(index);
}

const QString login = u"admin"_s;
const QString password = u"secret"_s;

// Silent hosts cost one greeting wait each batch; short, but far above a loopback answer.
constexpr core::ntcontrol::Timeouts quick { 3000ms, 300ms, 300ms, 300ms };

// The ways in which a probed host can behave, one for each row of the probe table.
enum class Host { unprotected, protectedRightLogin, protectedWrongLogin, errorReply, silent, refused, notAProjector };

// Every delivered batch, with how long after the scan started it came.
struct Recording {
    // The slot keeps a pointer to this object, so a recording must stay in place while the scan
    // can deliver. It has to be made before the event loop turns, or early batches would be
    // missed.
    explicit Recording(core::ProjectorScan &scan)
    {
        clock.start();
        QObject::connect(&scan, &core::ProjectorScan::batchDelivered, &scan, [this](const QList<ScanResult> &results) {
            batches.append(results);
            times.append(clock.elapsed());
        });
    }
    QElapsedTimer clock;
    QList<QList<ScanResult>> batches;
    QList<qint64> times;
};

// Services that do no more than the import needs: log entries are dropped and there are no custom
// commands. The clock is kept by address and must outlive the service.
core::ProjectorService::Services quietServices(const core::Clock &clock)
{
    core::ProjectorService::Services services;
    services.linkTimeouts = quick;
    services.clock = &clock;
    services.logEvent = [](core::LogEntry) {};
    services.customCommands = [] { return QList<core::CustomCommand> {}; };
    // An hour between poll passes keeps them out of the test, so status changes seen here come
    // from the import alone.
    services.pollIntervalSeconds = 3600;
    return services;
}

// An entry with just an address: name, port, login and password are absent, so the import has to
// choose a name itself.
ProjectorEntry nameless(const QString &ip)
{
    return ProjectorEntry { ip, std::nullopt, std::nullopt, std::nullopt, std::nullopt, DiscoveryStatus::offline };
}

} // namespace

// Lets the enum travel through a QVariant, which test columns and QFETCH need.
Q_DECLARE_METATYPE(Host)

class TestScan : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void probeClassifies_data();
    void probeClassifies();
    void batchesWaitForTheirSlowestHost();
    void emptySubnetEndsAfterSixBatches();
    void stoppingEndsDelivery_data();
    void stoppingEndsDelivery();
    void placementAndNames_data();
    void placementAndNames();
    void fullCanvasLeavesEveryNameInSight_data();
    void fullCanvasLeavesEveryNameInSight();
    void importKeepsToTheProjectLimitAndTheCanvas_data();
    void importKeepsToTheProjectLimitAndTheCanvas();
    void recordFromEntry();
    void importIsOneUndoStepAndReadsState();
};

void TestScan::probeClassifies_data()
{
    QTest::addColumn<Host>("host");
    QTest::addColumn<std::optional<ScanResult>>("expected");
    const QString ip = ownSubnet() + u".20"_s;
    QTest::newRow("unprotected") << Host::unprotected
                                 << std::optional(ScanResult { ip, u"PT-RZ990"_s, DiscoveryStatus::unprotected });
    QTest::newRow("protected, login accepted")
        << Host::protectedRightLogin << std::optional(ScanResult { ip, u"PT-RZ990"_s, DiscoveryStatus::online });
    // A refused login still counts as a find. The name could not be read, so the address stands in
    // for it.
    QTest::newRow("protected, login refused")
        << Host::protectedWrongLogin << std::optional(ScanResult { ip, ip, DiscoveryStatus::authError });
    // From here on the rows expect no result: a host that answers with an error is left out just
    // like one that does not answer.
    QTest::newRow("error reply") << Host::errorReply << std::optional<ScanResult>();
    QTest::newRow("silent") << Host::silent << std::optional<ScanResult>();
    QTest::newRow("refused") << Host::refused << std::optional<ScanResult>();
    QTest::newRow("not NTCONTROL") << Host::notAProjector << std::optional<ScanResult>();
}

void TestScan::probeClassifies()
{
    QFETCH(Host, host);
    QFETCH(std::optional<ScanResult>, expected);

    FakeSubnet subnet(ownSubnet());
    // Host 20 is set up in the refused case too, but there the subnet never starts listening, so
    // the fake has no part in it.
    FakeProjector &fake = host == Host::silent ? subnet.addSilentHost(20) : subnet.addProjector(20, "PT-RZ990");
    switch (host) {
    case Host::protectedRightLogin:
        fake.setProtected(login, password);
        break;
    case Host::protectedWrongLogin:
        fake.setProtected(login, u"other"_s);
        break;
    case Host::errorReply:
        // The greeting stays normal and only the QID query fails, so this row reaches a later step
        // than the wrong greeting below.
        fake.setReply(u"QID"_s, "ER401");
        break;
    case Host::notAProjector:
        fake.setGreeting("HTTP/1.1 400 Bad Request");
        break;
    default:
        break;
    }
    // A refusing host: its port held and never listened on.
    QTcpSocket refusing;
    if (host == Host::refused)
        QVERIFY(sim::holdPort(refusing, subnet.address(20)));
    else
        QVERIFY(subnet.listen());
    // The held socket has its own port number; the subnet's port would not be the one that
    // refuses.
    const int port = host == Host::refused ? refusing.localPort() : subnet.port();

    const core::ProjectorLink link(quick);
    // Waiting this way keeps the event loop running, which the fake host in the same thread needs
    // in order to answer.
    const auto result = QCoro::waitFor(probeScanHost(link, subnet.address(20), port, login, password));
    QCOMPARE(result, expected);
}

// A scan takes hosts 1 to 254 in batches of fifty: 1 to 50, 51 to 100 and so on, with 251 to 254
// as the sixth. The hosts are placed at those borders: 50 closes the first batch, 51 opens the
// second and 254 ends the last.
void TestScan::batchesWaitForTheirSlowestHost()
{
    FakeSubnet subnet(ownSubnet());
    subnet.addProjector(3, "FIRST").setProtected(login, password);
    subnet.addProjector(50, "FIFTIETH");
    subnet.addProjector(51, "SECOND-BATCH").setProtected(login, u"other"_s);
    // Shares the second batch with host 51 and holds its delivery back until the wait for a
    // greeting runs out.
    subnet.addSilentHost(99);
    subnet.addProjector(254, "LAST");
    QVERIFY(subnet.listen());

    auto scan = core::scanSubnet(core::ProjectorLink(quick), subnet.prefix(), subnet.port(), login, password);
    Recording recording(*scan);
    // The second batch must not have started when the first is delivered.
    int secondBatchContactsAtFirstDelivery = -1;
    connect(scan.get(), &core::ProjectorScan::batchDelivered, this, [&] {
        // Only the first delivery is noted. The start value of -1 keeps a true count of 0 apart
        // from not noted yet.
        if (secondBatchContactsAtFirstDelivery < 0)
            secondBatchContactsAtFirstDelivery = subnet.at(51).connectionCount() + subnet.at(99).connectionCount();
    });
    QSignalSpy finished(scan.get(), &core::ProjectorScan::finished);
    QVERIFY(finished.wait(20000));

    QCOMPARE(recording.batches.size(), 6);
    // Host 50 has no protection and is found as unprotected although the scan was given a login.
    QCOMPARE(recording.batches.at(0),
        (QList<ScanResult> { { subnet.address(3), u"FIRST"_s, DiscoveryStatus::online },
            { subnet.address(50), u"FIFTIETH"_s, DiscoveryStatus::unprotected } }));
    QCOMPARE(recording.batches.at(1),
        (QList<ScanResult> { { subnet.address(51), subnet.address(51), DiscoveryStatus::authError } }));
    // Batches without a find are delivered as empty lists, so a receiver can count them as
    // progress.
    for (int i = 2; i < 5; ++i)
        QVERIFY(recording.batches.at(i).isEmpty());
    QCOMPARE(recording.batches.at(5),
        (QList<ScanResult> { { subnet.address(254), u"LAST"_s, DiscoveryStatus::unprotected } }));
    QCOMPARE(secondBatchContactsAtFirstDelivery, 0);
    // A silent host is contacted once and not tried again.
    QCOMPARE(subnet.at(99).connectionCount(), 1);
    // .51 answers at once, yet comes only when the silent .99 of its batch has timed out.
    QVERIFY2(recording.times.at(1) - recording.times.at(0) >= quick.greeting.count() * 3 / 4,
        qPrintable(u"second batch after %1 ms"_s.arg(recording.times.at(1) - recording.times.at(0))));
    // By the time finished has been signalled, the scan no longer counts as running.
    QVERIFY(!scan->isRunning());
}

void TestScan::emptySubnetEndsAfterSixBatches()
{
    // Nothing listens on this /24: every host refuses at once.
    auto scan = core::scanSubnet(core::ProjectorLink(quick), ownSubnet(6), core::ProjectorNode::defaultPort, {}, {});
    Recording recording(*scan);
    QSignalSpy finished(scan.get(), &core::ProjectorScan::finished);
    QVERIFY(finished.wait(20000));
    // The expected value is six empty lists: refusing hosts leave no entries, but the number of
    // batches stays the same.
    QCOMPARE(recording.batches, QList<QList<ScanResult>>(6));
}

// Cancelling and destroying the scan must have the same effect for a listener, so both go through
// the same checks.
void TestScan::stoppingEndsDelivery_data()
{
    QTest::addColumn<bool>("destroy");
    QTest::newRow("cancel") << false;
    QTest::newRow("destroy") << true;
}

void TestScan::stoppingEndsDelivery()
{
    QFETCH(bool, destroy);
    FakeSubnet subnet(ownSubnet());
    // The silent host keeps the first batch open, host 20 gives it a result that must never be
    // delivered, and host 60 belongs to the second batch, which must not start.
    subnet.addSilentHost(10);
    subnet.addProjector(20);
    subnet.addProjector(60);
    QVERIFY(subnet.listen());

    auto scan = core::scanSubnet(core::ProjectorLink(quick), subnet.prefix(), subnet.port(), {}, {});
    QSignalSpy delivered(scan.get(), &core::ProjectorScan::batchDelivered);
    QSignalSpy finished(scan.get(), &core::ProjectorScan::finished);
    QSignalSpy accepted(&subnet.at(10), &FakeProjector::connectionAccepted);
    // The connection may already be there when the spy is asked, and waiting would then time out;
    // hence the count is looked at first. Stopping before this point would not test a running
    // exchange.
    QVERIFY(subnet.at(10).connectionCount() == 1 || accepted.wait());
    // The spies keep their records after the scan is gone, so they can still be read below.
    if (destroy)
        scan.reset();
    else
        scan->cancel();

    // The exchange already started runs to its time-out; nothing follows it.
    QSignalSpy closed(&subnet.at(10), &FakeProjector::connectionClosed);
    QVERIFY(closed.wait(5000));
    // Host 20 may still be finishing its exchange, so its connections are given time to close.
    QTRY_COMPARE(subnet.at(20).openConnectionCount(), 0);
    // One more turn of the event loop lets a delivery that is already queued show up before the
    // counts are read.
    QCoreApplication::processEvents();
    QCOMPARE(delivered.size(), 0);
    QCOMPARE(finished.size(), 0);
    QCOMPARE(subnet.at(60).connectionCount(), 0);
}

// Places start at 40, 40 and lie 140 apart, ten to a row. The twelfth card has index 11, so it
// stands in column 1 of row 1, at 180, 180. Default names go on from the number of projectors
// already there, whatever places are free.
void TestScan::placementAndNames_data()
{
    QTest::addColumn<QList<QPointF>>("occupied");
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<QPointF>>("positions");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("12 into empty") << QList<QPointF> {} << 12
                                   << QList<QPointF> { { 40, 40 }, { 180, 40 }, { 320, 40 }, { 460, 40 }, { 600, 40 },
                                          { 740, 40 }, { 880, 40 }, { 1020, 40 }, { 1160, 40 }, { 1300, 40 },
                                          { 40, 180 }, { 180, 180 } }
                                   << QStringList { u"Projector 1"_s, u"Projector 2"_s, u"Projector 3"_s,
                                          u"Projector 4"_s, u"Projector 5"_s, u"Projector 6"_s, u"Projector 7"_s,
                                          u"Projector 8"_s, u"Projector 9"_s, u"Projector 10"_s, u"Projector 11"_s,
                                          u"Projector 12"_s };
    // A later import never hides a card already there: its cards take the free places of the grid.
    QTest::newRow("2 after 3 at the first place")
        << QList<QPointF> { { 40, 40 }, { 40, 40 }, { 40, 40 } } << 2 << QList<QPointF> { { 180, 40 }, { 320, 40 } }
        << QStringList { u"Projector 4"_s, u"Projector 5"_s };
    // The place at 180 left by the moved card is filled first. 320 is still taken, so the second
    // card goes to 460.
    QTest::newRow("2 after an import of 3 with one card moved away")
        << QList<QPointF> { { 40, 40 }, { 600, 300 }, { 320, 40 } } << 2 << QList<QPointF> { { 180, 40 }, { 460, 40 } }
        << QStringList { u"Projector 4"_s, u"Projector 5"_s };
    // Past the ten columns of an import the grid goes on over the rest of the canvas.
    QList<QPointF> importBlock;
    // Fills 21 rows of ten: the last card, index 209, stands at 1300, 2840. No row is left below,
    // so the next place is the eleventh column of the first row, x = 40 + 10 * 140 = 1440.
    for (int i = 0; i < 210; ++i)
        importBlock.append(QPointF((i % 10) * 140 + 40, (i / 10) * 140 + 40));
    QTest::newRow("the 211th beside a full block of ten columns")
        << importBlock << 2 << QList<QPointF> { { 1440, 40 }, { 1580, 40 } }
        << QStringList { u"Projector 211"_s, u"Projector 212"_s };
    // A card at x 140 overlaps the places at 40 and 180, so the first free one is 320. Being free
    // is judged by the area covered, not by equal positions.
    QTest::newRow("a card between two places covers both")
        << QList<QPointF> { { 140, 60 } } << 2 << QList<QPointF> { { 320, 40 }, { 460, 40 } }
        << QStringList { u"Projector 2"_s, u"Projector 3"_s };
}

void TestScan::placementAndNames()
{
    QFETCH(QList<QPointF>, occupied);
    QFETCH(int, count);
    QFETCH(QList<QPointF>, positions);
    QFETCH(QStringList, names);
    const int before = int(occupied.size());

    testing::FakeClock clock;
    core::WorkspaceNotifier store;
    core::ProjectorService projectors(store, quietServices(clock));
    QList<core::ProjectorNode> existing;
    // The old cards get only what placement looks at, and an id and address to tell them apart.
    for (int i = 0; i < before; ++i)
        existing.append(core::ProjectorNode {}
                            .withId(u"old%1"_s.arg(i))
                            .withIpAddress(u"127.0.7.%1"_s.arg(i + 1))
                            .withX(occupied.at(i).x())
                            .withY(occupied.at(i).y()));
    store.setProjectors(existing);

    QList<ProjectorEntry> entries;
    for (int i = 0; i < count; ++i)
        entries.append(nameless(u"127.0.7.%1"_s.arg(100 + i)));
    core::importScanResults(projectors, clock, entries);

    // New projectors are appended, so skipping the old ones leaves exactly the imported ones in
    // the order of their entries.
    const auto nodes = store.state().mid(before);
    QCOMPARE(nodes.size(), count);
    // A repeated id would make this set smaller than the number of cards.
    QSet<QString> ids;
    for (int i = 0; i < count; ++i) {
        QCOMPARE(QPointF(nodes.at(i).x, nodes.at(i).y), positions.at(i));
        QCOMPARE(nodes.at(i).name, names.at(i));
        QCOMPARE(nodes.at(i).ipAddress, entries.at(i).ip);
        ids.insert(nodes.at(i).id);
    }
    QCOMPARE(ids.size(), count);
}

// Cards beyond the 441 places have to overlap others. Of 500 cards, 500 - 441 = 59 do, and that
// number is told whether they come in one import or two. The first import of 250 fits and tells
// nothing, so the list of counts can be shorter than the list of imports.
void TestScan::fullCanvasLeavesEveryNameInSight_data()
{
    QTest::addColumn<QList<int>>("imports"); // projectors per import, one after the other
    QTest::addColumn<QList<int>>("overCards"); // the count told for each import that had to
    // The canvas has 441 places of the grid.
    QTest::newRow("500 as two ranges") << QList<int> { 250, 250 } << QList<int> { 59 };
    QTest::newRow("one more onto a full grid") << QList<int> { 441, 1 } << QList<int> { 1 };
    QTest::newRow("500 at once") << QList<int> { 500 } << QList<int> { 59 };
    QTest::newRow("a full grid tells nothing") << QList<int> { 441 } << QList<int> {};
}

void TestScan::fullCanvasLeavesEveryNameInSight()
{
    QFETCH(QList<int>, imports);
    QFETCH(QList<int>, overCards);
    testing::FakeClock clock;
    core::WorkspaceNotifier store;
    core::ProjectorService projectors(store, quietServices(clock));
    // Set up before the first import, as the signal of an earlier one would be lost.
    QSignalSpy told(&projectors, &core::ProjectorService::placedOverFullCanvas);
    int host = 0;
    for (const int count : std::as_const(imports)) {
        QList<ProjectorEntry> entries;
        for (int i = 0; i < count; ++i, ++host)
            entries.append(nameless(u"127.0.%1.%2"_s.arg(10 + host / 250).arg(host % 250 + 1)));
        QCOMPARE(core::importScanResults(projectors, clock, entries), core::ImportOutcome::imported);
    }

    QList<int> toldCounts;
    for (const auto &arguments : std::as_const(told))
        toldCounts.append(arguments.at(0).toInt());
    QCOMPARE(toldCounts, overCards);
    // Each card is drawn over the ones before it in the list: none of those may lose any of its name.
    const QList<core::ProjectorNode> &nodes = store.state();
    // Comparing the size of this set with the number of cards shows that no two share a position,
    // even on a full canvas.
    std::set<std::pair<double, double>> positions;
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        const core::ProjectorNode &node = nodes.at(i);
        QVERIFY(node.x >= 0 && node.x <= core::workspace::maxX && node.y >= 0 && node.y <= core::workspace::maxY);
        // Cards placed over others still have to sit on the grid step.
        QCOMPARE(std::fmod(node.x, core::workspace::gridStep), 0.0);
        QCOMPARE(std::fmod(node.y, core::workspace::gridStep), 0.0);
        positions.insert({ node.x, node.y });
        // The whole area of the upper card is tested against just the name strip of the lower one,
        // so covering other parts of a card is allowed. Rectangles that merely touch at an edge do
        // not intersect.
        const QRectF box(node.x, node.y, core::workspace::cardWidth, core::workspace::cardHeight);
        // Only earlier cards are looked at, because a later one is drawn on top and cannot be
        // hidden by them.
        for (qsizetype below = 0; below < i; ++below) {
            const core::ProjectorNode &other = nodes.at(below);
            const QRectF name(other.x + core::workspace::cardNameInset, other.y + core::workspace::cardNameTop,
                core::workspace::cardWidth - 2 * core::workspace::cardNameInset,
                core::workspace::cardNameBottom - core::workspace::cardNameTop);
            QVERIFY2(!box.intersects(name), qPrintable(u"%1 over the name of %2"_s.arg(node.name, other.name)));
        }
    }
    QCOMPARE(qsizetype(positions.size()), nodes.size());
}

// A workspace takes 500 projectors. 490 and 10 reach that number and are accepted; 490 and 11
// would make 501, and then the whole import is refused, not just the one too many.
void TestScan::importKeepsToTheProjectLimitAndTheCanvas_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("imported");
    QTest::newRow("245 into an empty workspace") << 0 << 245 << true;
    QTest::newRow("up to the limit") << 490 << 10 << true;
    QTest::newRow("one past the limit") << 490 << 11 << false;
    QTest::newRow("one into a full workspace") << 500 << 1 << false;
}

void TestScan::importKeepsToTheProjectLimitAndTheCanvas()
{
    QFETCH(int, before);
    QFETCH(int, count);
    QFETCH(bool, imported);
    testing::FakeClock clock;
    core::WorkspaceNotifier store;
    core::ProjectorService projectors(store, quietServices(clock));
    QList<core::ProjectorNode> existing;
    // The old cards share one address and the default position, since only their number matters
    // here.
    for (int i = 0; i < before; ++i)
        existing.append(core::ProjectorNode {}.withId(u"old%1"_s.arg(i)).withIpAddress(u"127.0.8.1"_s));
    store.setProjectors(existing);
    QList<ProjectorEntry> entries;
    for (int i = 0; i < count; ++i)
        entries.append(nameless(u"127.0.9.%1"_s.arg(i % 250 + 1)));

    const auto outcome = core::importScanResults(projectors, clock, entries);
    QCOMPARE(outcome == core::ImportOutcome::imported, imported);
    // Every saved project opens again: a refused import leaves no trace, not even an undo step.
    QCOMPARE(store.state().size(), imported ? before + count : before);
    // In the refused rows this also shows that filling the store through setProjectors leaves no
    // undo step behind.
    QCOMPARE(store.canUndo(), imported);
    for (const core::ProjectorNode &node : store.state()) {
        QVERIFY2(node.x >= 0 && node.x <= core::workspace::maxX && node.y >= 0 && node.y <= core::workspace::maxY,
            qPrintable(u"%1 at %2, %3"_s.arg(node.id).arg(node.x).arg(node.y)));
    }
}

void TestScan::recordFromEntry()
{
    testing::FakeClock clock(QDateTime::fromMSecsSinceEpoch(1'700'000'000'123));
    // A fixed seed makes the random part of the id the same in each run; the test still checks
    // only its range.
    QRandomGenerator random(7);
    const ProjectorEntry entry { u"192.168.001.010"_s, u"PT-RZ990"_s, std::nullopt, u"admin"_s, u""_s,
        DiscoveryStatus::authError };
    // The 4 is an index counted from zero. It gives the last part of the id, 4 + 1 = 5, and the
    // position, x = 40 + 4 * 140 = 600.
    const auto node = core::projectorFromScanResult(entry, 4, random, 9, clock);

    const QStringList idParts = node.id.split(u'_');
    QCOMPARE(idParts.size(), 3);
    // The first part is the clock's time in microseconds: 1700000000123 ms with three zeros added.
    QCOMPARE(idParts.at(0), u"1700000000123000"_s);
    QVERIFY(idParts.at(1).toInt() >= 0 && idParts.at(1).toInt() <= 99999);
    QCOMPARE(idParts.at(2), u"5"_s);
    QCOMPARE(node.name, u"PT-RZ990"_s);
    // Stored in canonical form, so it meets "192.168.1.10" typed elsewhere as the same address.
    QCOMPARE(node.ipAddress, u"192.168.1.10"_s);
    // The entry brought no port, so the default one is used.
    QCOMPARE(node.port, 1024);
    QCOMPARE(node.login, u"admin"_s);
    QCOMPARE(node.connectionStatus, core::ConnectionStatus::unauthorized);
    QCOMPARE(QPointF(node.x, node.y), QPointF(600, 40));
    QCOMPARE(node.isSelected, false);
    // A scan reads neither power nor shutter nor errors, so these keep the defaults of a new
    // projector.
    QCOMPARE(node.powerStatus, core::PowerStatus::standby);
    QCOMPARE(node.shutterStatus, core::ShutterStatus::closed);
    QCOMPARE(node.errors, u"-"_s);
    QVERIFY(!node.groupId);
}

void TestScan::importIsOneUndoStepAndReadsState()
{
    FakeSubnet subnet(ownSubnet());
    // Hosts 31 and 32 are backed by simulated devices because the service reads their state after
    // the import. Host 33 only has to show that it is not contacted.
    testing::SimulatedProjector offlineModel(1);
    testing::SimulatedProjector onlineModel(2);
    subnet.addSimulated(31, offlineModel);
    subnet.addSimulated(32, onlineModel);
    subnet.addProjector(33).setProtected(login, password);
    QVERIFY(subnet.listen());

    testing::FakeClock clock;
    core::WorkspaceNotifier store;
    core::ProjectorService projectors(store, quietServices(clock));
    int stateCallbacks = 0;
    QObject::connect(&store, &core::WorkspaceNotifier::stateChanged, [&] { ++stateCallbacks; });
    // Entries carry the subnet's port, as the fake hosts do not listen on the default one.
    const auto entry = [&](int host, DiscoveryStatus status, std::optional<QString> name) {
        return ProjectorEntry { subnet.address(host), name, subnet.port(), login, password, status };
    };
    core::importScanResults(projectors, clock,
        { entry(31, DiscoveryStatus::offline, std::nullopt), entry(32, DiscoveryStatus::unprotected, u"SCANNED"_s),
            entry(33, DiscoveryStatus::authError, subnet.address(33)) });

    QCOMPARE(store.state().size(), 3);
    QVERIFY(stateCallbacks >= 1);
    // Checked before the event loop turns, so these are still the states taken from the entries,
    // not ones read from a device.
    QCOMPARE(store.state().at(0).connectionStatus, core::ConnectionStatus::offline);
    QCOMPARE(store.state().at(2).connectionStatus, core::ConnectionStatus::unauthorized);
    // The offline one is made reachable by its reconnection, the reachable one read at once.
    QTRY_COMPARE_WITH_TIMEOUT(store.state().at(0).connectionStatus, core::ConnectionStatus::unprotected, 5000);
    // The scanned name is only provisional; the name read from the device replaces it.
    QTRY_COMPARE_WITH_TIMEOUT(store.state().at(1).name, onlineModel.model(), 5000);
    // Open exchanges could still change the store, so they are allowed to end before undo is
    // tested.
    QTRY_COMPARE(subnet.at(31).openConnectionCount() + subnet.at(32).openConnectionCount(), 0);
    // The unauthorized one waits for the next poll pass.
    QCOMPARE(subnet.at(33).connectionCount(), 0);

    QVERIFY(store.canUndo());
    // One step removes the three projectors together. The states and names read since then added
    // no steps of their own, or the list would not be empty and canUndo would still be true.
    store.undo();
    QVERIFY(store.state().isEmpty());
    QVERIFY(!store.canUndo());
}

QTEST_GUILESS_MAIN(TestScan)
#include "tst_scan.moc"
