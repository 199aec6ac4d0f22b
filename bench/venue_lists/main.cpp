// kestrava-bench-venue-lists: the lists of a large venue with the real main window (offscreen on
// a full-HD screen, or on the X display that QT_QPA_PLATFORM names).
//
// Repeated ids: a project of 16,000 computers that all carry one id (an edited or crafted file)
// is opened beside one of 16,000 distinct ids: the UI thread's CPU from the open until the loop is
// idle, and its longest turn while the file is read and applied.
// Computers: a project of 10,000 and of 65,536 computers is opened (the longest turn of the UI
// loop while it is read, applied and first probed), then probe results reach the computer list
// one per turn of the loop, each flipping a computer online or offline (and so writing an event
// log entry), with Computer Management shown sorted by name, shown sorted by status (every result
// moves its row) and hidden. The addresses in the file are names, not IPv4 addresses: the probe
// worker answers them offline at once, without traffic, and the results measured are the only
// changes (the periodic probe and the projector poll are stopped).
// Event log: 10,000 entries, one per turn, with the log panel shown and hidden; then Power On to
// all of 2,000 simulated projectors with the log shown and hidden.
// Edits: the operator's edits of a list, one at a time, against the size of the list: removing a
// projector, deleting a selection of ten, assigning ten to a group, undo and redo, with 2,000
// projectors in 40 groups and with 300 projectors among 277,000 groups, the canvas shown and the
// monitoring table shown; removing a computer and deleting a selection of ten from 16,000 and
// 65,536 computers, Computer Management shown. Each edit's UI thread CPU from the edit until the
// loop is idle again, and the longest turn meanwhile.
//
// Every figure is the UI thread's CPU (CLOCK_THREAD_CPUTIME_ID) per event, the settling after the
// last event included, beside the loop's own cost of a turn with nothing to do; and the most CPU
// of one turn. Runs are interleaved in rounds; the load of the machine is printed with each.
#include "app/startup.h"
#include "bench/common/lateness_probe.h"
#include "bench/common/offscreen_screen.h"
#include "bench/common/private_home.h"
#include "bench/common/spread.h"
#include "bench/poll/fleet.h"
#include "computers/computer_list_notifier.h"
#include "computers/computer_providers.h"
#include "computers/ui/computer_table.h"
#include "core/app_settings_notifier.h"
#include "core/event_log_notifier.h"
#include "core/project_codec.h"
#include "core/project_state_notifier.h"
#include "core/projector_service.h"
#include "core/providers.h"
#include "core/workspace_notifier.h"
#include "runner/event_dispatcher.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QMainWindow>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int rounds = 3;
constexpr int editRounds = 5;
constexpr int powerRounds = 8;
constexpr int resultsPerRun = 3000;
constexpr int entriesPerRun = 10000;
constexpr int projectorCount = 2000;
// After the last event: the table's next reorder and the repaints it asks for.
constexpr int settleMs = 400;

constexpr double resultTargetMs = 0.1;
constexpr double entryTargetMs = 0.15;
constexpr double turnTargetMs = 16;
constexpr double openTurnTargetMs = 100;
constexpr double powerOnRatioTarget = 1.5;
// A project of this many computers, all of one id: opened as fast as one of distinct ids.
constexpr int repeatedIdCount = 16000;
constexpr double repeatedIdOpenTargetMs = 200;

QByteArray loadAverage()
{
    QFile file(u"/proc/loadavg"_s);
    if (!file.open(QIODevice::ReadOnly))
        return "unknown";
    return file.readAll().trimmed();
}

double threadUserMs()
{
    rusage usage {};
    getrusage(RUSAGE_THREAD, &usage);
    return double(usage.ru_utime.tv_sec) * 1e3 + double(usage.ru_utime.tv_usec) / 1e3;
}

double msOf(qint64 ns)
{
    return double(ns) / 1e6;
}

const char *verdict(bool met)
{
    return met ? "met" : "NOT MET";
}

struct Run {
    double perEventMs = 0;
    double worstTurnMs = 0;
};

// Calls `step(i)` for i in [0, count), once per turn of the loop, then lets the loop settle. The
// CPU of the turns and of the settling, per event; the most CPU that one turn took, the settling
// included.
Run oneEventPerTurn(int count, const std::function<void(int)> &step)
{
    QEventLoop loop;
    QTimer turn;
    turn.setInterval(0);
    int done = 0;
    qint64 last = -1;
    qint64 worst = 0;
    QObject::connect(&turn, &QTimer::timeout, &loop, [&] {
        const qint64 now = bench::threadCpuNs();
        if (last >= 0)
            worst = std::max(worst, now - last);
        last = now;
        if (done == count) {
            turn.stop();
            loop.quit();
            return;
        }
        step(done++);
    });
    const qint64 start = bench::threadCpuNs();
    turn.start();
    loop.exec();
    bench::LatenessProbe settling(1);
    settling.start();
    bench::spin(settleMs);
    settling.stop();
    const qint64 spent = bench::threadCpuNs() - start;
    return { msOf(spent) / count, std::max(msOf(worst), settling.result().worstOwnWorkMs) };
}

// Waits until the loop has had nothing to do for a while (the probe answers of an opened project
// have all come in), at most `limitMs`. The most CPU of one turn meanwhile.
double settleUntilIdle(int limitMs)
{
    bench::LatenessProbe probe(1);
    probe.start();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < limitMs) {
        const qint64 before = bench::threadCpuNs();
        bench::spin(300);
        if (msOf(bench::threadCpuNs() - before) < 15)
            break;
    }
    probe.stop();
    return probe.result().worstOwnWorkMs;
}

// With `oneId`, every computer carries the same id, as an edited or crafted file may.
// The thread's CPU clock when the loop, left to run, has had nothing to do for a stretch: what
// that idle stretch cost is not counted.
qint64 cpuUntilIdle()
{
    constexpr int stretchMs = 200;
    constexpr qint64 idleNs = 2'000'000;
    for (int stretch = 0; stretch < 600; ++stretch) {
        const qint64 before = bench::threadCpuNs();
        bench::spin(stretchMs);
        if (bench::threadCpuNs() - before < idleNs)
            return before;
    }
    return bench::threadCpuNs();
}

QByteArray projectWithComputers(int count, bool oneId = false)
{
    QByteArray file = "{\"version\":3,\"groups\":[],\"nodes\":[],\"scheduledTasks\":[],\"computers\":[";
    file.reserve(count * 140);
    for (int c = 0; c < count; ++c) {
        const QByteArray number = QByteArray::number(c);
        file += (c ? ",{\"id\":\"c" : "{\"id\":\"c") + (oneId ? "0"_ba : number) + "\",\"name\":\"Render node "
            + QByteArray::number(c + 100000) + "\",\"ipAddress\":\"render-" + number
            + "\",\"macAddress\":\"02:00:00:00:00:01\",\"notes\":\"rack " + QByteArray::number(c / 40)
            + "\",\"groupId\":null}";
    }
    file += "],\"computerGroups\":[]}";
    return file;
}

bool writeFile(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.flush();
}

struct EditCost {
    double storeMs = 0;
    double toldMs = 0;
    double worstTurnMs = 0;
};

// One edit, then what it tells the views delivered at once (`tell`): the thread's CPU for the
// edit and for the telling. Then the loop left to run until it has nothing to do, and the most
// CPU of one turn meanwhile (the repaints among them).
EditCost measureEdit(const std::function<void()> &edit, const std::function<void()> &tell)
{
    constexpr int stretchMs = 100;
    constexpr qint64 idleNs = 1'500'000;
    // Coarse enough that its own ticks leave a stretch idle.
    bench::LatenessProbe probe(5);
    probe.start();
    bench::spin(20);
    EditCost cost;
    QTimer::singleShot(0, [&] {
        const qint64 start = bench::threadCpuNs();
        edit();
        const qint64 edited = bench::threadCpuNs();
        tell();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        cost.storeMs = msOf(edited - start);
        cost.toldMs = msOf(bench::threadCpuNs() - edited);
    });
    for (int stretch = 0; stretch < 100; ++stretch) {
        const qint64 before = bench::threadCpuNs();
        bench::spin(stretchMs);
        if (bench::threadCpuNs() - before < idleNs)
            break;
    }
    probe.stop();
    cost.worstTurnMs = probe.result().worstOwnWorkMs;
    return cost;
}

// Each kind of edit, repeated: the medians of the edit's and the telling's CPU, and the longest
// turn of any.
class EditTable {
public:
    void add(const QString &kind, const EditCost &cost)
    {
        Row &row = m_rows[kind];
        row.store.push_back(cost.storeMs);
        row.told.push_back(cost.toldMs);
        row.worstTurnMs = std::max(row.worstTurnMs, cost.worstTurnMs);
        if (!m_order.contains(kind))
            m_order.append(kind);
    }
    void print(const char *list) const
    {
        for (const QString &kind : m_order) {
            const Row &row = m_rows[kind];
            const double store = bench::spreadOf(row.store).median;
            const double told = bench::spreadOf(row.told).median;
            std::printf("    %-26s %-28s the edit %7.3f ms, the views told %7.3f ms (medians); longest turn %6.2f ms "
                        "[target <= %.0f: %s]\n",
                list, qPrintable(kind), store, told, row.worstTurnMs, turnTargetMs,
                verdict(row.worstTurnMs <= turnTargetMs));
        }
    }

private:
    struct Row {
        std::vector<double> store;
        std::vector<double> told;
        double worstTurnMs = 0;
    };
    QHash<QString, Row> m_rows;
    QStringList m_order;
};

QByteArray projectWithProjectors(int projectors, int groups)
{
    QByteArray file = "{\"version\":3,\"groups\":[";
    for (int g = 0; g < groups; ++g) {
        file += (g ? ",{\"id\":\"g" : "{\"id\":\"g") + QByteArray::number(g) + "\",\"name\":\"Group "
            + QByteArray::number(g) + "\",\"color\":" + QByteArray::number(0xFF000000u | (quint32(g) * 2654435761u >> 8))
            + ",\"oscAddress\":\"/group/g" + QByteArray::number(g) + "\"}";
    }
    file += "],\"nodes\":[";
    // A closed port of this machine: a poll finds them offline at once.
    for (int p = 0; p < projectors; ++p) {
        file += (p ? ",{\"id\":\"p" : "{\"id\":\"p") + QByteArray::number(p) + "\",\"name\":\"Projector "
            + QByteArray::number(p + 1) + "\",\"ipAddress\":\"127.0.0.1"
            "\",\"port\":9,\"login\":\"admin\",\"password\":\"secret\",\"x\":"
            + QByteArray::number((p % 20) * 140) + ",\"y\":" + QByteArray::number((p / 20 % 20) * 140)
            + ",\"groupId\":\"g" + QByteArray::number(qint64(p) * groups / projectors) + "\"}";
    }
    file += "],\"scheduledTasks\":[],\"computers\":[],\"computerGroups\":[]}";
    return file;
}

void printRun(const char *what, const Run &run, double perEventTarget, const char *unit)
{
    std::printf("    %-44s %.4f ms per %s [target <= %.2f: %s]; longest turn %.2f ms [target <= %.0f: %s]\n", what,
        run.perEventMs, unit, perEventTarget, verdict(run.perEventMs <= perEventTarget), run.worstTurnMs, turnTargetMs,
        verdict(run.worstTurnMs <= turnTargetMs));
}

} // namespace

int main(int argc, char *argv[])
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each figure as soon as it is known
    QTemporaryDir home;
    bench::usePrivateHome(home);
    if (!bench::useFullHdOffscreen(home)) {
        std::fprintf(stderr, "cannot describe the offscreen screen\n");
        return 1;
    }
    runner::chooseEventDispatcher();
    QApplication application(argc, argv);
    QMainWindow window;
    if (app::startApplication(window, {})) {
        std::fprintf(stderr, "the application did not start\n");
        return 1;
    }
    bench::spin(300);
    auto *providers = window.findChild<core::Providers *>();
    auto *computerStores = window.findChild<computers::ComputerProviders *>();
    if (!providers || !computerStores || !window.isVisible()) {
        std::fprintf(stderr, "no main window\n");
        return 1;
    }
    // The window as large as the desk's screen: the most rows and cards in sight.
    window.resize(window.screen()->availableSize());
    bench::spin(200);
    core::AppSettingsNotifier &settings = providers->appSettingsProvider();
    core::EventLogNotifier &eventLog = providers->eventLogProvider();
    computers::ComputerListNotifier &computerList = computerStores->computerListProvider();
    providers->projectorService().restartPolling(3600);
    // The results measured are the only ones: no periodic probe round in between.
    for (QTimer *timer : computerList.findChildren<QTimer *>(Qt::FindDirectChildrenOnly))
        timer->stop();

    const Run idle = oneEventPerTurn(resultsPerRun, [](int) {});
    std::printf("venue lists with the main window %dx%d on a %s screen; the program's folder %s\n", window.width(),
        window.height(), qPrintable(bench::screenDescription()), qPrintable(QCoreApplication::applicationDirPath()));
    std::printf(
        "UI thread CPU (CLOCK_THREAD_CPUTIME_ID); a turn of the loop with nothing to do costs %.4f ms; load %s\n",
        idle.perEventMs, loadAverage().constData());

    // Parts may be named on the command line: ids, computers, log, power; all of them by default.
    QStringList parts = application.arguments().mid(1);
    if (parts.isEmpty())
        parts = QStringList { u"ids"_s, u"computers"_s, u"edits"_s, u"log"_s, u"power"_s };

    // --- A project whose computers repeat one id, beside one of as many distinct ids ---
    double distinctCpu = 0;
    for (const bool oneId : { false, true }) {
        if (!parts.contains(u"ids"_s))
            break;
        const QString path = home.filePath(oneId ? u"one-id.brixo"_s : u"distinct-ids.brixo"_s);
        if (!writeFile(path, projectWithComputers(repeatedIdCount, oneId))) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        settings.setShowLogs(false);
        settings.setWorkspaceView(core::WorkspaceView::computerManager);
        bench::spin(200);
        const qint64 cpuAtStart = bench::threadCpuNs();
        bench::LatenessProbe opening(1);
        opening.start();
        const bool opened = QCoro::waitFor(providers->projectStateProvider().openProject(path));
        opening.stop();
        // The turns after it until one stretch of the loop finds nothing to do, without a probe
        // timer whose ticks would count.
        const double cpu = msOf(cpuUntilIdle() - cpuAtStart);
        const double openTurn = opening.result().worstOwnWorkMs;
        std::printf("%d computers of %s, Computer Management shown: opened %s (%lld listed); UI thread CPU from the "
                    "open until the loop is idle %.0f ms",
            repeatedIdCount, oneId ? "one id" : "distinct ids", opened ? "yes" : "NO",
            qlonglong(computerList.state().size()), cpu);
        if (oneId)
            std::printf(" [target < %.0f: %s], %.2fx distinct ids", repeatedIdOpenTargetMs,
                verdict(cpu < repeatedIdOpenTargetMs), cpu / distinctCpu);
        else
            distinctCpu = cpu;
        std::printf("; longest turn of the open %.1f ms [target <= %.0f: %s]; load %s\n", openTurn, openTurnTargetMs,
            verdict(openTurn <= openTurnTargetMs), loadAverage().constData());
    }

    // --- The computer list ---
    settings.setShowLogs(false);
    for (const int size : { 10000, 65536 }) {
        if (!parts.contains(u"computers"_s))
            break;
        const QString path = home.filePath(u"computers-%1.brixo"_s.arg(size));
        if (!writeFile(path, projectWithComputers(size))) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        settings.setWorkspaceView(core::WorkspaceView::computerManager);
        bench::spin(200);
        bench::LatenessProbe opening(1);
        opening.start();
        const bool opened = QCoro::waitFor(providers->projectStateProvider().openProject(path));
        opening.stop();
        const double probedTurn = settleUntilIdle(120000);
        const double openTurn = std::max(opening.result().worstOwnWorkMs, probedTurn);
        std::printf("%d computers, Computer Management shown: opened %s (%lld listed); longest turn while read, "
                    "applied and first probed %.1f ms [target <= %.0f: %s]; load %s\n",
            size, opened ? "yes" : "NO", qlonglong(computerList.state().size()), openTurn, openTurnTargetMs,
            verdict(openTurn <= openTurnTargetMs), loadAverage().constData());
        auto *table = window.findChild<computers::ComputerTable *>();
        if (!opened || !table) {
            std::fprintf(stderr, "the project did not open into the computer table\n");
            return 1;
        }
        // Results spread over the list, each flipping its computer.
        int next = 0;
        const auto flip = [&computerList, &next, size](int i) {
            const QString id = u"c%1"_s.arg(next);
            next = (next + 7919) % size;
            const auto current = computerList.computer(id);
            if (!current)
                return;
            const auto status = current->connectionStatus == core::ComputerConnectionStatus::online
                ? core::ComputerConnectionStatus::offline
                : core::ComputerConnectionStatus::online;
            computerList.applyProbeResult(*current, status, 2 + i % 20);
        };
        std::vector<double> byName;
        std::vector<double> byStatus;
        std::vector<double> hidden;
        double worstShownTurn = 0;
        for (int round = 1; round <= rounds; ++round) {
            std::printf("  round %d of %d, %d results per run, one per turn; load %s\n", round, rounds, resultsPerRun,
                loadAverage().constData());
            settings.setWorkspaceView(core::WorkspaceView::computerManager);
            bench::spin(200);
            if (table->computerModel()->sortColumn() != computers::ComputerColumn::name)
                table->computerModel()->headerClicked(int(computers::ComputerColumn::name));
            const Run name = oneEventPerTurn(resultsPerRun, flip);
            printRun("shown, sorted by name:", name, resultTargetMs, "result");
            table->computerModel()->headerClicked(int(computers::ComputerColumn::status));
            bench::spin(200);
            const Run status = oneEventPerTurn(resultsPerRun, flip);
            printRun("shown, sorted by status (every row moves):", status, resultTargetMs, "result");
            settings.setWorkspaceView(core::WorkspaceView::controls);
            bench::spin(200);
            const Run away = oneEventPerTurn(resultsPerRun, flip);
            printRun("hidden (the projector canvas shown):", away, resultTargetMs, "result");
            byName.push_back(name.perEventMs);
            byStatus.push_back(status.perEventMs);
            hidden.push_back(away.perEventMs);
            worstShownTurn = std::max({ worstShownTurn, name.worstTurnMs, status.worstTurnMs });
        }
        const bench::Spread name = bench::spreadOf(byName);
        const bench::Spread status = bench::spreadOf(byStatus);
        const bench::Spread away = bench::spreadOf(hidden);
        std::printf(
            "  %d computers over %d rounds: per result, shown by name min %.4f median %.4f max %.4f ms; by status "
            "min %.4f median %.4f max %.4f ms [target <= %.2f: %s]; hidden median %.4f ms; longest turn shown "
            "%.2f ms [target <= %.0f: %s]\n",
            size, rounds, name.min, name.median, name.max, status.min, status.median, status.max, resultTargetMs,
            verdict(std::max(name.median, status.median) <= resultTargetMs), away.median, worstShownTurn, turnTargetMs,
            verdict(worstShownTurn <= turnTargetMs));
    }

    // --- The operator's edits of the lists ---
    if (parts.contains(u"edits"_s)) {
        core::WorkspaceNotifier &workspace = providers->workspaceProvider();
        settings.setShowLogs(false);
        struct Venue {
            int projectors;
            int groups;
        };
        for (const Venue venue : { Venue { 2000, 40 }, Venue { 300, 277000 } }) {
            // A project file holds at most 500 projectors: more come in as a scan adds them.
            bool opened = true;
            settings.setWorkspaceView(core::WorkspaceView::controls);
            if (venue.projectors <= core::maxProjectNodes) {
                const QString path = home.filePath(u"edits-%1-%2.brixo"_s.arg(venue.projectors).arg(venue.groups));
                if (!writeFile(path, projectWithProjectors(venue.projectors, venue.groups))) {
                    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                    return 1;
                }
                opened = QCoro::waitFor(providers->projectStateProvider().openProject(path));
            } else {
                QList<core::ProjectorGroup> groups;
                for (int g = 0; g < venue.groups; ++g)
                    groups.append({ u"g%1"_s.arg(g), u"Group %1"_s.arg(g), 0xFF336699u, u"/group/g%1"_s.arg(g) });
                QList<core::ProjectorNode> nodes;
                for (int p = 0; p < venue.projectors; ++p) {
                    core::ProjectorNode node;
                    node.id = u"p%1"_s.arg(p);
                    node.name = u"Projector %1"_s.arg(p + 1);
                    node.ipAddress = u"127.0.0.1"_s;
                    node.port = 9;
                    node.x = double(p % 20) * 140;
                    node.y = double(p / 20 % 20) * 140;
                    node.groupId = u"g%1"_s.arg(qint64(p) * venue.groups / venue.projectors);
                    nodes.append(node);
                }
                workspace.setGroups(groups);
                workspace.setProjectors(nodes);
            }
            cpuUntilIdle();
            std::printf("edits, %d projectors in %d groups: opened %s (%lld listed); load %s\n", venue.projectors,
                venue.groups, opened ? "yes" : "NO", qlonglong(workspace.state().size()), loadAverage().constData());
            const QString list = u"%1 projectors, %2 groups"_s.arg(venue.projectors).arg(venue.groups);
            for (const auto view : { core::WorkspaceView::controls, core::WorkspaceView::monitoring }) {
                settings.setWorkspaceView(view);
                cpuUntilIdle();
                EditTable table;
                const QString where = view == core::WorkspaceView::controls ? u"canvas"_s : u"monitoring"_s;
                const auto measured = [&](const QString &kind, const std::function<void()> &edit) {
                    table.add(kind, measureEdit(edit, [&workspace] { workspace.flushChanges(); }));
                };
                // Each edit, then its undo and redo; a last undo puts the venue back as it was.
                const auto editAndHistory = [&](const QString &kind, const std::function<void()> &edit) {
                    measured(kind, edit);
                    measured(u"undo "_s + kind, [&workspace] { workspace.undo(); });
                    measured(u"redo "_s + kind, [&workspace] { workspace.redo(); });
                    workspace.undo();
                    cpuUntilIdle();
                };
                for (int round = 0; round < editRounds; ++round) {
                    const int middle = venue.projectors / 2 + round * 7;
                    QStringList ten;
                    for (int i = 0; i < 10; ++i)
                        ten.append(u"p%1"_s.arg((middle + i * 13) % venue.projectors));
                    editAndHistory(u"remove one"_s, [&workspace, middle] { workspace.removeProjector(u"p%1"_s.arg(middle)); });
                    for (const QString &id : std::as_const(ten))
                        workspace.selectOnTap(id, true);
                    cpuUntilIdle();
                    editAndHistory(u"delete ten selected"_s, [&workspace] { workspace.deleteSelectedProjectors(); });
                    editAndHistory(u"assign ten to a group"_s, [&workspace, ten] { workspace.assignToGroup(ten, u"g1"_s); });
                }
                std::printf("  %s shown\n", qPrintable(where));
                table.print(qPrintable(list));
            }
        }
        settings.setWorkspaceView(core::WorkspaceView::computerManager);
        for (const int size : { 16000, 65536 }) {
            const QString path = home.filePath(u"edits-computers-%1.brixo"_s.arg(size));
            if (!writeFile(path, projectWithComputers(size))) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                return 1;
            }
            const bool opened = QCoro::waitFor(providers->projectStateProvider().openProject(path));
            settleUntilIdle(120000);
            std::printf("edits, %d computers, Computer Management shown: opened %s; load %s\n", size,
                opened ? "yes" : "NO", loadAverage().constData());
            const QList<core::ComputerNode> whole = computerList.state();
            EditTable table;
            for (int round = 0; round < editRounds; ++round) {
                const int middle = size / 2 + round * 7;
                computerList.selectOnlyComputer(u"c%1"_s.arg(middle));
                cpuUntilIdle();
                table.add(u"remove one"_s, measureEdit([&computerList] { computerList.removeSelectedComputers(); }, [] {}));
                computerList.setComputers(whole);
                computerList.deselectAllComputers();
                for (int i = 0; i < 10; ++i)
                    computerList.toggleComputerSelection(u"c%1"_s.arg((middle + i * 13) % size));
                cpuUntilIdle();
                table.add(u"delete ten selected"_s, measureEdit([&computerList] { computerList.removeSelectedComputers(); }, [] {}));
                computerList.setComputers(whole);
                computerList.deselectAllComputers();
                cpuUntilIdle();
            }
            table.print(qPrintable(u"%1 computers"_s.arg(size)));
        }
    }

    // --- The event log ---
    settings.setWorkspaceView(core::WorkspaceView::controls);
    const int logRounds = parts.contains(u"log"_s) ? rounds : 0;
    const auto entry = [&eventLog](int i) {
        eventLog.log(i % 3 ? core::LogSeverity::success : core::LogSeverity::warning, core::LogEventType::connectivity,
            { i % 3 ? u"logDeviceOnline"_s : u"logDeviceOffline"_s, {} },
            u"127.0.%1.%2"_s.arg(i / 250 % 250).arg(i % 250 + 1), u"Render node %1"_s.arg(i));
    };
    std::vector<double> logShown;
    std::vector<double> logHidden;
    double worstLogTurn = 0;
    for (int round = 1; round <= logRounds; ++round) {
        if (round == 1)
            std::printf("event log: %d entries per run, one per turn (the log keeps %lld)\n", entriesPerRun,
                qlonglong(core::EventLogNotifier::maxEntries));
        std::printf("  round %d of %d; load %s\n", round, rounds, loadAverage().constData());
        settings.setShowLogs(true);
        bench::spin(200);
        const Run shown = oneEventPerTurn(entriesPerRun, entry);
        printRun("log shown:", shown, entryTargetMs, "entry");
        settings.setShowLogs(false);
        bench::spin(200);
        const Run away = oneEventPerTurn(entriesPerRun, entry);
        printRun("log hidden:", away, entryTargetMs, "entry");
        logShown.push_back(shown.perEventMs);
        logHidden.push_back(away.perEventMs);
        worstLogTurn = std::max(worstLogTurn, shown.worstTurnMs);
    }
    if (logRounds > 0) {
        const bench::Spread shownSpread = bench::spreadOf(logShown);
        std::printf(
            "  over %d rounds, log shown: per entry min %.4f median %.4f max %.4f ms [target <= %.2f: %s]; hidden "
            "median %.4f ms; longest turn shown %.2f ms\n",
            rounds, shownSpread.min, shownSpread.median, shownSpread.max, entryTargetMs,
            verdict(shownSpread.median <= entryTargetMs), bench::spreadOf(logHidden).median, worstLogTurn);
    }
    if (!parts.contains(u"power"_s))
        return 0;

    // --- Power On to all, the log shown and hidden ---
    // A simulator takes at most 1,000 projectors: two of them, each on a loopback /16 of its own.
    QProcess simulators[2];
    std::vector<bench::Projector> fleet;
    for (QProcess &simulator : simulators) {
        std::vector<bench::Projector> part;
        for (int attempt = 0; attempt < 3 && part.empty(); ++attempt) {
            part = bench::startFleet(simulator, projectorCount / 2, false);
            if (!part.empty() && !fleet.empty() && part.front().ip == fleet.front().ip) {
                simulator.kill();
                simulator.waitForFinished();
                part.clear();
            }
        }
        fleet.insert(fleet.end(), part.begin(), part.end());
    }
    if (fleet.size() != std::size_t(projectorCount)) {
        std::fprintf(stderr, "the projector simulators did not start\n");
        return 1;
    }
    core::WorkspaceNotifier &workspace = providers->workspaceProvider();
    core::ProjectorService &service = providers->projectorService();
    workspace.setProjectors(bench::nodesFor(fleet));
    QCoro::waitFor(service.refreshAllStatus());
    workspace.selectAll();
    bench::spin(500);
    // The thread's CPU, and its user part alone: the kernel's share of 2,000 loopback connections
    // (which may carry the simulators' side of them too) is the same with the log shown or not,
    // and varies more than anything the window does.
    struct Cpu {
        double total = 0;
        double user = 0;
    };
    const auto powerOn = [&] {
        const qint64 start = bench::threadCpuNs();
        const double userStart = threadUserMs();
        QCoro::waitFor(service.sendToSelected(u"PON"_s));
        bench::spin(settleMs);
        return Cpu { msOf(bench::threadCpuNs() - start), threadUserMs() - userStart };
    };
    // One Power On in each state first, unmeasured: what is made once (cached card images, the
    // panel's first layout) is not counted against either.
    const auto withLog = [&](bool shown) {
        settings.setShowLogs(shown);
        bench::spin(300);
        return powerOn();
    };
    withLog(true);
    withLog(false);
    std::vector<double> shownCpu;
    std::vector<double> hiddenCpu;
    std::vector<double> shownUser;
    std::vector<double> hiddenUser;
    std::printf("Power On to all %d simulated projectors (a third offline), the projector canvas shown; the log "
                "shown and hidden in turns, which goes first alternating\n",
        projectorCount);
    for (int round = 1; round <= powerRounds; ++round) {
        const qint64 entriesAtStart = eventLog.addedCount();
        const bool shownFirst = round % 2 == 1;
        const Cpu first = withLog(shownFirst);
        const qint64 entries = eventLog.addedCount() - entriesAtStart;
        const Cpu second = withLog(!shownFirst);
        const Cpu shown = shownFirst ? first : second;
        const Cpu away = shownFirst ? second : first;
        shownCpu.push_back(shown.total);
        hiddenCpu.push_back(away.total);
        shownUser.push_back(shown.user);
        hiddenUser.push_back(away.user);
        std::printf("  round %d: log shown %.0f ms (user %.0f), hidden %.0f ms (user %.0f) of UI CPU, %lld log entries "
                    "each; load %s\n",
            round, shown.total, shown.user, away.total, away.user, qlonglong(entries), loadAverage().constData());
    }
    const double cpuRatio = bench::spreadOf(shownCpu).median / bench::spreadOf(hiddenCpu).median;
    const double userRatio = bench::spreadOf(shownUser).median / bench::spreadOf(hiddenUser).median;
    std::printf("  over %d rounds, median shown / median hidden: UI thread CPU %.2fx [target <= %.1fx: %s]; its user "
                "part %.2fx (shown min %.0f max %.0f ms, hidden min %.0f max %.0f ms)\n",
        powerRounds, cpuRatio, powerOnRatioTarget, verdict(cpuRatio <= powerOnRatioTarget), userRatio,
        bench::spreadOf(shownCpu).min, bench::spreadOf(shownCpu).max, bench::spreadOf(hiddenCpu).min,
        bench::spreadOf(hiddenCpu).max);

    for (QProcess &simulator : simulators) {
        simulator.kill();
        simulator.waitForFinished();
    }
    return 0;
}
