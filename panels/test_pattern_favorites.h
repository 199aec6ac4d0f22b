#pragma once

#include <QCborArray>
#include <QCborValue>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace platform {
struct Folders;
}

namespace panels {

inline constexpr std::size_t testPatternFavoriteCount = 4;

// The favourite slots from left to right; a slot holds a test-pattern command or nothing, and
// an empty slot between filled ones keeps its place.
using TestPatternFavorites = std::array<std::optional<QString>, testPatternFavoriteCount>;

// test_pattern_favorites.json in the per-user folder.
QString testPatternFavoritesPath(const platform::Folders &folders);

// The slots of a decoded file: unknown codes and wrong types give empty slots, and what the slots
// cannot hold (those, entries after the fourth, a document that is no list) is named in
// `unreadable`.
TestPatternFavorites testPatternFavoritesFromJson(const QCborValue &document, QStringList *unreadable = nullptr);
QCborArray testPatternFavoritesToJson(const TestPatternFavorites &favorites);

// Missing, unreadable or damaged files, unknown codes and wrong types give empty slots; nothing is
// kept aside.
TestPatternFavorites loadTestPatternFavorites(const QString &path);
// Writes the four slots as a JSON array of strings and nulls; false when that failed.
bool saveTestPatternFavorites(const QString &path, const TestPatternFavorites &favorites);

bool holdsFavorite(const TestPatternFavorites &favorites, const QString &code);
// An empty slot can take the chosen pattern unless some slot already holds it.
bool canStoreFavorite(const TestPatternFavorites &favorites, std::size_t index, const QString &selected);

} // namespace panels
