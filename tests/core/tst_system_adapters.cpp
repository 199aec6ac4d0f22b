/*
 * Checks how raw system adapters are turned into two derived lists. localInterfacesOf and
 * lanInterfacesOf are fed hand-made adapters, and their results are compared whole, order
 * included. The rows build on adapter(), which starts from a usable adapter, so a row shows just
 * what it departs from. The last test asks the running machine instead.
 */
#include "core/local_interfaces.h"
#include "core/network_interfaces.h"
#include "core/system_adapters.h"

#include <QHostAddress>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;
using core::AdapterIpv4;
using core::LocalInterface;
using core::NetworkInterfaceInfo;
using core::SystemAdapter;

Q_DECLARE_METATYPE(QList<SystemAdapter>)
Q_DECLARE_METATYPE(QList<LocalInterface>)
Q_DECLARE_METATYPE(QList<NetworkInterfaceInfo>)

namespace core {

// Sits in namespace core so that QTest finds it by argument-dependent lookup. The array comes from
// QTest::toString, and the caller has to free it with delete[].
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

} // namespace core

namespace {

quint32 ip(const char *text)
{
    return QHostAddress(QString::fromLatin1(text)).toIPv4Address();
}

SystemAdapter adapter(const QString &name, QList<AdapterIpv4> ipv4, bool wireless = false)
{
    SystemAdapter made;
    made.name = name;
    // Without these two flags lanInterfacesOf would leave the adapter out, whatever its addresses.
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
    void localInterfacesKeepUsableAddresses_data();
    void localInterfacesKeepUsableAddresses();
    void lanInterfacesAreUpRunningAndNotLoopback_data();
    void lanInterfacesAreUpRunningAndNotLoopback();
    void loopbackAdapterIsListed();
};

void TestSystemAdapters::localInterfacesKeepUsableAddresses_data()
{
    QTest::addColumn<QList<SystemAdapter>>("adapters");
    QTest::addColumn<QList<LocalInterface>>("expected");

    SystemAdapter ethernet = adapter(u"Ethernet"_s,
        { { ip("127.4.0.1"), 8 }, { ip("192.168.1.20"), 23 }, { ip("169.254.7.7"), 16 },
            { ip("10.0.0.5"), std::nullopt } });
    ethernet.hardwareAddress = u"02:FC:00:00:A0:B1"_s;
    // Being down does not remove an adapter here, unlike in lanInterfacesOf.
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
    QCOMPARE(core::localInterfacesOf(adapters), expected);
}

void TestSystemAdapters::lanInterfacesAreUpRunningAndNotLoopback_data()
{
    QTest::addColumn<QList<SystemAdapter>>("adapters");
    QTest::addColumn<QList<NetworkInterfaceInfo>>("expected");

    // Each of these three fails one condition and meets the others, so one forgotten check shows
    // as one extra entry.
    SystemAdapter down = adapter(u"down"_s, { { ip("192.0.2.1"), 24 } });
    down.up = false;
    SystemAdapter notRunning = adapter(u"unplugged"_s, { { ip("192.0.2.2"), 24 } });
    notRunning.running = false;
    SystemAdapter loopback = adapter(u"lo"_s, { { ip("192.0.2.3"), 24 } });
    loopback.loopback = true;
    QTest::newRow("down, not running or loopback left out")
        << QList { down, notRunning, loopback, adapter(u"eth0"_s, { { ip("192.0.2.4"), 24 } }) }
        << QList { NetworkInterfaceInfo { u"eth0"_s, { u"192.0.2.4"_s } } };

    QTest::newRow("loopback addresses left out, then the empty adapter")
        << QList { adapter(u"odd"_s, { { ip("127.0.0.9"), 8 } }),
               adapter(u"eth1"_s, { { ip("127.1.0.1"), 8 }, { ip("169.254.1.1"), 16 }, { ip("198.51.100.7"), 24 } }) }
        << QList { NetworkInterfaceInfo { u"eth1"_s, { u"169.254.1.1"_s, u"198.51.100.7"_s } } };
}

void TestSystemAdapters::lanInterfacesAreUpRunningAndNotLoopback()
{
    QFETCH(QList<SystemAdapter>, adapters);
    QFETCH(QList<NetworkInterfaceInfo>, expected);
    QCOMPARE(core::lanInterfacesOf(adapters), expected);
}

// Every machine has its loopback adapter, up, with 127.0.0.1 in its /8.
void TestSystemAdapters::loopbackAdapterIsListed()
{
    const QList<SystemAdapter> listed = core::listSystemAdapters();
    const auto loopback = std::find_if(listed.begin(), listed.end(), [](const SystemAdapter &a) { return a.loopback; });
    // QVERIFY leaves the test on failure, so end() is not dereferenced below.
    QVERIFY(loopback != listed.end());
    QVERIFY(loopback->up);
    QVERIFY(loopback->ipv4.contains(AdapterIpv4 { ip("127.0.0.1"), 8 }));
}

QTEST_GUILESS_MAIN(TestSystemAdapters)
#include "tst_system_adapters.moc"
