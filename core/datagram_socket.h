#pragma once

// A non-blocking IPv4 UDP socket, one implementation per platform (posix/, win/). Plain C++
// with no Qt types, so the Windows one builds with the bare Win32 tool chain as well. The
// caller watches handle() with a read notifier and drains with receive().

#include "core/socket_io.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace core {

// An IPv4 address as a number, the first octet highest (as parseIpv4ToInt reads it), and a port.
struct Ipv4Endpoint {
    std::uint32_t address = 0;
    std::uint16_t port = 0;

    bool operator==(const Ipv4Endpoint &) const = default;
};

// "192.168.1.20".
inline std::string dottedIpv4(std::uint32_t address)
{
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        if (shift != 24)
            text += '.';
        text += std::to_string((address >> shift) & 0xffu);
    }
    return text;
}

class DatagramSocket final {
public:
    DatagramSocket() = default;
    ~DatagramSocket() { close(); }
    DatagramSocket(const DatagramSocket &) = delete;
    DatagramSocket &operator=(const DatagramSocket &) = delete;

    enum class Sharing {
        // Fails while another socket holds the address and port (on Windows: unless that one
        // shares and this one does not).
        exclusive,
        // Binds beside other sockets that share the address and port as well (a second copy of a
        // receiver on one machine), and right after an earlier holder went away.
        shared,
    };

    // Closes any socket held, then opens one bound to the address and port (0: a free one). Like
    // every socket here it may send to broadcast addresses. Empty when it worked, else the
    // system's reason; nothing is left open then.
    std::string bind(const Ipv4Endpoint &local, Sharing sharing);
    void close();

    bool isOpen() const { return m_handle != socketio::noHandle; }
    // For a read notifier: valid while the socket is open.
    socketio::Handle handle() const { return m_handle; }
    // Where the socket is bound, its port filled in when the system chose it.
    Ipv4Endpoint localEndpoint() const { return m_local; }

    // Empty when the datagram was handed to the network, else the system's reason. Never blocks:
    // a datagram the system cannot queue now is not sent.
    std::string send(const char *data, std::size_t size, const Ipv4Endpoint &target);

    enum class ReceiveStatus {
        datagram, // one datagram was read (an empty one too)
        nothing, // none is waiting
        failed,
    };
    struct Received {
        ReceiveStatus status = ReceiveStatus::failed;
        // The bytes stored in the buffer: never more than its capacity.
        std::size_t size = 0;
        // The datagram was longer than the buffer; its rest is gone.
        bool truncated = false;
        Ipv4Endpoint sender;
    };
    // The next waiting datagram, at most `capacity` bytes of it.
    Received receive(char *buffer, std::size_t capacity);

private:
    socketio::Handle m_handle = socketio::noHandle;
    Ipv4Endpoint m_local;
};

} // namespace core
