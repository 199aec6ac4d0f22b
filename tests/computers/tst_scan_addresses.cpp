/*
 * Checks the arithmetic on IPv4 ranges: which hosts an adapter's subnet spans, and how a start and
 * an end address become a list. The subnet test passes its result on to the expansion, so the two
 * functions are also checked against each other, reversed and oversized ranges included. Each row
 * of a data function gives the input with the expected range, error and count.
 */
#include "computers/scan_addresses.h"
#include "tests/support/listed_adapters.h"

#include <QTest>

using namespace Qt::StringLiterals;
using computers::RangeError;

// Makes the type known to Qt's metatype system, through which the test table carries the expected
// error. It has to stand at global scope.
Q_DECLARE_METATYPE(std::optional<RangeError>)

class TestScanAddresses : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void subnetHostRange_data();
    void subnetHostRange();
    void expandIpRange_data();
    void expandIpRange();
};

void TestScanAddresses::subnetHostRange_data()
{
    QTest::addColumn<QString>("ip");
    QTest::addColumn<int>("prefix");
    QTest::addColumn<QString>("first"); // empty: no range at all
    QTest::addColumn<QString>("last");
    QTest::addColumn<qint64>("count"); // what expanding it would hold; 0 when reversed
    // The network and broadcast addresses are left out: 2^24 - 2 = 16777214.
    QTest::newRow("/8") << u"10.20.30.40"_s << 8 << u"10.0.0.1"_s << u"10.255.255.254"_s << qint64(16777214);
    QTest::newRow("/16") << u"10.1.2.3"_s << 16 << u"10.1.0.1"_s << u"10.1.255.254"_s << qint64(65534);
    QTest::newRow("/24") << u"192.168.10.37"_s << 24 << u"192.168.10.1"_s << u"192.168.10.254"_s << qint64(254);
    // The block is .36 to .39; without its first and last address, .37 and .38 remain.
    QTest::newRow("/30") << u"192.168.10.37"_s << 30 << u"192.168.10.37"_s << u"192.168.10.38"_s << qint64(2);
    // The block is .36 and .37. One above the network is .37 and one below the broadcast is .36,
    // so the range comes out reversed and is left to the expansion to reject.
    QTest::newRow("/31 first after last") << u"192.168.10.37"_s << 31 << u"192.168.10.37"_s << u"192.168.10.36"_s
                                          << qint64(0);
    // Network and broadcast are both .37, so the ends become .38 and .36.
    QTest::newRow("/32 first after last") << u"192.168.10.37"_s << 32 << u"192.168.10.38"_s << u"192.168.10.36"_s
                                          << qint64(0);
    // 2^32 - 2 does not fit a signed 32-bit number, which is why the count is a qint64.
    QTest::newRow("/0 does not overflow") << u"8.8.8.8"_s << 0 << u"0.0.0.1"_s << u"255.255.255.254"_s
                                          << qint64(4294967294);
    QTest::newRow("prefix above 32") << u"192.168.10.37"_s << 33 << QString() << QString() << qint64(0);
    // The system gives its adapters' addresses as addresses: one without an IPv4 address has no range.
    QTest::newRow("no address") << QString() << 24 << QString() << QString() << qint64(0);
}

void TestScanAddresses::subnetHostRange()
{
    QFETCH(QString, ip);
    QFETCH(int, prefix);
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(qint64, count);
    // The adapter is built even for the row without an address; its IPv4 entries are then cleared,
    // so that it truly has none.
    core::NetworkAdapter adapter = testing::listedAdapter(u"eth0"_s, ip, prefix);
    if (ip.isEmpty())
        adapter.ipv4.clear();
    const auto range = computers::subnetHostRange(adapter);
    QCOMPARE(range.has_value(), !first.isEmpty());
    // The line above has already confirmed that no range was expected, so nothing is left to
    // compare.
    if (!range)
        return;
    QCOMPARE(range->first, first);
    QCOMPARE(range->second, last);
    const auto expanded = computers::expandIpRange(range->first, range->second);
    QCOMPARE(expanded.count, count);
    // Within the cap it expands, beyond it is refused with the number, reversed it fails.
    const std::optional<RangeError> expectedError = count == 0
        ? std::optional(RangeError::reversed)
        : (count > computers::maxScanAddresses ? std::optional(RangeError::tooLarge) : std::nullopt);
    QCOMPARE(expanded.error, expectedError);
    // A refused range gives no addresses at all, not the first part of the list, although one that
    // is too large still reports its count.
    QCOMPARE(expanded.addresses.size(), expectedError ? 0 : count);
}

void TestScanAddresses::expandIpRange_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<std::optional<RangeError>>("error");
    QTest::addColumn<qint64>("count");
    QTest::addColumn<QStringList>("edges"); // first, last and any address that must be inside
    // .250 to .255 are six addresses and .0 to .5 six more, 12 in all.
    QTest::newRow("across one octet") << u"10.0.0.250"_s << u"10.0.1.5"_s << std::optional<RangeError>() << qint64(12)
                                      << QStringList { u"10.0.0.250"_s, u"10.0.1.5"_s, u"10.0.0.255"_s, u"10.0.1.0"_s };
    QTest::newRow("across three octets")
        << u"9.255.255.255"_s << u"10.0.0.1"_s << std::optional<RangeError>() << qint64(3)
        << QStringList { u"9.255.255.255"_s, u"10.0.0.1"_s, u"10.0.0.0"_s };
    QTest::newRow("one address") << u"10.0.0.5"_s << u"10.0.0.5"_s << std::optional<RangeError>() << qint64(1)
                                 << QStringList { u"10.0.0.5"_s, u"10.0.0.5"_s };
    // Read as octal, 010 would be 8 and the range would hold five addresses instead of three.
    QTest::newRow("leading zeros read as decimal")
        << u"192.168.000.010"_s << u"192.168.0.12"_s << std::optional<RangeError>() << qint64(3)
        << QStringList { u"192.168.0.10"_s, u"192.168.0.12"_s };
    // 256 * 256 = 65536 addresses are still expanded; the next row asks for one more and is
    // refused, with its count.
    QTest::newRow("exactly the cap") << u"10.1.0.0"_s << u"10.1.255.255"_s << std::optional<RangeError>()
                                     << qint64(65536) << QStringList { u"10.1.0.0"_s, u"10.1.255.255"_s };
    QTest::newRow("one past the cap") << u"10.1.0.0"_s << u"10.2.0.0"_s << std::optional(RangeError::tooLarge)
                                      << qint64(65537) << QStringList();
    QTest::newRow("end before start") << u"10.0.1.5"_s << u"10.0.0.250"_s << std::optional(RangeError::reversed)
                                      << qint64(0) << QStringList();
    QTest::newRow("start does not read") << u"10.0.0.256"_s << u"10.0.1.5"_s
                                         << std::optional(RangeError::malformedStart) << qint64(0) << QStringList();
    // The start is well formed, so the error has to name the end.
    QTest::newRow("five parts") << u"10.0.0.1"_s << u"10.0.0.2.3"_s << std::optional(RangeError::malformedEnd)
                                << qint64(0) << QStringList();
    // A blank end is an error like any other unreadable one; it does not stand for a single
    // address.
    QTest::newRow("blank") << u"10.0.0.1"_s << QString() << std::optional(RangeError::malformedEnd) << qint64(0)
                           << QStringList();
}

void TestScanAddresses::expandIpRange()
{
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(std::optional<RangeError>, error);
    QFETCH(qint64, count);
    QFETCH(QStringList, edges);
    const auto range = computers::expandIpRange(start, end);
    QCOMPARE(range.error, error);
    QCOMPARE(range.count, count);
    if (error) {
        QVERIFY(range.addresses.isEmpty());
        return;
    }
    QCOMPARE(range.addresses.size(), count);
    // The first two edges are the ends of the list in order; the loop below only asks that each
    // edge is somewhere in it.
    QCOMPARE(range.addresses.first(), edges.at(0));
    QCOMPARE(range.addresses.last(), edges.at(1));
    for (const QString &inside : edges)
        QVERIFY2(range.addresses.contains(inside), qPrintable(inside));
    // Each address must be one above the one before. With both ends checked, this rules out gaps,
    // repeats and a wrong order.
    for (qsizetype i = 1; i < range.addresses.size(); ++i)
        QCOMPARE(*computers::dottedToInt(range.addresses.at(i)), *computers::dottedToInt(range.addresses.at(i - 1)) + 1);
}

QTEST_GUILESS_MAIN(TestScanAddresses)
#include "tst_scan_addresses.moc"
