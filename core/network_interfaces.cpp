/*
 * Reduces the adapters that are up, running and not loopback to a name and address texts, leaving
 * out 127.x.x.x but keeping 169.254.x.x.
 */
#include "core/network_interfaces.h"

#include <QHostAddress>

namespace core {

QList<NetworkInterfaceInfo> lanInterfacesOf(const QList<SystemAdapter> &adapters)
{
    QList<NetworkInterfaceInfo> result;
    for (const SystemAdapter &adapter : adapters) {
        if (!adapter.up || !adapter.running || adapter.loopback)
            continue;
        NetworkInterfaceInfo info;
        info.name = adapter.name;
        for (const AdapterIpv4 &ip : adapter.ipv4) {
            if ((ip.address >> 24) != 127)
                info.ipv4Addresses.append(QHostAddress(ip.address).toString());
        }
        // Dropping an adapter with no address left keeps the promise that ipv4Addresses is never
        // empty.
        if (!info.ipv4Addresses.isEmpty())
            result.append(info);
    }
    return result;
}

QList<NetworkInterfaceInfo> SystemNetworkInterfaces::list() const
{
    return lanInterfacesOf(listSystemAdapters());
}

} // namespace core
