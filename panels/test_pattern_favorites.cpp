/*
 * Reads, writes and checks the favourite test patterns, kept as a JSON array with one element per
 * slot. The position is the slot, so an empty slot is written as null and not left out. Reading
 * accepts a pattern if it has an entry in the icon table and leaves the slot empty otherwise.
 */
#include "panels/test_pattern_favorites.h"

#include "core/json_text.h"
#include "panels/option_tables.h"
#include "platform/folders.h"

#include <QCborArray>
#include <QDir>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace panels {

QString testPatternFavoritesPath(const platform::Folders &folders)
{
    return QDir(folders.user).filePath(u"test_pattern_favorites.json"_s);
}

TestPatternFavorites testPatternFavoritesFromJson(const QCborValue &document, QStringList *unreadable)
{
    TestPatternFavorites favorites;
    const auto note = [unreadable](const QString &why) {
        if (unreadable)
            unreadable->append(why);
    };
    if (!document.isArray()) {
        note(u"the file holds no list of slots"_s);
        return favorites;
    }
    const QCborArray array = document.toArray();
    for (std::size_t i = 0; i < favorites.size() && qsizetype(i) < array.size(); ++i) {
        // A list of a known pattern, null and 5 fills slot 1, leaves slot 2 empty without a note
        // and notes slot 3; the slots past the end of the list stay empty.
        const QCborValue element = array.at(qsizetype(i));
        if (element.isString() && isKnownTestPattern(element.toString()))
            favorites[i] = element.toString();
        else if (!element.isNull())
            note(u"slot %1 holds no known test pattern"_s.arg(i + 1));
    }
    if (array.size() > qsizetype(favorites.size()))
        note(u"the entries after the fourth are not used"_s);
    return favorites;
}

QCborArray testPatternFavoritesToJson(const TestPatternFavorites &favorites)
{
    QCborArray array;
    for (const auto &slot : favorites)
        array.append(slot ? QCborValue(*slot) : QCborValue(nullptr));
    return array;
}

TestPatternFavorites loadTestPatternFavorites(const QString &path)
{
    const auto document = core::json::readFile(path);
    return document ? testPatternFavoritesFromJson(*document) : TestPatternFavorites();
}

bool saveTestPatternFavorites(const QString &path, const TestPatternFavorites &favorites)
{
    return core::json::writeFile(path, testPatternFavoritesToJson(favorites));
}

bool holdsFavorite(const TestPatternFavorites &favorites, const QString &code)
{
    // An empty slot equals no code, not even an empty string.
    return std::any_of(favorites.cbegin(), favorites.cend(), [&](const auto &slot) { return slot == code; });
}

bool canStoreFavorite(const TestPatternFavorites &favorites, std::size_t index, const QString &selected)
{
    // The index is tested first, because it guards the access to the slot. A filled slot has to be
    // cleared before it takes another pattern.
    return index < favorites.size() && !favorites[index] && !holdsFavorite(favorites, selected);
}

} // namespace panels
