#pragma once

#include "core/copy_with.h"

#include <QDebug>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <utility>

namespace core {

// A named group of projectors. Membership lives on the projectors (ProjectorNode::groupId).
struct ProjectorGroup {
    QString id;
    QString name;
    quint32 color = 0; // ARGB, alpha in the top byte
    QString oscAddress; // "/group/<slug>", unique within the project

    ProjectorGroup withId(QString v) const { return copyWith(*this, &ProjectorGroup::id, std::move(v)); }
    ProjectorGroup withName(QString v) const { return copyWith(*this, &ProjectorGroup::name, std::move(v)); }
    ProjectorGroup withColor(quint32 v) const { return copyWith(*this, &ProjectorGroup::color, v); }
    ProjectorGroup withOscAddress(QString v) const
    {
        return copyWith(*this, &ProjectorGroup::oscAddress, std::move(v));
    }

    bool operator==(const ProjectorGroup &) const = default;

    QString toString() const;
};

size_t qHash(const ProjectorGroup &group, size_t seed = 0) noexcept;
QDebug operator<<(QDebug debug, const ProjectorGroup &group);

// Lower-case a-z and digits joined by single hyphens; letters outside a-z count as separators.
QString oscSlug(QStringView name);
// Whether a stored or typed group address may be kept as it is.
bool isValidGroupOscAddress(QStringView address);
// "/group/<slug>" (or "-2", "-3", ... after it) that none of the taken addresses uses,
// compared without regard to letter case.
QString uniqueGroupOscAddress(QStringView name, const QStringList &taken);
// The same groups in order; a later duplicate, empty or invalid address is replaced by a fresh
// one made from the group's name.
QList<ProjectorGroup> normalizeGroupOscAddresses(const QList<ProjectorGroup> &groups);

// Where each group id sits in `groups` (the last place, should an id come twice).
QHash<QString, qsizetype> groupPlaces(const QList<ProjectorGroup> &groups);

// Groups whose addresses normalizeGroupOscAddresses has made valid and unique, with the place
// of each id. Only normalizedGroups makes one that holds groups, so whoever is handed one need
// not check or index them again: a project read on a worker thread is checked and indexed there,
// not on the window's thread.
class NormalizedGroups {
public:
    NormalizedGroups() = default;
    const QList<ProjectorGroup> &list() const { return m_groups; }
    const QHash<QString, qsizetype> &places() const { return m_places; }

private:
    friend NormalizedGroups normalizedGroups(const QList<ProjectorGroup> &groups);
    explicit NormalizedGroups(QList<ProjectorGroup> groups)
        : m_groups(std::move(groups))
        , m_places(groupPlaces(m_groups))
    {
    }
    QList<ProjectorGroup> m_groups;
    QHash<QString, qsizetype> m_places;
};
NormalizedGroups normalizedGroups(const QList<ProjectorGroup> &groups);

} // namespace core
