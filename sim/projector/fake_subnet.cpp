/*
 * Keeps a set of fake projectors by host number and binds them to addresses that share one port.
 * The add functions create and script an entry and hand back a reference to it. listen() comes
 * after them, since it binds just the hosts the map holds at that moment.
 */
#include "sim/projector/fake_subnet.h"

#include <QHostAddress>

namespace testing {

namespace {
constexpr int bindAttempts = 20;
}

FakeSubnet::FakeSubnet(QString prefix)
    : m_prefix(std::move(prefix))
{
}

FakeProjector &FakeSubnet::addHost(int host)
{
    // Adding a host number a second time destroys the earlier projector, so references to that one
    // dangle.
    auto &projector = m_hosts[host];
    projector = std::make_unique<FakeProjector>();
    projector->setCloseAfterReply(true);
    return *projector;
}

FakeProjector &FakeSubnet::addProjector(int host, const QByteArray &model)
{
    FakeProjector &projector = addHost(host);
    projector.setReply(QStringLiteral("QID"), "00" + model);
    return projector;
}

FakeProjector &FakeSubnet::addSimulated(int host, SimulatedProjector &simulated)
{
    FakeProjector &projector = addHost(host);
    projector.setResponder([&simulated](const QString &command) { return simulated.reply(command); });
    return projector;
}

FakeProjector &FakeSubnet::addSilentHost(int host)
{
    auto &projector = m_hosts[host];
    projector = std::make_unique<FakeProjector>();
    projector->setSilent(true);
    return *projector;
}

bool FakeSubnet::listen()
{
    if (m_hosts.empty())
        return true;
    for (int attempt = 0; attempt < bindAttempts; ++attempt) {
        // Port 0 lets the system pick a port for the lowest host number. The others need that same
        // number; if one cannot have it, the whole set is closed and another port is tried.
        auto it = m_hosts.begin();
        if (!it->second->listen(QHostAddress(address(it->first)), 0))
            return false;
        m_port = it->second->port();
        bool all = true;
        for (++it; it != m_hosts.end() && all; ++it)
            all = it->second->listen(QHostAddress(address(it->first)), quint16(m_port));
        if (all)
            return true;
        for (auto &[host, projector] : m_hosts)
            projector->close();
    }
    return false;
}

} // namespace testing
