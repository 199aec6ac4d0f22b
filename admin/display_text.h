#pragma once

#include <QString>

// Texts from outside as the screens show them: cut to a length a screen can hold, and kept in
// their own writing direction.
namespace admin {

// The text without the invisible controls of writing direction (embeddings, overrides, isolates,
// direction marks): a right-to-left override in a note or a reply would otherwise show the
// text backwards, and reach past it into the screen's own words.
QString withoutDirectionControls(const QString &text);

// At most `maxChars` characters of `text` without its direction controls, the last of them "…"
// when it was cut; a pair of surrogates is never split.
QString cutForDisplay(const QString &text, qsizetype maxChars);

// The text with a chance to break (a zero-width space) after every `maxRun` characters of a run
// without one, so that a long word or number wraps instead of leaving its box.
QString breakLongRuns(const QString &text, qsizetype maxRun = 24);

// The text between a first-strong isolate and its end: a direction override inside it ends
// with it, and the text's direction does not reach the words around it.
QString isolateDirection(const QString &text);

// A release's version as the update screens show it: no real one is longer than this. It may
// break across lines.
inline constexpr qsizetype shownVersionChars = 40;
QString shownReleaseVersion(const QString &version);

} // namespace admin
