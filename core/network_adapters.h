#pragma once

// The machine's network adapters as plain values, read from Qt's list of interfaces, and the
// filters each LAN feature applies: the projector scan offers the adapters that can reach a LAN,
// the computer scan, Wake-on-LAN and the OSC server each address of them apart. Being values, they
// are tested on any list.

#include <QHostAddress>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QNetworkInterface;

namespace core {

// One IPv4 address of an adapter.
struct AdapterAddress {
    QHostAddress ip;
    // The length of the address's network; none when the system gave no usable mask.
    std::optional<int> prefixLength;

    quint32 ipv4() const { return ip.toIPv4Address(); }
    QString text() const { return ip.toString(); }
    bool operator==(const AdapterAddress &) const = default;
};

struct NetworkAdapter {
    // As the system shows it to people: the friendly name on Windows ("Ethernet 2"), the
    // interface name elsewhere ("eth0").
    QString name;
    // Upper-case hexadecimal pairs joined by ":"; empty when the adapter has none.
    QString hardwareAddress;
    bool wireless = false; // by the adapter's type, where the system tells it
    bool up = false;
    bool running = false;
    bool loopback = false;
    QList<AdapterAddress> ipv4; // in the system's order; other families are left out

    // The first address, for the lists that hold one address per adapter (see oneAddressEach).
    const AdapterAddress &address() const { return ipv4.constFirst(); }
    // By the adapter's type or, where the system does not tell it, by its name.
    bool isWireless() const;
    bool operator==(const NetworkAdapter &) const = default;
};

NetworkAdapter adapterOf(const QNetworkInterface &interface);

// Every adapter in the system's order, also those without an address; empty when the system
// refused to list them. May take a while on some systems: not for the UI thread where it can wait.
QList<NetworkAdapter> listNetworkAdapters();
using NetworkAdapterLister = std::function<QList<NetworkAdapter>()>;

// The adapters that can reach a LAN: up, running, not loopback, with their addresses outside
// 127.0.0.0/8; adapters left without an address are dropped.
QList<NetworkAdapter> lanAdapters(const QList<NetworkAdapter> &adapters);
// Every adapter with its addresses outside 127.0.0.0/8 and 169.254.0.0/16; adapters left without
// an address are dropped.
QList<NetworkAdapter> withoutLoopbackOrLinkLocal(const QList<NetworkAdapter> &adapters);
// One adapter per address, in the order of the list, for lists that offer each address apart.
QList<NetworkAdapter> oneAddressEach(const QList<NetworkAdapter> &adapters);

// The machine's adapters through the filters each feature applies; like listNetworkAdapters,
// not for a UI thread that cannot wait. The addresses of every adapter apart, loopback and
// link-local ones left out (the computer scan, Wake-on-LAN, the OSC server):
QList<NetworkAdapter> listAdapterAddresses();
// the adapters that can reach a LAN (the projector scan):
QList<NetworkAdapter> listLanAdapters();

} // namespace core
