// Prints what the operator feels on the projector canvas, in the whole main window (offscreen, a
// full-HD screen): the group bar, the status table's model and its header, the summary bar and the
// control panel all listen to the store as in the program. For 500, 1,000 and 2,000 projectors: giving
// the store the list (the call, the next turn of the loop that tells every view, the first paint
// and the turns that draw the cards it left, each of which the operator feels), a full repaint of
// the canvas at two zooms against one blit of a full-window image measured in the same run, the
// press and first move that start a drag of every card, and steps of that drag: the pointer
// moves, the store's change reaches every view on the next turn and the window paints. Each step's figure is the UI thread's CPU time
// (CLOCK_THREAD_CPUTIME_ID) from the move to the paint; the run-queue wait beside the slowest
// step, what a fixed piece of work on a thread of its own was charged meanwhile, and the part of a
// step that ran while the UI thread's processor did not tick tell whether the machine, not the
// program, took the time; the targets judge each step's own work, without that part.

#include "app/startup.h"
#include "bench/common/event_timer.h"
#include "bench/common/lateness_probe.h"
#include "bench/common/machine_load.h"
#include "bench/common/median_time.h"
#include "bench/common/private_home.h"
#include "bench/common/spread.h"
#include "bench/common/unticked_cpu.h"
#include "core/providers.h"
#include "core/workspace_notifier.h"
#include "runner/event_dispatcher.h"
#include "shell/ui/projector_canvas.h"

#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int dragRounds = 3;
constexpr int stepsPerRound = 100;
constexpr double medianStepTargetMs = 8;
constexpr double worstStepTargetMs = 16;

// `count` projectors over the whole canvas, in as many columns as keep them apart where they can.
QList<core::ProjectorNode> venue(int count)
{
    const int columns = count <= 500 ? 20 : 40;
    const int rows = (count + columns - 1) / columns;
    const double dx = std::min(140.0, (core::workspace::maxX - 20) / columns);
    const double dy = std::min(115.0, (core::workspace::maxY - 20) / rows);
    QList<core::ProjectorNode> nodes;
    for (int i = 0; i < count; ++i) {
        core::ProjectorNode node;
        node.id = u"p"_s + QString::number(i);
        node.name = u"PT-RZ"_s + QString::number(100 + i);
        node.ipAddress = u"127.0.%1.%2"_s.arg(10 + i / 250).arg(i % 250 + 1);
        node.port = 1;
        node.x = double(i % columns) * dx;
        node.y = double(i / columns) * dy;
        node.groupId = i % 3 ? std::optional<QString>(u"g"_s + QString::number(i % 12)) : std::nullopt;
        node.connectionStatus = i % 7 == 0 ? core::ConnectionStatus::offline : core::ConnectionStatus::connected;
        node.powerStatus = i % 3 ? core::PowerStatus::on : core::PowerStatus::standby;
        node.shutterStatus = i % 4 ? core::ShutterStatus::open : core::ShutterStatus::closed;
        node.errors = i % 11 == 0 ? u"LAMP"_s : u"NO ERRORS"_s;
        nodes.append(node);
    }
    return nodes;
}

QList<core::ProjectorGroup> groups()
{
    QList<core::ProjectorGroup> list;
    for (int g = 0; g < 12; ++g) {
        core::ProjectorGroup group;
        group.id = u"g"_s + QString::number(g);
        group.name = u"Group "_s + QString::number(g + 1);
        group.color = 0xFF000000u | (quint32(g) * 2654435761u >> 8);
        list.append(group);
    }
    return list;
}

void sendMouse(QWidget *viewport, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, at, viewport->mapToGlobal(at), button, held, {});
    QApplication::sendEvent(viewport, &event);
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget *watched) { watched->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Runs the event loop until the widget has painted once more; false when it never did.
bool runUntilPainted(const PaintCounter &counter)
{
    const int before = counter.paints;
    for (int turn = 0; turn < 1000 && counter.paints == before; ++turn)
        QCoreApplication::processEvents();
    return counter.paints != before;
}

double ms(qint64 ns)
{
    return double(ns) / 1e6;
}

// The longest event deliveries of a step (receiver's class and event type, UI thread CPU): what
// is left of the step's figure beside them is the loop's own work and the kernel's.
void printDeliveries(const char *which, const std::vector<bench::TimedApplication::Delivery> &deliveries)
{
    std::printf("    %s's longest event deliveries:", which);
    for (const auto &delivery : deliveries)
        std::printf(" %s %.1f ms;", qPrintable(delivery.what), delivery.ms);
    std::printf("\n");
}

// The paints that follow until every card in sight is drawn: how many, their UI thread CPU in all
// and the most of one (each a turn of its own).
struct Drawing {
    int paints = 0;
    double totalMs = 0;
    double longestMs = 0;
};

Drawing runUntilDrawn(const shell::ProjectorCanvas &canvas, const PaintCounter &counter)
{
    Drawing drawing;
    while (canvas.cardsLeftToDraw() > 0 && drawing.paints < 1000) {
        const qint64 start = bench::threadCpuNs();
        if (!runUntilPainted(counter))
            break;
        const double spent = ms(bench::threadCpuNs() - start);
        ++drawing.paints;
        drawing.totalMs += spent;
        drawing.longestMs = std::max(drawing.longestMs, spent);
    }
    return drawing;
}

} // namespace

int main(int argc, char **argv)
{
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
    bench::spin(300);
    // The whole screen, as an operator's window on a full-HD display.
    window.setWindowState(Qt::WindowMaximized);
    bench::spin(300);
    auto *providers = window.findChild<core::Providers *>();
    auto *canvas = window.findChild<shell::ProjectorCanvas *>();
    if (!providers || !canvas || !window.isVisible()) {
        std::fprintf(stderr, "no main window\n");
        return 1;
    }
    core::WorkspaceNotifier &store = providers->workspaceProvider();
    providers->projectorService().restartPolling(3600); // nothing but what is measured here
    store.setGroups(groups());
    QWidget *viewport = canvas->viewport();
    std::printf("canvas in the main window %dx%d, its view %dx%d\n", window.width(), window.height(),
        viewport->width(), viewport->height());

    QImage target(viewport->size(), QImage::Format_ARGB32_Premultiplied);
    QImage full(viewport->size(), QImage::Format_ARGB32_Premultiplied);
    full.fill(Qt::darkGray);
    const double baseline = bench::medianMs(200, [&] {
        QPainter painter(&target);
        painter.drawImage(0, 0, full);
    });
    const auto render = [&] {
        QPainter painter(&target);
        canvas->paintViewport(painter, viewport->rect());
    };
    std::printf("  baseline (one blit of the view)        %7.3f ms\n", baseline);
    bool allMet = true;
    const auto verdict = [&allMet](bool met) {
        allMet = allMet && met;
        return met ? "met" : "NOT MET";
    };

    PaintCounter painted(viewport);
    bench::FixedWorkWitness witness;
    // What of a step ran while the UI thread's processor did not tick: the host's, not the canvas's.
    const bench::UntickedCpu unticked;
    for (const int count : { 500, 1000, 2000 }) {
        const bench::MachineLoad load;
        const QList<core::ProjectorNode> nodes = venue(count);
        store.setProjectors({});
        bench::spin(100);
        canvas->setZoom(0.5); // every card in sight, so every card is drawn
        // The list given to the store, then the turn that tells every view.
        qint64 cpu = bench::threadCpuNs();
        store.setProjectors(nodes);
        const qint64 setCall = bench::threadCpuNs() - cpu;
        cpu = bench::threadCpuNs();
        store.flushChanges();
        const qint64 told = bench::threadCpuNs() - cpu;
        cpu = bench::threadCpuNs();
        runUntilPainted(painted);
        const qint64 firstPaint = bench::threadCpuNs() - cpu;
        const Drawing rest = runUntilDrawn(*canvas, painted);
        const double longestPaint = std::max(ms(firstPaint), rest.longestMs);
        std::printf("%d projectors:\n", count);
        std::printf("  setProjectors: the call %.2f ms, telling every view %.2f ms, the first paint %.2f ms (UI "
                    "thread CPU); every card drawn after %d paints more, %.2f ms in all, the longest paint %.2f ms   "
                    "[target: none over %.0f ms: %s]\n",
            ms(setCall), ms(told), ms(firstPaint), rest.paints, ms(firstPaint) + rest.totalMs, longestPaint,
            worstStepTargetMs, verdict(longestPaint <= worstStepTargetMs));
        const double repaint50 = bench::medianMs(50, render);
        canvas->setZoom(1.0);
        canvas->horizontalScrollBar()->setValue(0);
        canvas->verticalScrollBar()->setValue(0);
        runUntilPainted(painted);
        const Drawing zoomed = runUntilDrawn(*canvas, painted);
        const double repaint100 = bench::medianMs(50, render);
        std::printf("  repaint at zoom 0.5 %.3f ms (%.1fx baseline), at zoom 1.0 %.3f ms (%.1fx baseline); the cards "
                    "drawn at zoom 1.0 over %d paints, the longest %.2f ms   [target: none over %.0f ms: %s]\n",
            repaint50, repaint50 / baseline, repaint100, repaint100 / baseline, zoomed.paints, zoomed.longestMs,
            worstStepTargetMs, verdict(zoomed.longestMs <= worstStepTargetMs));

        // Every card selected and drawn so (the drag is measured, not the drawing of the selection);
        // the pointer takes the first card and moves a few pixels a step.
        store.selectAll();
        bench::spin(100);
        runUntilDrawn(*canvas, painted);
        const QPointF grab = canvas->canvasToViewport(QPointF(nodes.first().x + 60, nodes.first().y + 50));
        std::vector<double> steps;
        std::vector<double> firstMoves;
        std::vector<double> roundMedians;
        // Steps over the target, and of those the ones during which the fixed work on the witness
        // thread was charged at least half as much: a machine that takes the processor away
        // without reporting it charges the time to whichever thread was running.
        int overTarget = 0;
        int overTargetWitnessed = 0;
        int overTargetOwn = 0;
        double witnessWorst = 0;
        double slowestOwn = 0;
        double firstOwn = 0;
        // The step's own work: its CPU time less what ran unticked.
        const auto tally = [&](double spent, qint64 fromCpuNs, qint64 toCpuNs) {
            const double own = spent - unticked.untickedMs(fromCpuNs, toCpuNs);
            if (spent > worstStepTargetMs) {
                ++overTarget;
                overTargetWitnessed += witness.worstPieceMs() >= spent / 2;
                overTargetOwn += own > worstStepTargetMs;
            }
            witnessWorst = std::max(witnessWorst, witness.worstPieceMs());
            return own;
        };
        double slowestWait = 0;
        std::vector<bench::TimedApplication::Delivery> slowestDeliveries;
        std::vector<bench::TimedApplication::Delivery> firstDeliveries;
        double slowest = 0;
        bool delivered = true;
        double firstStep = 0;
        for (int round = 0; round < dragRounds; ++round) {
            // The press and the first move that starts the drag, to the paint.
            application.record(true);
            witness.clear();
            const qint64 start = bench::threadCpuNs();
            sendMouse(viewport, QEvent::MouseButtonPress, grab, Qt::LeftButton, Qt::LeftButton);
            sendMouse(viewport, QEvent::MouseMove, grab + QPointF(10, 0), Qt::NoButton, Qt::LeftButton);
            runUntilPainted(painted);
            const qint64 end = bench::threadCpuNs();
            const double first = ms(end - start);
            firstMoves.push_back(first);
            firstOwn = std::max(firstOwn, tally(first, start, end));
            if (first > firstStep) {
                firstStep = first;
                firstDeliveries = application.longest(3);
            }
            std::vector<double> roundSteps;
            for (int step = 1; step <= stepsPerRound; ++step) {
                const qint64 wait = bench::runQueueWaitNs();
                application.record(true);
                witness.clear();
                const qint64 start = bench::threadCpuNs();
                sendMouse(viewport, QEvent::MouseMove, grab + QPointF(10 + step % 30, step % 17), Qt::NoButton,
                    Qt::LeftButton);
                delivered = runUntilPainted(painted) && delivered;
                const qint64 end = bench::threadCpuNs();
                const double spent = ms(end - start);
                roundSteps.push_back(spent);
                slowestOwn = std::max(slowestOwn, tally(spent, start, end));
                if (spent > slowest) {
                    slowest = spent;
                    slowestWait = ms(bench::runQueueWaitNs() - wait);
                    slowestDeliveries = application.longest(3);
                }
            }
            application.record(false);
            sendMouse(viewport, QEvent::MouseButtonRelease, grab, Qt::LeftButton, Qt::NoButton);
            bench::spin(50);
            roundMedians.push_back(bench::spreadOf(roundSteps).median);
            steps.insert(steps.end(), roundSteps.begin(), roundSteps.end());
        }
        if (!delivered) {
            std::fprintf(stderr, "a drag step was never painted\n");
            return 1;
        }
        const bench::Spread spread = bench::spreadOf(steps);
        const bench::Spread medians = bench::spreadOf(roundMedians);
        std::sort(steps.begin(), steps.end());
        const double p99 = steps[std::size_t(0.99 * double(steps.size() - 1))];
        QString firstFigures;
        for (const double first : firstMoves)
            firstFigures += (firstFigures.isEmpty() ? u""_s : u" / "_s) + QString::number(first, 'f', 2);
        std::printf("  the press and first move of a drag of all %d selected, to the paint: %s ms in %d rounds, the "
                    "most %.2f ms, the most of its own %.2f ms   [target <= %.0f ms: %s]\n",
            count, qPrintable(firstFigures), dragRounds, firstStep, firstOwn, worstStepTargetMs,
            verdict(count < 2000 || firstOwn <= worstStepTargetMs));
        std::printf("  drag step of all %d selected, %d rounds of %d steps (UI thread CPU from the move to the paint):\n"
                    "    median %.2f ms (round medians %.2f / %.2f / %.2f)   [target <= %.0f ms: %s]\n"
                    "    p99 %.2f ms, slowest %.2f ms, slowest of its own %.2f ms   [target: none over %.0f ms: %s]; "
                    "the slowest step's thread waited %.2f ms for a CPU\n",
            count, dragRounds, stepsPerRound, spread.median, medians.min, medians.median, medians.max,
            medianStepTargetMs, verdict(count < 2000 || spread.median <= medianStepTargetMs), p99, spread.max,
            slowestOwn, worstStepTargetMs, verdict(count < 2000 || slowestOwn <= worstStepTargetMs), slowestWait);
        printDeliveries("the longest first move", firstDeliveries);
        printDeliveries("the slowest step", slowestDeliveries);
        std::printf("    first moves and steps over %.0f ms: %d of %d, %d of them still over it without what ran while "
                    "the UI thread's processor did not tick; %d while the same %.2f ms of work on a thread of its own "
                    "was charged at least half as much (the most it was charged in all: %.2f ms)\n",
            worstStepTargetMs, overTarget, dragRounds * (stepsPerRound + 1), overTargetOwn, overTargetWitnessed,
            witness.pieceMs(), witnessWorst);
        std::printf("  %s\n", qPrintable(load.text()));
    }
    std::printf("targets at 2,000 projectors: %s\n", allMet ? "all met" : "NOT ALL MET");
    return 0;
}
