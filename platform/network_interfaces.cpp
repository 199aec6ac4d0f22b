/*
 * Lists the adapters that are up, running and not loopback, each with its IPv4 addresses gathered
 * in a single entry. An adapter without a usable IPv4 address is left out, so a caller gets no
 * entry with an empty address list.
 */
#include "platform/network_interfaces.h"

#include <QNetworkInterface>

namespace platform {

QList<NetworkInterfaceInfo> SystemNetworkInterfaces::list() const
{
    QList<NetworkInterfaceInfo> result;
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &interface : interfaces) {
        const auto flags = interface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning)
            || flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        NetworkInterfaceInfo info;
        info.name = interface.humanReadableName();
        const auto entries = interface.addressEntries();
        for (const QNetworkAddressEntry &entry : entries) {
            const QHostAddress ip = entry.ip();
            // A 127.x address can also sit on an adapter without the loopback flag, hence the
            // check per address.
            if (ip.protocol() == QAbstractSocket::IPv4Protocol && !ip.isLoopback())
                info.ipv4Addresses.append(ip.toString());
        }
        if (!info.ipv4Addresses.isEmpty())
            result.append(info);
    }
    return result;
}

} // namespace platform
