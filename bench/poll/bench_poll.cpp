// One status pass of the workspace store over 500 simulated projectors on loopback (a third
// offline, a few refusing the password), against the same exchanges made one after another by a
// bare blocking client in the same run. Prints the pass time, the bare sum and their ratio, the
// peak resident memory and how late a 1 ms UI-loop timer fired during the passes.
#include "bench/common/lateness_probe.h"
#include "bench/poll/bare_client.h"
#include "core/clock.h"
#include "core/enums.h"
#include "core/event_log_notifier.h"
#include "core/workspace_notifier.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QProcess>
#include <QRandomGenerator>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

namespace {

constexpr int fleetSize = 500;
constexpr int rounds = 6;
// Every this many reachable projectors, one is given a wrong password.
constexpr int wrongPasswordEvery = 40;
// Nothing listens here on a loopback address, so a connection is refused at once.
constexpr int closedPort = 1;

const QString login = u"admin"_s;
const QString password = u"secret"_s;

struct Projector {
    QString ip;
    int port = closedPort;
    bool reachable = false;
    bool wrongPassword = false;
};

double secondsSince(SteadyClock::time_point start)
{
    return std::chrono::duration<double>(SteadyClock::now() - start).count();
}

using bench::LatenessProbe;

std::vector<Projector> startFleet(QProcess &simulator)
{
    // A loopback /16 of its own, so parallel runs never share an address.
    const int net = QRandomGenerator::global()->bounded(100, 200);
    simulator.start(QStringLiteral(KESTRAVA_PROJECTOR_SIM),
        { u"--count"_s, QString::number(fleetSize), u"--first"_s, u"127.%1.0.1"_s.arg(net), u"--port"_s, u"0"_s,
            u"--protected"_s, u"--login"_s, login, u"--password"_s, password, u"--offline"_s, u"33.4%"_s });
    std::vector<Projector> fleet;
    if (!simulator.waitForStarted())
        return fleet;
    int reachable = 0;
    while (simulator.state() == QProcess::Running) {
        if (!simulator.canReadLine() && !simulator.waitForReadyRead(10000))
            break;
        const QString line = QString::fromLatin1(simulator.readLine()).trimmed();
        if (line == "ready"_L1)
            return fleet;
        // "127.x.y.z:port model mode"
        const QStringList parts = line.split(u' ');
        const QStringList address = parts.value(0).split(u':');
        Projector projector;
        projector.ip = address.value(0);
        projector.reachable = parts.value(2) != "offline"_L1;
        if (projector.reachable) {
            projector.port = address.value(1).toInt();
            projector.wrongPassword = reachable++ % wrongPasswordEvery == wrongPasswordEvery / 2;
        }
        fleet.push_back(projector);
    }
    return {};
}

QList<core::ProjectorNode> nodesFor(const std::vector<Projector> &fleet)
{
    QList<core::ProjectorNode> nodes;
    for (std::size_t i = 0; i < fleet.size(); ++i) {
        core::ProjectorNode node;
        node.id = u"p%1"_s.arg(i);
        node.name = u"Projector %1"_s.arg(i + 1);
        node.ipAddress = fleet[i].ip;
        node.port = fleet[i].port;
        node.login = login;
        node.password = fleet[i].wrongPassword ? u"wrong"_s : password;
        node.x = double(i % 20) * 140;
        node.y = double(i / 20) * 140;
        nodes << node;
    }
    return nodes;
}

// The exchanges a settled pass makes, one after another: a connection test for an offline
// projector, the identity probe for a refusing one, the probe and the eleven status queries for
// the others.
double barePass(const std::vector<Projector> &fleet, int &exchanges)
{
    const auto start = SteadyClock::now();
    for (const Projector &projector : fleet) {
        if (!projector.reachable) {
            bench::bareConnect(projector.ip, projector.port);
            ++exchanges;
            continue;
        }
        const QString &pass = projector.wrongPassword ? u"wrong"_s : password;
        bench::bareExchange(projector.ip, projector.port, login, pass, "QID");
        ++exchanges;
        if (projector.wrongPassword)
            continue;
        for (const auto &query : core::ntcontrol::statusQueries) {
            bench::bareExchange(projector.ip, projector.port, login, pass, QByteArray(query.command.latin1()));
            ++exchanges;
        }
    }
    return secondsSince(start);
}

// The same operations through the projector link alone, without the store around them.
QCoro::Task<double> linkPass(const std::vector<Projector> &fleet)
{
    const core::ProjectorLink link;
    const auto start = SteadyClock::now();
    for (const Projector &projector : fleet) {
        if (!projector.reachable) {
            co_await link.isReachable(projector.ip, projector.port);
            continue;
        }
        const QString &pass = projector.wrongPassword ? u"wrong"_s : password;
        const auto probe = co_await link.probe(projector.ip, projector.port, login, pass);
        if (probe == core::ProbeResult::online)
            co_await link.queryStatus(projector.ip, projector.port, login, pass);
    }
    co_return secondsSince(start);
}

double pollPass(core::WorkspaceNotifier &store, LatenessProbe *lateness)
{
    const auto start = SteadyClock::now();
    if (lateness)
        lateness->start();
    QCoro::waitFor(store.refreshAllStatus());
    if (lateness)
        lateness->stop();
    return secondsSince(start);
}

void printStates(const core::WorkspaceNotifier &store)
{
    int connected = 0, unauthorized = 0, offline = 0, read = 0;
    for (const core::ProjectorNode &node : store.state()) {
        connected += node.connectionStatus == core::ConnectionStatus::connected;
        unauthorized += node.connectionStatus == core::ConnectionStatus::unauthorized;
        offline += node.connectionStatus == core::ConnectionStatus::offline;
        read += node.acVoltage != core::ProjectorNode::noValue();
    }
    std::printf("  states after the first pass: %d connected (%d read), %d unauthorized, %d offline\n", connected, read,
        unauthorized, offline);
}

long peakRssKilobytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QProcess simulator;
    const std::vector<Projector> fleet = startFleet(simulator);
    if (fleet.size() != std::size_t(fleetSize)) {
        std::fprintf(stderr, "the projector simulator did not start: %s\n",
            qPrintable(QString::fromLocal8Bit(simulator.readAllStandardError())));
        return 1;
    }
    const auto reachable = std::count_if(fleet.begin(), fleet.end(), [](const Projector &p) { return p.reachable; });
    const auto refusing = std::count_if(fleet.begin(), fleet.end(), [](const Projector &p) { return p.wrongPassword; });
    std::printf("poll pass over %d simulated projectors: %lld reachable (%lld with a wrong password), %lld offline\n",
        fleetSize, qlonglong(reachable), qlonglong(refusing), qlonglong(fleetSize - reachable));

    const core::SystemClock clock;
    core::EventLogNotifier eventLog(clock);
    core::WorkspaceNotifier::Services services;
    services.clock = &clock;
    services.logEvent = [&](core::LogEntry entry) { eventLog.addLogEntry(std::move(entry)); };
    services.customCommands = [] { return QList<core::CustomCommand>(); };
    core::WorkspaceNotifier store(services);
    int stateChanges = 0;
    store.setOnStateChanged([&] { ++stateChanges; });
    store.setProjectors(nodesFor(fleet));

    // The first pass finds every projector offline and reconnects the reachable ones.
    const double first = pollPass(store, nullptr);
    std::printf(
        "  first pass (all reconnected): %.3f s, %lld log entries\n", first, qlonglong(eventLog.state().size()));
    printStates(store);

    LatenessProbe lateness;
    std::vector<double> ratios;
    std::vector<double> linkRatios;
    double bestPass = 1e9;
    double bestBare = 1e9;
    double bestLink = 1e9;
    for (int round = 0; round < rounds; ++round) {
        int exchanges = 0;
        const double bare = barePass(fleet, exchanges);
        const double linkOnly = QCoro::waitFor(linkPass(fleet));
        stateChanges = 0;
        // Every other round without the lateness timer, which itself costs the loop time.
        const double pass = pollPass(store, round % 2 == 0 ? &lateness : nullptr);
        ratios.push_back(pass / bare);
        linkRatios.push_back(linkOnly / bare);
        bestPass = std::min(bestPass, pass);
        bestBare = std::min(bestBare, bare);
        bestLink = std::min(bestLink, linkOnly);
        std::printf("  round %d: pass %.3f s   link alone %.3f s   bare sum %.3f s (%d exchanges)   pass/bare %.3f"
                    "   link/bare %.3f   %d state changes%s\n",
            round + 1, pass, linkOnly, bare, exchanges, pass / bare, linkOnly / bare, stateChanges,
            round % 2 == 0 ? "   (lateness timer on)" : "");
    }
    std::sort(ratios.begin(), ratios.end());
    std::sort(linkRatios.begin(), linkRatios.end());
    std::printf("pass / bare: median %.3f; best pass %.3f s, best link-alone %.3f s, best bare %.3f s: "
                "pass/bare %.3f, pass/link %.3f, link/bare %.3f (median %.3f)   [target pass/bare <= 1.1]\n",
        ratios[ratios.size() / 2], bestPass, bestLink, bestBare, bestPass / bestBare, bestPass / bestLink,
        bestLink / bestBare, linkRatios[linkRatios.size() / 2]);
    std::printf("peak RSS: %.1f MB   [target < 80 MB]\n", double(peakRssKilobytes()) / 1024);
    std::printf("UI-loop timer lateness during passes: worst %.2f ms, p99 %.3f ms   [target worst < 8 ms]\n",
        lateness.result().worstMs, lateness.result().p99Ms);

    simulator.kill();
    simulator.waitForFinished();
    return 0;
}
