#pragma once

// Host names and IPv6 literals turned into endpoints the projector link can dial. The system
// calls have one implementation per platform (posix/, win/); the reading of a zone and the
// lookup that runs them off the caller's thread are in host_lookup.cpp. Plain C++ with no Qt
// types, so the Windows calls build with the bare Win32 tool chain as well.

#include "core/socket_io.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core::hostlookup {

// An IPv6 address as written, without brackets ("fe80::1"), optionally followed by '%' and its
// zone: an interface's number, or its name, which becomes the interface's number (0 when this
// machine has no interface of that name, as if none were given; nothing after the '%' is none
// as well). None when the text is not such an address, or its number does not fit.
std::optional<socketio::Endpoint> parseIpv6(std::string_view text, std::uint16_t port);

// The system's reading of an IPv6 address without a zone, in network byte order.
std::optional<std::array<std::uint8_t, 16>> ipv6Address(std::string_view text);

// The number of the named interface, 0 when there is none.
std::uint32_t interfaceIndex(std::string_view name);

// Blocks while the system resolves an ASCII host name: its IPv4 and IPv6 addresses in the order
// the system gives them, each once. Empty when the name is unknown or the lookup fails.
std::vector<socketio::Endpoint> resolve(const std::string &name, std::uint16_t port);

// At most this many lookups block a thread at once; the others wait for a turn. Lookups rarely
// overlap: this only keeps a resolver that hangs from taking a thread for every attempt.
inline constexpr int maxRunning = 16;

// One name looked up on a worker thread. The answer comes back through the event loop of the
// thread that started the lookup; once this object is gone it never comes. Whoever waits for
// it bounds the wait: a resolver that hangs holds only a worker thread, never the caller.
class PendingLookup final {
public:
    using Answer = std::function<void(std::vector<socketio::Endpoint> addresses)>;
    using Resolver = std::function<std::vector<socketio::Endpoint>(const std::string &name, std::uint16_t port)>;

    // `answer` is called once, on this thread, unless this object is destroyed first; it may
    // destroy this object. Tests give their own resolver.
    PendingLookup(std::string name, std::uint16_t port, Answer answer, Resolver resolver = resolve);
    ~PendingLookup();

    PendingLookup(const PendingLookup &) = delete;
    PendingLookup &operator=(const PendingLookup &) = delete;

private:
    struct Shared;
    class Receiver;

    std::shared_ptr<Shared> m_shared;
    Receiver *m_receiver;
};

} // namespace core::hostlookup
