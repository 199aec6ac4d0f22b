#include "admin/network_adapters.h"

#include <QCoro/QCoroFuture>
#include <QNetworkInterface>
#include <QtConcurrent/QtConcurrentRun>

namespace admin {

QList<NetworkAdapter> usableIpv4Adapters(const QList<InterfaceAddresses> &interfaces)
{
    QList<NetworkAdapter> adapters;
    for (const InterfaceAddresses &interface : interfaces) {
        for (const QHostAddress &address : interface.addresses) {
            if (address.protocol() != QAbstractSocket::IPv4Protocol || address.isLoopback() || address.isLinkLocal())
                continue;
            adapters.append(NetworkAdapter { interface.name, address.toString() });
        }
    }
    return adapters;
}

namespace {

QList<NetworkAdapter> readSystemAdapters()
{
    QList<InterfaceAddresses> interfaces;
    for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces()) {
        InterfaceAddresses entry { interface.humanReadableName(), {} };
        for (const QNetworkAddressEntry &address : interface.addressEntries())
            entry.addresses.append(address.ip());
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
