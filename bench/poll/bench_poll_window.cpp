// The status poll with the real main window attached (offscreen, a full-HD screen), against 500
// and 2,000 simulated projectors (or the sizes named on the command line) whose temperatures,
// signal and mains voltage read differently on every read, so every pass changes what the window
// shows. Prints, for each size, against two floors measured in the same run in interleaved
// rounds: the process CPU of a pass beside the CPU of the same exchanges made by a plain C
// blocking client and by a minimal non-blocking client on the same Qt event loop (the simulator
// runs in a process of its own, so no figure holds its time), as min / median / max, and what
// each made per exchange on the UI thread: system calls and allocations, counted; beside them the
// C client's user instructions per exchange (callgrind, when it is installed). Then, in
// rounds of their own so that its timer does not weigh on the CPU figures, the longest stretch
// of the program's own work on the UI loop during a pass (with the time the thread waited for a
// CPU around the latest tick, and the machine's load and steal), Power On to all, the CPU of a
// first pass per projector at 50 to 2,000, and a venue of 53 with 3 silent projectors: how long
// a pass and Power On to all take.
#include "app/startup.h"
#include "bench/common/callgrind_count.h"
#include "bench/common/event_timer.h"
#include "bench/common/lateness_probe.h"
#include "bench/common/machine_load.h"
#include "bench/common/private_home.h"
#include "bench/common/thread_counts.h"
#include "bench/common/unticked_cpu.h"
#include "bench/poll/bare_client.h"
#include "bench/poll/fleet.h"
#include "core/app_settings_notifier.h"
#include "core/clock.h"
#include "core/event_log_notifier.h"
#include "core/projector_service.h"
#include "core/providers.h"
#include "core/workspace_notifier.h"
#include "runner/event_dispatcher.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QMap>
#include <QTemporaryDir>

#include <functional>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int rounds = 7;
constexpr int latenessRounds = 3;
// Passes with every view shown, from the fleet's first.
constexpr int turnPasses = 5;
// A turn of the UI loop longer than this is a frame the operator sees missed.
constexpr double longTurnMs = 16;
// The most own work one turn of the loop may hold while a settled pass runs.
constexpr double passTurnTargetMs = 4;
constexpr int largeFleet = 2000;
// A venue of this many with this many silent projectors among them.
constexpr int silentVenue = 53;
constexpr int silentCount = 3;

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

CpuSplit cpuSplit(int who)
{
    rusage usage {};
    getrusage(who, &usage);
    const auto seconds = [](timeval t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return { seconds(usage.ru_utime), seconds(usage.ru_stime) };
}

CpuSplit processCpuSplit()
{
    return cpuSplit(RUSAGE_SELF);
}

// Counts of the UI thread, opened once.
bench::ThreadCounts &threadCounts()
{
    static bench::ThreadCounts counts;
    return counts;
}

double cpuOf(const std::function<void()> &work, CpuSplit *split = nullptr, bench::ThreadFigures *figures = nullptr)
{
    const CpuSplit splitBefore = processCpuSplit();
    if (figures)
        threadCounts().start();
    const double start = processCpuSeconds();
    work();
    const double spent = processCpuSeconds() - start;
    if (figures)
        *figures = threadCounts().stop();
    if (split) {
        const CpuSplit after = processCpuSplit();
        *split = { after.user - splitBefore.user, after.system - splitBefore.system };
    }
    return spent;
}

constexpr int fewFloorExchanges = 100;
constexpr int manyFloorExchanges = 600;

// `--floor-child ip port count`: the C client's exchanges with one projector, nothing else, so
// that callgrind counts them.
int floorChild(const char *ip, int port, int count)
{
    char reply[512];
    int answered = 0;
    for (int i = 0; i < count; ++i)
        answered += bench::bareExchange(ip, port, "admin", "secret", "QPW", reply, sizeof reply) >= 0;
    return answered == count ? 0 : 3;
}

// The C client's user instructions per exchange, the start and end of its run cancelled out by
// two runs of different lengths; -1 when callgrind is missing or a run failed.
double floorInstructions(const bench::Projector &projector)
{
    if (!bench::haveValgrind())
        return -1;
    const auto run = [&](int count) {
        return bench::callgrindInstructions(QCoreApplication::applicationFilePath(),
            { u"--floor-child"_s, projector.ip, QString::number(projector.port), QString::number(count) });
    };
    const double few = run(fewFloorExchanges);
    const double many = run(manyFloorExchanges);
    if (few < 0 || many < 0)
        return -1;
    return (many - few) / (manyFloorExchanges - fewFloorExchanges);
}

QString countText(double value)
{
    return value < 0 ? u"-"_s : QString::number(value, 'f', 1);
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 5 && std::strcmp(argv[1], "--floor-child") == 0)
        return floorChild(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each figure as soon as it is known
    QTemporaryDir home;
    bench::usePrivateHome(home);

    // The event dispatcher the program runs on.
    runner::chooseEventDispatcher();
    bench::TimedApplication application(argc, argv);
    if (!bench::screenIsFullHd())
        return 1;
    // The fleet sizes compared; the largest is started.
    QList<int> sizes { bench::fleetSize, largeFleet };
    QStringList arguments = application.arguments().mid(1);
    // `--turns`: only the passes with every view shown.
    const bool turnsOnly = arguments.removeAll(u"--turns"_s) > 0;
    if (!arguments.isEmpty()) {
        sizes.clear();
        for (const QString &argument : std::as_const(arguments))
            sizes.append(std::max(1, argument.toInt()));
    }
    const int started = *std::max_element(sizes.cbegin(), sizes.cend());
    QProcess simulator;
    const std::vector<bench::Projector> fleet = bench::startFleet(simulator, started, true);
    if (fleet.size() != std::size_t(started)) {
        std::fprintf(stderr, "the projector simulator did not start\n");
        return 1;
    }
    QMainWindow window;
    if (app::startApplication(window, {})) {
        std::fprintf(stderr, "the application did not start\n");
        return 1;
    }
    window.setWindowState(Qt::WindowMaximized);
    settle();
    auto *providers = window.findChild<core::Providers *>();
    if (!providers || !window.isVisible()) {
        std::fprintf(stderr, "no main window\n");
        return 1;
    }
    core::WorkspaceNotifier &store = providers->workspaceProvider();
    core::ProjectorService &service = providers->projectorService();
    service.restartPolling(3600); // the passes measured here are the only ones
    const QList<core::ProjectorNode> allNodes = bench::nodesFor(fleet);
    std::printf("poll with the main window (offscreen), simulated projectors whose readings change on every read; "
                "event dispatcher %s\n",
        QAbstractEventDispatcher::instance()->metaObject()->className());

    // The first passes of a fleet with the event log and each workspace view shown, from its first
    // pass on: the longest turn of the UI loop, and how the pass's CPU on the UI thread splits
    // into event deliveries and the rest.
    {
        core::AppSettingsNotifier &settings = providers->appSettingsProvider();
        settings.setShowLogs(true);
        bench::LatenessProbe turns;
        turns.setWatchSystem(true);
        turns.setLongTurnMs(longTurnMs);
        bench::FixedWorkWitness witness;
        const bench::UntickedCpu unticked;
        // Turns over 16 ms, and those of them that stay over 16 ms without what ran unticked.
        int longTurns = 0;
        int ownLongTurns = 0;
        for (const core::WorkspaceView view : { core::WorkspaceView::controls, core::WorkspaceView::monitoring }) {
            settings.setWorkspaceView(view);
            store.setProjectors({});
            providers->eventLogProvider().clearEventLog();
            settle();
            store.setProjectors(allNodes.mid(0, started));
            settle();
            std::printf("%d projectors, the event log and the %s view shown:\n", started,
                view == core::WorkspaceView::controls ? "controls" : "monitoring");
            for (int pass = 1; pass <= turnPasses; ++pass) {
                turns.clear();
                witness.clear();
                application.record(true);
                const qint64 cpuBefore = bench::threadCpuNs();
                const CpuSplit splitBefore = cpuSplit(RUSAGE_THREAD);
                turns.start();
                QCoro::waitFor(service.refreshAllStatus());
                settle();
                turns.stop();
                const double threadMs = double(bench::threadCpuNs() - cpuBefore) / 1e6;
                const CpuSplit splitAfter = cpuSplit(RUSAGE_THREAD);
                const double deliveredMs = application.deliveredMs();
                const auto longest = application.longest(2);
                QString turnLines;
                for (const bench::LongTurn &turn : turns.longTurns()) {
                    const double untickedMs = unticked.untickedMs(turn.fromCpuNs, turn.toCpuNs);
                    const bool own = turn.ms() - untickedMs > longTurnMs;
                    const auto delivered = application.deliveredWithin(turn.fromCpuNs, turn.toCpuNs);
                    QString inside;
                    for (const auto &delivery : application.longestWithin(turn.fromCpuNs, turn.toCpuNs, 3))
                        inside += u"; %1 %2 ms"_s.arg(delivery.what).arg(delivery.ms, 0, 'f', 1);
                    turnLines += QString::asprintf("    a turn of %.1f ms (%.1f ms in the kernel), %.1f ms of it unticked: %s; %d event "
                                                     "deliveries in it took %.1f ms%s\n",
                        turn.ms(), turn.systemMs, untickedMs,
                        own ? "the program's own work" : "the machine's (its processor was taken away)",
                        delivered.count, delivered.ms, qPrintable(inside));
                    ++longTurns;
                    ownLongTurns += own;
                }
                application.record(false);
                QString deliveries;
                for (const auto &delivery : longest)
                    deliveries += u"%1 %2 ms; "_s.arg(delivery.what).arg(delivery.ms, 0, 'f', 1);
                std::printf(
                    "  pass %d: longest own work on the UI loop %.2f ms (%.2f ms of it in the kernel; the "
                    "same %.2f ms of work on a thread of its own was charged up to %.2f ms meanwhile) [target < 16 "
                    "ms]; UI thread CPU %.0f ms (user %.0f, system %.0f), %.0f ms of it outside event deliveries; log "
                    "entries "
                    "%lld; longest deliveries: %s\n",
                    pass, turns.result().worstOwnWorkMs, turns.result().worstOwnWorkSystemMs, witness.pieceMs(),
                    witness.worstPieceMs(), threadMs, (splitAfter.user - splitBefore.user) * 1000,
                    (splitAfter.system - splitBefore.system) * 1000, threadMs - deliveredMs,
                    qlonglong(providers->eventLogProvider().state().size()), qPrintable(deliveries));
                std::printf("%s", qPrintable(turnLines));
            }
        }
        std::printf("turns over %.0f ms during the passes: %d; over %.0f ms of the program's own work, once what ran "
                    "while the processor did not tick (taken away by the host, a tick every %.1f ms otherwise) is "
                    "left out: %d   [target: none: %s]\n",
            longTurnMs, longTurns, longTurnMs, unticked.isWatching() ? unticked.tickMs() : -1.0, ownLongTurns,
            !unticked.isWatching() ? "not counted" : ownLongTurns == 0 ? "met" : "NOT MET");
        settings.setWorkspaceView(core::WorkspaceView::controls);
        settings.setShowLogs(false);
        if (turnsOnly)
            return 0;
    }

    // First passes: every projector starts offline and is reconnected and read.
    double perProjectorAt50 = 0;
    for (const int size : { 50, 100, bench::fleetSize, largeFleet }) {
        if (size > started)
            break;
        store.setProjectors(allNodes.mid(0, size));
        settle();
        const double cpu = cpuOf([&] {
            QCoro::waitFor(service.refreshAllStatus());
            settle();
        });
        const double perProjector = cpu / size;
        if (size == 50)
            perProjectorAt50 = perProjector;
        std::printf("  first pass at %4d projectors: CPU %.3f s, %.2f ms per projector, %.2fx the per-projector CPU "
                    "at 50   [target: grows no faster than the fleet, <= ~1x]\n",
            size, cpu, perProjector * 1000, perProjector / perProjectorAt50);
    }

    // The least an exchange takes, counted once: one projector that lets the client in.
    const auto letsIn = std::find_if(
        fleet.cbegin(), fleet.cend(), [](const bench::Projector &p) { return p.reachable && !p.wrongPassword; });
    const double floorPerExchange = letsIn == fleet.cend() ? -1 : floorInstructions(*letsIn);
    std::printf("the C client's user instructions per exchange (callgrind, %d minus %d exchanges with one "
                "projector): %s\n",
        manyFloorExchanges, fewFloorExchanges, qPrintable(countText(floorPerExchange)));

    // How many records the window was told of: shows that the readings did change.
    qsizetype toldRecords = 0;
    QObject::connect(&store, &core::WorkspaceNotifier::changesPublished,
        [&toldRecords](const core::WorkspaceChange &change) { toldRecords += change.projectorIds.size(); });

    const core::SystemClock clock;
    QMap<int, double> medianToBlocking;
    bench::LatenessProbe probe;
    probe.setWatchRunQueue(true);
    for (const int size : std::as_const(sizes)) {
        const bench::MachineLoad load;
        const std::vector<bench::Projector> part(fleet.begin(), fleet.begin() + size);
        const QList<core::ProjectorNode> nodes = allNodes.mid(0, size);
        store.setProjectors(nodes);
        QCoro::waitFor(service.refreshAllStatus());
        settle();

        // The same pass through a store and service that no view watches: what the window adds.
        core::ProjectorService::Services bareServices;
        bareServices.clock = &clock;
        bareServices.logEvent = [](core::LogEntry) {};
        bareServices.customCommands = [] { return QList<core::CustomCommand>(); };
        core::WorkspaceNotifier unwatchedStore;
        core::ProjectorService unwatched(unwatchedStore, bareServices);
        unwatched.restartPolling(3600);
        unwatchedStore.setProjectors(nodes);
        QCoro::waitFor(unwatched.refreshAllStatus());

        const std::vector<bench::LoopExchange> loopExchanges = bench::passExchanges(part);
        std::vector<double> toBlocking;
        std::vector<double> toLoop;
        std::vector<double> loopToBlocking;
        std::vector<double> windowShares;
        // Per exchange on the UI thread, for each client: system calls, allocations, user instructions.
        struct PerExchange {
            std::vector<double> calls, allocations, instructions;
            void keep(const bench::ThreadFigures &each)
            {
                calls.push_back(each.syscalls);
                allocations.push_back(each.allocations);
                instructions.push_back(each.instructions);
            }
            QString text() const
            {
                return u"%1 / %2 / %3"_s.arg(countText(spreadOf(calls).median), countText(spreadOf(allocations).median),
                    countText(spreadOf(instructions).median));
            }
        } barePer, loopPer, passPer;
        std::printf("%d projectors, %d interleaved rounds:\n", size, rounds);
        for (int round = 0; round < rounds; ++round) {
            int exchanges = 0;
            CpuSplit bareSplit;
            CpuSplit loopSplit;
            CpuSplit passSplit;
            bench::ThreadFigures bareCounts;
            bench::ThreadFigures loopCounts;
            bench::ThreadFigures passCounts;
            const double bare = cpuOf([&] { bench::barePass(part, exchanges); }, &bareSplit, &bareCounts);
            int loopAnswered = 0;
            const double loop = cpuOf([&] { loopAnswered = bench::loopPass(loopExchanges); }, &loopSplit, &loopCounts);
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
                &passSplit, &passCounts);
            barePer.keep(bareCounts.per(exchanges));
            loopPer.keep(loopCounts.per(exchanges));
            passPer.keep(passCounts.per(exchanges));
            toBlocking.push_back(pass / bare);
            toLoop.push_back(pass / loop);
            loopToBlocking.push_back(loop / bare);
            windowShares.push_back(pass / withoutWindow);
            std::printf(
                "  round %d: pass CPU %.3f s; C blocking client %.3f s (%d exchanges): %.2fx; Qt-loop client %.3f s "
                "(%d answered): %.2fx; the pass without a window %.3f s (window adds %.2fx); %lld records changed\n",
                round + 1, pass, bare, exchanges, pass / bare, loop, loopAnswered, pass / loop, withoutWindow,
                pass / withoutWindow, qlonglong(toldRecords));
            std::printf("           user / system CPU: the pass %.3f / %.3f s, C client %.3f / %.3f s, Qt-loop client "
                        "%.3f / %.3f s\n",
                passSplit.user, passSplit.system, bareSplit.user, bareSplit.system, loopSplit.user, loopSplit.system);
        }
        const auto printSpread = [](const char *what, const std::vector<double> &values, const char *target) {
            const Spread spread = spreadOf(values);
            std::printf(
                "%-52s min %.2fx  median %.2fx  max %.2fx   %s\n", what, spread.min, spread.median, spread.max, target);
        };
        printSpread("  pass CPU with the window / C blocking client", toBlocking, "[target <= 1.5x]");
        printSpread("  pass CPU with the window / minimal Qt-loop client", toLoop, "[target <= 1.2x]");
        printSpread("  minimal Qt-loop client / C blocking client", loopToBlocking, "");
        printSpread("  pass CPU with the window / without", windowShares, "");
        std::printf("  per exchange on the UI thread (median of the rounds), system calls / allocations / user "
                    "instructions: C blocking client %s (callgrind: %s instructions); Qt-loop client %s; the pass with "
                    "the window %s (its settling included)\n",
            qPrintable(barePer.text()), qPrintable(countText(floorPerExchange)), qPrintable(loopPer.text()),
            qPrintable(passPer.text()));
        const auto ratio = [](const std::vector<double> &pass, const std::vector<double> &floor) {
            const double below = spreadOf(floor).median;
            return below > 0 && spreadOf(pass).median >= 0
                ? QString::number(spreadOf(pass).median / below, 'f', 2) + u'x'
                : u"-"_s;
        };
        std::printf("  the pass / the C client per exchange on the UI thread: system calls %s, user instructions "
                    "%s   [target <= 1.5x]\n",
            qPrintable(ratio(passPer.calls, barePer.calls)),
            qPrintable(ratio(passPer.instructions, barePer.instructions)));
        medianToBlocking.insert(size, spreadOf(toBlocking).median);

        // The lateness probe's own timer costs the loop time: it runs in rounds of its own.
        probe.clear();
        // Every turn of more than a tick of the probe is kept, so that the longest can be told without
        // what the host took.
        probe.setLongTurnMs(1);
        // What ran while the processor did not tick is the host's, not the program's.
        double ownWorkMs = 0;
        double untickedMs = 0;
        {
            const bench::UntickedCpu unticked;
            for (int round = 0; round < latenessRounds; ++round) {
                probe.start();
                QCoro::waitFor(service.refreshAllStatus());
                settle();
                probe.stop();
            }
            ownWorkMs = std::min(probe.result().worstOwnWorkMs, 1.0);
            for (const bench::LongTurn &turn : probe.longTurns()) {
                const double away = unticked.untickedMs(turn.fromCpuNs, turn.toCpuNs);
                untickedMs = std::max(untickedMs, away);
                ownWorkMs = std::max(ownWorkMs, turn.ms() - away);
            }
        }
        const bench::Lateness passing = probe.result();
        std::printf("  longest own work on the UI loop during a pass (%d rounds with a 1 ms probe): %.2f ms   [target "
                    "< %.0f ms]; the longest turn %.2f ms, the most of a turn that ran while the processor did not tick "
                    "%.2f ms; the latest tick %.2f ms late, while the thread waited %.2f ms for a CPU\n",
            latenessRounds, ownWorkMs, passTurnTargetMs, passing.worstOwnWorkMs, untickedMs,
            passing.worstMs, passing.waitAtWorstMs);
        std::printf("  %s\n", qPrintable(load.text()));
    }
    if (medianToBlocking.size() > 1) {
        std::printf("pass CPU / C blocking client, median per size:");
        for (auto it = medianToBlocking.cbegin(); it != medianToBlocking.cend(); ++it)
            std::printf("  %d: %.2fx", it.key(), it.value());
        std::printf("   [target: each <= 1.5x: %s]\n",
            std::all_of(medianToBlocking.cbegin(), medianToBlocking.cend(), [](double v) { return v <= 1.5; })
                ? "met"
                : "NOT MET");
    }

    store.setProjectors(allNodes.mid(0, bench::fleetSize));
    QCoro::waitFor(service.refreshAllStatus());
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

    // Silent projectors: they take the connection and never greet. A command is sent to one
    // projector after another, so each silent one holds the rest for its timeouts.
    const bench::SilentProjectors silent(silentCount, bench::fleetNet(fleet));
    if (int(silent.projectors().size()) != silentCount) {
        std::fprintf(stderr, "the silent projectors could not listen\n");
        return 1;
    }
    std::vector<bench::Projector> answering;
    for (const bench::Projector &projector : fleet) {
        if (projector.reachable && !projector.wrongPassword && int(answering.size()) < silentVenue - silentCount)
            answering.push_back(projector);
    }
    QList<core::ProjectorNode> venue = bench::nodesFor(answering);
    const QList<core::ProjectorNode> silentNodes = bench::nodesFor(silent.projectors());
    for (qsizetype i = 0; i < silentNodes.size(); ++i) {
        core::ProjectorNode node = silentNodes.at(i);
        node.id = u"silent%1"_s.arg(i);
        node.name = u"Silent %1"_s.arg(i + 1);
        venue.insert(std::min(venue.size(), (i + 1) * venue.size() / (silentNodes.size() + 1) + i), node);
    }
    const auto timePass = [&](const QList<core::ProjectorNode> &nodes) {
        store.setProjectors(nodes);
        settle();
        QElapsedTimer wall;
        wall.start();
        QCoro::waitFor(service.refreshAllStatus());
        return double(wall.elapsed()) / 1000;
    };
    const double passWithout = timePass(bench::nodesFor(answering));
    const double passWith = timePass(venue);
    // As if the silent ones had answered the last pass and fell silent since.
    store.setProjectors(venue);
    for (const core::ProjectorNode &node : std::as_const(venue)) {
        store.updateProjector(node.id, [](const core::ProjectorNode &n) {
            return n.withConnectionStatus(core::ConnectionStatus::connected).withIsSelected(true);
        });
    }
    settle();
    probe.clear();
    probe.start();
    QElapsedTimer wall;
    wall.start();
    QCoro::waitFor(service.sendToSelected(u"PON"_s));
    const double powerWith = double(wall.elapsed()) / 1000;
    probe.stop();
    const core::ntcontrol::Timeouts timeouts;
    std::printf("%d projectors, %d of them silent (they take the connection and never greet; connect timeout %lld ms, "
                "greeting %lld ms):\n"
                "  a status pass %.2f s (%.2f s without the silent ones)\n"
                "  Power On to all %.2f s: sent to one projector after another, as the dispatch is specified, so each "
                "silent one holds the others for its own wait; longest own work on the UI loop %.2f ms\n",
        int(venue.size()), silentCount, qlonglong(timeouts.connect.count()), qlonglong(timeouts.greeting.count()),
        passWith, passWithout, powerWith, probe.result().worstOwnWorkMs);

    simulator.kill();
    simulator.waitForFinished();
    return 0;
}
