#include "core/host_lookup.h"
#include "core/win/winsock.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <windows.h>

#include <algorithm>
#include <cstring>

namespace core::hostlookup {

namespace {

// The text as the C string the system reads, when it fits `size` bytes and holds no zero byte.
bool copyText(std::string_view text, char *buffer, std::size_t size)
{
    if (text.size() >= size || text.find('\0') != std::string_view::npos)
        return false;
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    return true;
}

// The interface names of Windows ("ethernet_32769") are read by the IP helper library, loaded
// from the system folder on first use rather than linked for this one call.
using NameToIndex = ULONG(WINAPI *)(PCSTR name);

NameToIndex nameToIndex()
{
    static const NameToIndex function = []() -> NameToIndex {
        const HMODULE library = ::LoadLibraryExW(L"iphlpapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (!library)
            return nullptr;
        return reinterpret_cast<NameToIndex>(reinterpret_cast<void *>(::GetProcAddress(library, "if_nametoindex")));
    }();
    return function;
}

// The longest interface name Windows gives (NDIS_IF_MAX_STRING_SIZE), with its terminating zero.
constexpr std::size_t maxInterfaceName = 257;

} // namespace

std::optional<std::array<std::uint8_t, 16>> ipv6Address(std::string_view text)
{
    char address[INET6_ADDRSTRLEN];
    std::array<std::uint8_t, 16> bytes {};
    if (!win::winsockReady() || !copyText(text, address, sizeof address)
        || ::inet_pton(AF_INET6, address, bytes.data()) != 1)
        return std::nullopt;
    return bytes;
}

std::uint32_t interfaceIndex(std::string_view name)
{
    char copy[maxInterfaceName];
    const NameToIndex function = nameToIndex();
    if (name.empty() || !function || !copyText(name, copy, sizeof copy))
        return 0;
    return function(copy);
}

std::vector<socketio::Endpoint> resolve(const std::string &name, std::uint16_t port)
{
    std::vector<socketio::Endpoint> found;
    if (name.empty() || name.find('\0') != std::string::npos || !win::winsockReady())
        return found;
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // No AI_ADDRCONFIG here: Windows would then leave out the loopback addresses of a machine
    // without a network.
    addrinfo *list = nullptr;
    if (::getaddrinfo(name.c_str(), nullptr, &hints, &list) != 0)
        return found;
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
    ::freeaddrinfo(list);
    return found;
}

} // namespace core::hostlookup
