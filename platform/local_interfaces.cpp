/*
 * Turns the adapters Qt reports into a flat list with one entry per usable IPv4 address, so an
 * adapter with two such addresses appears twice under the same alias and MAC address. Adapters
 * that are down are kept and told apart by isUp. The wireless mark falls back on the alias when Qt
 * does not class the adapter as Wi-Fi.
 */
#include "platform/local_interfaces.h"

#include <QNetworkInterface>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace platform {

bool looksWireless(const QString &alias)
{
    static const QRegularExpression wireless(u"Wi-Fi|Wireless|WLAN|WIFI|无线"_s, QRegularExpression::CaseInsensitiveOption);
    return wireless.match(alias).hasMatch();
}

QList<LocalInterface> listLocalInterfaces()
{
    QList<LocalInterface> result;
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &adapter : interfaces) {
        const QString alias = adapter.humanReadableName();
        const auto entries = adapter.addressEntries();
        for (const QNetworkAddressEntry &entry : entries) {
            const QHostAddress ip = entry.ip();
            if (ip.protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            const QString dotted = ip.toString();
            // Loopback and link-local addresses are dropped, so an adapter with no other IPv4
            // address is absent.
            if (dotted.startsWith(u"127."_s) || dotted.startsWith(u"169.254."_s))
                continue;
            LocalInterface local;
            local.alias = alias;
            local.ip = dotted;
            // Qt gives -1 for an unknown prefix length; /24 is assumed then.
            local.prefixLength = entry.prefixLength() >= 0 ? entry.prefixLength() : 24;
            local.isWireless = adapter.type() == QNetworkInterface::Wifi || looksWireless(alias);
            local.macAddress = adapter.hardwareAddress().toUpper();
            local.isUp = adapter.flags().testFlag(QNetworkInterface::IsUp);
            result.append(local);
        }
    }
    return result;
}

} // namespace platform
