#include "core/host_lookup.h"
#include "core/system_addresses.h"
#include "core/win/winsock.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <windows.h>

namespace core::hostlookup {

namespace {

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
    found = endpointsOf(list, port);
    ::freeaddrinfo(list);
    return found;
}

} // namespace core::hostlookup
