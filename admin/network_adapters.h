#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <functional>

namespace admin {

// One IPv4 address the OSC server can be bound to, with the name of its adapter.
struct NetworkAdapter {
    QString name;
    QString address;

    bool operator==(const NetworkAdapter &) const = default;
};

// One local interface as the platform lists it.
struct InterfaceAddresses {
    QString name;
    QList<quint32> addresses; // IPv4, the first octet highest
};

// Every IPv4 address in interface order, without loopback and link-local addresses.
QList<NetworkAdapter> usableIpv4Adapters(const QList<InterfaceAddresses> &interfaces);

// Lists the adapters without blocking the UI loop; an empty list when the platform refuses.
using NetworkAdapterLister = std::function<QCoro::Task<QList<NetworkAdapter>>()>;
NetworkAdapterLister systemNetworkAdapters();

} // namespace admin
