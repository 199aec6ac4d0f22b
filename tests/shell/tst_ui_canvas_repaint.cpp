// What the canvas asks the window to paint when many cards change in one turn: the paint that
// follows covers them with one rectangle, not a region of one box per card, whose unions alone
// would take a drag step of hundreds of cards past what the operator feels as smooth. And when
// every card must be drawn anew, the drawing is spread over paints, which end in the same picture.

#include "shell/ui/projector_canvas.h"
#include "tests/support/canvas_fixture.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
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
    void oneChangedCardPaintsOnlyItsPlace_data();
    void oneChangedCardPaintsOnlyItsPlace();
    void drawingIsSpreadOverPaints_data();
    void drawingIsSpreadOverPaints();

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

void TestCanvasRepaint::oneChangedCardPaintsOnlyItsPlace_data()
{
    QTest::addColumn<QString>("edit");
    QTest::newRow("a status read") << u"status"_s;
    QTest::newRow("a removal") << u"remove"_s;
    QTest::newRow("a deletion of the selection") << u"delete"_s;
    QTest::newRow("the redo of a removal") << u"redo"_s;
    QTest::newRow("the undo of a removal") << u"undo"_s;
}

// The card's place is painted, not the whole view: where it changed, came back, or was once it went.
void TestCanvasRepaint::oneChangedCardPaintsOnlyItsPlace()
{
    QFETCH(QString, edit);
    core::WorkspaceNotifier &store = m_fixture->store;
    if (edit == u"delete"_s) {
        store.selectOnTap(u"p7"_s, false);
        settle();
    } else if (edit == u"redo"_s || edit == u"undo"_s) {
        store.removeProjector(u"p7"_s);
        if (edit == u"redo"_s)
            store.undo();
        settle();
    }
    PaintLog log(m_canvas->viewport());
    if (edit == u"status"_s) {
        store.updateProjector(u"p7"_s, [](core::ProjectorNode n) {
            n.connectionStatus = core::ConnectionStatus::connected;
            return n;
        });
    } else if (edit == u"remove"_s) {
        store.removeProjector(u"p7"_s);
    } else if (edit == u"delete"_s) {
        store.deleteSelectedProjectors();
    } else if (edit == u"redo"_s) {
        store.redo();
    } else {
        store.undo();
    }
    settle();
    QCOMPARE(store.find(u"p7"_s) == nullptr, edit != u"status"_s && edit != u"undo"_s);
    QVERIFY(log.paints > 0);
    const QSize view = m_canvas->viewport()->size();
    QVERIFY(log.area.width() * log.area.height() * 10 < view.width() * view.height());
    QVERIFY(log.area.contains(m_canvas->canvasToViewport(QPointF(40 + 260 + 60, 40 + 220 + 50)).toPoint()));
}

void TestCanvasRepaint::drawingIsSpreadOverPaints_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("another zoom") << u"zoom"_s;
    QTest::newRow("a new list") << u"list"_s;
    QTest::newRow("the selection of every card") << u"select"_s;
}

void TestCanvasRepaint::drawingIsSpreadOverPaints()
{
    QFETCH(QString, change);
    constexpr int perPaint = 4;
    constexpr int cards = columns * rows;
    m_canvas->setDrawBudget({ perPaint, std::chrono::nanoseconds(0) });
    core::WorkspaceNotifier &store = m_fixture->store;
    if (change == u"zoom"_s) {
        m_canvas->setZoom(0.6);
    } else if (change == u"list"_s) {
        QList<core::ProjectorNode> nodes;
        for (int i = 0; i < cards; ++i)
            nodes.append(testing::canvasNode(u"q"_s + QString::number(i), 60 + (i % columns) * 250, 50 + (i / columns) * 210));
        store.setProjectors(nodes);
    } else {
        store.selectAll();
    }
    store.flushChanges();
    QWidget *viewport = m_canvas->viewport();
    PaintLog log(viewport);
    const auto picture = [](ProjectorCanvas &canvas) {
        QImage image(canvas.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        canvas.paintViewport(painter, canvas.viewport()->rect());
        return image;
    };
    QList<int> left;
    QList<QRect> painted;
    QImage midway;
    for (int turn = 0; turn < 100 && (left.isEmpty() || left.last() > 0); ++turn) {
        const int before = log.paints;
        log.area = {};
        QApplication::processEvents();
        if (log.paints == before)
            continue;
        left.append(m_canvas->cardsLeftToDraw());
        painted.append(log.area);
        if (midway.isNull()) {
            // What the window shows now, without drawing a card more.
            m_canvas->setDrawBudget({ 0, std::chrono::nanoseconds(0) });
            midway = picture(*m_canvas);
            m_canvas->setDrawBudget({ perPaint, std::chrono::nanoseconds(0) });
        }
    }
    // The first paint draws a few cards; each turn after it a few more, from the top of the view
    // down, painting the band they cover, until every card is drawn.
    QVERIFY(!left.isEmpty());
    QCOMPARE(left.first(), cards - perPaint);
    QCOMPARE(left.last(), 0);
    QVERIFY(left.size() > 2);
    const QRect view = viewport->rect();
    for (qsizetype i = 1; i < left.size(); ++i) {
        QVERIFY(left.at(i) < left.at(i - 1));
        QVERIFY(left.at(i - 1) - left.at(i) <= 2 * perPaint);
        QVERIFY(painted.at(i).height() < view.height());
    }

    // The same picture as a canvas that drew every card at once.
    ProjectorCanvas whole(store, m_opener);
    whole.setDrawBudget({ cards, std::chrono::nanoseconds(0) });
    whole.resize(m_canvas->size());
    whole.show();
    QVERIFY(QTest::qWaitForWindowExposed(&whole));
    whole.setZoom(m_canvas->zoom());
    whole.horizontalScrollBar()->setValue(m_canvas->horizontalScrollBar()->value());
    whole.verticalScrollBar()->setValue(m_canvas->verticalScrollBar()->value());
    const QImage atOnce = picture(whole);
    QCOMPARE(whole.cardsLeftToDraw(), 0);
    const QImage spread = picture(*m_canvas);
    QCOMPARE(spread, atOnce);
    // Midway, a card not drawn yet stood where it stands, as a card, never as a hole in the grid.
    for (const core::ProjectorNode &node : store.state()) {
        const QPoint body = m_canvas->canvasToViewport(QPointF(node.x + 100, node.y + 38)).toPoint();
        if (spread.rect().contains(body))
            QCOMPARE(midway.pixel(body), spread.pixel(body));
    }
}

QTEST_MAIN(TestCanvasRepaint)
#include "tst_ui_canvas_repaint.moc"
