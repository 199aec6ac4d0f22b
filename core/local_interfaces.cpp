/*
 * Flattens the adapter list into one record per IPv4 address, so an adapter with two usable
 * addresses yields two records that share its alias, MAC address and state.
 */
#include "core/local_interfaces.h"

#include <QHostAddress>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace core {

bool looksWireless(const QString &alias)
{
    static const QRegularExpression wireless(u"Wi-Fi|Wireless|WLAN|WIFI|无线"_s, QRegularExpression::CaseInsensitiveOption);
    return wireless.match(alias).hasMatch();
}

QList<LocalInterface> localInterfacesOf(const QList<SystemAdapter> &adapters)
{
    QList<LocalInterface> result;
    for (const SystemAdapter &adapter : adapters) {
        for (const AdapterIpv4 &ip : adapter.ipv4) {
            const bool loopback = (ip.address >> 24) == 127;
            const bool linkLocal = (ip.address >> 16) == 0xa9fe; // 169.254.0.0/16
            if (loopback || linkLocal)
                continue;
            LocalInterface local;
            local.alias = adapter.name;
            local.ip = QHostAddress(ip.address).toString();
            // An address whose prefix length is unknown is taken as a /24, the same as the
            // struct's default.
            local.prefixLength = ip.prefixLength.value_or(24);
            local.isWireless = adapter.wireless || looksWireless(adapter.name);
            local.macAddress = adapter.hardwareAddress.toUpper();
            local.isUp = adapter.up;
            result.append(local);
        }
    }
    return result;
}

QList<LocalInterface> listLocalInterfaces()
{
    return localInterfacesOf(listSystemAdapters());
}

} // namespace core
