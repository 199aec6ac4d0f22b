/*
 * Checks how a spinner field turns numbers into text and typed text back into a number that fits
 * its range. Formatting keeps at most one decimal. Committing parses the text, snaps it to a
 * multiple of the step and holds it within the limits, or gives no result if it is not a finite
 * number. Stepping adds or subtracts one step without snapping, and starts from the minimum when
 * the text cannot be read.
 */
#include "panels/spinner_number.h"

#include <QTest>

using namespace Qt::StringLiterals;
using panels::SpinnerRange;

class TestSpinnerNumber : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void format_data();
    void format();
    void commit_data();
    void commit();
    void step_data();
    void step();
};

void TestSpinnerNumber::format_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 6500.0 << u"6500"_s;
    QTest::newRow("negative whole") << -3.0 << u"-3"_s;
    QTest::newRow("zero") << 0.0 << u"0"_s;
    // Negative zero equals zero in a comparison but would print as "-0", so the sign has to be
    // dropped explicitly.
    QTest::newRow("negative zero") << -0.0 << u"0"_s;
    QTest::newRow("half") << 1.5 << u"1.5"_s;
    QTest::newRow("negative fraction") << -0.2 << u"-0.2"_s;
    // Rounding to one decimal gives 13.0, and the decimal is then dropped. The test for a whole
    // number must therefore come after the rounding, or this would read "13.0".
    QTest::newRow("rounds to whole") << 12.96 << u"13"_s;
    // Beyond every integer type: printed, not converted.
    QTest::newRow("2^63") << 9223372036854775808.0 << u"9223372036854775808"_s;
    QTest::newRow("-1e19") << -1e19 << u"-10000000000000000000"_s;
}

void TestSpinnerNumber::format()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(panels::formatSpinnerNumber(value), text);
}

void TestSpinnerNumber::commit_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<double>("step");
    QTest::addColumn<QString>("committed"); // empty: does not parse
    QTest::newRow("plus sign") << u" +12 "_s << 0.0 << 255.0 << 1.0 << u"12"_s;
    // 13050 is 130.5 steps, which would round up to 13100. The upper limit has to win over the
    // snapping.
    QTest::newRow("kelvin above max") << u"13050"_s << 3200.0 << 13000.0 << 100.0 << u"13000"_s;
    QTest::newRow("kelvin snaps down") << u"6549"_s << 3200.0 << 13000.0 << 100.0 << u"6500"_s;
    QTest::newRow("kelvin half away from zero") << u"6550"_s << 3200.0 << 13000.0 << 100.0 << u"6600"_s;
    // 64.5 steps: half-to-even would give 6400.
    QTest::newRow("kelvin half below an even step") << u"6450"_s << 3200.0 << 13000.0 << 100.0 << u"6500"_s;
    // The steps count from zero, not from the minimum: -2.5 goes to -3. Counted from -127 it would
    // be 124.5 steps, rounded to 125, which is -2.
    QTest::newRow("negative half away from zero") << u"-2.5"_s << -127.0 << 127.0 << 1.0 << u"-3"_s;
    // 12.34 / 0.2 is 61.7 steps, rounded to 62, and 62 * 0.2 = 12.4.
    QTest::newRow("step 0.2") << u"12.34"_s << -50.0 << 50.0 << 0.2 << u"12.4"_s;
    QTest::newRow("step 0.1") << u"12.34"_s << -50.0 << 50.0 << 0.1 << u"12.3"_s;
    QTest::newRow("step 1") << u"12.34"_s << -50.0 << 50.0 << 1.0 << u"12"_s;
    QTest::newRow("whole loses decimal") << u"2.0"_s << 0.7 << 16.5 << 0.1 << u"2"_s;
    // -0.4 steps round to zero but keep their minus sign in floating point, which must not reach
    // the text.
    QTest::newRow("no negative zero") << u"-0.04"_s << -1.0 << 1.0 << 0.1 << u"0"_s;
    QTest::newRow("below min") << u"-300"_s << -127.0 << 127.0 << 1.0 << u"-127"_s;
    QTest::newRow("exponent") << u"1e3"_s << 0.0 << 2048.0 << 1.0 << u"1000"_s;
    QTest::newRow("letters") << u"abc"_s << 0.0 << 255.0 << 1.0 << QString();
    QTest::newRow("empty") << u""_s << 0.0 << 255.0 << 1.0 << QString();
    QTest::newRow("nan") << u"nan"_s << 0.0 << 255.0 << 1.0 << QString();
    QTest::newRow("infinity") << u"inf"_s << 0.0 << 255.0 << 1.0 << QString();
}

void TestSpinnerNumber::commit()
{
    QFETCH(QString, typed);
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(double, step);
    QFETCH(QString, committed);
    const auto result = panels::commitSpinnerText(typed, SpinnerRange { min, max, step });
    // A missing result is turned into an empty string, which is how the rows mark text that does
    // not parse.
    QCOMPARE(result.value_or(QString()), committed);
}

void TestSpinnerNumber::step_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("direction");
    QTest::addColumn<double>("step");
    QTest::addColumn<QString>("stepped");
    // 0..100, so the clamps show.
    QTest::newRow("up from typed fraction, not snapped") << u"12.34"_s << 1 << 1.0 << u"13.3"_s;
    // In binary, 0.7 + 0.1 comes out slightly below 0.8. Rounding to one decimal keeps that error
    // out of the text, and so out of the next step, which starts from the text.
    QTest::newRow("repeated tenths stay exact") << u"0.7"_s << 1 << 0.1 << u"0.8"_s;
    QTest::newRow("down by 0.2") << u"1.5"_s << -1 << 0.2 << u"1.3"_s;
    QTest::newRow("up at max stays") << u"100"_s << 1 << 1.0 << u"100"_s;
    QTest::newRow("down at min stays") << u"0"_s << -1 << 1.0 << u"0"_s;
    QTest::newRow("unparsable starts from min") << u"x"_s << 1 << 5.0 << u"5"_s;
}

void TestSpinnerNumber::step()
{
    QFETCH(QString, text);
    QFETCH(int, direction);
    QFETCH(double, step);
    QFETCH(QString, stepped);
    QCOMPARE(panels::stepSpinnerText(text, SpinnerRange { 0, 100, step }, direction), stepped);
}

QTEST_GUILESS_MAIN(TestSpinnerNumber)
#include "tst_spinner_number.moc"
