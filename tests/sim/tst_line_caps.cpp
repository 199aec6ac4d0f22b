#include "sim/computer/computer_simulator.h"
#include "sim/projector/fake_projector.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

// The simulators are peers the program talks to: a client that never ends its line must be
// dropped, not buffered without end.
class TestLineCaps : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void endlessLineIsDropped_data();
    void endlessLineIsDropped();
};

void TestLineCaps::endlessLineIsDropped_data()
{
    QTest::addColumn<QString>("simulator");
    QTest::newRow("projector") << u"projector"_s;
    QTest::newRow("computer control port") << u"computer"_s;
}

void TestLineCaps::endlessLineIsDropped()
{
    QFETCH(QString, simulator);
    testing::FakeProjector projector;
    testing::ComputerSimulator computers;
    quint16 port = 0;
    if (simulator == u"projector"_s) {
        QVERIFY(projector.listen());
        port = quint16(projector.port());
    } else {
        QVERIFY(computers.start({ 0, 0, 0, 0 }));
        port = computers.ports().control;
    }

    QTcpSocket peer;
    peer.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(peer.waitForConnected(5000));
    const QByteArray chunk(16 * 1024, 'A');
    qint64 sent = 0;
    // Far more than any line, written while the simulator reads; it must hang up long before.
    while (peer.state() == QAbstractSocket::ConnectedState && sent < 8 * 1024 * 1024) {
        peer.write(chunk);
        sent += chunk.size();
        peer.waitForBytesWritten(100);
        QCoreApplication::processEvents();
    }
    QTRY_COMPARE_WITH_TIMEOUT(peer.state(), QAbstractSocket::UnconnectedState, 5000);
    QVERIFY2(sent < 8 * 1024 * 1024, qPrintable(u"%1 bytes taken without a line end"_s.arg(sent)));
}

QTEST_GUILESS_MAIN(TestLineCaps)
#include "tst_line_caps.moc"
