#include "sim/computer/computer_simulator.h"
#include "tests/support/own_network.h"

#include <QDir>
#include <QHostAddress>
#include <QProcess>
#include <QTcpSocket>
#include <QtTest>

using namespace Qt::StringLiterals;
using testing::ComputerSimulator;
using testing::OwnNetwork;

namespace {

// Whether a connection to the port is taken.
bool accepts(const QString &address, quint16 port)
{
    QTcpSocket peer;
    peer.connectToHost(QHostAddress(address), port);
    return peer.waitForConnected(5000);
}

// Whether someone else could bind the port (without sharing it) right now.
bool freeForOthers(const QString &address, quint16 port)
{
    QTcpSocket other;
    return other.bind(QHostAddress(address), port, QAbstractSocket::DontShareAddress);
}

} // namespace

// Tests run side by side on one machine: what a simulated peer listens on stays its own from
// the start to the end, also while the peer is switched off, and every test process has
// addresses of its own.
class TestHeldPorts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void switchedOffComputerKeepsItsPorts();
    void slotIsHeldWhileTheProcessRuns();
};

void TestHeldPorts::switchedOffComputerKeepsItsPorts()
{
    const QString running = OwnNetwork::get().address(10, 7);
    const QString asleep = OwnNetwork::get().address(11, 7);
    ComputerSimulator simulator;
    simulator.addHost(running, ComputerSimulator::State::online);
    simulator.addHost(asleep, ComputerSimulator::State::offline);
    QVERIFY(simulator.start({ 0, 0, 0, 0 }));
    const quint16 smb = simulator.ports().smb;
    const quint16 rpc = simulator.ports().rpc;

    for (const quint16 port : { smb, rpc }) {
        QVERIFY(accepts(running, port));
        QVERIFY(!accepts(asleep, port));
        QVERIFY(!freeForOthers(asleep, port));
        QVERIFY(!freeForOthers(u"0.0.0.0"_s, port));
    }
    // Woken, it listens on the ports it was given; shut down, it holds them again.
    simulator.setState(asleep, ComputerSimulator::State::online);
    QVERIFY(accepts(asleep, smb) && accepts(asleep, rpc));
    simulator.setState(asleep, ComputerSimulator::State::offline);
    QVERIFY(!accepts(asleep, smb) && !accepts(asleep, rpc));
    QVERIFY(!freeForOthers(asleep, smb) && !freeForOthers(asleep, rpc));
}

void TestHeldPorts::slotIsHeldWhileTheProcessRuns()
{
    const OwnNetwork &network = OwnNetwork::get();
    QVERIFY(network.address(1).startsWith(u"127."_s));
    const QString lock
        = QDir(QDir::tempPath()).filePath(u"kestrava-test-slot-%1.lock"_s.arg(network.slot()));
    // Another process asking for this slot does not get it.
    QProcess other;
    other.start(u"flock"_s, { u"--nonblock"_s, lock, u"true"_s });
    QVERIFY(other.waitForFinished(30000));
    QCOMPARE(other.exitCode(), 1);
}

QTEST_GUILESS_MAIN(TestHeldPorts)
#include "tst_held_ports.moc"
