#pragma once

#include "core/computer_node.h"

#include <QList>

namespace computers {

// How many computers are listed, in each state and selected.
struct ComputerCounts {
    int total = 0;
    int selected = 0;
    int online = 0;
    int booting = 0;
    int shuttingDown = 0;
    int offline = 0;

    bool allSelected() const { return total > 0 && selected == total; }
    bool operator==(const ComputerCounts &) const = default;

    // One computer more (+1) or less (-1).
    void add(const core::ComputerNode &computer, int sign = 1);
    void remove(const core::ComputerNode &computer) { add(computer, -1); }
};

ComputerCounts countComputers(const QList<core::ComputerNode> &computers);

} // namespace computers
