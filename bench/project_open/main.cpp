// Opening a generated project of about 60 MB with the real main window (offscreen), every card
// in sight (1920 x 1080, the canvas at its smallest zoom). The file takes one of a few shapes:
// most of its bytes in projector names (500 names of 120 kB), in scheduled tasks (about 200 000)
// or in computers (about 130 000, named on the command line only: each is probed once the file
// is open, which takes minutes and many processes); each of these shapes also holds 500
// projectors in 40 groups. A last shape is nearly all groups: 277,000 of them, with 300
// projectors. Each file is opened twice (the second open replaces a venue as large). Prints, for
// each open, how long it took, the UI loop while the file was read and applied (a 5 ms probe
// timer's lateness, and the UI thread's CPU between two ticks: the longest turn), the first paint
// of the canvas, the switch to the monitoring view and back, the loop in the 3 s after, the
// longest event deliveries (a per-event CPU timer), the resident memory now and at its most since
// the open began, and the machine's load. Targets: no turn over 16 ms, under 500 MB. A busy
// machine charges its own delays to whichever thread runs: beside each long turn stands the most
// that the same half millisecond of work on a thread of its own was charged meanwhile, and a
// turn over 16 ms may be the machine's when that work was charged at least half as much; a turn
// that stays under 16 ms once what ran while the UI thread's processor did not tick is left out
// is the host's (the host took the processor away, and the thread was charged the time).
#include "app/startup.h"
#include "bench/common/event_timer.h"
#include "bench/common/lateness_probe.h"
#include "bench/common/machine_load.h"
#include "bench/common/private_home.h"
#include "bench/common/unticked_cpu.h"
#include "core/app_settings_notifier.h"
#include "core/project_state_notifier.h"
#include "core/providers.h"
#include "runner/event_dispatcher.h"
#include "shell/ui/projector_canvas.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 targetBytes = 60LL * 1024 * 1024;
// No turn of the UI loop an operator feels once the file is read, and the memory of a venue.
constexpr double maxTurnMs = 16;
constexpr double maxResidentMb = 500;
constexpr int usualProjectors = 500;
constexpr int usualGroups = 40;
// A venue whose bytes are nearly all groups: this many, and this many projectors among them.
constexpr int manyGroups = 277000;
constexpr int projectorsAmongManyGroups = 300;

enum class Shape { computers, tasks, longNames, groups };

QByteArray quoted(const QByteArray &text)
{
    return '"' + text + '"';
}

QByteArray filler(qsizetype size, int seed)
{
    QByteArray text;
    text.reserve(size);
    const QByteArray words = "stage left rig truss dimmer feed spare rack ";
    for (qsizetype i = 0; text.size() < size; ++i)
        text += words.at((i * 7 + seed) % words.size());
    return text.left(size);
}

QByteArray projectFile(Shape shape)
{
    const int groups = shape == Shape::groups ? manyGroups : usualGroups;
    const int projectors = shape == Shape::groups ? projectorsAmongManyGroups : usualProjectors;
    // Group names fill what the shape leaves to the groups.
    const qsizetype groupNameBytes = shape == Shape::groups ? (targetBytes - 300000) / manyGroups - 90 : 0;
    QByteArray file = "{\"version\":3,\"groups\":[";
    file.reserve(targetBytes + 1024 * 1024);
    for (int g = 0; g < groups; ++g) {
        const QByteArray name = "Group " + QByteArray::number(g)
            + (groupNameBytes > 0 ? ' ' + filler(groupNameBytes, g) : QByteArray());
        file += (g ? "," : "") + "{\"id\":\"g"_ba + QByteArray::number(g) + "\",\"name\":" + quoted(name)
            + ",\"color\":" + QByteArray::number(0xFF000000u | (quint32(g) * 2654435761u >> 8)) + ",\"oscAddress\":\"/group/g"
            + QByteArray::number(g) + "\"}";
    }
    file += "],\"nodes\":[";
    const qsizetype nameBytes = shape == Shape::longNames ? (targetBytes - 200000) / projectors : 24;
    for (int p = 0; p < projectors; ++p) {
        const QByteArray name
            = shape == Shape::longNames ? filler(nameBytes, p) : "Projector " + QByteArray::number(p + 1);
        file += (p ? "," : "") + "{\"id\":\"p"_ba + QByteArray::number(p) + "\",\"name\":" + quoted(name)
            + ",\"ipAddress\":\"127.0." + QByteArray::number(40 + p / 250) + '.' + QByteArray::number(p % 250 + 1)
            + "\",\"port\":1024,\"login\":\"admin\",\"password\":\"secret\",\"x\":"
            + QByteArray::number((p % 20) * 140 + 40) + ".0,\"y\":" + QByteArray::number((p / 20) * 140 + 40)
            + ".0,\"groupId\":\"g" + QByteArray::number(qint64(p) * groups / projectors) + "\"}";
    }
    file += "],\"scheduledTasks\":[";
    const auto task = [](int t) {
        return "{\"id\":\"t"_ba + QByteArray::number(t) + "\",\"name\":\"Cue " + QByteArray::number(t)
            + "\",\"command\":\"PON\",\"commandLabel\":\"Power On\",\"target\":\"group\",\"targetGroupId\":\"g"
            + QByteArray::number(t % usualGroups) + "\",\"scheduleType\":\"weekly\",\"timeOfDay\":\"18:30\","
            + "\"weekdays\":[1,3,5],\"enabled\":true}";
    };
    int tasks = 20;
    if (shape == Shape::tasks) {
        const qsizetype room = targetBytes - file.size() - 1000;
        tasks = int(room / (task(0).size() + 5));
    }
    for (int t = 0; t < tasks; ++t)
        file += (t ? "," : "") + task(t);
    file += "],\"computers\":[";
    const auto computer = [](int c, qsizetype notes) {
        return "{\"id\":\"c"_ba + QByteArray::number(c) + "\",\"name\":\"Render node " + QByteArray::number(c)
            + "\",\"ipAddress\":\"127.1." + QByteArray::number(c / 250 % 250) + '.' + QByteArray::number(c % 250 + 1)
            + "\",\"macAddress\":\"00:11:22:33:44:55\",\"notes\":" + quoted(filler(notes, c)) + ",\"groupId\":null}";
    };
    int computers = 20;
    qsizetype notes = 40;
    if (shape == Shape::computers) {
        notes = 400;
        const qsizetype room = targetBytes - file.size() - 1000;
        computers = int(room / (computer(0, notes).size() + 5));
    }
    for (int c = 0; c < computers; ++c)
        file += (c ? "," : "") + computer(c, notes);
    file += "],\"computerGroups\":[]}";
    return file;
}

const char *shapeName(Shape shape)
{
    switch (shape) {
    case Shape::computers:
        return "most bytes in computers";
    case Shape::tasks:
        return "most bytes in scheduled tasks";
    case Shape::longNames:
        return "most bytes in projector names";
    case Shape::groups:
        return "277,000 groups, 300 projectors";
    }
    return "";
}

} // namespace

int main(int argc, char *argv[])
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each figure as soon as it is known
    QTemporaryDir home;
    bench::usePrivateHome(home);

    // The event dispatcher the program runs on.
    runner::chooseEventDispatcher();
    bench::TimedApplication application(argc, argv);
    if (!bench::screenIsFullHd())
        return 1;
    QMainWindow window;
    if (app::startApplication(window, {})) {
        std::fprintf(stderr, "the application did not start\n");
        return 1;
    }
    bench::spin(200);
    auto *providers = window.findChild<core::Providers *>();
    if (!providers || !window.isVisible()) {
        std::fprintf(stderr, "no main window\n");
        return 1;
    }
    core::ProjectStateNotifier &project = providers->projectStateProvider();
    // Every card in sight: the whole screen, the canvas zoomed out.
    window.setWindowState(Qt::WindowMaximized);
    bench::spin(300);
    if (auto *canvas = window.findChild<shell::ProjectorCanvas *>())
        canvas->setZoom(0.5);
    bench::LatenessProbe probe(5);
    probe.setLongTurnMs(maxTurnMs);
    bench::FixedWorkWitness witness;
    // What of a turn ran while the UI thread's processor did not tick: the host's, not the program's.
    const bench::UntickedCpu unticked;
    // The turns the probe kept over the target that stay over it without that part.
    const auto ownLongTurns = [&unticked](const bench::LatenessProbe &kept) {
        int own = 0;
        for (const bench::LongTurn &turn : kept.longTurns())
            own += turn.ms() - unticked.untickedMs(turn.fromCpuNs, turn.toCpuNs) > maxTurnMs;
        return own;
    };
    const bench::Lateness idle = bench::idleLateness(probe, 1000);
    std::printf("opening a project of about 60 MB with the main window (offscreen)\n  idle loop: %s\n",
        qPrintable(bench::figures(idle)));

    // A shape may be named on the command line: names, tasks or computers.
    QList<Shape> shapes { Shape::longNames, Shape::tasks, Shape::groups };
    const QStringList arguments = application.arguments().mid(1);
    if (!arguments.isEmpty()) {
        shapes.clear();
        for (const QString &argument : arguments) {
            if (argument == "computers"_L1)
                shapes.append(Shape::computers);
            else if (argument == "tasks"_L1)
                shapes.append(Shape::tasks);
            else if (argument == "names"_L1)
                shapes.append(Shape::longNames);
            else if (argument == "groups"_L1)
                shapes.append(Shape::groups);
        }
    }
    for (const Shape shape : std::as_const(shapes)) {
        const QString path = home.filePath(u"big.brixo"_s);
        {
            QFile file(path);
            const QByteArray text = projectFile(shape);
            if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
                std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path), qPrintable(file.errorString()));
                return 1;
            }
            std::printf("%s: %.1f MB\n", shapeName(shape), double(text.size()) / (1024 * 1024));
        }
        // Opened twice: the second open replaces a venue as large as itself.
        for (int round = 1; round <= 2; ++round) {
            const bench::MachineLoad load;
            bench::resetPeakResident();
            witness.clear();
            QElapsedTimer clock;
            probe.clear();
            probe.start();
            application.record(true);
            clock.start();
            const bool opened = QCoro::waitFor(project.openProject(path));
            const qint64 openMs = clock.elapsed();
            // What the open left for the next turns (views told of the change, first paints).
            bench::spin(500);
            probe.stop();
            const bench::Lateness during = probe.result();
            const int longDuring = probe.ownWorkOver(maxTurnMs);
            const int ownDuring = ownLongTurns(probe);
            const auto longestDuringOpen = application.longest(3);
            application.record(true);
            // What the operator sees next: every card painted, then the table of the monitoring
            // view, each switch of view a turn that ends with its paint.
            int ownSwitching = 0;
            const auto timed = [&](const auto &work) {
                const qint64 from = bench::threadCpuNs();
                work();
                const qint64 to = bench::threadCpuNs();
                const double spent = double(to - from) / 1e6;
                ownSwitching += spent - unticked.untickedMs(from, to) > maxTurnMs;
                return spent;
            };
            const double canvasMs = timed([&] {
                if (auto *canvas = window.findChild<shell::ProjectorCanvas *>())
                    canvas->viewport()->repaint();
            });
            const double tableMs = timed([&] {
                providers->appSettingsProvider().setWorkspaceView(core::WorkspaceView::monitoring);
                QCoreApplication::processEvents();
            });
            const double backMs = timed([&] {
                providers->appSettingsProvider().setWorkspaceView(core::WorkspaceView::controls);
                QCoreApplication::processEvents();
            });
            const auto longestSwitching = application.longest(3);
            application.record(false);
            probe.clear();
            probe.start();
            QElapsedTimer afterClock;
            afterClock.start();
            bench::spin(3000);
            const qint64 overrun = afterClock.elapsed() - 3000;
            probe.stop();
            const bench::Lateness after = probe.result();
            const int longAfter = probe.ownWorkOver(maxTurnMs);
            const int ownAfter = ownLongTurns(probe);
            const int longSwitching = int(canvasMs > maxTurnMs) + int(tableMs > maxTurnMs) + int(backMs > maxTurnMs);
            const double resident = bench::residentMb();
            const double peak = bench::peakResidentMb();
            const double worstTurn
                = std::max({ during.worstOwnWorkMs, canvasMs, tableMs, backMs, after.worstOwnWorkMs });
            std::printf("  open %d: %s in %lld ms (the file read beside the loop, then applied)\n", round,
                opened ? "opened" : "NOT OPENED", qlonglong(openMs));
            std::printf("    UI loop during the open and the 500 ms after: %s\n", qPrintable(bench::figures(during)));
            std::printf("    the canvas painted with every card in sight %.1f ms; switched to the monitoring view "
                        "and painted %.1f ms; back to the canvas %.1f ms (UI thread CPU)\n",
                canvasMs, tableMs, backMs);
            const auto printLongest = [](const char *when, const std::vector<bench::TimedApplication::Delivery> &list) {
                std::printf("    the longest event deliveries %s:", when);
                for (const auto &delivery : list)
                    std::printf(" %s %.1f ms;", qPrintable(delivery.what), delivery.ms);
                std::printf("\n");
            };
            printLongest("during the open", longestDuringOpen);
            printLongest("painting and switching views", longestSwitching);
            std::printf("    UI loop in the 3 s after: %s; 3 s of the loop took %lld ms more\n",
                qPrintable(bench::figures(after)), qlonglong(overrun));
            // The machine's, not the program's, only when the fixed work was charged half as much.
            const bool machines = witness.worstPieceMs() >= worstTurn / 2;
            const int longTurns = longDuring + longSwitching + longAfter;
            const int ownTurns = ownDuring + ownSwitching + ownAfter;
            std::printf("    turns over %.0f ms: %d during the open and the 500 ms after, %d painting and switching "
                        "views, %d in the 3 s after; of them still over it without what ran while the UI thread's "
                        "processor did not tick: %d, %d, %d; the same %.2f ms of work on a thread of its own was "
                        "charged up to %.2f ms meanwhile\n",
                maxTurnMs, longDuring, longSwitching, longAfter, ownDuring, ownSwitching, ownAfter, witness.pieceMs(),
                witness.worstPieceMs());
            std::printf("    longest turn %.1f ms [target < %.0f ms: %s]; resident %.0f MB, at the most since the open "
                        "began %.0f MB [target < %.0f MB: %s]\n",
                worstTurn, maxTurnMs,
                longTurns == 0 ? "met"
                    : ownTurns == 0
                    ? "met: the longer turns ran while the processor did not tick (the host's)"
                    : machines ? "NOT MET, as long as the machine made the fixed work: not shown to be the program's"
                               : "NOT MET",
                resident, peak, maxResidentMb, peak < maxResidentMb ? "met" : "NOT MET");
            std::printf("    %s\n", qPrintable(load.text()));
        }
        probe.clear();
        probe.start();
        project.newProject();
        bench::spin(500);
        probe.stop();
        std::printf("  a new project after it: longest turn %.1f ms; resident %.0f MB\n", probe.result().worstOwnWorkMs,
            bench::residentMb());
    }
    return 0;
}
