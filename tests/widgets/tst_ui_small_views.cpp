#include "widgets/compact_icon_button.h"
#include "widgets/hover_tooltip.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using widgets::HoverTooltip;

class TestSmallViews : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void bubblePosition_data();
    void bubblePosition();
    void tooltipShowsOnceAndHides();
    void compactButtonWithoutAction();
};

void TestSmallViews::bubblePosition_data()
{
    QTest::addColumn<QPoint>("target");
    QTest::addColumn<QSize>("bubble");
    QTest::addColumn<QRect>("expected");
    // overlay 400 wide, target 28 x 28
    QTest::newRow("centred above") << QPoint(186, 100) << QSize(60, 20) << QRect(170, 74, 60, 20);
    QTest::newRow("near the left edge") << QPoint(4, 100) << QSize(60, 20) << QRect(8, 74, 60, 20);
    QTest::newRow("near the right edge") << QPoint(390, 100) << QSize(60, 20) << QRect(400 - 60 - 8, 74, 60, 20);
    QTest::newRow("at the top: goes above, not below") << QPoint(186, 0) << QSize(60, 20) << QRect(170, -26, 60, 20);
    QTest::newRow("wider than the overlay") << QPoint(186, 100) << QSize(900, 20) << QRect(8, 74, 384, 20);
}

void TestSmallViews::bubblePosition()
{
    QFETCH(QPoint, target);
    QFETCH(QSize, bubble);
    QFETCH(QRect, expected);
    QCOMPARE(widgets::tooltipBubbleGeometry(400, target, QSize(28, 28), bubble), expected);
}

void TestSmallViews::tooltipShowsOnceAndHides()
{
    QWidget window;
    window.resize(400, 300);
    auto *tip = new HoverTooltip(u"A\nB\nC"_s, new QLabel(u"x"_s), widgets::TooltipPlacement::top, &window);
    tip->setGeometry(4, 150, 30, 30);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    tip->showHoverTooltip();
    QWidget *first = tip->bubble();
    QVERIFY(first);
    tip->showHoverTooltip(); // entering twice shows one bubble
    QCOMPARE(tip->bubble(), first);
    QVERIFY(first->testAttribute(Qt::WA_TransparentForMouseEvents));
    QCOMPARE(first->geometry().left(), 8);
    QCOMPARE(first->geometry().bottom() + 1 + 6, 150);
    tip->hideHoverTooltip();
    QVERIFY(!tip->bubble());
    tip->showHoverTooltip();
    QVERIFY(tip->bubble());
    delete tip; // removing the control hides its bubble
    QCOMPARE(window.findChildren<QWidget *>().size(), 0);
}

void TestSmallViews::compactButtonWithoutAction()
{
    int pressed = 0;
    widgets::CompactIconButton active(u"close"_s, u"Clear"_s, [&] { ++pressed; });
    widgets::CompactIconButton inert(u"close"_s, u"Clear"_s, nullptr);
    active.button()->click();
    QCOMPARE(pressed, 1);
    QVERIFY(!inert.button()->isEnabled());
    QVERIFY(active.button()->minimumSize().width() >= 28);
    QCOMPARE(active.tooltip()->message(), u"Clear"_s);
}

QTEST_MAIN(TestSmallViews)
#include "tst_ui_small_views.moc"
