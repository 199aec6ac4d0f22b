#include "panels/spinner_number.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace panels {

namespace {

// Through the one-decimal text, so that steps of 0.1 or 0.2 do not gather binary error.
double roundToOneDecimal(double value)
{
    return QString::number(value, 'f', 1).toDouble();
}

QString finish(double value, const SpinnerRange &range)
{
    return formatSpinnerNumber(std::clamp(roundToOneDecimal(value), range.min, range.max));
}

} // namespace

std::optional<double> parseSpinnerNumber(const QString &text)
{
    QString cleaned = text.trimmed();
    cleaned.remove(u'+');
    bool ok = false;
    const double value = QLocale::c().toDouble(cleaned, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString formatSpinnerNumber(double value)
{
    const double shown = roundToOneDecimal(value);
    if (shown == 0)
        return u"0"_s;
    // Printed as a double: no integer type holds every whole number a double can be.
    if (shown == std::trunc(shown))
        return QString::number(shown, 'f', 0);
    return QString::number(shown, 'f', 1);
}

QString stepSpinnerText(const QString &text, const SpinnerRange &range, int direction)
{
    const double value = parseSpinnerNumber(text).value_or(range.min);
    return finish(value + direction * range.step, range);
}

std::optional<QString> commitSpinnerText(const QString &text, const SpinnerRange &range)
{
    const auto value = parseSpinnerNumber(text);
    if (!value)
        return std::nullopt;
    // std::round takes halves away from zero.
    return finish(std::round(*value / range.step) * range.step, range);
}

} // namespace panels
