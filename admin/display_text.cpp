#include "admin/display_text.h"

namespace admin {

QString cutForDisplay(const QString &text, qsizetype maxChars)
{
    if (text.size() <= maxChars || maxChars < 1)
        return text;
    qsizetype keep = maxChars - 1;
    if (keep > 0 && text.at(keep - 1).isHighSurrogate())
        --keep;
    return text.first(keep) + QChar(0x2026);
}

QString breakLongRuns(const QString &text, qsizetype maxRun)
{
    QString out;
    qsizetype run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        out.append(c);
        run = c.isSpace() || c == QChar(0x200B) || c == u'-' ? 0 : run + 1;
        // Never between the two halves of a surrogate pair.
        if (run >= maxRun && !c.isHighSurrogate()) {
            out.append(QChar(0x200B));
            run = 0;
        }
    }
    return out;
}

QString isolateDirection(const QString &text)
{
    return QChar(0x2068) + text + QChar(0x2069);
}

QString shownReleaseVersion(const QString &version)
{
    return isolateDirection(breakLongRuns(cutForDisplay(version, shownVersionChars)));
}

} // namespace admin
