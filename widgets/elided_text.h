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

// elidedText (Qt::ElideRight) of the part of the text a line can show.
QString elidedLine(const QFontMetrics &metrics, const QString &text, int width);
QString elidedLine(const QFontMetricsF &metrics, const QString &text, qreal width);

} // namespace widgets
