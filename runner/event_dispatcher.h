#pragma once

#include "platform/child_environment.h"

#include <QList>

namespace runner {

// Picks the event dispatcher before the application object is made. On Linux and the other
// systems where Qt would run its loop on glib, Qt's own Unix dispatcher is chosen: glib's wakes
// itself through an eventfd each time a socket notifier comes or goes, a write and a read more
// for every projector connection. Windows has its own dispatcher and nothing changes there. A
// QT_NO_GLIB that the environment sets to a value decides instead; set empty, it chooses nothing
// (Qt would read it as unset). Returns the variables it set for this process alone, which the
// application hands back to the programs it starts as the caller had them.
QList<platform::OwnVariable> chooseEventDispatcher();

}  // namespace runner
