// Prints two figures of the adjustment dialogs, each against a floor from the same run:
// - the colour dialog, from opening to every value shown, against its 18 queries each made alone:
//   a projector takes one exchange at a time, so the whole read should cost little more than
//   their sum (once the program knows the projector's login; at the first contact one query goes
//   first); the 18 queries through the link without the dialog tell the network's share from the
//   dialog's own;
// - one drag step of the corner canvas (moving four handles and repainting), against one blit
//   of an image of the canvas's size.
// The simulated projector answers after a delay like a real one on a venue network.

#include "bench/common/lateness_probe.h"
#include "l10n/app_localizations.h"
#include "panels/adjustment_link.h"
#include "panels/color_adjust.h"
#include "panels/color_adjust_session.h"
#include "panels/corner_drag.h"
#include "panels/ui/color_adjust_dialog.h"
#include "panels/ui/corner_drag_canvas.h"
#include "sim/projector/fake_projector.h"
#include "sim/projector/simulated_projector.h"
#include "tests/support/workspace_harness.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr auto projectorLatency = 40ms;
constexpr int openRuns = 11;
constexpr int dragSteps = 400;

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

double elapsedMs(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e6;
}

// The queries of the read, each made alone and timed as the median of a few tries: the slowest,
// and all of them one after another.
struct SingleQueries {
    double slowest = 0;
    double sum = 0;
};

SingleQueries singleQueriesMs(const core::ProjectorNode &node)
{
    const core::ProjectorLink link(testing::quickLinkTimeouts());
    SingleQueries single;
    for (const QString &query : panels::colorReadBackQueries()) {
        QList<double> times;
        for (int run = 0; run < 3; ++run) {
            QElapsedTimer timer;
            timer.start();
            QCoro::waitFor(link.queryValue(node.ipAddress, node.port, node.login, node.password, query));
            times.append(elapsedMs(timer));
        }
        single.slowest = std::max(single.slowest, median(times));
        single.sum += median(times);
    }
    return single;
}

// The same queries through the dialog's link, without a dialog: what the network part of the
// open costs. The link's memory knows the projector's login from a first read.
double allQueriesMs(const core::ProjectorNode &node)
{
    const auto logins = std::make_shared<core::ntcontrol::DigestCaseMemory>();
    QCoro::waitFor(panels::AdjustmentLink(node, core::ProjectorLink(testing::quickLinkTimeouts(), logins))
                       .queryAll(panels::colorReadBackQueries()));
    QList<double> times;
    for (int run = 0; run < openRuns; ++run) {
        const panels::AdjustmentLink link(node, core::ProjectorLink(testing::quickLinkTimeouts(), logins));
        QElapsedTimer timer;
        timer.start();
        QCoro::waitFor(link.queryAll(panels::colorReadBackQueries()));
        times.append(elapsedMs(timer));
    }
    return median(times);
}

struct OpenTime {
    double wallMs = 0;
    double uiCpuMs = 0; // what the UI thread itself spent
};

// `logins`: the program's memory of each projector's login, which every link shares; a fresh
// one knows nothing yet, as at the first contact with a projector.
OpenTime colourDialogOpen(
    const core::ProjectorNode &node, const std::shared_ptr<core::ntcontrol::DigestCaseMemory> &logins)
{
    const qint64 cpuBefore = bench::threadCpuNs();
    QElapsedTimer timer;
    timer.start();
    auto dialog = std::make_unique<panels::ColorAdjustDialog>(node, core::ProjectorLink(testing::quickLinkTimeouts(), logins));
    dialog->show();
    while (dialog->session().state().isLoading)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // The values are shown once the page that holds them has been laid out and painted.
    QImage frame(dialog->size(), QImage::Format_ARGB32_Premultiplied);
    static_cast<QWidget *>(dialog.get())->render(&frame);
    return { elapsedMs(timer), (bench::threadCpuNs() - cpuBefore) / 1e6 };
}

// The projector answers from a thread of its own, as a real one answers from its own box: the
// figures are the dialog's work and the network's wait, not the simulator's.
class ProjectorThread {
public:
    ProjectorThread()
    {
        m_context.moveToThread(&m_thread);
        m_thread.start();
        QMetaObject::invokeMethod(
            &m_context,
            [this] {
                m_fake = std::make_unique<testing::FakeProjector>();
                m_fake->listen();
                auto simulated = std::make_shared<testing::SimulatedProjector>(2);
                m_fake->setResponder([simulated](const QString &command) { return simulated->reply(command); });
                m_fake->setDelay(testing::FakeProjector::Step::reply, projectorLatency);
                m_node = testing::projectorNodeFor(*m_fake, u"p"_s, core::ConnectionStatus::connected);
            },
            Qt::BlockingQueuedConnection);
    }
    ~ProjectorThread()
    {
        QMetaObject::invokeMethod(&m_context, [this] { m_fake.reset(); }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    const core::ProjectorNode &node() const { return m_node; }

private:
    QThread m_thread;
    QObject m_context; // lives in the projector's thread
    std::unique_ptr<testing::FakeProjector> m_fake;
    core::ProjectorNode m_node;
};

void colourReadBack()
{
    ProjectorThread projector;
    const core::ProjectorNode node = projector.node();
    const SingleQueries single = singleQueriesMs(node);
    const double together = allQueriesMs(node);
    // The first one also loads fonts and styles; it leaves the memory knowing the projector's
    // login, as the status poll does in the program.
    const auto logins = std::make_shared<core::ntcontrol::DigestCaseMemory>();
    colourDialogOpen(node, logins);
    QList<double> opens;
    QList<double> firstContacts;
    QList<double> cpu;
    for (int run = 0; run < openRuns; ++run) {
        const OpenTime time = colourDialogOpen(node, logins);
        opens.append(time.wallMs);
        cpu.append(time.uiCpuMs);
        firstContacts.append(colourDialogOpen(node, std::make_shared<core::ntcontrol::DigestCaseMemory>()).wallMs);
    }
    const double open = median(opens);
    const double firstContact = median(firstContacts);
    std::printf("colour dialog, 18 queries, projector answering after %lld ms\n",
        static_cast<long long>(projectorLatency.count()));
    std::printf("  slowest single query alone       %7.2f ms\n", single.slowest);
    std::printf("  the 18 alone, one after another  %7.2f ms\n", single.sum);
    std::printf("  all 18 through the link, no dialog %5.2f ms  %5.2fx the 18 alone\n", together,
        together / single.sum);
    std::printf("  open to every value shown        %7.2f ms  %5.2fx the 18 alone  (target <= 1.2x)\n", open,
        open / single.sum);
    std::printf("  of which the UI thread's own work %6.2f ms\n", median(cpu));
    // Nothing known of the login yet: one query learns it before the others go.
    std::printf("  open at the first contact         %6.2f ms  %5.2fx the 18 alone\n", firstContact,
        firstContact / single.sum);
}

void cornerDragStep()
{
    panels::CornerGeometry geometry;
    panels::CornerDragCanvas canvas(
        geometry, {}, [](QList<panels::GeometryPair>) -> QCoro::Task<void> { co_return; });
    canvas.resize(int(panels::cornerCanvasWidth), int(panels::cornerCanvasHeight));
    canvas.ensurePolished();
    QImage frame(canvas.size(), QImage::Format_ARGB32_Premultiplied);
    QImage picture(canvas.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);

    QList<double> blits;
    for (int i = 0; i < dragSteps; ++i) {
        QElapsedTimer timer;
        timer.start();
        QPainter painter(&frame);
        painter.drawImage(0, 0, picture);
        painter.end();
        blits.append(elapsedMs(timer));
    }

    auto &controller = canvas.controller();
    for (panels::Corner corner : panels::corners)
        controller.tapHandle(corner, true);
    const QPointF start(240, 150);
    controller.startDrag(panels::Corner::ul, true, start);
    QList<double> steps;
    for (int i = 0; i < dragSteps; ++i) {
        // Back and forth inside the boxes, so every step moves every handle.
        const double offset = (i % 40) - 20;
        QElapsedTimer timer;
        timer.start();
        controller.updateDrag(start + QPointF(offset, offset / 2), 1.0);
        canvas.render(&frame);
        steps.append(elapsedMs(timer));
    }
    controller.endDrag();
    const double blit = median(blits);
    const double step = median(steps);
    std::printf("corner canvas, %dx%d, four handles dragged\n", canvas.width(), canvas.height());
    std::printf("  baseline (one blit of the canvas) %7.3f ms\n", blit);
    std::printf("  one drag step, moved and repainted %6.3f ms  %6.1fx baseline  (target < 4 ms)\n", step,
        step / blit);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    l10n::LocalizationScope scope(l10n::AppLocale { u"en"_s, {}, {} });
    colourReadBack();
    cornerDragStep();
    return 0;
}
