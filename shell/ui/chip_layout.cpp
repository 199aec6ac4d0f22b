/*
 * Works out which group chips stand in which row of the bar, from text widths alone and without a
 * widget. A caller asks chipsThatMayFit how many chips are worth measuring, measures them with
 * chipWidth and hands the widths to layoutChipRows, which packs rows greedily and gives up chips
 * until the "+N" chip has room.
 */
#include "shell/ui/chip_layout.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace shell {

int chipLabelCap(bool wide, qreal availableWidth)
{
    if (wide)
        return ChipMetrics::wideCap;
    // A narrow bar of 200 px leaves 50 px for a label.
    return int(std::clamp(availableWidth - 150.0, 24.0, 84.0));
}

int chipMaxRows(bool wide)
{
    return wide ? 2 : 1;
}

namespace {

// A label's width up to the cap. A long one is measured by its start first: a venue's names may
// run to hundreds of characters, and a few dozen already reach any cap.
qreal cappedLabelWidth(const TextWidth &measure, const QString &label, qreal cap)
{
    constexpr qsizetype start = 64;
    if (label.size() > start && measure(label.left(start), ChipMetrics::labelPixelSize) >= cap)
        return cap;
    return std::min(measure(label, ChipMetrics::labelPixelSize), cap);
}

} // namespace

qreal chipWidth(const TextWidth &measure, int count, const QString &label, bool selected, qreal cap)
{
    const qreal labelWidth = cappedLabelWidth(measure, label, cap);
    const qreal badge = measure(QString::number(count), ChipMetrics::countPixelSize) + 10;
    return labelWidth + 40 + 6 + badge + (selected ? 16 : 0) + 2;
}

qreal overflowChipWidth(const TextWidth &measure, int chipCount)
{
    // Takes the count of all chips, because the hidden count is known only after the layout: with
    // 12 chips, room for "+12" is kept.
    return measure(u"+"_s + QString::number(chipCount), ChipMetrics::labelPixelSize) + 42 + 2;
}

QList<QList<int>> packChipRows(const QList<qreal> &widths, int count, int maxRows, qreal width)
{
    QList<QList<int>> rows;
    qreal rowWidth = 0;
    for (int i = 0; i < count && i < widths.size(); ++i) {
        if (rows.isEmpty()) {
            // The first chip is placed even when it is wider than the row.
            rows.append(QList<int> { i });
            rowWidth = widths[i];
        } else if (rowWidth + ChipMetrics::gap + widths[i] <= width) {
            rows.last().append(i);
            rowWidth += ChipMetrics::gap + widths[i];
        } else if (rows.size() < maxRows) {
            rows.append(QList<int> { i });
            rowWidth = widths[i];
        } else {
            break;
        }
    }
    return rows;
}

int chipsThatMayFit(int maxRows, qreal width)
{
    // The narrowest chip: no label, a count of no width, not selected.
    constexpr qreal narrowest = 40 + 6 + 10 + 2;
    // A width of 300 gives 308 / 66, so 4 a row; a single row then asks for 5 widths.
    const int perRow = int(std::max(0.0, width + ChipMetrics::gap) / (narrowest + ChipMetrics::gap));
    return maxRows * std::max(1, perRow) + 1;
}

ChipRows layoutChipRows(int maxRows, const QList<qreal> &widths, qreal availableWidth, qreal overflowWidth, int total)
{
    total = std::max(total, int(widths.size()));
    auto rows = packChipRows(widths, total, maxRows, availableWidth);
    int placed = 0;
    for (const auto &row : rows)
        placed += int(row.size());
    if (placed == total)
        return { rows, 0 };

    // Three chips of 60 in one row of 150, with a "+N" of 40: two fit, but 60 + 8 + 60 + 8 + 40 is
    // 176, so one more goes; 60 + 8 + 40 is 108, which leaves 2 hidden.
    for (int n = placed;; --n) {
        rows = n > 0 ? packChipRows(widths, n, maxRows, availableWidth) : QList<QList<int>> { {} };
        const auto &last = rows.last();
        qreal lastWidth = 0;
        for (int index : last)
            lastWidth += widths[index];
        if (last.size() >= 2)
            lastWidth += ChipMetrics::gap * qreal(last.size() - 1);
        if (!last.isEmpty())
            lastWidth += ChipMetrics::gap;
        if (lastWidth + overflowWidth <= availableWidth)
            return { rows, total - n };
        if (rows.size() < maxRows && overflowWidth <= availableWidth) {
            rows.append(QList<int> {});
            return { rows, total - n };
        }
        if (n == 0)
            return { { {} }, total };
    }
}

} // namespace shell
