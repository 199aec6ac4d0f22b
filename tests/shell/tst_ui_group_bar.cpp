/*
 * Exercises the group bar, its chips, the overflow pop-up and the status counters on top of a
 * workspace store. The tests change the store or click a chip, then compare what the widgets show
 * with the store's state. A click reaches the store at once, but the bar catches up only when the
 * turn of the event loop ends, so checks on the bar after a change wait for it. A new fixture and
 * bar are built for each test, and a test that needs the bar on screen shows it at the width it
 * wants, since width decides how many chips fit.
 */
#include "shell/ui/group_bar.h"
#include "shell/ui/status_summary_bar.h"
#include "tests/support/canvas_fixture.h"
#include "tests/support/image_checks.h"
#include "widgets/theme_roles.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;
using shell::GroupChip;
using testing::canvasNode;

class TestGroupBar : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void emptyWorkspace();
    void chipsCountAndSelect();
    void allChipTogglesEverything();
    void wideAndNarrow_data();
    void wideAndNarrow();
    void overflowPopupListsAllAndSearches();
    void manyGroupsMakeOnlyTheChipsInSight();
    void popupPosition_data();
    void popupPosition();
    void summaryCounts();
    void summaryRunsFromTheLeadingEdge_data();
    void summaryRunsFromTheLeadingEdge();
    void coloursFollowAThemeChange();
    void chipsRunFromTheLeadingEdge_data();
    void chipsRunFromTheLeadingEdge();
    void cutLabelKeepsItsOwnDirection();

private:
    // All groups share one colour, which chipsRunFromTheLeadingEdge() later searches for in a
    // chip's pixels. Groups differ by id and name, and the last member is derived from the id.
    core::ProjectorGroup group(const QString &id, const QString &name) const
    {
        return { id, name, 0xFF4CAF50, u"/group/"_s + id };
    }
    GroupChip *chip(const QString &label) const;
    void show(int width);

    // Members are destroyed in reverse order, so with the fixture declared first the bar goes
    // before the store it was built on.
    std::unique_ptr<testing::WorkspaceFixture> m_fixture;
    std::unique_ptr<shell::GroupBar> m_bar;
    int m_managerOpened = 0;
};

void TestGroupBar::init()
{
    // The fixture comes first because the bar is constructed with its store.
    m_fixture = std::make_unique<testing::WorkspaceFixture>();
    m_managerOpened = 0;
    m_bar = std::make_unique<shell::GroupBar>(m_fixture->store, [this] { ++m_managerOpened; });
}

void TestGroupBar::cleanup()
{
    // The reverse of init(): the bar goes while its store still exists.
    m_bar.reset();
    m_fixture.reset();
}

void TestGroupBar::show(int width)
{
    m_bar->resize(width, 60);
    m_bar->show();
    // Returns once the window is exposed, so that the tests click and measure chips that are
    // really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_bar.get()));
}

// Searches only the chips that are widgets at the moment. A group folded into "+N" gives null, and
// callers use the result unchecked, so they must show the bar wide enough for the chips they ask
// for.
GroupChip *TestGroupBar::chip(const QString &label) const
{
    for (auto *widget : m_bar->chipFlow()->chipWidgets()) {
        if (widget->data().label == label)
            return widget;
    }
    return nullptr;
}

void TestGroupBar::emptyWorkspace()
{
    show(1200);
    const auto chips = m_bar->chipFlow()->chipWidgets();
    // "All" stays even with nothing to count, while no "Ungrouped" chip appears.
    QCOMPARE(chips.size(), 1);
    QCOMPARE(chips[0]->data().label, u"All"_s);
    QCOMPARE(chips[0]->data().count, 0);
    // With no projectors it is trivially true that all are selected, yet the chip must not look
    // selected.
    QVERIFY(!chips[0]->data().selected);
    QCOMPARE(m_bar->selectedCount()->text(), u"0 selected"_s);
    QVERIFY(!m_bar->clearButton()->isEnabled());
}

void TestGroupBar::chipsCountAndSelect()
{
    auto &store = m_fixture->store;
    store.setGroups({ group(u"g1"_s, u"Stage"_s), group(u"g2"_s, u"Hall"_s), group(u"g3"_s, u"Empty"_s) });
    auto a = canvasNode(u"a"_s, 0, 0);
    auto b = canvasNode(u"b"_s, 200, 0);
    auto c = canvasNode(u"c"_s, 400, 0);
    auto d = canvasNode(u"d"_s, 600, 0);
    // Stage gets a and b, Hall gets c, Empty gets none, and d is left over for the "Ungrouped"
    // chip.
    a.groupId = b.groupId = u"g1"_s;
    c.groupId = u"g2"_s;
    store.setProjectors({ a, b, c, d });
    show(1200);
    QCOMPARE(chip(u"Stage"_s)->data().count, 2);
    QCOMPARE(chip(u"Empty"_s)->data().count, 0);
    QCOMPARE(chip(u"Ungrouped"_s)->data().count, 1);

    // Selecting d first shows that a plain click on a chip replaces the selection: d must be gone
    // afterwards.
    store.selectOnTap(u"d"_s, false);
    QTest::mouseClick(chip(u"Stage"_s), Qt::LeftButton);
    QCOMPARE(m_fixture->selectedIds(), (QStringList { u"a"_s, u"b"_s }));
    QTRY_VERIFY(chip(u"Stage"_s)->data().selected); // the bar follows when the turn ends
    QCOMPARE(m_bar->selectedCount()->text(), u"2 selected"_s);

    // With Control the group is added to what is selected. Meta works on the selection in the same
    // way, so the next click takes Stage out again and leaves only c.
    QTest::mouseClick(chip(u"Hall"_s), Qt::LeftButton, Qt::ControlModifier);
    QCOMPARE(m_fixture->selectedIds(), (QStringList { u"a"_s, u"b"_s, u"c"_s }));
    QTest::mouseClick(chip(u"Stage"_s), Qt::LeftButton, Qt::MetaModifier); // all members selected: off
    QCOMPARE(m_fixture->selectedIds(), QStringList { u"c"_s });

    QTest::mouseClick(chip(u"Empty"_s), Qt::LeftButton); // no members: nothing happens
    QCOMPARE(m_fixture->selectedIds(), QStringList { u"c"_s });
    QVERIFY(!chip(u"Empty"_s)->data().selected);

    m_bar->clearButton()->click();
    QVERIFY(m_fixture->selectedIds().isEmpty());
    QTRY_VERIFY(!m_bar->clearButton()->isEnabled());

    // Projectors that go leave their groups' counts and the selection's.
    store.removeProjector(u"a"_s);
    // Stage had a and b, so removing a leaves one.
    QTRY_COMPARE(chip(u"Stage"_s)->data().count, 1);
    store.selectOnTap(u"c"_s, false);
    QTRY_COMPARE(m_bar->selectedCount()->text(), u"1 selected"_s);
    // Only c is selected here, so the deletion empties Hall and leaves the other groups alone.
    store.deleteSelectedProjectors();
    QTRY_COMPARE(chip(u"Hall"_s)->data().count, 0);
    QCOMPARE(m_bar->selectedCount()->text(), u"0 selected"_s);
    store.undo();
    QTRY_COMPARE(chip(u"Hall"_s)->data().count, 1);
    store.redo();
    QTRY_COMPARE(chip(u"Hall"_s)->data().count, 0);
    // Stage still counts b alone: after the undo and redo of c's deletion, a has not come back.
    QCOMPARE(chip(u"Stage"_s)->data().count, 1);
}

void TestGroupBar::allChipTogglesEverything()
{
    m_fixture->store.setProjectors({ canvasNode(u"a"_s, 0, 0), canvasNode(u"b"_s, 200, 0) });
    show(1200);
    QTest::mouseClick(chip(u"All"_s), Qt::LeftButton);
    QCOMPARE(m_fixture->selectedIds().size(), 2);
    // Waits until the chip itself shows as selected, so the second click starts from a bar in step
    // with the store and must clear everything.
    QTRY_VERIFY(chip(u"All"_s)->data().selected);
    QTest::mouseClick(chip(u"All"_s), Qt::LeftButton);
    QVERIFY(m_fixture->selectedIds().isEmpty());
}

void TestGroupBar::wideAndNarrow_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("wide");
    // The two widths lie on either side of the switch: 1100 is the first one that counts as wide.
    QTest::newRow("1099") << 1099 << false;
    QTest::newRow("1100") << 1100 << true;
}

void TestGroupBar::wideAndNarrow()
{
    QFETCH(int, width);
    QFETCH(bool, wide);
    QList<core::ProjectorGroup> groups;
    // Thirty groups are more than fit even in the two rows of the wide layout, so "+N" appears at
    // both widths.
    for (int i = 0; i < 30; ++i)
        groups.append(group(u"g"_s + QString::number(i), u"Group number "_s + QString::number(i)));
    m_fixture->store.setGroups(groups);
    m_fixture->store.setProjectors({ canvasNode(u"a"_s, 0, 0) });
    show(width);
    QCOMPARE(m_bar->isWide(), wide);
    QCOMPARE(m_bar->hint()->isVisible(), wide);
    QCOMPARE(m_bar->chipFlow()->rows().rows.size(), wide ? 2 : 1);
    QVERIFY(m_bar->chipFlow()->overflowChip());
    // "+N" stands for exactly the chips not shown.
    const int shown = int(m_bar->chipFlow()->chipWidgets().size());
    // 32 is the 30 groups plus "All" plus "Ungrouped", which is there because projector a has no
    // group. With 10 chips shown the text would be "+22".
    QCOMPARE(m_bar->chipFlow()->overflowChip()->text(), u"+"_s + QString::number(32 - shown));
    // The chips and "+N" stay inside the flow.
    for (auto *widget : m_bar->chipFlow()->chipWidgets())
        QVERIFY(widget->geometry().right() < m_bar->chipFlow()->width());
    // QRect::right() is the last column inside the rectangle, so a chip flush with the edge of the
    // flow has right() equal to width() - 1 and still passes.
    QVERIFY(m_bar->chipFlow()->overflowChip()->geometry().right() < m_bar->chipFlow()->width());
}

void TestGroupBar::overflowPopupListsAllAndSearches()
{
    QList<core::ProjectorGroup> groups;
    const QStringList names { u"Abbey"_s, u"Tab"_s, u"Stage"_s, u"Hall"_s, u"Lobby"_s, u"Foyer"_s, u"Roof"_s, u"Bar"_s,
        u"Cabin"_s, u"Deck"_s, u"East"_s, u"West"_s, u"North"_s };
    for (int i = 0; i < names.size(); ++i)
        groups.append(group(u"g"_s + QString::number(i), names[i]));
    m_fixture->store.setGroups(groups);
    show(700);
    auto *overflow = m_bar->chipFlow()->overflowChip();
    QVERIFY(overflow);
    QTest::mouseClick(overflow, Qt::LeftButton);
    auto *popup = overflow->popup();
    QVERIFY(popup);
    // There are no projectors, hence no "Ungrouped" entry to add to the 14.
    QCOMPARE(popup->shownLabels().size(), 14); // All and 13 groups, not only the hidden ones
    QVERIFY(popup->searchField()); // more than 12 groups
    // Covers three rules at once: outer spaces are ignored, case does not matter, and the text may
    // match anywhere, as in Tab and Cabin. Matches keep the order of the groups.
    popup->searchField()->setText(u" Ab "_s);
    QCOMPARE(popup->shownLabels(), (QStringList { u"Abbey"_s, u"Tab"_s, u"Cabin"_s }));

    // A tap in the pop-up closes it and runs the chip.
    QTest::mouseClick(popup->shownChips().at(0), Qt::LeftButton);
    // The pop-up may be gone or merely hidden; either counts as closed.
    QTRY_VERIFY(!overflow->popup() || !overflow->popup()->isVisible());
}

// A venue of thousands of groups: the bar and its pop-up stand for every group, but only the
// chips in sight are widgets, and a chip far down the pop-up is still there to scroll to.
void TestGroupBar::manyGroupsMakeOnlyTheChipsInSight()
{
    constexpr int groupCount = 5000;
    QList<core::ProjectorGroup> groups;
    for (int i = 0; i < groupCount; ++i)
        groups.append(group(u"g"_s + QString::number(i), u"Group "_s + QString::number(i)));
    m_fixture->store.setGroups(groups);
    m_fixture->store.setProjectors({ canvasNode(u"a"_s, 0, 0).withGroupId(u"g4321"_s) });
    show(1400);
    auto *overflow = m_bar->chipFlow()->overflowChip();
    QVERIFY(overflow);
    const int shown = int(m_bar->chipFlow()->chipWidgets().size());
    QVERIFY(shown > 0);
    // One for "All" plus the groups. The only projector is in a group, so "Ungrouped" does not
    // count here. With 20 chips shown the text would be "+4981".
    QCOMPARE(overflow->text(), u"+"_s + QString::number(1 + groupCount - shown));
    // Counts every chip widget below the flow, hidden ones included, so chips made in advance and
    // kept out of sight would fail too. The limit only has to be far below 5001.
    QVERIFY(m_bar->chipFlow()->findChildren<GroupChip *>().size() < 100);

    QTest::mouseClick(overflow, Qt::LeftButton);
    auto *popup = overflow->popup();
    QVERIFY(popup);
    QCOMPARE(popup->shownLabels().size(), 1 + groupCount);
    // The labels above cover all the entries, while this counts real widgets, which must stay few
    // however long the list is.
    QVERIFY(popup->findChildren<GroupChip *>().size() < 100);
    // The one member's group, far down the list, found by its name and tapped.
    popup->searchField()->setText(u"Group 4321"_s);
    // Exactly one match: names end at "Group 4999", so no longer number contains 4321.
    QCOMPARE(popup->shownLabels(), QStringList { u"Group 4321"_s });
    QCOMPARE(popup->shownChips().size(), 1);
    QCOMPARE(popup->shownChips().first()->data().count, 1);
    QTest::mouseClick(popup->shownChips().first(), Qt::LeftButton);
    // The store holds a single projector, so the first one is the group's member.
    QTRY_VERIFY(m_fixture->store.state().first().isSelected);
}

void TestGroupBar::popupPosition_data()
{
    QTest::addColumn<QPoint>("chip");
    QTest::addColumn<bool>("rtl");
    QTest::addColumn<QPoint>("expected");
    // The test body uses a 60 by 28 chip in a 1000 by 700 area. The pop-up starts at the chip's
    // left edge and 6 pixels below it: 50 + 28 + 6 = 84.
    QTest::newRow("below the chip") << QPoint(100, 50) << false << QPoint(100, 84);
    // Starting at 900, a pop-up 320 wide would end at 1220, so it is moved back to 672, which
    // leaves 8 pixels to the edge.
    QTest::newRow("near the right edge") << QPoint(900, 50) << false << QPoint(1000 - 320 - 8, 84);
    QTest::newRow("near the left edge") << QPoint(2, 50) << false << QPoint(8, 84);
    // Below the chip it would start at 634 and, at 380 high, run past 700, so it is moved up to
    // 312 and covers the chip's height.
    QTest::newRow("near the bottom") << QPoint(100, 600) << false << QPoint(100, 700 - 380 - 8);
    // Right edges are aligned instead: the chip ends at 560, so the pop-up starts at 240.
    QTest::newRow("right to left") << QPoint(500, 50) << true << QPoint(500 + 60 - 320, 84);
}

void TestGroupBar::popupPosition()
{
    QFETCH(QPoint, chip);
    QFETCH(bool, rtl);
    QFETCH(QPoint, expected);
    QCOMPARE(shell::overflowPopupPosition(chip, QSize(60, 28), QSize(1000, 700), rtl), expected);
}

void TestGroupBar::summaryCounts()
{
    auto connected = canvasNode(u"a"_s, 0, 0);
    connected.connectionStatus = core::ConnectionStatus::connected;
    connected.errors = u"LAMP"_s;
    auto unprotected = canvasNode(u"b"_s, 0, 0);
    unprotected.connectionStatus = core::ConnectionStatus::unprotected;
    unprotected.errors = u"NO ERRORS"_s;
    auto unauthorized = canvasNode(u"c"_s, 0, 0);
    unauthorized.connectionStatus = core::ConnectionStatus::unauthorized;
    auto offline = canvasNode(u"d"_s, 0, 0);
    m_fixture->store.setProjectors({ connected, unprotected, unauthorized, offline });
    shell::StatusSummaryBar bar(m_fixture->store);
    // The order is total, online, offline, warnings. Connected and unprotected both count as
    // online, unauthorized counts as neither online nor offline, and the text "NO ERRORS" is not a
    // warning.
    QCOMPARE(bar.counts(), (shell::SummaryCounts { 4, 2, 1, 1 }));
    QCOMPARE(
        bar.counterTexts(), (QStringList { u"Projectors: 4"_s, u"Online: 2"_s, u"Offline: 1"_s, u"Warnings: 1"_s }));

    // The counts follow each turn's changes; a count of the whole list must agree every time.
    using core::ConnectionStatus;
    core::WorkspaceNotifier &store = m_fixture->store;
    const auto set = [&](const QString &id, const std::function<core::ProjectorNode(const core::ProjectorNode &)> &f) {
        store.updateProjector(id, f);
    };
    // Each step starts from the state the one before it left, so steps can't be reordered or
    // dropped without working out the later numbers again. After the second step, for example, a,
    // b and d are online and a and d have errors, which gives 4, 3, 0, 2.
    const struct {
        const char *step;
        std::function<void()> change;
        shell::SummaryCounts expected;
    } steps[] = {
        { "a reading only", [&] { set(u"a"_s, [](const auto &n) { return n.withIntakeTemp(u"31"_s); }); },
            { 4, 2, 1, 1 } },
        { "offline comes online with an error",
            [&] {
                set(u"d"_s, [](const auto &n) {
                    return n.withConnectionStatus(ConnectionStatus::connected).withErrors(u"FAN"_s);
                });
            },
            { 4, 3, 0, 2 } },
        { "error cleared, another goes offline",
            [&] {
                set(u"a"_s, [](const auto &n) { return n.withErrors(u"NO ERRORS"_s); });
                set(u"b"_s, [](const auto &n) { return n.withConnectionStatus(ConnectionStatus::offline); });
            },
            { 4, 2, 1, 1 } },
        { "a projector removed", [&] { store.removeProjector(u"d"_s); }, { 3, 1, 1, 0 } },
        { "one added", [&] { store.setProjectors(QList(store.state()) << canvasNode(u"e"_s, 0, 0)); }, { 4, 1, 2, 0 } },
        { "two deleted",
            [&] {
                // The first call replaces the selection and the second adds to it, so a and c are
                // deleted. That leaves b and e, both offline.
                store.selectOnTap(u"a"_s, false);
                store.selectOnTap(u"c"_s, true);
                store.deleteSelectedProjectors();
            },
            { 2, 0, 2, 0 } },
        { "the deletion undone: they come back with their state to read", [&] { store.undo(); }, { 4, 0, 4, 0 } },
        { "and redone", [&] { store.redo(); }, { 2, 0, 2, 0 } },
    };
    // The bar keeps its counters laid out between paints: what it draws after a change is what
    // a bar that starts from the new counts draws.
    bar.resize(600, shell::StatusSummaryBar::barHeight);
    // The new bar gets the same font and size, so any difference between the images comes from
    // what the old bar kept.
    const auto drawsLikeANewBar = [&] {
        shell::StatusSummaryBar fresh(store);
        fresh.setFont(bar.font());
        fresh.resize(bar.size());
        return bar.grab().toImage() == fresh.grab().toImage();
    };
    QVERIFY(drawsLikeANewBar());
    for (const auto &step : steps) {
        step.change();
        // Delivers the changes now and not at the end of the turn, so the checks below can compare
        // directly without waiting.
        store.flushChanges();
        QVERIFY2(bar.counts() == step.expected, step.step);
        QVERIFY2(bar.counts() == shell::summaryCounts(store.state()), step.step);
        QVERIFY2(drawsLikeANewBar(), step.step);
    }
    // The counts stay the same here, so only the font change can make the bar lay out its counters
    // again; a layout kept from the old font would draw differently.
    QFont bold = bar.font();
    bold.setBold(true);
    bar.setFont(bold);
    QVERIFY(drawsLikeANewBar());
}

void TestGroupBar::summaryRunsFromTheLeadingEdge_data()
{
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::newRow("left to right") << Qt::LeftToRight;
    QTest::newRow("right to left") << Qt::RightToLeft;
}

void TestGroupBar::summaryRunsFromTheLeadingEdge()
{
    QFETCH(Qt::LayoutDirection, direction);
    m_fixture->store.setProjectors({ canvasNode(u"a"_s, 0, 0) });
    shell::StatusSummaryBar bar(m_fixture->store);
    bar.setLayoutDirection(direction);
    bar.resize(600, shell::StatusSummaryBar::barHeight);
    const QImage drawn = bar.grab().toImage();

    // The projectors' dot is the first thing from the leading edge, and the last one is far from the other edge.
    const int centre = bar.height() / 2;
    // Positions mirror each other: in a bar 600 wide, 20 pixels from the leading edge is x = 20
    // from left to right and x = 580 from right to left.
    const int leading = direction == Qt::LeftToRight ? 20 : bar.width() - 20;
    const int trailing = direction == Qt::LeftToRight ? bar.width() - 20 : 20;
    QCOMPARE(drawn.pixelColor(leading, centre), QColor::fromRgba(widgets::status::blueGrey));
    // The pixel near the top of the same column serves as background, so equality means that
    // nothing is drawn at mid-height there.
    QCOMPARE(drawn.pixelColor(trailing, centre), drawn.pixelColor(trailing, 2));
}

void TestGroupBar::coloursFollowAThemeChange()
{
    show(800);
    const QPalette before = QApplication::palette();
    QPalette changed = before;
    changed.setColor(QPalette::Highlight, QColor(0x12, 0x34, 0x56));
    QApplication::setPalette(changed);
    // Reads the label's palette afresh on each poll, as the new colour arrives only after the
    // change has been processed.
    const auto shown
        = [&] { return m_bar->findChild<QLabel *>(u"selectedCount"_s)->palette().color(QPalette::WindowText); };
    QTRY_COMPARE(shown(), QColor(0x12, 0x34, 0x56));
    // The palette belongs to the application and not to the bar, so it is put back for the tests
    // that run later.
    QApplication::setPalette(before);
}

void TestGroupBar::chipsRunFromTheLeadingEdge_data()
{
    summaryRunsFromTheLeadingEdge_data();
}

// "All" comes first from the leading edge and the groups follow it in their order; inside a
// chip its colour dot leads.
void TestGroupBar::chipsRunFromTheLeadingEdge()
{
    QFETCH(Qt::LayoutDirection, direction);
    m_fixture->store.setGroups({ group(u"g1"_s, u"Stage"_s), group(u"g2"_s, u"Hall"_s) });
    auto a = canvasNode(u"a"_s, 0, 0);
    a.groupId = u"g1"_s;
    m_fixture->store.setProjectors({ a });
    show(1200);
    m_bar->setLayoutDirection(direction);
    shell::ChipFlow *flow = m_bar->chipFlow();
    // The direction changes after the bar is shown, so the flow may still have to lay out again.
    // The one projector is in Stage, so there is no "Ungrouped" chip.
    QTRY_COMPARE(flow->chipWidgets().size(), 3); // All, Stage, Hall
    const QList<GroupChip *> chips = flow->chipWidgets();
    QCOMPARE(chips.first()->data().label, u"All"_s);
    // Distances from the leading edge, in the chips' order.
    QList<int> fromLeading;
    for (const GroupChip *each : chips) {
        const QRect place = each->geometry();
        // From right to left the distance is measured from the last column: in a flow 1000 wide, a
        // chip with right() at 999 is at distance 0.
        fromLeading << (direction == Qt::LeftToRight ? place.left() : flow->width() - 1 - place.right());
    }
    QCOMPARE(fromLeading.first(), 0);
    QVERIFY2(std::is_sorted(fromLeading.cbegin(), fromLeading.cend()), qPrintable(QString::number(fromLeading.last())));

    GroupChip *stage = chip(u"Stage"_s);
    const QImage drawn = stage->grab().toImage();
    // The colour that group() gives to all groups.
    const QColor dot = QColor::fromRgba(0xFF4CAF50);
    const auto dotWithin = [&](int from, int to) {
        // Scans only the middle row of the chip, where the dot is expected, for an exact colour
        // match.
        for (int x = from; x < to; ++x) {
            if (drawn.pixelColor(x, drawn.height() / 2) == dot)
                return true;
        }
        return false;
    };
    // Only this strip at the leading end is searched, so a dot drawn at the wrong end is not
    // found.
    const int side = 24;
    QVERIFY(direction == Qt::LeftToRight ? dotWithin(0, side) : dotWithin(drawn.width() - side, drawn.width()));
}

// A Latin group name cut short reads the same in an Arabic window as in an English one: its
// start, then "…" at its right end (not "…Balcony and s").
void TestGroupBar::cutLabelKeepsItsOwnDirection()
{
    QPalette palette;
    palette.setColor(QPalette::Window, Qt::black);
    palette.setColor(QPalette::WindowText, Qt::white);
    const auto labelInk = [&palette](Qt::LayoutDirection direction) {
        // As the window is in Arabic: a painter takes its direction from the application.
        QApplication::setLayoutDirection(direction);
        // Puts the application's direction back on leaving the lambda, so neither the next call
        // nor a later test inherits it.
        const auto back = qScopeGuard([] { QApplication::setLayoutDirection(Qt::LeftToRight); });
        GroupChip chip({ u"Balcony and stage left wing projectors"_s, Qt::red, 3, false, {} }, 90);
        chip.setPalette(palette);
        // Whole-pixel advances, so that the same text at either end of the chip is drawn alike.
        QFont font = chip.font();
        font.setHintingPreference(QFont::PreferFullHinting);
        chip.setFont(font);
        chip.setLayoutDirection(direction);
        chip.resize(chip.sizeHint());
        const QImage shot = chip.grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The label is near white; the dot is red and the count's badge far darker.
        return testing::inkIn(shot, shot.rect(), [](QRgb p) {
            // White text has a grey value of 255 and equal red and blue. Pure red reaches only 87
            // and differs by 255, so it fails both conditions.
            return qGray(p) > 150 && std::abs(qRed(p) - qBlue(p)) < 30;
        });
    };
    const QImage leftToRight = labelInk(Qt::LeftToRight);
    // Two null images compare equal, so without this check the comparison below could pass with no
    // label found at all.
    QVERIFY(!leftToRight.isNull());
    // Whole chips can't be compared, because their parts change sides with the direction, so only
    // the ink of the label is.
    QCOMPARE(labelInk(Qt::RightToLeft), leftToRight);
}

QTEST_MAIN(TestGroupBar)
#include "tst_ui_group_bar.moc"
