/*
 * Checks the loopback range test, the parsing of a share and the choice of indexes by share. The
 * first two run once per data row, each row carrying its input and the expected result; the last
 * walks indexes 0 to 7 directly. No sockets are opened, so no event loop or network setup is
 * needed.
 */
#include "sim/loopback_range.h"

#include <QHostAddress>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;

class TestLoopbackRange : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rangeStaysOnLoopback_data();
    void rangeStaysOnLoopback();

    void share_data();
    void share();

    void shareIsSpreadOverTheRange();
};

void TestLoopbackRange::rangeStaysOnLoopback_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("default") << u"127.0.0.10"_s << 4 << true;
    QTest::newRow("to the last address") << u"127.255.255.246"_s << 10 << true;
    QTest::newRow("one past the last address") << u"127.255.255.246"_s << 11 << false;
    QTest::newRow("outside") << u"10.0.0.1"_s << 1 << false;
    QTest::newRow("just below") << u"126.255.255.255"_s << 2 << false;
    QTest::newRow("no peers") << u"127.0.0.10"_s << 0 << false;
}

void TestLoopbackRange::rangeStaysOnLoopback()
{
    QFETCH(QString, first);
    QFETCH(int, count);
    QFETCH(bool, accepted);
    QCOMPARE(sim::isLoopbackRange(QHostAddress(first).toIPv4Address(), count), accepted);
}

void TestLoopbackRange::share_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<double>>("expected");
    QTest::newRow("fraction") << u"0.25"_s << std::optional<double>(0.25);
    QTest::newRow("percentage") << u"25%"_s << std::optional<double>(0.25);
    QTest::newRow("all") << u"100%"_s << std::optional<double>(1.0);
    QTest::newRow("none") << u"0"_s << std::optional<double>(0.0);
    QTest::newRow("above one") << u"1.5"_s << std::optional<double>();
    QTest::newRow("above 100%") << u"101%"_s << std::optional<double>();
    QTest::newRow("negative") << u"-0.1"_s << std::optional<double>();
    // NaN compares false with both bounds, so a check for below 0 or above 1 alone would let it
    // through.
    QTest::newRow("not a number") << u"nan"_s << std::optional<double>();
    QTest::newRow("words") << u"half"_s << std::optional<double>();
    // Empty text gives no value, which differs from the valid share 0.0.
    QTest::newRow("empty") << QString() << std::optional<double>();
}

void TestLoopbackRange::share()
{
    QFETCH(QString, text);
    QFETCH(std::optional<double>, expected);
    QCOMPARE(sim::parseShare(text), expected);
}

void TestLoopbackRange::shareIsSpreadOverTheRange()
{
    QList<int> chosen;
    for (int i = 0; i < 8; ++i) {
        if (sim::isInShare(i, 0.25))
            chosen.append(i);
    }
    // A quarter of 8 is 2, taken one from each run of four rather than as 0 and 1.
    QCOMPARE(chosen, (QList<int> { 3, 7 }));
    for (int i = 0; i < 8; ++i) {
        QVERIFY(!sim::isInShare(i, 0));
        QVERIFY(sim::isInShare(i, 1));
    }
}

QTEST_GUILESS_MAIN(TestLoopbackRange)
#include "tst_loopback_range.moc"
