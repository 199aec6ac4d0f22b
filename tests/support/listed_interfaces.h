#pragma once

#include "core/network_interfaces.h"

#include <QList>

namespace testing {

// The machine's adapters as a test lists them, so that a scan reaches only loopback addresses.
class ListedInterfaces final : public core::NetworkInterfaces {
public:
    explicit ListedInterfaces(QList<core::NetworkInterfaceInfo> interfaces)
        : m_interfaces(std::move(interfaces))
    {
    }
    QList<core::NetworkInterfaceInfo> list() const override { return m_interfaces; }

private:
    QList<core::NetworkInterfaceInfo> m_interfaces;
};

} // namespace testing
