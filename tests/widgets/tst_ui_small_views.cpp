#include "shell/widgets/compact_icon_button.h"
#include "shell/widgets/hover_tooltip.h"
#include "shell/widgets/tutorial_blocks.h"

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
    void stepList();
    void noteBox_data();
    void noteBox();
    void footer();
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

void TestSmallViews::stepList()
{
    QList<widgets::TutorialPage> pages;
    for (int i = 0; i < 5; ++i)
        pages.append({ u"Page "_s + QString::number(i + 1), {}, {} });
    int selected = -1;
    widgets::TutorialStepList list(pages, 2, [&](int index) { selected = index; });
    using M = widgets::TutorialStepItem::Marker;
    QList<M> markers;
    for (auto *item : list.items())
        markers.append(item->marker());
    QCOMPARE(markers, (QList<M> { M::done, M::done, M::current, M::later, M::later }));
    QCOMPARE(list.progressText(), u"3 / 5"_s);
    list.resize(258, 400);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QTest::mouseClick(list.items()[4], Qt::LeftButton);
    QCOMPARE(selected, 4);
}

void TestSmallViews::noteBox_data()
{
    QTest::addColumn<bool>("warning");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QColor>("accent");
    QWidget probe;
    QTest::newRow("warning") << true << u"warning"_s << QColor(0xEF4444);
    QTest::newRow("tip") << false << u"info"_s << probe.palette().color(QPalette::Highlight);
}

void TestSmallViews::noteBox()
{
    QFETCH(bool, warning);
    QFETCH(QString, icon);
    QFETCH(QColor, accent);
    widgets::TutorialNoteBox box(u"Mind the lens"_s, warning);
    QCOMPARE(box.iconName(), icon);
    QCOMPARE(box.accent(), accent);
}

void TestSmallViews::footer()
{
    int back = 0;
    int next = 0;
    widgets::TutorialFooter first(
        u"Back"_s, u"Next"_s, false, [&] { ++back; }, [&] { ++next; });
    QVERIFY(!first.backButton());
    first.nextButton()->click();
    QCOMPARE(next, 1);
    widgets::TutorialFooter later(
        u"Back"_s, u"Done"_s, true, [&] { ++back; }, [&] { ++next; });
    later.backButton()->click();
    QCOMPARE(back, 1);
}

QTEST_MAIN(TestSmallViews)
#include "tst_ui_small_views.moc"
