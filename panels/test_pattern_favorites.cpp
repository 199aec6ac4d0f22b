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

TestPatternFavorites loadTestPatternFavorites(const QString &path)
{
    TestPatternFavorites favorites;
    const auto document = core::json::readFile(path);
    if (!document || !document->isArray())
        return favorites;
    const QCborArray array = document->toArray();
    for (std::size_t i = 0; i < favorites.size() && qsizetype(i) < array.size(); ++i) {
        const QCborValue element = array.at(qsizetype(i));
        if (element.isString() && isKnownTestPattern(element.toString()))
            favorites[i] = element.toString();
    }
    return favorites;
}

void saveTestPatternFavorites(const QString &path, const TestPatternFavorites &favorites)
{
    QCborArray array;
    for (const auto &slot : favorites)
        array.append(slot ? QCborValue(*slot) : QCborValue(nullptr));
    core::json::writeFile(path, array);
}

bool holdsFavorite(const TestPatternFavorites &favorites, const QString &code)
{
    return std::any_of(favorites.cbegin(), favorites.cend(), [&](const auto &slot) { return slot == code; });
}

bool canStoreFavorite(const TestPatternFavorites &favorites, std::size_t index, const QString &selected)
{
    return index < favorites.size() && !favorites[index] && !holdsFavorite(favorites, selected);
}

} // namespace panels
