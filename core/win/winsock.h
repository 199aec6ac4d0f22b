#pragma once

namespace core::win {

// Starts Winsock once per process, before the first socket or name lookup; it stays up until
// exit. False when the system refused to start it.
bool winsockReady();

} // namespace core::win
