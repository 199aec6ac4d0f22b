#pragma once

namespace runner {

// Picks the event dispatcher before the application object is made. On Linux and the other
// systems where Qt would run its loop on glib, Qt's own Unix dispatcher is chosen: glib's wakes
// itself through an eventfd each time a socket notifier comes or goes, a write and a read more
// for every projector connection. Windows has its own dispatcher and nothing changes there. A
// QT_NO_GLIB set in the environment decides instead.
void chooseEventDispatcher();

}  // namespace runner
