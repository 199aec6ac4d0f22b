// What the canvas asks the window to paint when many cards change in one turn: the paint that
// follows covers them with one rectangle, not a region of one box per card, whose unions alone
// would take a drag step of hundreds of cards past what the operator feels as smooth.

#include "shell/ui/projector_canvas.h"
#include "tests/support/canvas_fixture.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QTest>

using namespace Qt::StringLiterals;
using shell::ProjectorCanvas;

namespace {

// The paint events a widget receives, the most rectangles one of them covered, and the area
// around all they covered.
class PaintLog : public QObject {
public:
    explicit PaintLog(QWidget *watched) { watched->installEventFilter(this); }
    int paints = 0;
    int mostRects = 0;
    QRect area;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            const QRegion &region = static_cast<QPaintEvent *>(event)->region();
            ++paints;
            mostRects = qMax(mostRects, region.rectCount());
            area |= region.boundingRect();
        }
        return false;
    }
};

void mouse(QWidget *viewport, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, at, viewport->mapToGlobal(at), button, buttons, {});
    QApplication::sendEvent(viewport, &event);
}

constexpr int columns = 6;
constexpr int rows = 5;

} // namespace

class TestCanvasRepaint : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void manyChangedCardsPaintOnce_data();
    void manyChangedCardsPaintOnce();
    void oneChangedCardPaintsOnlyItsPlace();

private:
    void settle();

    std::unique_ptr<testing::WorkspaceFixture> m_fixture;
    testing::RecordingUrlOpener m_opener;
    std::unique_ptr<ProjectorCanvas> m_canvas;
};

void TestCanvasRepaint::init()
{
    m_fixture = std::make_unique<testing::WorkspaceFixture>();
    QList<core::ProjectorNode> nodes;
    // Cards spread over the view with gaps between them, so that their boxes cannot merge into
    // a few bands of a region by themselves.
    for (int i = 0; i < columns * rows; ++i)
        nodes.append(
            testing::canvasNode(u"p"_s + QString::number(i), 40 + (i % columns) * 260, 40 + (i / columns) * 220));
    m_fixture->store.setProjectors(nodes);
    m_canvas = std::make_unique<ProjectorCanvas>(m_fixture->store, m_opener);
    m_canvas->resize(1000, 800);
    m_canvas->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_canvas.get()));
    m_canvas->setZoom(0.5); // every card in view
    settle();
}

void TestCanvasRepaint::cleanup()
{
    m_canvas.reset();
    m_fixture.reset();
}

// Delivers what is pending: the store's change, then the paint it asked for.
void TestCanvasRepaint::settle()
{
    m_fixture->store.flushChanges();
    QApplication::processEvents();
    QApplication::processEvents();
}

void TestCanvasRepaint::manyChangedCardsPaintOnce_data()
{
    QTest::addColumn<bool>("drag");
    QTest::newRow("drag of the whole selection") << true;
    QTest::newRow("a status change of every card") << false;
}

void TestCanvasRepaint::manyChangedCardsPaintOnce()
{
    QFETCH(bool, drag);
    core::WorkspaceNotifier &store = m_fixture->store;
    QWidget *viewport = m_canvas->viewport();
    PaintLog log(viewport);
    if (drag) {
        store.selectAll();
        settle();
        const QPointF grab = m_canvas->canvasToViewport(QPointF(100, 90));
        mouse(viewport, QEvent::MouseButtonPress, grab, Qt::LeftButton, Qt::LeftButton);
        for (int step = 1; step <= 3; ++step) {
            mouse(viewport, QEvent::MouseMove, grab + QPointF(12 * step, 7 * step), Qt::NoButton, Qt::LeftButton);
            settle();
        }
        mouse(viewport, QEvent::MouseButtonRelease, grab + QPointF(36, 21), Qt::LeftButton, Qt::NoButton);
        QCOMPARE_NE(store.projector(u"p0"_s)->x, 40.0); // the cards did move
    } else {
        for (const auto &node : store.state()) {
            store.updateProjector(node.id, [](core::ProjectorNode n) {
                n.connectionStatus = core::ConnectionStatus::connected;
                n.powerStatus = core::PowerStatus::on;
                return n;
            });
        }
    }
    settle();
    QVERIFY(log.paints > 0);
    QCOMPARE(log.mostRects, 1);
}

void TestCanvasRepaint::oneChangedCardPaintsOnlyItsPlace()
{
    PaintLog log(m_canvas->viewport());
    m_fixture->store.updateProjector(u"p7"_s, [](core::ProjectorNode n) {
        n.connectionStatus = core::ConnectionStatus::connected;
        return n;
    });
    settle();
    QVERIFY(log.paints > 0);
    // The card's place, not the whole view.
    const QSize view = m_canvas->viewport()->size();
    QVERIFY(log.area.width() * log.area.height() * 10 < view.width() * view.height());
    QVERIFY(log.area.contains(m_canvas->canvasToViewport(QPointF(40 + 260 + 60, 40 + 220 + 50)).toPoint()));
}

QTEST_MAIN(TestCanvasRepaint)
#include "tst_ui_canvas_repaint.moc"
