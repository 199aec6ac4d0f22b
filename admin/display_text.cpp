/*
 * Shortens outside text, offers it line breaks and shields its direction. shownReleaseVersion
 * needs its order: the cut comes before the zero-width spaces, which would count towards the
 * limit, and the isolates come last, since the cut strips them.
 */
#include "admin/display_text.h"

#include <algorithm>

namespace admin {

namespace {

bool isDirectionControl(QChar c)
{
    const char16_t u = c.unicode();
    return u == 0x061C // Arabic letter mark
        || u == 0x200E || u == 0x200F // left-to-right and right-to-left marks
        || (u >= 0x202A && u <= 0x202E) // embeddings, overrides and their end
        || (u >= 0x2066 && u <= 0x2069); // isolates and their end
}

} // namespace

QString withoutDirectionControls(const QString &text)
{
    if (std::none_of(text.cbegin(), text.cend(), isDirectionControl))
        return text;
    QString plain = text;
    plain.removeIf(isDirectionControl);
    return plain;
}

QString cutForDisplay(const QString &whole, qsizetype maxChars)
{
    const QString text = withoutDirectionControls(whole);
    if (text.size() <= maxChars || maxChars < 1)
        return text;
    // One place is kept for the ellipsis: ten characters with a limit of 5 leave four. If the
    // fourth is the first half of a pair, three stay.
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
        // With maxRun 3, "abcdefg" gets a break after c and after f; a blank or hyphen starts the
        // count again.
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
