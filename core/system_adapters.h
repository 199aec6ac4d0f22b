#pragma once

// The machine's network adapters as plain values, read from Qt's list of interfaces, so that what
// the LAN features keep of them can be tested on any list.

#include <QList>
#include <QString>

#include <optional>

class QNetworkInterface;

namespace core {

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

SystemAdapter adapterOf(const QNetworkInterface &interface);

// Every adapter in the system's order, also those without an address; empty when the system
// refused to list them. May take a while on some systems: not for the UI thread.
QList<SystemAdapter> listSystemAdapters();

} // namespace core
