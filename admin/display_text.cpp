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

QString isolateDirection(const QString &text)
{
    return QChar(0x2068) + text + QChar(0x2069);
}

QString shownReleaseVersion(const QString &version)
{
    return isolateDirection(cutForDisplay(version, shownVersionChars));
}

} // namespace admin
