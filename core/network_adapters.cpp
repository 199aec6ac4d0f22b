/*
 * Turns Qt's interfaces into plain values and narrows them with filters that return a new list and
 * leave their input as it was. adapterOf converts one interface and listNetworkAdapters does so
 * for the whole machine. Both address filters go through keepAddresses, which applies a predicate
 * to the addresses and drops adapters left with none. oneAddressEach makes one copy per address,
 * so an adapter without addresses vanishes there too.
 */
#include "core/network_adapters.h"

#include <QNetworkInterface>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace core {

namespace {

bool isLoopback(const AdapterAddress &address)
{
    return (address.ipv4() >> 24) == 127;
}

bool isLinkLocal(const AdapterAddress &address)
{
    return (address.ipv4() >> 16) == 0xa9fe; // 169.254.0.0/16
}

// The adapters with only the addresses `keep` takes; those left without one go.
template<typename Keep> QList<NetworkAdapter> keepAddresses(const QList<NetworkAdapter> &adapters, Keep keep)
{
    QList<NetworkAdapter> result;
    // Taken by value because its address list is trimmed in place; the caller's adapters stay
    // whole.
    for (NetworkAdapter adapter : adapters) {
        adapter.ipv4.removeIf([&keep](const AdapterAddress &address) { return !keep(address); });
        // address() takes the first entry and needs one to exist, so an adapter with an empty list
        // must not get through.
        if (!adapter.ipv4.isEmpty())
            result.append(std::move(adapter));
    }
    return result;
}

} // namespace

bool NetworkAdapter::isWireless() const
{
    static const QRegularExpression wirelessName(
        u"Wi-Fi|Wireless|WLAN|WIFI|无线"_s, QRegularExpression::CaseInsensitiveOption);
    return wireless || wirelessName.match(name).hasMatch();
}

NetworkAdapter adapterOf(const QNetworkInterface &interface)
{
    NetworkAdapter adapter;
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
        // Qt gives -1 when it cannot tell the prefix length; that becomes nullopt, as does a value
        // above 32, whereas 0 is kept as a real length.
        const int prefix = entry.prefixLength();
        adapter.ipv4.append(
            AdapterAddress { QHostAddress(ip.toIPv4Address()), prefix >= 0 && prefix <= 32 ? std::optional(prefix) : std::nullopt });
    }
    return adapter;
}

QList<NetworkAdapter> listNetworkAdapters()
{
    QList<NetworkAdapter> adapters;
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &interface : interfaces)
        adapters.append(adapterOf(interface));
    return adapters;
}

QList<NetworkAdapter> lanAdapters(const QList<NetworkAdapter> &adapters)
{
    QList<NetworkAdapter> reachable;
    for (const NetworkAdapter &adapter : adapters) {
        if (adapter.up && adapter.running && !adapter.loopback)
            reachable.append(adapter);
    }
    return keepAddresses(reachable, [](const AdapterAddress &address) { return !isLoopback(address); });
}

QList<NetworkAdapter> withoutLoopbackOrLinkLocal(const QList<NetworkAdapter> &adapters)
{
    return keepAddresses(
        adapters, [](const AdapterAddress &address) { return !isLoopback(address) && !isLinkLocal(address); });
}

QList<NetworkAdapter> oneAddressEach(const QList<NetworkAdapter> &adapters)
{
    QList<NetworkAdapter> result;
    for (const NetworkAdapter &adapter : adapters) {
        for (const AdapterAddress &address : adapter.ipv4) {
            NetworkAdapter single = adapter;
            single.ipv4 = { address };
            result.append(std::move(single));
        }
    }
    return result;
}

QList<NetworkAdapter> listAdapterAddresses()
{
    // Either order gives the same list; filtering first avoids copying an adapter for addresses
    // that would go anyway.
    return oneAddressEach(withoutLoopbackOrLinkLocal(listNetworkAdapters()));
}

QList<NetworkAdapter> listLanAdapters()
{
    return lanAdapters(listNetworkAdapters());
}

} // namespace core
