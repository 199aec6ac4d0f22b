#pragma once

#include "core/computer_node.h"

#include <QString>

#include <array>

namespace computers {

// The columns of the computer table, in display order.
enum class ComputerColumn { selection, status, name, ipAddress, macAddress, notes, latency };
inline constexpr int computerColumnCount = 7;

// -1, 0 or 1 as `a` comes before, level with or after `b` by the column's key, ascending.
int compareComputers(const core::ComputerNode &a, const core::ComputerNode &b, ComputerColumn column);

// The address as four numbers for ordering: a part that is missing or not a number counts as 0.
std::array<quint32, 4> addressSortKey(const QString &ipAddress);

} // namespace computers
