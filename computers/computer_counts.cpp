/*
 * Tallies computers by connection status and selection, either for a whole list at once or as
 * running totals that follow single records.
 */
#include "computers/computer_counts.h"

namespace computers {

void ComputerCounts::add(const core::ComputerNode &computer, int sign)
{
    // A record must be taken off with the status and selection it was counted with, or the wrong
    // counters drop.
    total += sign;
    selected += computer.isSelected ? sign : 0;
    switch (computer.connectionStatus) {
    case core::ComputerConnectionStatus::online:
        online += sign;
        break;
    case core::ComputerConnectionStatus::booting:
        booting += sign;
        break;
    case core::ComputerConnectionStatus::shuttingDown:
        shuttingDown += sign;
        break;
    case core::ComputerConnectionStatus::offline:
        offline += sign;
        break;
    }
}

ComputerCounts countComputers(const QList<core::ComputerNode> &computers)
{
    ComputerCounts counts;
    for (const core::ComputerNode &computer : computers)
        counts.add(computer);
    return counts;
}

} // namespace computers
