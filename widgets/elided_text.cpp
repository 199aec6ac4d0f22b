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

namespace {

// Characters between which a line may break without a space.
bool breaksAnywhere(QChar c)
{
    // CJK punctuation and marks ("ー", "、") and full-width forms are of no script of their own.
    if ((c.unicode() >= 0x3000 && c.unicode() <= 0x30ff) || (c.unicode() >= 0xff00 && c.unicode() <= 0xffef))
        return true;
    switch (c.script()) {
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Hangul:
        return true;
    default:
        return false;
    }
}

constexpr qsizetype keptTogether = 3;
constexpr char16_t wordJoiner = 0x2060;

} // namespace

QString withoutOrphan(const QString &text)
{
    // The last characters that could otherwise be left alone, from the end back.
    qsizetype first = text.size();
    while (first > 0 && text.size() - first < keptTogether && breaksAnywhere(text[first - 1]))
        --first;
    if (text.size() - first < 2)
        return text;
    QString joined = text.left(first + 1);
    for (qsizetype i = first + 1; i < text.size(); ++i) {
        joined += QChar(wordJoiner);
        joined += text[i];
    }
    return joined;
}

} // namespace widgets
