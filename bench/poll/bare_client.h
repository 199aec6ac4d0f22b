#pragma once

#include <cstddef>

namespace bench {

// One NTCONTROL exchange with plain blocking C calls and nothing else: six system calls (socket,
// connect, the greeting read, the line sent, the reply read, close), fixed buffers, the challenge
// found by hand, MD5 from libcrypto without an allocation. The floor for the same exchange made
// through the application. Writes the reply line without its "00" into `reply` and returns its length, or
// -1 when the exchange failed.
int bareExchange(const char *ip, int port, const char *login, const char *password, const char *command, char *reply,
    std::size_t replyCapacity);

// The line that answers `greeting` with `command` ("00" and the command, after the challenge's
// answer when the greeting carries one, and a carriage return), written into `line`; its length,
// or -1 when it does not fit.
int commandLine(const char *greeting, const char *login, const char *password, const char *command, char *line,
    std::size_t capacity);

// A bare TCP connection attempt, closed at once.
bool bareConnect(const char *ip, int port);

} // namespace bench
