#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace sim {

// The simulator programs put their peers on consecutive addresses, all within 127.0.0.0/8 so
// that nothing they open is reachable from outside the machine.
bool isLoopbackRange(quint32 firstIpv4, int count);

// A share of the peers from 0 to 1, written "0.25" or "25%".
std::optional<double> parseShare(QString text);

// Whether the peer at `index` is one of the share, spread evenly over the range instead of
// bunched at its end.
bool isInShare(int index, double share);

} // namespace sim
