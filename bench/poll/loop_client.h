#pragma once

#include <vector>

namespace bench {

// One exchange of a pass: a connection attempt alone when `command` is null.
struct LoopExchange {
    const char *ip = nullptr;
    int port = 0;
    const char *login = nullptr;
    const char *password = nullptr;
    const char *command = nullptr;
};

// The least a client on the Qt event loop can do for the same exchanges: raw non-blocking
// sockets, one socket notifier per exchange, no coroutines, no signals. Runs them one after
// another on a local event loop and returns how many got their answer (or, for a connection
// attempt, ended at all).
int loopPass(const std::vector<LoopExchange> &exchanges);

} // namespace bench
