#include "widgets/elided_text.h"

#include <algorithm>
#include <cmath>

namespace widgets {

namespace {

constexpr QChar ellipsis { 0x2026 };

template<typename Metrics, typename Width> QString elided(const Metrics &metrics, const QString &text, Width width)
{
    const QString head = headForLine(text, qreal(width));
    const QString shown = metrics.elidedText(head, Qt::ElideRight, width);
    // A head that fits (characters without width) still says the text goes on.
    if (head.size() < text.size() && shown == head)
        return metrics.elidedText(head + ellipsis, Qt::ElideRight, width);
    return shown;
}

} // namespace

QString headForLine(const QString &text, qreal width)
{
    // One character per pixel is more than any font draws; one more makes the cut show.
    const qsizetype enough = qsizetype(std::ceil(std::max<qreal>(width, 0))) + 2;
    if (text.size() <= enough)
        return text;
    qsizetype cut = enough;
    if (text.at(cut - 1).isHighSurrogate())
        --cut; // never half a character
    return text.left(cut);
}

int ownDirection(QStringView text)
{
    return text.isRightToLeft() ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight;
}

QString elidedLine(const QFontMetrics &metrics, const QString &text, int width)
{
    return elided(metrics, text, width);
}

QString elidedLine(const QFontMetricsF &metrics, const QString &text, qreal width)
{
    return elided(metrics, text, width);
}

} // namespace widgets
