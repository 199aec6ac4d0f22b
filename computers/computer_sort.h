#pragma once

#include "core/computer_node.h"

#include <QList>

#include <array>

namespace computers {

// The columns of the computer table, in display order.
enum class ComputerColumn { selection, status, name, ipAddress, macAddress, notes, latency };
inline constexpr int computerColumnCount = 7;

// The list ordered by the column's key, every comparison reversed when descending. Equal keys
// keep the list's order.
QList<core::ComputerNode> sortedComputers(
    const QList<core::ComputerNode> &computers, ComputerColumn column, bool ascending);

// The address as four numbers for ordering: a part that is missing or not a number counts as 0.
std::array<quint32, 4> addressSortKey(const QString &ipAddress);

} // namespace computers
