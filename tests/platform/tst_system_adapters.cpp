/*
 * Tests the path from raw address rows to the lists of interfaces that callers use. Rows are first
 * merged into one adapter per interface, and two separate filters then turn adapters into local
 * interfaces or LAN interfaces, each with rules of its own about addresses and state. These steps
 * run on made-up rows and adapters, so their results do not depend on the machine. Only the last
 * test reads the real adapters, and it compares them with what QNetworkInterface reports.
 */
#include "platform/local_interfaces.h"
#include "platform/network_interfaces.h"
#include "platform/system_adapters.h"

#include <QNetworkInterface>
#include <QTest>

using namespace Qt::StringLiterals;
using platform::AdapterIpv4;
using platform::AddressRow;
using platform::LocalInterface;
using platform::NetworkInterfaceInfo;
using platform::SystemAdapter;

// Data columns and QFETCH carry their values by metatype, so the types used as columns are
// declared here.
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(QList<AddressRow>)
Q_DECLARE_METATYPE(QList<SystemAdapter>)
Q_DECLARE_METATYPE(QList<LocalInterface>)
Q_DECLARE_METATYPE(QList<NetworkInterfaceInfo>)

namespace platform {

// It stands in the namespace of SystemAdapter so that QCOMPARE finds it by argument-dependent
// lookup and can print the adapters that differ. A missing prefix length prints as "none", which
// keeps it apart from a real length of 0. The test library frees the returned text.
char *toString(const SystemAdapter &adapter)
{
    QStringList addresses;
    for (const AdapterIpv4 &ip : adapter.ipv4)
        addresses << u"%1/%2"_s.arg(
            QHostAddress(ip.address).toString(), ip.prefixLength ? QString::number(*ip.prefixLength) : u"none"_s);
    return QTest::toString(u"%1 [%2] wireless %3 up %4 running %5 loopback %6 {%7}"_s.arg(adapter.name,
        adapter.hardwareAddress, QString::number(adapter.wireless), QString::number(adapter.up),
        QString::number(adapter.running), QString::number(adapter.loopback), addresses.join(u", "_s)));
}

} // namespace platform

namespace {

quint32 ip(const char *text)
{
    return QHostAddress(QString::fromLatin1(text)).toIPv4Address();
}

// A row that describes the interface itself and has no address. The hardware address is raw bytes
// here, while the expected adapters hold it as text.
AddressRow linkRow(const QString &name, const QByteArray &hardware, bool wireless = false)
{
    AddressRow row;
    row.name = name;
    row.kind = AddressRow::Kind::link;
    row.up = true;
    row.running = true;
    row.hardwareAddress = hardware;
    row.wireless = wireless;
    return row;
}

// A row for one IPv4 address of an interface that is up and running. An empty netmask stands for a
// system that reported none, which is not the same as the mask 0.0.0.0.
AddressRow ipv4Row(const QString &name, const char *address, std::optional<quint32> netmask)
{
    AddressRow row;
    row.name = name;
    row.kind = AddressRow::Kind::ipv4;
    row.up = true;
    row.running = true;
    row.address = ip(address);
    row.netmask = netmask;
    return row;
}

// Builds an expected adapter that is up and running. The hardware address and the loopback flag
// keep their defaults, and rows that need others set them afterwards.
SystemAdapter adapter(const QString &name, QList<AdapterIpv4> ipv4, bool wireless = false)
{
    SystemAdapter made;
    made.name = name;
    made.up = true;
    made.running = true;
    made.wireless = wireless;
    made.ipv4 = std::move(ipv4);
    return made;
}

} // namespace

class TestSystemAdapters : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void prefixLengthOfNetmask_data();
    void prefixLengthOfNetmask();
    void adaptersFromRows_data();
    void adaptersFromRows();
    void localInterfacesKeepUsableAddresses_data();
    void localInterfacesKeepUsableAddresses();
    void lanInterfacesAreUpRunningAndNotLoopback_data();
    void lanInterfacesAreUpRunningAndNotLoopback();
    void listingAgreesWithTheNetworkLibrary();
};

void TestSystemAdapters::prefixLengthOfNetmask_data()
{
    QTest::addColumn<quint32>("netmask");
    QTest::addColumn<std::optional<int>>("expected");
    QTest::newRow("/24") << ip("255.255.255.0") << std::optional(24);
    // The ones are counted from the top: 8 + 8 + 7 = 23.
    QTest::newRow("/23") << ip("255.255.254.0") << std::optional(23);
    QTest::newRow("/1") << ip("128.0.0.0") << std::optional(1);
    QTest::newRow("/32") << ip("255.255.255.255") << std::optional(32);
    // An empty mask is a valid one of length 0, not a missing length.
    QTest::newRow("/0") << ip("0.0.0.0") << std::optional(0);
    // The ones must form a single run from the top bit. Here a zero byte interrupts them, so there
    // is no length, although counting the bits alone would give 24.
    QTest::newRow("a gap") << ip("255.255.0.255") << std::optional<int>();
    QTest::newRow("ones at the end only") << ip("0.0.0.255") << std::optional<int>();
}

void TestSystemAdapters::prefixLengthOfNetmask()
{
    QFETCH(quint32, netmask);
    QFETCH(std::optional<int>, expected);
    QCOMPARE(platform::prefixLengthOfNetmask(netmask), expected);
}

void TestSystemAdapters::adaptersFromRows_data()
{
    QTest::addColumn<QList<AddressRow>>("rows");
    QTest::addColumn<QList<SystemAdapter>>("expected");

    // Six raw bytes, expected back as upper-case pairs with colons: 02:FC:00:00:A0:B1.
    const QByteArray mac = QByteArray::fromHex("02fc0000a0b1");
    SystemAdapter ethernet = adapter(u"eth0"_s, { { ip("192.0.2.2"), 24 } });
    ethernet.hardwareAddress = u"02:FC:00:00:A0:B1"_s;
    QTest::newRow("link then address") << QList { linkRow(u"eth0"_s, mac),
        ipv4Row(u"eth0"_s, "192.0.2.2", ip("255.255.255.0")) }
                                       << QList { ethernet };

    AddressRow ipv6 = ipv4Row(u"eth0"_s, "0.0.0.0", std::nullopt);
    ipv6.kind = AddressRow::Kind::other;
    QTest::newRow("other families left out")
        << QList { linkRow(u"eth0"_s, mac), ipv6, ipv4Row(u"eth0"_s, "192.0.2.2", ip("255.255.255.0")), ipv6 }
        << QList { ethernet };

    // The part of the label from the colon on is dropped, so eth0:1 adds its address to eth0
    // instead of making a second adapter. The masks give 24 and 16.
    QTest::newRow("an alias's label joins its interface") << QList {
        ipv4Row(u"eth0"_s, "192.0.2.2", ip("255.255.255.0")), ipv4Row(u"eth0:1"_s, "198.51.100.7", ip("255.255.0.0"))
    } << QList { adapter(u"eth0"_s, { { ip("192.0.2.2"), 24 }, { ip("198.51.100.7"), 16 } }) };

    QTest::newRow("no or a broken mask: no length")
        << QList { ipv4Row(u"tun0"_s, "10.8.0.2", std::nullopt), ipv4Row(u"tun0"_s, "10.9.0.2", ip("255.0.255.0")) }
        << QList { adapter(u"tun0"_s, { { ip("10.8.0.2"), std::nullopt }, { ip("10.9.0.2"), std::nullopt } }) };

    // The expected order is that of the first row of each interface, ifb0, wlp2s0, lo, eth0, and
    // not that of the names. The first two have only a link row and must still appear, with an
    // empty address list.
    SystemAdapter wifi = adapter(u"wlp2s0"_s, {}, true);
    wifi.hardwareAddress = u"02:FC:00:00:A0:B1"_s;
    AddressRow downRow = linkRow(u"ifb0"_s, {});
    downRow.up = false;
    downRow.running = false;
    SystemAdapter down = adapter(u"ifb0"_s, {});
    down.up = false;
    down.running = false;
    AddressRow loopbackRow = ipv4Row(u"lo"_s, "127.0.0.1", ip("255.0.0.0"));
    loopbackRow.loopback = true;
    SystemAdapter loopback = adapter(u"lo"_s, { { ip("127.0.0.1"), 8 } });
    loopback.loopback = true;
    QTest::newRow("interfaces without addresses kept, in first-row order") << QList {
        downRow, linkRow(u"wlp2s0"_s, mac, true), loopbackRow, ipv4Row(u"eth0"_s, "192.0.2.2", ip("255.255.255.0"))
    } << QList { down, wifi, loopback, adapter(u"eth0"_s, { { ip("192.0.2.2"), 24 } }) };

    QTest::newRow("nothing") << QList<AddressRow> {} << QList<SystemAdapter> {};
}

void TestSystemAdapters::adaptersFromRows()
{
    QFETCH(QList<AddressRow>, rows);
    QFETCH(QList<SystemAdapter>, expected);
    QCOMPARE(platform::adaptersFromRows(rows), expected);
}

void TestSystemAdapters::localInterfacesKeepUsableAddresses_data()
{
    QTest::addColumn<QList<SystemAdapter>>("adapters");
    QTest::addColumn<QList<LocalInterface>>("expected");

    SystemAdapter ethernet = adapter(u"Ethernet"_s,
        { { ip("127.4.0.1"), 8 }, { ip("192.168.1.20"), 23 }, { ip("169.254.7.7"), 16 },
            { ip("10.0.0.5"), std::nullopt } });
    ethernet.hardwareAddress = u"02:FC:00:00:A0:B1"_s;
    ethernet.up = false;
    QTest::newRow("loopback and link-local left out, no length is a /24")
        << QList { ethernet }
        << QList { LocalInterface { u"Ethernet"_s, u"192.168.1.20"_s, 23, false, u"02:FC:00:00:A0:B1"_s, false },
               LocalInterface { u"Ethernet"_s, u"10.0.0.5"_s, 24, false, u"02:FC:00:00:A0:B1"_s, false } };

    QTest::newRow("wireless by type or by name")
        << QList { adapter(u"wlp2s0"_s, { { ip("192.168.5.2"), 24 } }, true),
               adapter(u"WLAN 2"_s, { { ip("169.255.0.1"), 16 } }) }
        << QList { LocalInterface { u"wlp2s0"_s, u"192.168.5.2"_s, 24, true, {}, true },
               LocalInterface { u"WLAN 2"_s, u"169.255.0.1"_s, 16, true, {}, true } };
}

void TestSystemAdapters::localInterfacesKeepUsableAddresses()
{
    QFETCH(QList<SystemAdapter>, adapters);
    QFETCH(QList<LocalInterface>, expected);
    QCOMPARE(platform::localInterfacesOf(adapters), expected);
}

void TestSystemAdapters::lanInterfacesAreUpRunningAndNotLoopback_data()
{
    QTest::addColumn<QList<SystemAdapter>>("adapters");
    QTest::addColumn<QList<NetworkInterfaceInfo>>("expected");

    // Each of the three adapters fails exactly one condition and has an ordinary address, so a row
    // that slips through points at the check that is broken.
    SystemAdapter down = adapter(u"down"_s, { { ip("192.0.2.1"), 24 } });
    down.up = false;
    SystemAdapter notRunning = adapter(u"unplugged"_s, { { ip("192.0.2.2"), 24 } });
    notRunning.running = false;
    SystemAdapter loopback = adapter(u"lo"_s, { { ip("192.0.2.3"), 24 } });
    loopback.loopback = true;
    QTest::newRow("down, not running or loopback left out")
        << QList { down, notRunning, loopback, adapter(u"eth0"_s, { { ip("192.0.2.4"), 24 } }) }
        << QList { NetworkInterfaceInfo { u"eth0"_s, { u"192.0.2.4"_s } } };

    // The adapter "odd" loses its only address and is then dropped as a whole. Unlike the local
    // interfaces, this list keeps the link-local 169.254.1.1. Addresses are gathered in one entry
    // per adapter.
    QTest::newRow("loopback addresses left out, then the empty adapter")
        << QList { adapter(u"odd"_s, { { ip("127.0.0.9"), 8 } }),
               adapter(u"eth1"_s, { { ip("127.1.0.1"), 8 }, { ip("169.254.1.1"), 16 }, { ip("198.51.100.7"), 24 } }) }
        << QList { NetworkInterfaceInfo { u"eth1"_s, { u"169.254.1.1"_s, u"198.51.100.7"_s } } };
}

void TestSystemAdapters::lanInterfacesAreUpRunningAndNotLoopback()
{
    QFETCH(QList<SystemAdapter>, adapters);
    QFETCH(QList<NetworkInterfaceInfo>, expected);
    QCOMPARE(platform::lanInterfacesOf(adapters), expected);
}

// This machine's adapters as the network library reads them, with what the callers use.
void TestSystemAdapters::listingAgreesWithTheNetworkLibrary()
{
    // Every interface goes in, also those that are down or have no address, and the order counts
    // in the comparison: the listing must return the same adapters in the same order as
    // allInterfaces().
    QList<SystemAdapter> expected;
    for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces()) {
        SystemAdapter known;
        known.name = interface.humanReadableName();
        known.hardwareAddress = interface.hardwareAddress().toUpper();
        // Taken from the interface type alone; the guess by name belongs to the local interfaces
        // and has no place in the listing.
        known.wireless = interface.type() == QNetworkInterface::Wifi;
        known.up = interface.flags().testFlag(QNetworkInterface::IsUp);
        known.running = interface.flags().testFlag(QNetworkInterface::IsRunning);
        known.loopback = interface.flags().testFlag(QNetworkInterface::IsLoopBack);
        for (const QNetworkAddressEntry &entry : interface.addressEntries()) {
            if (entry.ip().protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            // The library reports -1 when it does not know the prefix length, which corresponds to
            // an empty optional here.
            known.ipv4.append({ entry.ip().toIPv4Address(),
                entry.prefixLength() >= 0 ? std::optional(entry.prefixLength()) : std::nullopt });
        }
        expected.append(known);
    }
    const std::optional<QList<SystemAdapter>> listed = platform::listSystemAdapters();
    // QVERIFY leaves the test when it fails, so the list is read below only when there is one.
    QVERIFY(listed);
    QCOMPARE(*listed, expected);
    // Every machine has its loopback adapter.
    const auto loopback
        = std::find_if(listed->begin(), listed->end(), [](const SystemAdapter &a) { return a.loopback; });
    QVERIFY(loopback != listed->end());
    QVERIFY(loopback->ipv4.contains(AdapterIpv4 { ip("127.0.0.1"), 8 }));
}

QTEST_GUILESS_MAIN(TestSystemAdapters)
#include "tst_system_adapters.moc"
