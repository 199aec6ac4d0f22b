#pragma once

// The simulated fleet both poll benchmarks run against, and the bare client's pass over it.

#include "bench/poll/loop_client.h"
#include "core/projector_node.h"

#include <QList>
#include <QProcess>
#include <QString>

#include <vector>

namespace bench {

inline constexpr int fleetSize = 500;
inline const QString fleetLogin = QStringLiteral("admin");
inline const QString fleetPassword = QStringLiteral("secret");

struct Projector {
    QString ip;
    QByteArray ipText; // the same, for the plain C clients
    int port = 0;
    bool reachable = false;
    bool wrongPassword = false;
};

// Starts the simulator with `count` projectors (a third offline, a few refusing the password);
// with `changing`, every status read answers differently. Empty when it did not start.
std::vector<Projector> startFleet(QProcess &simulator, int count, bool changing);
QList<core::ProjectorNode> nodesFor(const std::vector<Projector> &fleet);
// Projectors that take a connection and never say a word: sockets on loopback addresses of
// their own that listen with a deep backlog and never accept, so the kernel completes each
// handshake and the client waits out its greeting timeout. They cost this process nothing.
class SilentProjectors {
public:
    // `count` of them on 127.<net>.250.1 onwards; fewer when a socket could not be opened.
    SilentProjectors(int count, int net);
    ~SilentProjectors();
    SilentProjectors(const SilentProjectors &) = delete;
    SilentProjectors &operator=(const SilentProjectors &) = delete;

    const std::vector<Projector> &projectors() const { return m_projectors; }

private:
    std::vector<int> m_sockets;
    std::vector<Projector> m_projectors;
};

// The loopback /16 the fleet was started on (the second byte of its addresses).
int fleetNet(const std::vector<Projector> &fleet);

// The exchanges a settled pass makes, one after another, by the bare blocking client.
double barePass(const std::vector<Projector> &fleet, int &exchanges);
// The same exchanges for the minimal client on the event loop; they point into `fleet`.
std::vector<LoopExchange> passExchanges(const std::vector<Projector> &fleet);

} // namespace bench
