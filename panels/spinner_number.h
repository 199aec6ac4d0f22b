#pragma once

#include <QString>

#include <optional>

namespace panels {

struct SpinnerRange {
    double min = 0;
    double max = 0;
    double step = 1;
};

// Surrounding blanks and every "+" are ignored; exponents are accepted; anything that is not a
// finite number gives none.
std::optional<double> parseSpinnerNumber(const QString &text);
// Whole numbers as integer digits ("6500", "-3"), others with one decimal ("1.5"); never "-0".
QString formatSpinnerNumber(double value);
// One arrow step from `text` (from `min` when it does not parse), rounded to one decimal and
// clamped; not snapped to the step grid.
QString stepSpinnerText(const QString &text, const SpinnerRange &range, int direction);
// The typed text snapped to the multiples of `step` from 0, rounded to one decimal and clamped;
// none when it does not parse.
std::optional<QString> commitSpinnerText(const QString &text, const SpinnerRange &range);

} // namespace panels
