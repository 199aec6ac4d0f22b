#pragma once

#include "core/projector_link.h"
#include "core/projector_node.h"

namespace core {

// The projector after one successful status read: the replies turned into the texts that
// cards and the monitoring table show, and the connection state the probe found. A value
// that did not come back (missing, or the exchange failed) leaves its field as it was, so one
// dropped query does not wipe a good reading.
ProjectorNode withStatusReadings(const ProjectorNode &live, const StatusMap &status, ConnectionStatus connection);

// Whether the projector reports a hardware error; "NO ERRORS" and "-" both mean none known.
bool hasProjectorErrors(const ProjectorNode &node);

} // namespace core
