#pragma once

#include "core/projector_node.h"

#include <QList>

namespace shell {

// The monitoring table's columns, in display order.
enum class StatusColumn {
    connection,
    model,
    serialNumber,
    ipAddress,
    power,
    shutter,
    input,
    signal,
    runtime,
    intake,
    exhaust,
    mains,
    errors,
};
inline constexpr int statusColumnCount = 13;

// Best state first: connected, unprotected, unauthorized, offline.
int connectionRank(core::ConnectionStatus status);

// Address order by octets (10.0.0.9 before 10.0.0.10); a part that is not a number counts
// as 0 and a missing part as 0, so 10.0.0 equals 10.0.0.0.
int compareProjectorIps(const QString &a, const QString &b);

// Whether a and b have the same key in that column, so a change between them keeps the order.
bool sameSortKey(const core::ProjectorNode &a, const core::ProjectorNode &b, int column);
// Below zero when a's key in that column comes before b's, zero when they are the same.
int compareSortKeys(const core::ProjectorNode &a, const core::ProjectorNode &b, int column);

// A sorted copy. Projectors with equal keys keep their list order, in either direction.
QList<core::ProjectorNode> sortProjectors(const QList<core::ProjectorNode> &nodes, int column, bool ascending);

// Remembers the last sort so that repaints which do not change the list do not sort again.
// The store replaces its list on every change, so list identity tells whether it changed.
class ProjectorSortMemo {
public:
    const QList<core::ProjectorNode> &sorted(const QList<core::ProjectorNode> &nodes, int column, bool ascending);
    int sortCount() const { return m_sorts; }

private:
    QList<core::ProjectorNode> m_source; // held, so its identity cannot be reused meanwhile
    int m_column = -1;
    bool m_ascending = true;
    QList<core::ProjectorNode> m_sorted;
    int m_sorts = 0;
};

} // namespace shell
