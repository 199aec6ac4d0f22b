#pragma once

#include <QString>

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

// Missing, unreadable or damaged files, unknown codes and wrong types give empty slots.
TestPatternFavorites loadTestPatternFavorites(const QString &path);
// Writes the four slots as a JSON array of strings and nulls; a failed write is ignored, since
// the slots in memory stay valid and the next change writes them all again.
void saveTestPatternFavorites(const QString &path, const TestPatternFavorites &favorites);

bool holdsFavorite(const TestPatternFavorites &favorites, const QString &code);
// An empty slot can take the chosen pattern unless some slot already holds it.
bool canStoreFavorite(const TestPatternFavorites &favorites, std::size_t index, const QString &selected);

} // namespace panels
