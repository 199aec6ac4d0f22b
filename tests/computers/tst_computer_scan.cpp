// The PC scan against simulated computers, through real child processes (the simulator's tool
// mode standing in for ping and arp).
#include "computers/computer_scan.h"
#include "computers/scan_addresses.h"
#include "scan_rig.h"
#include "tests/computers/computer_rig.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;
using computers::ComputerScanResult;
using testing::ComputerSimulator;
using testing::ScanRig;

namespace {

// Both ends count: 1 to 120 gives 120 addresses, the total that the progress reports are compared
// with.
QStringList addresses(int first, int last)
{
    return computers::expandIpRange(ScanRig::address(first), ScanRig::address(last)).addresses;
}

} // namespace

class TestComputerScan : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void findsHostsBatchAfterBatch();
    void cancelStopsAfterTheRunningBatch();
};

// Runs before the other slots, and a failure here skips them, so a missing simulator gives one
// clear message.
void TestComputerScan::initTestCase()
{
    QVERIFY2(QFile::exists(testing::computerSimulatorProgram()), "kestrava-computer-sim is not built");
}

void TestComputerScan::findsHostsBatchAfterBatch()
{
    ScanRig rig;
    // One service is switched off on each of the first two hosts, so each must be found through
    // its other port.
    rig.simulator.addHost(ScanRig::address(7), ComputerSimulator::State::online).rpc = false;
    rig.simulator.addHost(ScanRig::address(64), ComputerSimulator::State::online).smb = false;
    auto &pingOnly = rig.simulator.addHost(ScanRig::address(110), ComputerSimulator::State::online);
    pingOnly.smb = pingOnly.rpc = false;
    pingOnly.pingMs = 12;
    // Answers nothing, though the neighbour table knows it.
    rig.simulator.addHost(ScanRig::address(111), ComputerSimulator::State::booting);
    // Started after the hosts are set up, so the scan meets all of them from its first batch on.
    QVERIFY(rig.start());

    QList<std::pair<int, int>> progress;
    const QList<ComputerScanResult> found = testing::waitForResult(computers::scanComputers(rig.options(),
        addresses(1, 120), rig.tools(), [&](int done, int total) { progress.append({ done, total }); }, nullptr));

    // Batches of 50: 120 addresses make 50, 50 and a last one of 20, each reported once it is
    // done.
    const QList<std::pair<int, int>> batches { { 50, 120 }, { 100, 120 }, { 120, 120 } };
    QCOMPARE(progress, batches);
    // The booting host 111 is left out. The other three come in address order, though they lie in
    // different batches.
    QCOMPARE(found.size(), 3);
    QCOMPARE(found.at(0).ip, ScanRig::address(7));
    QCOMPARE(found.at(1).ip, ScanRig::address(64));
    QCOMPARE(found.at(2).ip, ScanRig::address(110));
    for (const ComputerScanResult &result : found)
        QCOMPARE(result.mac, std::optional(ComputerSimulator::macFor(result.ip)));
    QCOMPARE(found.at(2).latencyMs, 12);
    // A host that took a connection is not pinged; every other one is, once.
    QCOMPARE(rig.simulator.controlRequests(u"ping"_s), 118);
    // The hardware addresses come from a single read of the whole table after the pings, not from
    // one lookup per host.
    QCOMPARE(rig.simulator.controlRequests(u"arp-table"_s), 1);
    QCOMPARE(rig.simulator.controlRequests(u"arp"_s), 0);
}

void TestComputerScan::cancelStopsAfterTheRunningBatch()
{
    ScanRig rig;
    // Lies in the second batch, 51 to 100, so it would turn up if the scan went on after the
    // cancel.
    rig.simulator.addHost(ScanRig::address(90), ComputerSimulator::State::online);
    QVERIFY(rig.start());
    // Shared, as both the scan and the progress callback hold it.
    auto cancel = std::make_shared<computers::ScanCancel>();
    int reports = 0;
    const QList<ComputerScanResult> found = testing::waitForResult(computers::scanComputers(rig.options(),
        addresses(1, 120), rig.tools(),
        [&](int, int) {
            ++reports;
            cancel->cancel();
        },
        cancel));
    QVERIFY(found.isEmpty());
    QCOMPARE(reports, 1);
    // Cancelling in the first report comes after all 50 pings of that batch; nothing further is
    // sent, and the table is not read either.
    QCOMPARE(rig.simulator.controlRequests(u"ping"_s), 50);
    QCOMPARE(rig.simulator.controlRequests(u"arp-table"_s), 0);
}

QTEST_GUILESS_MAIN(TestComputerScan)
#include "tst_computer_scan.moc"
