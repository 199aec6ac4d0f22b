/*
 * Checks how adapter lists are filtered, split and classified, using records built by hand, so
 * most cases need no particular hardware. The helpers ip() and adapter() make the input, the data
 * slots pair it with the expected list, and QCOMPARE prints a differing adapter through
 * toString(). Only the last test asks the running machine for its adapters.
 */
#include "core/network_adapters.h"

#include <QHostAddress>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;
using core::AdapterAddress;
using core::NetworkAdapter;

Q_DECLARE_METATYPE(QList<NetworkAdapter>)

namespace core {

// Stands in namespace core because QtTest finds it by argument-dependent lookup on NetworkAdapter.
// The returned buffer is heap memory that QtTest frees after printing.
char *toString(const NetworkAdapter &adapter)
{
    QStringList addresses;
    for (const AdapterAddress &address : adapter.ipv4)
        addresses << u"%1/%2"_s.arg(
            address.text(), address.prefixLength ? QString::number(*address.prefixLength) : u"none"_s);
    return QTest::toString(u"%1 [%2] wireless %3 up %4 running %5 loopback %6 {%7}"_s.arg(adapter.name,
        adapter.hardwareAddress, QString::number(adapter.wireless), QString::number(adapter.up),
        QString::number(adapter.running), QString::number(adapter.loopback), addresses.join(u", "_s)));
}

} // namespace core

namespace {

// A prefix of std::nullopt stands for an address whose prefix length is not known; toString()
// prints it as "none".
AdapterAddress ip(const char *text, std::optional<int> prefix)
{
    return { QHostAddress(QString::fromLatin1(text)), prefix };
}

// The result is up and running, so a test switches off just the flag it is about.
NetworkAdapter adapter(const QString &name, QList<AdapterAddress> ipv4, bool wireless = false)
{
    NetworkAdapter made;
    made.name = name;
    made.up = true;
    made.running = true;
    made.wireless = wireless;
    made.ipv4 = std::move(ipv4);
    return made;
}

} // namespace

class TestNetworkAdapters : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void eachUsableAddressApart_data();
    void eachUsableAddressApart();
    void wirelessByTypeOrName();
    void lanAdaptersAreUpRunningAndNotLoopback_data();
    void lanAdaptersAreUpRunningAndNotLoopback();
    void loopbackAdapterIsListed();
};

// What the computer scan, Wake-on-LAN and the OSC server offer: every address of every adapter,
// loopback and link-local ones left out, whether the adapter is up or not.
void TestNetworkAdapters::eachUsableAddressApart_data()
{
    QTest::addColumn<QList<NetworkAdapter>>("adapters");
    QTest::addColumn<QList<NetworkAdapter>>("expected");

    NetworkAdapter ethernet = adapter(u"Ethernet"_s,
        { ip("127.4.0.1", 8), ip("192.168.1.20", 23), ip("169.254.7.7", 16), ip("10.0.0.5", std::nullopt) });
    ethernet.hardwareAddress = u"02:FC:00:00:A0:B1"_s;
    ethernet.up = false;
    NetworkAdapter first = ethernet;
    first.ipv4 = { ip("192.168.1.20", 23) };
    NetworkAdapter second = ethernet;
    second.ipv4 = { ip("10.0.0.5", std::nullopt) };
    QTest::newRow("loopback and link-local left out") << QList { ethernet } << QList { first, second };

    QTest::newRow("an adapter left without an address goes")
        << QList { adapter(u"lo"_s, { ip("127.0.0.1", 8) }), adapter(u"eth1"_s, { ip("169.255.0.1", 16) }) }
        << QList { adapter(u"eth1"_s, { ip("169.255.0.1", 16) }) };
}

void TestNetworkAdapters::eachUsableAddressApart()
{
    QFETCH(QList<NetworkAdapter>, adapters);
    QFETCH(QList<NetworkAdapter>, expected);
    QCOMPARE(core::oneAddressEach(core::withoutLoopbackOrLinkLocal(adapters)), expected);
}

void TestNetworkAdapters::wirelessByTypeOrName()
{
    QVERIFY(adapter(u"wlp2s0"_s, {}, true).isWireless());
    // The wireless flag is false from here on, so the name alone decides.
    QVERIFY(adapter(u"WLAN 2"_s, {}).isWireless());
    QVERIFY(adapter(u"无线网络连接"_s, {}).isWireless());
    QVERIFY(!adapter(u"Ethernet 2"_s, {}).isWireless());
}

void TestNetworkAdapters::lanAdaptersAreUpRunningAndNotLoopback_data()
{
    QTest::addColumn<QList<NetworkAdapter>>("adapters");
    QTest::addColumn<QList<NetworkAdapter>>("expected");

    // The three rejected adapters have ordinary addresses and differ from eth0 in one flag each,
    // so only that flag can exclude them.
    NetworkAdapter down = adapter(u"down"_s, { ip("192.0.2.1", 24) });
    down.up = false;
    NetworkAdapter notRunning = adapter(u"unplugged"_s, { ip("192.0.2.2", 24) });
    notRunning.running = false;
    NetworkAdapter loopback = adapter(u"lo"_s, { ip("192.0.2.3", 24) });
    loopback.loopback = true;
    const NetworkAdapter eth0 = adapter(u"eth0"_s, { ip("192.0.2.4", 24) });
    QTest::newRow("down, not running or loopback left out") << QList { down, notRunning, loopback, eth0 } << QList { eth0 };

    QTest::newRow("loopback addresses left out, then the empty adapter")
        << QList { adapter(u"odd"_s, { ip("127.0.0.9", 8) }),
               adapter(u"eth1"_s, { ip("127.1.0.1", 8), ip("169.254.1.1", 16), ip("198.51.100.7", 24) }) }
        << QList { adapter(u"eth1"_s, { ip("169.254.1.1", 16), ip("198.51.100.7", 24) }) };
}

void TestNetworkAdapters::lanAdaptersAreUpRunningAndNotLoopback()
{
    QFETCH(QList<NetworkAdapter>, adapters);
    QFETCH(QList<NetworkAdapter>, expected);
    QCOMPARE(core::lanAdapters(adapters), expected);
}

// Every machine has its loopback adapter, up, with 127.0.0.1 in its /8.
void TestNetworkAdapters::loopbackAdapterIsListed()
{
    const QList<NetworkAdapter> listed = core::listNetworkAdapters();
    const auto loopback = std::find_if(listed.begin(), listed.end(), [](const NetworkAdapter &a) { return a.loopback; });
    // A failed QVERIFY returns from the test, so the end iterator is not dereferenced below.
    QVERIFY(loopback != listed.end());
    QVERIFY(loopback->up);
    QVERIFY(loopback->ipv4.contains(ip("127.0.0.1", 8)));
}

QTEST_GUILESS_MAIN(TestNetworkAdapters)
#include "tst_network_adapters.moc"
