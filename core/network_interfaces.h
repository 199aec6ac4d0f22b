#pragma once

#include "core/system_adapters.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace core {

// One adapter of the machine with its IPv4 addresses in the system's order (never empty).
struct NetworkInterfaceInfo {
    QString name;
    QStringList ipv4Addresses;

    bool operator==(const NetworkInterfaceInfo &) const = default;
};

// The machine's network adapters that can reach a LAN: up, not loopback, with an IPv4 address.
class NetworkInterfaces {
public:
    virtual ~NetworkInterfaces() = default;
    // A failure counts as no adapter.
    virtual QList<NetworkInterfaceInfo> list() const = 0;
};

// The adapters of the list that can reach a LAN, as above.
QList<NetworkInterfaceInfo> lanInterfacesOf(const QList<SystemAdapter> &adapters);

class SystemNetworkInterfaces final : public NetworkInterfaces {
public:
    QList<NetworkInterfaceInfo> list() const override;
};

} // namespace core
