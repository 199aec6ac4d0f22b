/*
 * Turns the network interfaces the platform reports into the IPv4 addresses an operator can pick,
 * one entry per address. The system query and the filtering run together on a thread pool thread,
 * and the finished list comes back to the coroutine that awaits it. The filter works on plain data
 * alone, so it gives the same answer for the same interfaces.
 */
#include "admin/network_adapters.h"

#include "core/system_adapters.h"

#include <QCoro/QCoroFuture>
#include <QHostAddress>
#include <QtConcurrent/QtConcurrentRun>

namespace admin {

QList<NetworkAdapter> usableIpv4Adapters(const QList<InterfaceAddresses> &interfaces)
{
    QList<NetworkAdapter> adapters;
    for (const InterfaceAddresses &interface : interfaces) {
        for (const quint32 address : interface.addresses) {
            const bool loopback = (address >> 24) == 127;
            const bool linkLocal = (address >> 16) == 0xa9fe; // 169.254.0.0/16
            if (loopback || linkLocal)
                continue;
            adapters.append(NetworkAdapter { interface.name, QHostAddress(address).toString() });
        }
    }
    return adapters;
}

namespace {

QList<NetworkAdapter> readSystemAdapters()
{
    QList<InterfaceAddresses> interfaces;
    const QList<core::SystemAdapter> adapters = core::listSystemAdapters();
    for (const core::SystemAdapter &adapter : adapters) {
        InterfaceAddresses entry { adapter.name, {} };
        for (const core::AdapterIpv4 &ip : adapter.ipv4)
            entry.addresses.append(ip.address);
        interfaces.append(std::move(entry));
    }
    return usableIpv4Adapters(interfaces);
}

QCoro::Task<QList<NetworkAdapter>> listSystemAdapters()
{
    // Some systems take their time enumerating adapters; the dialog must stay responsive.
    QFuture<QList<NetworkAdapter>> future = QtConcurrent::run(&readSystemAdapters);
    co_return co_await std::move(future);
}

} // namespace

NetworkAdapterLister systemNetworkAdapters()
{
    return &listSystemAdapters;
}

} // namespace admin
