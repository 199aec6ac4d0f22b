#include "core/projector_group.h"

#include <QHash>
#include <QSet>

using namespace Qt::StringLiterals;

namespace core {
namespace {

const QString groupPrefix = u"/group/"_s;

bool isSlugChar(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
}

} // namespace

QString oscSlug(QStringView name)
{
    const QString lower = name.toString().toLower();
    QString slug;
    slug.reserve(lower.size());
    bool pendingHyphen = false;
    for (QChar c : lower) {
        if (isSlugChar(c)) {
            if (pendingHyphen && !slug.isEmpty())
                slug += u'-';
            pendingHyphen = false;
            slug += c;
        } else {
            pendingHyphen = true;
        }
    }
    // A run at the start is dropped above and one at the end never gets written.
    return slug;
}

bool isValidGroupOscAddress(QStringView address)
{
    const QString normalized = address.trimmed().toString().toLower();
    if (!normalized.startsWith(groupPrefix))
        return false;
    const QStringView rest = QStringView(normalized).mid(groupPrefix.size());
    if (rest.isEmpty() || rest.startsWith(u'-'))
        return false;
    return std::any_of(rest.begin(), rest.end(), isSlugChar);
}

namespace {

// The addresses in use, lower-cased, and for each generated base the first suffix not yet
// known to be taken: the set only grows, so a search never has to look below it again, and n
// groups of one name cost n steps instead of n^2.
class TakenAddresses {
public:
    bool contains(const QString &address) const { return m_taken.contains(address.toLower()); }
    void insert(const QString &address) { m_taken.insert(address.toLower()); }

    QString unique(QStringView name)
    {
        QString slug = oscSlug(name);
        if (slug.isEmpty())
            slug = u"group"_s;
        const QString base = groupPrefix + slug;
        int &suffix = m_nextSuffix[base]; // 0: the base itself has not been tried
        for (;; ++suffix) {
            const QString candidate = suffix < 2 ? base : base + u'-' + QString::number(suffix);
            if (!m_taken.contains(candidate))
                return candidate;
            if (suffix == 0)
                suffix = 1; // the next one tried is "-2"
        }
    }

private:
    QSet<QString> m_taken;
    QHash<QString, int> m_nextSuffix;
};

} // namespace

QString uniqueGroupOscAddress(QStringView name, const QStringList &taken)
{
    TakenAddresses addresses;
    for (const QString &address : taken)
        addresses.insert(address);
    return addresses.unique(name);
}

QList<ProjectorGroup> normalizeGroupOscAddresses(const QList<ProjectorGroup> &groups)
{
    QList<ProjectorGroup> result;
    result.reserve(groups.size());
    TakenAddresses taken;
    for (const ProjectorGroup &group : groups) {
        const bool keep = isValidGroupOscAddress(group.oscAddress) && !taken.contains(group.oscAddress);
        const QString address = keep ? group.oscAddress : taken.unique(group.name);
        taken.insert(address);
        result.append(group.withOscAddress(address));
    }
    return result;
}

QHash<QString, qsizetype> groupPlaces(const QList<ProjectorGroup> &groups)
{
    QHash<QString, qsizetype> places;
    places.reserve(groups.size());
    for (qsizetype i = 0; i < groups.size(); ++i)
        places.insert(groups.at(i).id, i); // a repeated id: the last one
    return places;
}

NormalizedGroups normalizedGroups(const QList<ProjectorGroup> &groups)
{
    return NormalizedGroups(normalizeGroupOscAddresses(groups));
}

} // namespace core
