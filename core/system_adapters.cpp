/*
 * Copies what Qt reports about each network interface into plain SystemAdapter values, one per
 * interface and in Qt's order. listSystemAdapters fetches the interfaces and adapterOf converts
 * them one at a time, keeping no state between calls.
 */
#include "core/system_adapters.h"

#include <QNetworkInterface>

namespace core {

SystemAdapter adapterOf(const QNetworkInterface &interface)
{
    SystemAdapter adapter;
    adapter.name = interface.humanReadableName();
    adapter.hardwareAddress = interface.hardwareAddress().toUpper();
    adapter.wireless = interface.type() == QNetworkInterface::Wifi;
    const auto flags = interface.flags();
    adapter.up = flags.testFlag(QNetworkInterface::IsUp);
    adapter.running = flags.testFlag(QNetworkInterface::IsRunning);
    adapter.loopback = flags.testFlag(QNetworkInterface::IsLoopBack);
    const auto entries = interface.addressEntries();
    for (const QNetworkAddressEntry &entry : entries) {
        const QHostAddress ip = entry.ip();
        if (ip.protocol() != QAbstractSocket::IPv4Protocol)
            continue;
        const int prefix = entry.prefixLength();
        // Qt gives -1 for a prefix length it cannot tell; such an address is still listed, only
        // without a prefix. Both ends count as valid, so 0 and 32 are kept.
        adapter.ipv4.append(
            AdapterIpv4 { ip.toIPv4Address(), prefix >= 0 && prefix <= 32 ? std::optional(prefix) : std::nullopt });
    }
    return adapter;
}

QList<SystemAdapter> listSystemAdapters()
{
    QList<SystemAdapter> adapters;
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &interface : interfaces)
        adapters.append(adapterOf(interface));
    return adapters;
}

} // namespace core
