#pragma once

#include "sim/projector/fake_projector.h"
#include "sim/projector/simulated_projector.h"

#include <QString>

#include <map>
#include <memory>

namespace testing {

// Hosts of one /24 on loopback (127.0.5.x by default), all on one shared port as the scan
// expects: fake projectors and silent hosts that accept a connection and never greet. An
// address without a host refuses connections.
class FakeSubnet {
public:
    explicit FakeSubnet(QString prefix = QStringLiteral("127.0.5"));

    // A projector that hangs up after each reply, with nothing else scripted.
    FakeProjector &addHost(int host);
    // A projector answering "QID" with `model` (unprotected until scripted otherwise).
    FakeProjector &addProjector(int host, const QByteArray &model = "MODEL-X");
    // A projector answering as the simulated one (which must outlive the subnet's use).
    FakeProjector &addSimulated(int host, SimulatedProjector &simulated);
    FakeProjector &addSilentHost(int host);
    FakeProjector &at(int host) { return *m_hosts.at(host); }

    // Binds every host on one free port; false when no port was free on all addresses.
    bool listen();
    int port() const { return m_port; }
    const QString &prefix() const { return m_prefix; }
    QString address(int host) const { return m_prefix + u'.' + QString::number(host); }

private:
    QString m_prefix;
    int m_port = 0;
    std::map<int, std::unique_ptr<FakeProjector>> m_hosts;
};

} // namespace testing
