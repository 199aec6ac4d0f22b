#pragma once

#include "core/network_adapters.h"

#include <QHostAddress>
#include <QStringList>

#include <optional>

namespace testing {

// An adapter that is up and running with one IPv4 address, as the listings give them.
inline core::NetworkAdapter listedAdapter(
    const QString &name, const QString &ip, std::optional<int> prefixLength = 24, bool wireless = false)
{
    core::NetworkAdapter adapter;
    adapter.name = name;
    adapter.wireless = wireless;
    adapter.up = true;
    adapter.running = true;
    adapter.ipv4 = { { QHostAddress(ip), prefixLength } };
    return adapter;
}

// The same with several addresses, each of a /24.
inline core::NetworkAdapter listedAdapter(const QString &name, const QStringList &addresses)
{
    core::NetworkAdapter adapter = listedAdapter(name, addresses.value(0));
    adapter.ipv4.clear();
    for (const QString &address : addresses)
        adapter.ipv4.append({ QHostAddress(address), 24 });
    return adapter;
}

} // namespace testing
