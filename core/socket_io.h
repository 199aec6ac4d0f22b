#pragma once

// The few non-blocking TCP calls the projector link needs, one implementation per platform
// (posix/, win/). Plain C++ with no Qt types, so the Windows one builds with the bare Win32
// tool chain as well.

#include <array>
#include <cstddef>
#include <cstdint>

namespace core::socketio {

// A file descriptor, or a SOCKET on Windows (whose INVALID_SOCKET is also -1 here).
using Handle = std::intptr_t;
inline constexpr Handle noHandle = -1;

struct Endpoint {
    bool ipv6 = false;
    // Network byte order; an IPv4 address takes the first four bytes.
    std::array<std::uint8_t, 16> address {};
    std::uint32_t scopeId = 0;
    std::uint16_t port = 0;
};

enum class ConnectState { connected, pending, failed };

struct Opened {
    Handle handle = noHandle;
    ConnectState state = ConnectState::failed;
};

// A new non-blocking socket with a connection attempt under way. On failure no socket is left open.
Opened startConnect(const Endpoint &endpoint);

// Where a pending attempt stands, to be asked when the socket was reported ready.
ConnectState connectState(Handle handle);

enum class IoStatus {
    done, // `size` bytes moved
    wouldBlock, // nothing can move now
    closed, // the peer has ended the stream (a write: after it had done so)
    failed, // a reset or any other error
};

struct IoResult {
    IoStatus status = IoStatus::failed;
    std::size_t size = 0;
};

IoResult receiveSome(Handle handle, char *buffer, std::size_t capacity);
IoResult sendSome(Handle handle, const char *data, std::size_t size);

// Closes at once; the connection is not shut down half-way first.
void closeSocket(Handle handle);

} // namespace core::socketio
