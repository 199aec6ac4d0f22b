#pragma once

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QString>

namespace widgets {

// The part of a text that one line of `width` pixels can show. Laying out a text costs time
// for its whole length, and names come from files and projectors: a 100 000-character name
// would hold the window for milliseconds on every paint. No line shows more characters than
// it has pixels, so only that much is laid out; a text cut so ends with an ellipsis.
QString headForLine(const QString &text, qreal width);

// The drawText flag that lays a line out in the text's own direction, that of its first strong
// character, not the window's: a Latin name cut in an Arabic window ends in "…" at its own end,
// and an address keeps its dots and slashes in place.
int ownDirection(QStringView text);

// elidedText (Qt::ElideRight) of the part of the text a line can show.
QString elidedLine(const QFontMetrics &metrics, const QString &text, int width);
QString elidedLine(const QFontMetricsF &metrics, const QString &text, qreal width);

// A text that wraps without leaving its last characters alone on a line: in Chinese, Japanese
// and Korean a line may break between any two characters, and "閉じる" would end as "閉じ" and
// "る". The last few of them are joined (with invisible word joiners) so they move together.
QString withoutOrphan(const QString &text);

} // namespace widgets
