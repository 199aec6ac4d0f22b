#pragma once

#include "platform/network_interfaces.h"

#include <QList>

namespace testing {

// The machine's adapters as a test lists them, so that a scan reaches only loopback addresses.
class ListedInterfaces final : public platform::NetworkInterfaces {
public:
    explicit ListedInterfaces(QList<platform::NetworkInterfaceInfo> interfaces)
        : m_interfaces(std::move(interfaces))
    {
    }
    QList<platform::NetworkInterfaceInfo> list() const override { return m_interfaces; }

private:
    QList<platform::NetworkInterfaceInfo> m_interfaces;
};

} // namespace testing
