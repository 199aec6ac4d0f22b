// Prints how long the canvas takes for what the operator feels: opening a project of 500
// projectors, repainting a full window at zoom 1.0 and 0.5, and one step of dragging all
// 500 cards: the pointer moves, the store's change reaches the canvas on the next turn of the
// event loop and the window paints what it was asked to. Each figure is also given against a
// baseline from the same run: one blit of a full-window image, the least any repaint must cost.

#include "bench/common/median_time.h"
#include "shell/ui/projector_canvas.h"
#include "tests/support/canvas_fixture.h"
#include "runner/event_dispatcher.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;

using bench::medianMs;

namespace {

constexpr int projectorCount = 500;
const QSize window(1920, 1080);

QList<core::ProjectorNode> venue()
{
    QList<core::ProjectorNode> nodes;
    for (int i = 0; i < projectorCount; ++i) {
        auto node = testing::canvasNode(
            u"p"_s + QString::number(i), (i % 20) * 140, (i / 20) * 115, u"PT-RZ"_s + QString::number(100 + i));
        node.connectionStatus = i % 7 == 0 ? core::ConnectionStatus::offline : core::ConnectionStatus::connected;
        node.powerStatus = i % 3 ? core::PowerStatus::on : core::PowerStatus::standby;
        node.shutterStatus = i % 4 ? core::ShutterStatus::open : core::ShutterStatus::closed;
        node.errors = i % 11 == 0 ? u"LAMP"_s : u"NO ERRORS"_s;
        nodes.append(node);
    }
    return nodes;
}

void moveMouse(QWidget *viewport, QPointF to)
{
    QMouseEvent event(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &event);
}

// Counts the paint events a widget receives and what they covered.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget *watched) { watched->installEventFilter(this); }
    int paints = 0;
    qsizetype rects = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            rects += static_cast<QPaintEvent *>(event)->region().rectCount();
        }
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

} // namespace

int main(int argc, char **argv)
{
    // The event dispatcher the program runs on.
    runner::chooseEventDispatcher();
    QApplication app(argc, argv);
    testing::WorkspaceFixture fixture;
    testing::RecordingUrlOpener opener;
    const auto nodes = venue();

    QImage target(window, QImage::Format_ARGB32_Premultiplied);
    const auto render = [&](shell::ProjectorCanvas &canvas) {
        QPainter painter(&target);
        canvas.paintViewport(painter, canvas.viewport()->rect());
    };

    QImage full(window, QImage::Format_ARGB32_Premultiplied);
    full.fill(Qt::darkGray);
    const double baseline = medianMs(200, [&] {
        QPainter painter(&target);
        painter.drawImage(0, 0, full);
    });

    // Scene build: the project arrives, the canvas lays it out and draws every card once.
    std::unique_ptr<shell::ProjectorCanvas> canvas;
    const double build = medianMs(5, [&] {
        canvas.reset();
        fixture.store.setProjectors({});
        canvas = std::make_unique<shell::ProjectorCanvas>(fixture.store, opener);
        canvas->resize(window);
        canvas->show();
        fixture.store.setProjectors(nodes);
        canvas->setZoom(0.5); // every card on screen, so every card is drawn
        render(*canvas);
        canvas->setZoom(1.0);
    });
    QApplication::processEvents();

    canvas->horizontalScrollBar()->setValue(0);
    canvas->verticalScrollBar()->setValue(0);
    render(*canvas);
    const double repaint100 = medianMs(100, [&] { render(*canvas); });
    canvas->setZoom(0.5);
    const double firstRepaint50 = medianMs(1, [&] { render(*canvas); });
    const double repaint50 = medianMs(100, [&] { render(*canvas); });

    // One drag step: all 500 selected, the pointer moves by a few pixels, the store moves
    // every card and the canvas repaints.
    fixture.store.selectAll();
    QWidget *viewport = canvas->viewport();
    const QPointF grab = canvas->canvasToViewport(QPointF(60, 50));
    {
        QMouseEvent press(
            QEvent::MouseButtonPress, grab, viewport->mapToGlobal(grab), Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &press);
        moveMouse(viewport, grab + QPointF(10, 0)); // past the drag threshold
    }
    runUntilPainted(PaintCounter(viewport)); // the press and the first move
    PaintCounter painted(viewport);
    int step = 0;
    bool delivered = true;
    const double drag = medianMs(60, [&] {
        ++step;
        moveMouse(viewport, grab + QPointF(10 + (step % 30), step % 17));
        delivered = runUntilPainted(painted) && delivered;
    });
    if (!delivered) {
        std::fprintf(stderr, "a drag step was never painted\n");
        return 1;
    }

    std::printf("canvas, %d projectors, %dx%d view\n", projectorCount, window.width(), window.height());
    std::printf("  baseline (one full-view blit)    %7.3f ms\n", baseline);
    const auto line = [&](const char *what, double ms, double target) {
        std::printf("  %-32s %7.3f ms  %6.1fx baseline  (target < %.0f ms)\n", what, ms, ms / baseline, target);
    };
    line("scene build", build, 100);
    line("repaint at zoom 1.0", repaint100, 4);
    line("first repaint at zoom 0.5", firstRepaint50, 100);
    line("repaint at zoom 0.5", repaint50, 8);
    line("drag step, 500 selected", drag, 5);
    std::printf("  (a drag step: the move, the store's change delivered on the next turn and painted; %.1f paint "
                "events and %.1f painted rectangles per step)\n",
        double(painted.paints) / step, double(painted.rects) / step);
    return 0;
}
