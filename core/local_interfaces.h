#pragma once

#include "core/system_adapters.h"

#include <QList>
#include <QString>

namespace core {

// One IPv4 address of a local network adapter.
struct LocalInterface {
    QString alias;
    QString ip;
    int prefixLength = 24;
    bool isWireless = false;
    QString macAddress;
    bool isUp = false;

    bool operator==(const LocalInterface &) const = default;
};

// Every adapter's IPv4 addresses in the system's order, loopback and link-local (169.254.x.x)
// ones left out; empty when nothing could be listed.
QList<LocalInterface> listLocalInterfaces();
QList<LocalInterface> localInterfacesOf(const QList<SystemAdapter> &adapters);

// Wireless by the adapter's type or, where the system does not say, by its name.
bool looksWireless(const QString &alias);

} // namespace core
