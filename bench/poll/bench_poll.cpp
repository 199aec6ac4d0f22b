// One status pass of the workspace store over 500 simulated projectors on loopback (a third
// offline, a few refusing the password), against the same exchanges made one after another by a
// bare blocking client in the same run. Prints the pass time, the bare sum and their ratio, the
// peak resident memory and how late a 1 ms UI-loop timer fired during the passes.
#include "bench/common/lateness_probe.h"
#include "bench/poll/fleet.h"
#include "core/clock.h"
#include "core/enums.h"
#include "core/event_log_notifier.h"
#include "core/projector_service.h"
#include "core/workspace_notifier.h"
#include "runner/event_dispatcher.h"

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

using bench::fleetSize;
using bench::LatenessProbe;
using bench::Projector;

// Even, so three rounds run with the lateness timer and three without; the sorted ratios are then
// read at index 6 / 2 = 3, the upper of the two middle values.
constexpr int rounds = 6;
const QString &login = bench::fleetLogin;
const QString &password = bench::fleetPassword;

// The steady clock never steps back, so a wall-clock adjustment during a pass cannot bend the
// figure.
double secondsSince(SteadyClock::time_point start)
{
    return std::chrono::duration<double>(SteadyClock::now() - start).count();
}

// The same operations through the projector link alone, without the store around them.
QCoro::Task<double> linkPass(const std::vector<Projector> &fleet)
{
    const core::ProjectorLink link;
    const auto start = SteadyClock::now();
    // Each projector is awaited to its end before the next begins, so the result is a sum of
    // exchanges, comparable with the bare client's, and not the time of a concurrent pass.
    for (const Projector &projector : fleet) {
        if (!projector.reachable) {
            co_await link.isReachable(projector.ip, projector.port);
            continue;
        }
        // The conditional yields a temporary QString whose life the reference extends to the end
        // of the iteration; it sits in the coroutine frame and so survives both suspensions below.
        const QString &pass = projector.wrongPassword ? u"wrong"_s : password;
        const auto probe = co_await link.probe(projector.ip, projector.port, login, pass);
        // Status is read only after the probe reports online; any other result ends this
        // projector's share at the probe.
        if (probe == core::ProbeResult::online)
            co_await link.queryStatus(projector.ip, projector.port, login, pass);
    }
    co_return secondsSince(start);
}

// A null `lateness` gives a pass without the probe. When there is one, its start and stop fall
// inside the timed span and count towards the seconds returned.
double pollPass(core::ProjectorService &projectors, LatenessProbe *lateness)
{
    const auto start = SteadyClock::now();
    if (lateness)
        lateness->start();
    // Runs the event loop until the task completes, which is what lets timers fire and be measured
    // while the pass is under way.
    QCoro::waitFor(projectors.refreshAllStatus());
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
        // Counted whatever the connection status: a node counts as read once its voltage differs
        // from the no-value marker.
        read += node.acVoltage != core::ProjectorNode::noValue();
    }
    std::printf("  states after the first pass: %d connected (%d read), %d unauthorized, %d offline\n", connected, read,
        unauthorized, offline);
}

// Linux reports `ru_maxrss` in kilobytes, as a high-water mark over the process's whole life.
// RUSAGE_SELF leaves out the simulator, a process of its own.
long peakRssKilobytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char *argv[])
{
    // The event dispatcher the program runs on.
    runner::chooseEventDispatcher();
    // Qt sets up the main thread's event dispatcher while constructing the application, so the
    // choice above has to come first.
    QCoreApplication application(argc, argv);
    QProcess simulator;
    const std::vector<Projector> fleet = bench::startFleet(simulator, fleetSize, false);
    if (fleet.size() != std::size_t(fleetSize)) {
        std::fprintf(stderr, "the projector simulator did not start: %s\n",
            qPrintable(QString::fromLocal8Bit(simulator.readAllStandardError())));
        return 1;
    }
    const auto reachable = std::count_if(fleet.begin(), fleet.end(), [](const Projector &p) { return p.reachable; });
    const auto refusing = std::count_if(fleet.begin(), fleet.end(), [](const Projector &p) { return p.wrongPassword; });
    std::printf("poll pass over %d simulated projectors: %lld reachable (%lld with a wrong password), %lld offline\n",
        fleetSize, qlonglong(reachable), qlonglong(refusing), qlonglong(fleetSize - reachable));

    // The clock and the event log are declared ahead of the service so that they are destroyed
    // after it: `services` carries a pointer to one and a lambda that refers to the other.
    const core::SystemClock clock;
    core::EventLogNotifier eventLog(clock);
    core::ProjectorService::Services services;
    services.clock = &clock;
    services.logEvent = [&](core::LogEntry entry) { eventLog.addLogEntry(std::move(entry)); };
    services.customCommands = [] { return QList<core::CustomCommand>(); };
    core::WorkspaceNotifier store;
    core::ProjectorService projectors(store, services);
    int stateChanges = 0;
    QObject::connect(&store, &core::WorkspaceNotifier::stateChanged, [&] { ++stateChanges; });
    store.setProjectors(bench::nodesFor(fleet));

    // The first pass finds every projector offline and reconnects the reachable ones.
    const double first = pollPass(projectors, nullptr);
    std::printf(
        "  first pass (all reconnected): %.3f s, %lld log entries\n", first, qlonglong(eventLog.state().size()));
    printStates(store);

    LatenessProbe lateness;
    std::vector<double> ratios;
    std::vector<double> linkRatios;
    // Larger than any real pass, so the first round replaces all three.
    double bestPass = 1e9;
    double bestBare = 1e9;
    double bestLink = 1e9;
    for (int round = 0; round < rounds; ++round) {
        int exchanges = 0;
        // The three measurements run back to back, so a slow spell of the machine tends to weigh
        // on both sides of a round's ratios.
        const double bare = bench::barePass(fleet, exchanges);
        const double linkOnly = QCoro::waitFor(linkPass(fleet));
        // Cleared right before the pass, so the printed count belongs to this round alone.
        stateChanges = 0;
        // Every other round without the lateness timer, which itself costs the loop time.
        const double pass = pollPass(projectors, round % 2 == 0 ? &lateness : nullptr);
        ratios.push_back(pass / bare);
        linkRatios.push_back(linkOnly / bare);
        // The minima are taken separately, so the ratio of the best times may pair two different
        // rounds, unlike the median, which is built from same-round ratios.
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
    // Kilobytes to megabytes: 81920 prints as 80.0.
    std::printf("peak RSS: %.1f MB   [target < 80 MB]\n", double(peakRssKilobytes()) / 1024);
    std::printf("UI-loop timer lateness during passes: worst %.2f ms, p99 %.3f ms   [target worst < 8 ms]\n",
        lateness.result().worstMs, lateness.result().p99Ms);

    simulator.kill();
    // Waits for the killed process to exit, so that the QProcess is not destroyed while its child
    // still runs.
    simulator.waitForFinished();
    return 0;
}
