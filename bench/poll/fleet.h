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
// The exchanges a settled pass makes, one after another, by the bare blocking client.
double barePass(const std::vector<Projector> &fleet, int &exchanges);
// The same exchanges for the minimal client on the event loop; they point into `fleet`.
std::vector<LoopExchange> passExchanges(const std::vector<Projector> &fleet);

} // namespace bench
