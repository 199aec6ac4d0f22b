#pragma once
// What the name lookups of core/posix and core/win share: both systems hand a name to the
// resolver as a C string and answer with the same addrinfo list.

#include "core/socket_io.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace core::hostlookup {

// The text as the C string the system reads, when it fits `size` bytes and holds no zero byte.
inline bool copyText(std::string_view text, char *buffer, std::size_t size)
{
    if (text.size() >= size || text.find('\0') != std::string_view::npos)
        return false;
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    return true;
}

// The IPv4 and IPv6 addresses of a resolver's answer at `port`, in its order, each once.
inline std::vector<socketio::Endpoint> endpointsOf(const addrinfo *list, std::uint16_t port)
{
    std::vector<socketio::Endpoint> found;
    for (const addrinfo *entry = list; entry; entry = entry->ai_next) {
        socketio::Endpoint endpoint;
        endpoint.port = port;
        if (entry->ai_family == AF_INET && entry->ai_addrlen >= sizeof(sockaddr_in)) {
            const auto *address = reinterpret_cast<const sockaddr_in *>(entry->ai_addr);
            std::memcpy(endpoint.address.data(), &address->sin_addr, 4);
        } else if (entry->ai_family == AF_INET6 && entry->ai_addrlen >= sizeof(sockaddr_in6)) {
            const auto *address = reinterpret_cast<const sockaddr_in6 *>(entry->ai_addr);
            endpoint.ipv6 = true;
            std::memcpy(endpoint.address.data(), &address->sin6_addr, 16);
            endpoint.scopeId = address->sin6_scope_id;
        } else {
            continue;
        }
        const bool seen = std::any_of(found.begin(), found.end(), [&endpoint](const socketio::Endpoint &other) {
            return other.ipv6 == endpoint.ipv6 && other.address == endpoint.address
                && other.scopeId == endpoint.scopeId;
        });
        if (!seen)
            found.push_back(endpoint);
    }
    return found;
}

} // namespace core::hostlookup
