/*
 * Checks waking a computer over the network, from reading a MAC address to the UDP datagrams that
 * leave the machine. The free functions for the MAC text, the packet bytes and the broadcast
 * targets run on plain values. The service gets a fake clock and a lambda that hands it the
 * adapters, so tests choose the network it sees and count how often it looks. One test sends for
 * real: a socket on a free port catches the packets, and the service is told to use that port.
 */
#include "computers/wake_on_lan_service.h"
#include "tests/support/fake_clock.h"
#include "tests/support/listed_adapters.h"

#include <QCoro/QCoroTask>
#include <QNetworkDatagram>
#include <QTest>
#include <QUdpSocket>

#include <optional>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using LocalInterface = core::NetworkAdapter;

// The facing column of broadcastTargets_data holds this type, and QtTest stores and fetches
// columns by metatype. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(std::optional<core::NetworkAdapter>)

namespace {

LocalInterface adapter(const QString &alias, const QString &ip, int prefix)
{
    return testing::listedAdapter(alias, ip, prefix);
}

} // namespace

class TestWakeOnLan : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void normalizesMacAddresses_data();
    void normalizesMacAddresses();
    void magicPacketBytes();
    void broadcastTargets_data();
    void broadcastTargets();
    void findsTheAdapterFacingAnAddress_data();
    void findsTheAdapterFacingAnAddress();
    void keepsAListingFor15Seconds();
    void sendsThreePassesToEveryTarget();
    void refusesAMacThatDoesNotRead();
};

// Three notations of the same twelve digits end in one form, upper case with colons. The refused
// rows miss the count by one on either side, or have twelve characters that are not hexadecimal.
void TestWakeOnLan::normalizesMacAddresses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("mac"); // empty: refused

    QTest::newRow("dashes") << u"00-1a-2b-3c-4d-5e"_s << u"00:1A:2B:3C:4D:5E"_s;
    QTest::newRow("dotted groups") << u"001A.2B3C.4D5E"_s << u"00:1A:2B:3C:4D:5E"_s;
    QTest::newRow("colons") << u"00:1A:2B:3C:4D:5E"_s << u"00:1A:2B:3C:4D:5E"_s;
    QTest::newRow("11 digits") << u"00:1A:2B:3C:4D:5"_s << QString();
    QTest::newRow("13 digits") << u"00:1A:2B:3C:4D:5E:F"_s << QString();
    QTest::newRow("not hexadecimal") << u"zz:zz:zz:zz:zz:zz"_s << QString();
}

void TestWakeOnLan::normalizesMacAddresses()
{
    QFETCH(QString, text);
    QFETCH(QString, mac);
    // A refusal becomes an empty string here, which is what the refused rows expect.
    QCOMPARE(computers::normalizeMac(text).value_or(QString()), mac);
}

void TestWakeOnLan::magicPacketBytes()
{
    const QByteArray packet = computers::buildMagicPacket(u"00:1A:2B:3C:4D:5E"_s);
    // 6 bytes of 0xff and 16 copies of the 6-byte address: 6 + 16 * 6 = 102.
    QCOMPARE(packet.size(), 102);
    QCOMPARE(packet.left(6), QByteArray(6, char(0xff)));
    const QByteArray mac = QByteArray::fromHex("001a2b3c4d5e");
    // Copy i starts at byte 6 + 6 * i, so the last one, i = 15, fills bytes 96 to 101 and ends the
    // packet.
    for (int i = 0; i < 16; ++i)
        QCOMPARE(packet.mid(6 + 6 * i, 6), mac);
}

void TestWakeOnLan::broadcastTargets_data()
{
    QTest::addColumn<QString>("ip");
    QTest::addColumn<std::optional<LocalInterface>>("facing");
    QTest::addColumn<QStringList>("targets");

    // The order counts, as the lists are compared whole: the subnet's broadcast address first,
    // then the one for the local network as a whole.
    const QStringList subnet24 { u"192.168.1.255"_s, u"255.255.255.255"_s };
    QTest::newRow("/24 adapter") << u"192.168.1.77"_s << std::optional(adapter(u"e"_s, u"192.168.1.20"_s, 24))
                                 << subnet24;
    QTest::newRow("no adapter: a /24") << u"192.168.1.77"_s << std::optional<LocalInterface>() << subnet24;
    QTest::newRow("/16 adapter") << u"192.168.1.77"_s << std::optional(adapter(u"e"_s, u"192.168.9.20"_s, 16))
                                 << QStringList { u"192.168.255.255"_s, u"255.255.255.255"_s };
    // A /32 leaves no host bits to fill, so its broadcast address would be the computer's own
    // address. The target is worked out as for a /24 instead.
    QTest::newRow("/32 adapter: a /24") << u"192.168.1.77"_s << std::optional(adapter(u"e"_s, u"192.168.1.20"_s, 32))
                                        << subnet24;
    // Without a numeric address there is no subnet to work out, and the general broadcast alone is
    // left.
    QTest::newRow("not an address") << u"pc-12"_s << std::optional<LocalInterface>()
                                    << QStringList { u"255.255.255.255"_s };
}

void TestWakeOnLan::broadcastTargets()
{
    QFETCH(QString, ip);
    QFETCH(std::optional<LocalInterface>, facing);
    QFETCH(QStringList, targets);
    QCOMPARE(computers::wakeBroadcastTargets(ip, facing), targets);
}

void TestWakeOnLan::findsTheAdapterFacingAnAddress_data()
{
    QTest::addColumn<QList<LocalInterface>>("adapters");
    QTest::addColumn<QString>("ip");
    QTest::addColumn<QString>("alias"); // empty: none

    const QList<LocalInterface> one { adapter(u"Ethernet"_s, u"192.168.1.20"_s, 24) };
    QTest::newRow("same /24") << one << u"192.168.1.77"_s << u"Ethernet"_s;
    QTest::newRow("other /24") << one << u"192.168.2.77"_s << QString();
    QTest::newRow("not an address") << one << u"192.168.1"_s << QString();
    // A prefix of 0 or 32 matches as a /8.
    QTest::newRow("/32 as /8") << QList { adapter(u"VPN"_s, u"10.8.0.6"_s, 32) } << u"10.200.3.4"_s << u"VPN"_s;
    QTest::newRow("first listed wins") << QList { adapter(u"Wide"_s, u"10.1.2.3"_s, 8),
        adapter(u"Narrow"_s, u"10.1.2.4"_s, 24) } << u"10.1.2.99"_s << u"Wide"_s;
}

void TestWakeOnLan::findsTheAdapterFacingAnAddress()
{
    QFETCH(QList<LocalInterface>, adapters);
    QFETCH(QString, ip);
    QFETCH(QString, alias);
    testing::FakeClock clock;
    // The lambda holds its own copy of the list, so the service can call it at any time in its
    // life.
    computers::WakeOnLanService service(clock, [adapters] { return adapters; });
    const auto found = service.findInterfaceForIp(ip);
    QCOMPARE(found ? found->name : QString(), alias);
}

void TestWakeOnLan::keepsAListingFor15Seconds()
{
    testing::FakeClock clock;
    int listings = 0;
    QList<LocalInterface> listed;
    // The list is captured by reference: assigning to it later changes what the next listing
    // returns, while the counter shows whether one took place.
    computers::WakeOnLanService service(clock, [&] {
        ++listings;
        return listed;
    });
    // Nothing found is not kept: the next call looks again.
    QVERIFY(service.cachedLocalInterfaces().isEmpty());
    QVERIFY(service.cachedLocalInterfaces().isEmpty());
    QCOMPARE(listings, 2);

    listed = { adapter(u"Ethernet"_s, u"192.168.1.20"_s, 24) };
    QCOMPARE(service.cachedLocalInterfaces(), listed);
    // One millisecond short of the limit the third listing still serves. The next millisecond
    // makes its age 15000, and the call after that lists a fourth time.
    clock.advance(14999);
    QCOMPARE(service.cachedLocalInterfaces(), listed);
    QCOMPARE(listings, 3);
    clock.advance(1);
    service.cachedLocalInterfaces();
    QCOMPARE(listings, 4);
}

void TestWakeOnLan::sendsThreePassesToEveryTarget()
{
    // Bound to every IPv4 address, so that it gets datagrams for the subnet's broadcast address as
    // well as for 255.255.255.255. Port 0 lets the system pick a free one.
    QUdpSocket catcher;
    QVERIFY(catcher.bind(QHostAddress(QHostAddress::AnyIPv4), 0));
    testing::FakeClock clock;
    computers::WakeOnLanService service(
        clock, [] { return QList { adapter(u"sim"_s, u"127.0.18.1"_s, 24) }; }, { catcher.localPort(), 3, 120ms, 15000ms });

    // The address is given with dashes, while the packet expected below is built from the colon
    // form, so this also covers the normalizing on the way. The datagrams wait in the catcher's
    // queue meanwhile.
    const auto result = QCoro::waitFor(service.sendWakeOnLan(u"00-1a-2b-3c-4d-5e"_s, u"127.0.18.81"_s));
    QVERIFY(result.sent);
    QVERIFY(result.failedTargets.isEmpty());
    QList<QNetworkDatagram> received;
    // Two targets in three passes make six. Each wait ends after two seconds without a datagram,
    // so a lost one fails the count below instead of hanging the test.
    while (received.size() < 6 && catcher.waitForReadyRead(2000)) {
        while (catcher.hasPendingDatagrams())
            received << catcher.receiveDatagram();
    }
    QCOMPARE(received.size(), 6);
    const QByteArray packet = computers::buildMagicPacket(u"00:1A:2B:3C:4D:5E"_s);
    QStringList targets;
    for (const auto &datagram : received) {
        QCOMPARE(datagram.data(), packet);
        // Sent from the adapter that faces the computer.
        QCOMPARE(datagram.senderAddress(), QHostAddress(u"127.0.18.1"_s));
        targets << datagram.destinationAddress().toString();
    }
    // The targets are counted rather than compared in sequence, so the test does not depend on the
    // order of arrival.
    QCOMPARE(targets.count(u"127.0.18.255"_s), 3);
    QCOMPARE(targets.count(u"255.255.255.255"_s), 3);
}

void TestWakeOnLan::refusesAMacThatDoesNotRead()
{
    testing::FakeClock clock;
    int listings = 0;
    computers::WakeOnLanService service(clock, [&listings] {
        ++listings;
        return QList<LocalInterface> {};
    });
    QVERIFY(!QCoro::waitFor(service.sendWakeOnLan(u"00:1A:2B"_s, u"127.0.18.82"_s)).sent);
    // The address is read before the adapters are listed, so a bad one costs no look at the
    // network.
    QCOMPARE(listings, 0);
}

// Runs without a display, yet with the event loop that the sockets and the coroutine need. The moc
// include below is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestWakeOnLan)
#include "tst_wake_on_lan.moc"
