/*
 * Checks that the number reader and the address pattern agree on which texts are IPv4 addresses.
 * Each data row pairs a text with the number it stands for, or with no number when it must be
 * refused. One test body runs both functions on each row, so a change to one that lets them drift
 * apart fails here.
 */
#include "core/ipv4_address.h"
#include "core/ipv4_number.h"

#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;

// QTest::addColumn accepts only types declared to the meta-type system.
Q_DECLARE_METATYPE(std::optional<quint32>)

class TestIpv4Number : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsExactlyTheAddressPattern_data();
    void readsExactlyTheAddressPattern();
};

void TestIpv4Number::readsExactlyTheAddressPattern_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<quint32>>("number");
    const std::optional<quint32> none;
    QTest::newRow("loopback") << u"127.0.0.1"_s << std::optional<quint32>(0x7f000001);
    QTest::newRow("highest octets") << u"255.255.255.255"_s << std::optional<quint32>(0xffffffff);
    // The optional holds 0 here, which is a successful reading and not the same as none.
    QTest::newRow("zeros") << u"0.0.0.0"_s << std::optional<quint32>(0);
    // Read as octal, 071 and 010 would give 57 and 8; decimal gives 71 and 10, hence 0x47 and
    // 0x0a.
    QTest::newRow("leading zeros are decimal") << u"127.071.000.010"_s << std::optional<quint32>(0x7f47000a);
    QTest::newRow("two-digit octets") << u"10.99.20.1"_s << std::optional<quint32>(0x0a631401);
    QTest::newRow("octet above 255") << u"192.168.1.256"_s << none;
    QTest::newRow("octet of 300") << u"300.1.1.1"_s << none;
    QTest::newRow("four digits") << u"0001.1.1.1"_s << none;
    QTest::newRow("three octets") << u"127.71.10"_s << none;
    QTest::newRow("five octets") << u"1.2.3.4.5"_s << none;
    QTest::newRow("empty octet") << u"1..3.4"_s << none;
    QTest::newRow("final dot") << u"1.2.3.4."_s << none;
    QTest::newRow("leading dot") << u".1.2.3.4"_s << none;
    QTest::newRow("hexadecimal") << u"0x7f.0.0.1"_s << none;
    QTest::newRow("one number") << u"2135359498"_s << none;
    QTest::newRow("space before") << u" 1.2.3.4"_s << none;
    QTest::newRow("space after") << u"1.2.3.4 "_s << none;
    QTest::newRow("final line feed") << u"1.2.3.4\n"_s << none;
    QTest::newRow("sign") << u"+1.2.3.4"_s << none;
    // U+0664 is a decimal digit to Unicode, so a digit test not limited to ASCII would take it.
    QTest::newRow("digit of another script") << u"1.2.3.\u0664"_s << none;
    QTest::newRow("host name") << u"projector.local"_s << none;
    QTest::newRow("empty") << QString() << none;
}

void TestIpv4Number::readsExactlyTheAddressPattern()
{
    QFETCH(QString, text);
    QFETCH(std::optional<quint32>, number);
    QCOMPARE(core::parseIpv4ToInt(text), number);
    // The number is read from the texts the pattern takes, and from no other.
    QCOMPARE(core::matchesIpv4Pattern(text), number.has_value());
}

QTEST_GUILESS_MAIN(TestIpv4Number)
#include "tst_ipv4_number.moc"
