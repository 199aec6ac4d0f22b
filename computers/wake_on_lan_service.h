#pragma once

#include "computers/computer_settings.h"
#include "core/network_adapters.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace core {
class Clock;
}

namespace computers {

// Six upper-case hexadecimal pairs joined by ":", from any spelling with 12 hexadecimal digits
// ("00-1a-2b-3c-4d-5e", "001A.2B3C.4D5E"); none otherwise.
std::optional<QString> normalizeMac(const QString &text);

// Six bytes 0xFF, then the six bytes of the MAC (as normalizeMac writes it) 16 times.
QByteArray buildMagicPacket(const QString &mac);

// The directed broadcast of the target's subnet (taken as a /24 without an adapter), then
// 255.255.255.255.
QStringList wakeBroadcastTargets(const QString &ip, const std::optional<core::NetworkAdapter> &adapter);

// The socket the magic packets leave by. Tests give one that refuses some destinations.
// Addresses are IPv4 numbers, the first octet highest.
class WakeSocket {
public:
    virtual ~WakeSocket() = default;
    // On a free port of the adapter's address when one is given and it can be bound, else of
    // any IPv4 address; false when neither works.
    virtual bool bind(std::optional<quint32> adapter) = 0;
    // Empty when the datagram was handed to the network, else the system's reason.
    virtual QString send(const QByteArray &datagram, quint32 target, quint16 port) = 0;
};

// A UDP socket that may broadcast.
std::unique_ptr<WakeSocket> udpWakeSocket();

struct WakeTargetFailure {
    QString target;
    QString error;

    bool operator==(const WakeTargetFailure &) const = default;
};

struct WakeSendResult {
    // At least one datagram was handed to the network: the computer may wake.
    bool sent = false;
    // Each destination a datagram could not be sent to, once, with the first reason.
    QList<WakeTargetFailure> failedTargets;
};

// Wake-on-LAN for the computer list, with the listing of the local adapters it sends from.
class WakeOnLanService {
public:
    // The addresses of the machine's adapters, each apart (see core::listAdapterAddresses).
    using InterfaceLister = core::NetworkAdapterLister;
    using MakeSocket = std::function<std::unique_ptr<WakeSocket>()>;

    explicit WakeOnLanService(const core::Clock &clock, InterfaceLister listInterfaces = core::listAdapterAddresses,
        WakeSettings settings = {}, MakeSocket makeSocket = udpWakeSocket);

    const WakeSettings &settings() const { return m_settings; }

    // The last listing, one address each, while it is younger than the cache age; a listing
    // that found nothing is not kept.
    QList<core::NetworkAdapter> cachedLocalInterfaces();
    // The first adapter address whose subnet holds the address.
    std::optional<core::NetworkAdapter> findInterfaceForIp(const QString &ip);

    // The magic packet, in three passes, to every broadcast target on the wake port, from the
    // adapter that faces the target when there is one. A destination that fails does not stop
    // the others: a host without a route for the limited broadcast still reaches the computer by
    // its subnet's. Nothing is sent for a MAC that does not read.
    QCoro::Task<WakeSendResult> sendWakeOnLan(QString macAddress, QString ipAddress);

private:
    const core::Clock &m_clock;
    InterfaceLister m_listInterfaces;
    WakeSettings m_settings;
    MakeSocket m_makeSocket;
    QList<core::NetworkAdapter> m_cached;
    qint64 m_cachedAtMs = 0;
};

} // namespace computers
