#include "core/projector_group.h"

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

QString uniqueGroupOscAddress(QStringView name, const QStringList &taken)
{
    QString slug = oscSlug(name);
    if (slug.isEmpty())
        slug = u"group"_s;
    QSet<QString> lowered;
    for (const QString &address : taken)
        lowered.insert(address.toLower());
    const QString base = groupPrefix + slug;
    QString candidate = base;
    for (int suffix = 2; lowered.contains(candidate); ++suffix)
        candidate = base + u'-' + QString::number(suffix);
    return candidate;
}

QList<ProjectorGroup> normalizeGroupOscAddresses(const QList<ProjectorGroup> &groups)
{
    QList<ProjectorGroup> result;
    result.reserve(groups.size());
    QStringList taken;
    for (const ProjectorGroup &group : groups) {
        const bool keep = isValidGroupOscAddress(group.oscAddress) && !taken.contains(group.oscAddress.toLower());
        const QString address = keep ? group.oscAddress : uniqueGroupOscAddress(group.name, taken);
        taken.append(address.toLower());
        result.append(group.withOscAddress(address));
    }
    return result;
}

} // namespace core
