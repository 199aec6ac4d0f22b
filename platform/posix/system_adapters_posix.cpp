/*
 * Walks the getifaddrs table, turns each named entry into an AddressRow and leaves it to
 * adaptersFromRows to build the adapters. The table has an entry per address, so one adapter name
 * can fill several rows, on Linux typically a link row with the hardware address beside its IPv4
 * rows. Entries of other families still give a row, with just the name and flags.
 */
#include "platform/system_adapters.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#ifdef __linux__
#include <linux/if_packet.h>
#include <linux/wireless.h>
#include <net/if_arp.h>
#endif

#include <algorithm>
#include <cstring>

namespace platform {
namespace {

quint32 ipv4Of(const sockaddr *address)
{
    sockaddr_in ipv4;
    std::memcpy(&ipv4, address, sizeof ipv4);
    return ntohl(ipv4.sin_addr.s_addr);
}

#ifdef __linux__
// An Ethernet-like interface that answers the wireless extensions' mode query is a wireless one.
bool answersAsWireless(int probe, const char *name)
{
    if (probe < 0)
        return false;
    iwreq request {};
    // The request starts zeroed and its last byte is left alone, so the name stays terminated even
    // when it is cut.
    std::strncpy(request.ifr_name, name, IFNAMSIZ - 1);
    return ::ioctl(probe, SIOCGIWMODE, &request) == 0;
}

void readLink(const ifaddrs &entry, int probe, AddressRow &row)
{
    row.kind = AddressRow::Kind::link;
    sockaddr_ll link;
    std::memcpy(&link, entry.ifa_addr, sizeof link);
    // The reported length is capped at the array's size so the copy cannot run past it; an
    // Ethernet address gives 6 bytes.
    const size_t length = std::min<size_t>(link.sll_halen, sizeof link.sll_addr);
    row.hardwareAddress = QByteArray(reinterpret_cast<const char *>(link.sll_addr), qsizetype(length));
    row.wireless = link.sll_hatype == ARPHRD_ETHER && answersAsWireless(probe, entry.ifa_name);
}
#endif

} // namespace

std::optional<QList<SystemAdapter>> listSystemAdapters()
{
    ifaddrs *table = nullptr;
    if (::getifaddrs(&table) != 0)
        return std::nullopt;
#ifdef __linux__
    // One socket serves all the wireless queries. If it cannot be opened the listing goes on, with
    // every adapter marked as not wireless.
    const int probe = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
#endif
    QList<AddressRow> rows;
    for (const ifaddrs *entry = table; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_name == nullptr)
            continue;
        AddressRow row;
        row.name = QString::fromLocal8Bit(entry->ifa_name, qsizetype(::strnlen(entry->ifa_name, IFNAMSIZ)));
        row.up = (entry->ifa_flags & IFF_UP) != 0;
        row.running = (entry->ifa_flags & IFF_RUNNING) != 0;
        row.loopback = (entry->ifa_flags & IFF_LOOPBACK) != 0;
        // An entry may carry no address at all, so the pointer is tested before its family is
        // read.
        const int family = entry->ifa_addr != nullptr ? entry->ifa_addr->sa_family : AF_UNSPEC;
        if (family == AF_INET) {
            row.kind = AddressRow::Kind::ipv4;
            row.address = ipv4Of(entry->ifa_addr);
            if (entry->ifa_netmask != nullptr && entry->ifa_netmask->sa_family == AF_INET)
                row.netmask = ipv4Of(entry->ifa_netmask);
#ifdef __linux__
        } else if (family == AF_PACKET) {
            readLink(*entry, probe, row);
#endif
        }
        rows.append(std::move(row));
    }
#ifdef __linux__
    if (probe >= 0)
        ::close(probe);
#endif
    ::freeifaddrs(table);
    return adaptersFromRows(rows);
}

} // namespace platform
