#pragma once

// The machine's network adapters as the system lists them, read with the system's own calls
// (getifaddrs, GetAdaptersAddresses): the LAN features need no more than this, and it keeps the
// network library out of the program's start.

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace platform {

struct AdapterIpv4 {
    quint32 address = 0; // the first octet highest
    // The length of the address's network; none when the system gave no usable mask.
    std::optional<int> prefixLength;

    bool operator==(const AdapterIpv4 &) const = default;
};

struct SystemAdapter {
    // As the system shows it to people: the friendly name on Windows ("Ethernet 2"), the
    // interface name elsewhere ("eth0").
    QString name;
    // Upper-case hexadecimal pairs joined by ":"; empty when the adapter has none.
    QString hardwareAddress;
    bool wireless = false; // by the adapter's type, where the system tells it
    bool up = false;
    bool running = false;
    bool loopback = false;
    QList<AdapterIpv4> ipv4; // in the system's order; other families are left out

    bool operator==(const SystemAdapter &) const = default;
};

// Every adapter in the system's order, also those without an address; none when the system
// refused to list them. May take a while on some systems: not for the UI thread.
std::optional<QList<SystemAdapter>> listSystemAdapters();

// One row of a POSIX system's address table (getifaddrs): an interface with its flags and
// either its link-layer details or one address.
struct AddressRow {
    enum class Kind { link, ipv4, other };

    // An IPv4 address with a label of its own ("eth0:1") names its interface before the ':'.
    QString name;
    Kind kind = Kind::other;
    bool up = false;
    bool running = false;
    bool loopback = false;
    bool wireless = false; // link rows
    QByteArray hardwareAddress; // link rows
    quint32 address = 0; // ipv4 rows, the first octet highest
    std::optional<quint32> netmask; // ipv4 rows

    bool operator==(const AddressRow &) const = default;
};

// The adapters in the order their first rows come, each with the IPv4 addresses of its rows in
// their order and the flags of its first row.
QList<SystemAdapter> adaptersFromRows(const QList<AddressRow> &rows);

// 255.255.255.0 gives 24; a mask whose ones are not all at the front gives none.
std::optional<int> prefixLengthOfNetmask(quint32 netmask);

} // namespace platform
