// The status poll with the real main window attached (offscreen), against 500 simulated
// projectors whose temperatures, signal and mains voltage read differently on every read, so
// every pass changes what the window shows. Prints, against two floors measured in the same run
// in interleaved rounds: the process CPU of a pass beside the CPU of the same exchanges made by
// a plain C blocking client and by a minimal non-blocking client on the same Qt event loop (the
// simulator runs in a process of its own, so no figure holds its time), as min / median / max.
// Then, in rounds of their own so that its timer does not weigh on the CPU figures, the longest
// stretch of the program's own work on the UI loop during a pass and during Power On to all, and
// the CPU of a first pass at 50, 100 and 500 projectors per projector.
#include "app/startup.h"
#include "bench/common/lateness_probe.h"
#include "bench/common/private_home.h"
#include "bench/poll/fleet.h"
#include "core/clock.h"
#include "core/projector_service.h"
#include "core/providers.h"
#include "core/workspace_notifier.h"
#include "runner/event_dispatcher.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCoro/QCoroTask>
#include <QMainWindow>
#include <QTemporaryDir>

#include <functional>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int rounds = 9;
constexpr int latenessRounds = 3;

struct Spread {
    double min = 0;
    double median = 0;
    double max = 0;
};

Spread spreadOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return { values.front(), values[values.size() / 2], values.back() };
}

double processCpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Lets the coalesced notifications and the repaints they ask for run, so they count.
void settle()
{
    bench::spin(100);
}

// User and kernel CPU apart: the exchanges themselves are mostly kernel time, in both clients.
struct CpuSplit {
    double user = 0;
    double system = 0;
};

CpuSplit processCpuSplit()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](timeval t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return { seconds(usage.ru_utime), seconds(usage.ru_stime) };
}

double cpuOf(const std::function<void()> &work, CpuSplit *split = nullptr)
{
    const CpuSplit splitBefore = processCpuSplit();
    const double start = processCpuSeconds();
    work();
    const double spent = processCpuSeconds() - start;
    if (split) {
        const CpuSplit after = processCpuSplit();
        *split = { after.user - splitBefore.user, after.system - splitBefore.system };
    }
    return spent;
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    bench::usePrivateHome(home);

    // The event dispatcher the program runs on.
    runner::chooseEventDispatcher();
    QApplication application(argc, argv);
    QProcess simulator;
    const std::vector<bench::Projector> fleet = bench::startFleet(simulator, bench::fleetSize, true);
    if (fleet.size() != std::size_t(bench::fleetSize)) {
        std::fprintf(stderr, "the projector simulator did not start\n");
        return 1;
    }
    QMainWindow window;
    if (app::startApplication(window, {})) {
        std::fprintf(stderr, "the application did not start\n");
        return 1;
    }
    settle();
    auto *providers = window.findChild<core::Providers *>();
    if (!providers || !window.isVisible()) {
        std::fprintf(stderr, "no main window\n");
        return 1;
    }
    core::WorkspaceNotifier &store = providers->workspaceProvider();
    core::ProjectorService &service = providers->projectorService();
    service.restartPolling(3600); // the passes measured here are the only ones
    const QList<core::ProjectorNode> nodes = bench::nodesFor(fleet);
    std::printf("poll with the main window (offscreen), %d simulated projectors, readings changing on every read; "
                "event dispatcher %s\n",
        bench::fleetSize, QAbstractEventDispatcher::instance()->metaObject()->className());

    // First passes: every projector starts offline and is reconnected and read.
    double perProjectorAt50 = 0;
    for (const int size : { 50, 100, bench::fleetSize }) {
        store.setProjectors(nodes.mid(0, size));
        settle();
        const double cpu = cpuOf([&] {
            QCoro::waitFor(service.refreshAllStatus());
            settle();
        });
        const double perProjector = cpu / size;
        if (size == 50)
            perProjectorAt50 = perProjector;
        std::printf("  first pass at %3d projectors: CPU %.3f s, %.2f ms per projector, %.2fx the per-projector CPU "
                    "at 50   [target: grows no faster than the fleet, <= ~1x]\n",
            size, cpu, perProjector * 1000, perProjector / perProjectorAt50);
    }

    // The same pass through a store and service that no view watches: what the window adds.
    const core::SystemClock clock;
    core::ProjectorService::Services bareServices;
    bareServices.clock = &clock;
    bareServices.logEvent = [](core::LogEntry) {};
    bareServices.customCommands = [] { return QList<core::CustomCommand>(); };
    core::WorkspaceNotifier unwatchedStore;
    core::ProjectorService unwatched(unwatchedStore, bareServices);
    unwatched.restartPolling(3600);
    unwatchedStore.setProjectors(nodes);
    QCoro::waitFor(unwatched.refreshAllStatus());

    // How many records the window was told of: shows that the readings did change.
    qsizetype toldRecords = 0;
    QObject::connect(&store, &core::WorkspaceNotifier::changesPublished,
        [&toldRecords](const core::WorkspaceChange &change) { toldRecords += change.projectorIds.size(); });

    const std::vector<bench::LoopExchange> loopExchanges = bench::passExchanges(fleet);
    std::vector<double> toBlocking;
    std::vector<double> toLoop;
    std::vector<double> loopToBlocking;
    std::vector<double> windowShares;
    for (int round = 0; round < rounds; ++round) {
        int exchanges = 0;
        CpuSplit bareSplit;
        CpuSplit loopSplit;
        CpuSplit passSplit;
        const double bare = cpuOf([&] { bench::barePass(fleet, exchanges); }, &bareSplit);
        int loopAnswered = 0;
        const double loop = cpuOf([&] { loopAnswered = bench::loopPass(loopExchanges); }, &loopSplit);
        const double withoutWindow = cpuOf([&] {
            QCoro::waitFor(unwatched.refreshAllStatus());
            settle();
        });
        toldRecords = 0;
        const double pass = cpuOf(
            [&] {
                QCoro::waitFor(service.refreshAllStatus());
                settle();
            },
            &passSplit);
        toBlocking.push_back(pass / bare);
        toLoop.push_back(pass / loop);
        loopToBlocking.push_back(loop / bare);
        windowShares.push_back(pass / withoutWindow);
        std::printf(
            "  round %d: pass CPU %.3f s; C blocking client %.3f s (%d exchanges): %.2fx; Qt-loop client %.3f s "
            "(%d answered): %.2fx; the pass without a window %.3f s (window adds %.2fx); %lld records changed\n",
            round + 1, pass, bare, exchanges, pass / bare, loop, loopAnswered, pass / loop, withoutWindow,
            pass / withoutWindow, qlonglong(toldRecords));
        std::printf(
            "           user / system CPU: the pass %.3f / %.3f s, C client %.3f / %.3f s, Qt-loop client %.3f / "
            "%.3f s\n",
            passSplit.user, passSplit.system, bareSplit.user, bareSplit.system, loopSplit.user, loopSplit.system);
    }
    const auto printSpread = [](const char *what, const std::vector<double> &values, const char *target) {
        const Spread spread = spreadOf(values);
        std::printf(
            "%-52s min %.2fx  median %.2fx  max %.2fx   %s\n", what, spread.min, spread.median, spread.max, target);
    };
    std::printf("over %d interleaved rounds:\n", rounds);
    printSpread("  pass CPU with the window / C blocking client", toBlocking, "[target <= 1.5x]");
    printSpread("  pass CPU with the window / minimal Qt-loop client", toLoop, "[target <= 1.2x]");
    printSpread("  minimal Qt-loop client / C blocking client", loopToBlocking, "");
    printSpread("  pass CPU with the window / without", windowShares, "");

    // The lateness probe's own timer costs the loop time: it runs in rounds of its own.
    bench::LatenessProbe probe;
    for (int round = 0; round < latenessRounds; ++round) {
        probe.start();
        QCoro::waitFor(service.refreshAllStatus());
        settle();
        probe.stop();
    }
    std::printf(
        "longest own work on the UI loop during a pass (%d rounds with a 1 ms probe): %.2f ms   [target < 4 ms]\n",
        latenessRounds, probe.result().worstOwnWorkMs);

    store.selectAll();
    settle();
    probe.clear();
    const double powerOn = cpuOf([&] {
        probe.start();
        QCoro::waitFor(service.sendToSelected(u"PON"_s));
        settle();
        probe.stop();
    });
    std::printf("Power On to all %d: CPU %.3f s; longest own work on the UI loop %.2f ms   [target < 4 ms]\n",
        bench::fleetSize, powerOn, probe.result().worstOwnWorkMs);
    std::printf("(%s)\n", qPrintable(bench::figures(probe.result())));

    simulator.kill();
    simulator.waitForFinished();
    return 0;
}
