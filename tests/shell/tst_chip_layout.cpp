/*
 * Checks the arithmetic that places chips in a bar: the width of a chip, the label cap and row
 * limit for a bar width, and the split of a list of widths into rows plus a hidden count. No
 * widget or real font takes part; a fake measure gives characters fixed widths, so expected sums
 * can be worked by hand. The last test lays out one list twice, whole and cut to its first chips,
 * and wants the same result.
 */
#include "shell/ui/chip_layout.h"

#include <QTest>

#include <cmath>

using namespace Qt::StringLiterals;
using shell::ChipRows;

using Rows = QList<QList<int>>;
// Lets Rows serve as a column type of QTest's data tables, which store their cells by meta type.
Q_DECLARE_METATYPE(Rows)

class TestChipLayout : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void chipWidthFormula();
    void capAndRows_data();
    void capAndRows();
    void layout_data();
    void layout();
    void firstChipsLayOutAsAll_data();
    void firstChipsLayOutAsAll();
};

// Every character is 6 px wide at size 11 and 5 px at size 10.
static qreal fakeMeasure(const QString &text, qreal pixelSize)
{
    // The two sizes give different sums on purpose: "12" is 10 px at size 10 but 12 px at size 11,
    // so measuring the count at the label's size would change the total.
    return text.size() * (pixelSize >= 11 ? 6.0 : 5.0);
}

void TestChipLayout::chipWidthFormula()
{
    // label 10 chars = 60, count "12" = 10 + 10, + 40 + 6 + 2
    QCOMPARE(shell::chipWidth(fakeMeasure, 12, u"ABCDEFGHIJ"_s, false, 160), 60.0 + 40 + 6 + 20 + 2);
    // The flag adds 16 px to the same chip: 128 becomes 144.
    QCOMPARE(shell::chipWidth(fakeMeasure, 12, u"ABCDEFGHIJ"_s, true, 160), 60.0 + 40 + 6 + 20 + 16 + 2);
    // the cap bounds the label
    QCOMPARE(shell::chipWidth(fakeMeasure, 3, u"ABCDEFGHIJ"_s, false, 24), 24.0 + 40 + 6 + 15 + 2);
    // "+13" at size 11 = 18
    QCOMPARE(shell::overflowChipWidth(fakeMeasure, 13), 18.0 + 42 + 2);

    // A name of hundreds of characters is measured by no more of it than reaches the cap; one
    // whose start falls short of the cap is measured whole.
    qsizetype longest = 0;
    // Keeps the length of the longest text it is asked to measure. It captures by reference, so
    // the record runs on over both calls below.
    const auto counting = [&longest](const QString &text, qreal pixelSize) {
        longest = std::max(longest, text.size());
        return fakeMeasure(text, pixelSize);
    };
    // 300 characters at 6 px are 1800 px. The cap of 160 is passed after 27 of them, 162 px.
    const QString name(300, u'x');
    QCOMPARE(shell::chipWidth(counting, 12, name, false, 160), 160.0 + 40 + 6 + 20 + 2);
    // Has to stand before the next call, which may measure the full 300 characters.
    QVERIFY(longest < 100);
    // 1800 px stays below the cap of 5000, so the label takes its real width and not the cap.
    QCOMPARE(shell::chipWidth(counting, 12, name, false, 5000), 1800.0 + 40 + 6 + 20 + 2);
}

// The first two rows sit on either side of the limit: one pixel less takes the cap from 160 to 84
// and the rows from 2 to 1. Below the limit the cap still shrinks with the bar, down to 24 at 100
// px.
void TestChipLayout::capAndRows_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("cap");
    QTest::addColumn<int>("maxRows");
    QTest::newRow("1099 is narrow") << 1099 << 84 << 1;
    QTest::newRow("1100 is wide") << 1100 << 160 << 2;
    QTest::newRow("very narrow") << 100 << 24 << 1;
    QTest::newRow("between") << 200 << 50 << 1;
}

void TestChipLayout::capAndRows()
{
    QFETCH(int, width);
    QFETCH(int, cap);
    QFETCH(int, maxRows);
    // Worked out here from the shared constant, so the rows for 1099 and 1100 also pin its value.
    const bool wide = width >= shell::ChipMetrics::wideBarWidth;
    QCOMPARE(shell::chipLabelCap(wide, width), cap);
    QCOMPARE(shell::chipMaxRows(wide), maxRows);
}

// Rows hold indices into widths, and in each case the indices shown plus the hidden count add up
// to the number of widths. Neighbours in a row are 8 px apart.
void TestChipLayout::layout_data()
{
    QTest::addColumn<int>("maxRows");
    QTest::addColumn<QList<qreal>>("widths");
    QTest::addColumn<qreal>("available");
    QTest::addColumn<qreal>("overflow");
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<int>("hidden");

    // Three chips and two gaps take exactly 316, so a fit with nothing to spare counts as a fit.
    QTest::newRow("all fit") << 1 << QList<qreal> { 100, 100, 100 } << 316.0 << 50.0 << Rows { { 0, 1, 2 } } << 0;
    // 100+8+100+8+100 = 316 > 315: the third does not fit; "+1" after two: 216 + 8 + 50 = 274
    QTest::newRow("one hidden") << 1 << QList<qreal> { 100, 100, 100 } << 315.0 << 50.0 << Rows { { 0, 1 } } << 1;
    // three chips fit (316), but then "+N" does not: 316 + 8 + 100 > 320, so one goes
    QTest::newRow("overflow displaces a chip")
        << 1 << QList<qreal> { 100, 100, 100, 100 } << 320.0 << 100.0 << Rows { { 0, 1 } } << 2;
    // Two chips take 308 of 310. The third goes to the second row, so nothing is hidden and "+N"
    // is not needed.
    QTest::newRow("second row opened for +N")
        << 2 << QList<qreal> { 150, 150, 150 } << 310.0 << 50.0 << Rows { { 0, 1 }, { 2 } } << 0;
    // Chips 2 and 3 would fill the second row with 308, leaving no room for "+1". Chip 3 gives
    // way: 150 + 8 + 50 = 208, and two are hidden.
    QTest::newRow("two rows, +N at the end of the second")
        << 2 << QList<qreal> { 150, 150, 150, 150, 150 } << 310.0 << 50.0 << Rows { { 0, 1 }, { 2 } } << 2;
    // the first chip always opens a row, even when wider than the bar
    QTest::newRow("one wide chip") << 1 << QList<qreal> { 500 } << 100.0 << 60.0 << Rows { { 0 } } << 0;
    // With a second chip to hide, even the first one yields to "+2". The row stays in the result,
    // but empty.
    QTest::newRow("only +N fits") << 1 << QList<qreal> { 500, 500 } << 100.0 << 60.0 << Rows { {} } << 2;
    QTest::newRow("not even +N fits") << 1 << QList<qreal> { 500, 500 } << 100.0 << 200.0 << Rows { {} } << 2;
    // An empty list gives no row at all, unlike the two cases above with their one empty row.
    QTest::newRow("no chips") << 2 << QList<qreal> {} << 100.0 << 60.0 << Rows {} << 0;
}

void TestChipLayout::layout()
{
    QFETCH(int, maxRows);
    QFETCH(QList<qreal>, widths);
    QFETCH(qreal, available);
    QFETCH(qreal, overflow);
    QFETCH(Rows, rows);
    QFETCH(int, hidden);
    const ChipRows result = shell::layoutChipRows(maxRows, widths, available, overflow);
    QCOMPARE(result.rows, rows);
    QCOMPARE(result.hidden, hidden);
}

// A bar of many groups measures only the chips that may find room: the rows and "+N" are those
// of the whole list.
void TestChipLayout::firstChipsLayOutAsAll_data()
{
    QTest::addColumn<int>("maxRows");
    QTest::addColumn<qreal>("available");
    QTest::addColumn<int>("total");
    QTest::addColumn<qreal>("widest");
    // Nine chips of 58 take 586 and "+N" brings them to 664 of 700. A tenth would make it 730, so
    // 4991 are hidden.
    QTest::newRow("narrowest chips, one row") << 1 << 700.0 << 5000 << 58.0;
    QTest::newRow("narrowest chips, two rows") << 2 << 1500.0 << 5000 << 58.0;
    QTest::newRow("mixed widths, two rows") << 2 << 1300.0 << 3000 << 260.0;
    QTest::newRow("fewer chips than room") << 2 << 1500.0 << 12 << 58.0;
    QTest::newRow("one chip wider than the bar") << 1 << 100.0 << 40 << 400.0;
}

void TestChipLayout::firstChipsLayOutAsAll()
{
    QFETCH(int, maxRows);
    QFETCH(qreal, available);
    QFETCH(int, total);
    QFETCH(qreal, widest);
    QList<qreal> widths;
    // Widths run from 58 up to at most widest. For 260 the divisor is 203: 58, 95, 132, 169, 206,
    // 243, then 222 leaves 19, giving 77. For 58 the divisor is 1, so each chip is 58 wide.
    for (int i = 0; i < total; ++i)
        widths.append(58.0 + std::fmod(i * 37.0, widest - 57.0));
    const qreal overflow = 70;
    const ChipRows all = shell::layoutChipRows(maxRows, widths, available, overflow);
    // The estimate depends on the bar alone and may exceed a short list, hence the minimum.
    const int measured = std::min(total, shell::chipsThatMayFit(maxRows, available));
    // The total goes along because the cut list no longer tells how many chips exist; without it
    // the hidden count would miss those left unmeasured.
    const ChipRows first = shell::layoutChipRows(maxRows, widths.mid(0, measured), available, overflow, total);
    QCOMPARE(first.rows, all.rows);
    QCOMPARE(first.hidden, all.hidden);
}

QTEST_APPLESS_MAIN(TestChipLayout)
#include "tst_chip_layout.moc"
