/*
 * Turns text into raw IPv6 bytes, an interface index or a list of endpoints by way of the system's
 * own resolver calls. Text is first copied into fixed, terminated buffers, and failure comes back
 * as an empty result (nullopt, 0 or no endpoints).
 */
#include "core/host_lookup.h"
#include "core/system_addresses.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace core::hostlookup {

std::optional<std::array<std::uint8_t, 16>> ipv6Address(std::string_view text)
{
    char address[INET6_ADDRSTRLEN];
    std::array<std::uint8_t, 16> bytes {};
    if (!copyText(text, address, sizeof address) || ::inet_pton(AF_INET6, address, bytes.data()) != 1)
        return std::nullopt;
    return bytes;
}

std::uint32_t interfaceIndex(std::string_view name)
{
    char copy[IF_NAMESIZE];
    if (name.empty() || !copyText(name, copy, sizeof copy))
        return 0;
    // The system returns 0 for an unknown name too, so 0 can stand for "no interface".
    return ::if_nametoindex(copy);
}

std::vector<socketio::Endpoint> resolve(const std::string &name, std::uint16_t port)
{
    std::vector<socketio::Endpoint> found;
    // c_str() ends at the first NUL, so "a\0b" would be looked up as "a".
    if (name.empty() || name.find('\0') != std::string::npos)
        return found;
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    // Without a socket type the list would repeat an address for each type.
    hints.ai_socktype = SOCK_STREAM;
#ifdef AI_ADDRCONFIG
    // Only the kinds of address this machine has one of itself.
    hints.ai_flags = AI_ADDRCONFIG;
#endif
    addrinfo *list = nullptr;
    int result = ::getaddrinfo(name.c_str(), nullptr, &hints, &list);
#ifdef AI_ADDRCONFIG
    if (result == EAI_BADFLAGS) {
        hints.ai_flags = 0;
        result = ::getaddrinfo(name.c_str(), nullptr, &hints, &list);
    }
#endif
    if (result != 0)
        return found;
    // The lookup was given no service, so the port is added here, before the list is freed.
    found = endpointsOf(list, port);
    ::freeaddrinfo(list);
    return found;
}

} // namespace core::hostlookup
