#pragma once

#include <QList>
#include <QString>

#include <functional>

namespace shell {

// Measures a one-line text at a font pixel size; injected so that the layout can be
// checked without fonts.
using TextWidth = std::function<qreal(const QString &text, qreal pixelSize)>;

struct ChipMetrics {
    static constexpr int height = 28;
    static constexpr int gap = 8;
    static constexpr int rowGap = 4;
    static constexpr int wideCap = 160;
    static constexpr int wideBarWidth = 1100;
    static constexpr int searchableAbove = 12; // groups
    static constexpr qreal labelPixelSize = 11;
    static constexpr qreal countPixelSize = 10;
};

// The label width cap and the number of rows for a bar of `availableWidth`.
int chipLabelCap(bool wide, qreal availableWidth);
int chipMaxRows(bool wide);

qreal chipWidth(const TextWidth &measure, int count, const QString &label, bool selected, qreal cap);
qreal overflowChipWidth(const TextWidth &measure, int chipCount);

struct ChipRows {
    QList<QList<int>> rows; // chip indices per row
    int hidden = 0; // chips left out, shown as "+N"
    bool operator==(const ChipRows &) const = default;
};

// Greedy rows over the first `count` chips; stops when a chip needs a row beyond maxRows.
QList<QList<int>> packChipRows(const QList<qreal> &widths, int count, int maxRows, qreal width);

// Rows of chips with room kept for the "+N" chip (of width `overflowWidth`) when some
// chips do not fit. `widths` may hold only the first of `total` chips, as many as
// chipsThatMayFit: the rest cannot be shown and count among the hidden.
ChipRows layoutChipRows(
    int maxRows, const QList<qreal> &widths, qreal availableWidth, qreal overflowWidth, int total = -1);

// More chips than can stand in `maxRows` rows of `width`, whatever their labels: the widths
// a layout needs to know.
int chipsThatMayFit(int maxRows, qreal width);

} // namespace shell
