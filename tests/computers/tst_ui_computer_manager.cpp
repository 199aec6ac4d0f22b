// The computer manager page driven as the operator does: header clicks, row clicks with
// modifiers, double clicks, keys and the bar's confirmations, against a computer list whose
// probes a fake answers.
#include "computers/ui/computer_edit_dialog.h"
#include "computers/ui/computer_manager_header.h"
#include "computers/ui/computer_manager_view.h"
#include "computers/ui/computer_table.h"
#include "l10n/app_locale.h"
#include "l10n/app_localizations.h"
#include "tests/computers/computer_rig.h"
#include "tests/support/dialog_checks.h"
#include "widgets/confirm_dialog.h"
#include "widgets/form_field.h"
#include "widgets/sort_header.h"
#include "widgets/status_count_label.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QScrollBar>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <numeric>

using namespace Qt::StringLiterals;
using computers::ComputerColumn;
using core::ComputerConnectionStatus;
using Status = core::ComputerConnectionStatus;
using Pairs = QList<std::pair<int, int>>;
// One probe answer to apply in a test. The defaults let a table row name just the computer and the
// status; the latency is then 5 ms, also for a row that says offline.
struct Result {
    int computer = 0; // PC <computer>
    Status status = Status::online;
    int latencyMs = 5;
};
using Results = QList<Result>;
using Renames = QList<std::pair<int, QString>>;

namespace {

// Adds a name to the rig's node, which takes none. Mind the order of the three texts: id, name,
// address.
core::ComputerNode computer(const QString &id, const QString &name, const QString &ip, Status status = Status::offline,
    bool selected = false)
{
    core::ComputerNode node = testing::computerNode(id, ip, status, selected);
    node.name = name;
    return node;
}

// The page in a window, over a list of computers.
struct Page {
    // Must stay ahead of the window. Members are destroyed in reverse order, so the window and its
    // view go first, while the store the view refers to still exists.
    testing::ComputerRig rig;
    QWidget window;
    // Owned by the window as its child widget, so nothing deletes it here.
    computers::ComputerManagerView *view = nullptr;

    // Fills the store before the view is made, so the page opens on a complete list. The window
    // has no layout, so the view is sized by hand, and a test that resizes the window has to
    // resize the view too. Waiting for exposure lets the mouse clicks and screen grabs work on a
    // shown page.
    explicit Page(const QList<core::ComputerNode> &computers)
    {
        rig->setComputers(computers);
        view = new computers::ComputerManagerView(*rig.store, rig->refreshing(), &window);
        window.resize(1000, 600);
        view->resize(window.size());
        window.show();
        view->setFocus();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    computers::ComputerTable *table() const { return view->table(); }
    // Names in row order. The model gathers changes and rearranges its rows on refresh(), so
    // without that call the order read here could be an old one.
    QStringList shownNames() const
    {
        table()->computerModel()->refresh();
        QStringList names;
        for (const auto &each : table()->computerModel()->rows())
            names << each.name;
        return names;
    }
    // Read from the store and not from the table, so a test sees what was really selected. Sorted,
    // so the result does not depend on how the table is ordered.
    QStringList selectedNames() const
    {
        QStringList names;
        for (const auto &each : rig.store->state()) {
            if (each.isSelected)
                names << each.name;
        }
        names.sort();
        return names;
    }
    // Centre of a cell in viewport coordinates, which is what mouse events on the viewport need.
    // It refreshes first, so that a row number means the row as now ordered.
    QPoint cell(int row, ComputerColumn column) const
    {
        table()->computerModel()->refresh();
        return table()->visualRect(table()->model()->index(row, int(column))).center();
    }
    // Clicks the name cell unless told otherwise; a click in the selection column hits the check
    // box, which behaves differently from a click on the row.
    void clickRow(int row, Qt::KeyboardModifiers modifiers = {}, ComputerColumn column = ComputerColumn::name) const
    {
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, modifiers, cell(row, column));
    }
    // The section's viewport position takes sideways scrolling into account, so the click lands in
    // the middle of the title wherever the header stands.
    void clickTitle(ComputerColumn column) const
    {
        QHeaderView *header = table()->horizontalHeader();
        const int x = header->sectionViewportPosition(int(column)) + header->sectionSize(int(column)) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    }
    computers::ComputerManagerHeader *bar() const { return view->header(); }
    QPushButton *barButton(const QString &name) const { return bar()->findChild<QPushButton *>(name); }
    // Gives null when no confirmation exists. Tests rely on this both to wait for the dialog and
    // to see that it is gone.
    widgets::ConfirmDialog *confirmation() const
    {
        return window.findChild<widgets::ConfirmDialog *>(u"computerConfirmation"_s);
    }
};

// The drawn text of a cell: the smallest rectangle of the cell's pixels that differ from its
// background.
QImage cellInk(const computers::ComputerTable &table, int row, ComputerColumn column)
{
    // One fixed pixel format, so that colours can be compared as plain numbers.
    const QImage shot = table.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // One pixel is taken off each side, which keeps a line drawn along the cell's border from
    // counting as text.
    const QRect cell = table.visualRect(table.model()->index(row, int(column))).adjusted(1, 1, -1, -1);
    // The corner pixel stands for the whole background, so the cell must be of one colour behind
    // its text.
    const QRgb background = shot.pixel(cell.topLeft());
    QRect ink;
    // Each differing pixel widens the box just enough to take it in. The result is cropped to the
    // text, so two pictures can be compared whatever end of the cell the text stands at.
    for (int y = cell.top(); y <= cell.bottom(); ++y) {
        for (int x = cell.left(); x <= cell.right(); ++x) {
            if (shot.pixel(x, y) != background)
                ink |= QRect(x, y, 1, 1);
        }
    }
    return shot.copy(ink);
}

} // namespace

class TestComputerManager : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void titlesSortTheRows_data();
    void titlesSortTheRows();
    void changesMoveOnlyTheirRows_data();
    void changesMoveOnlyTheirRows();
    void removalsTakeOutOnlyTheirRows_data();
    void removalsTakeOutOnlyTheirRows();
    void clicksSelect_data();
    void clicksSelect();
    void doubleClickEditsTheComputer();
    void keysActOnTheList();
    void barCountsAndToggles();
    void barConfirmsBeforeActing_data();
    void barConfirmsBeforeActing();
    void refreshShowsProgress();
    void narrowBarKeepsItsTextsWhole();
    void cellsAreOneLineInTheTextsOwnDirection();
    void latencyShowsOnlyForAnAnswer_data();
    void latencyShowsOnlyForAnAnswer();
    void columnTitlesShowWhole_data();
    void columnTitlesShowWhole();
    void columnsUseTheTablesWidth_data();
    void columnsUseTheTablesWidth();
    void editFormChecks_data();
    void editFormChecks();
    void editFormConfirmsWithEnterAndKeepsItsSize_data();
    void editFormConfirmsWithEnterAndKeepsItsSize();

private:
    // English for the whole run. It is one member shared by all the tests, so a test that switches
    // the language has to put English back, which they do with a scope guard.
    l10n::LocalizationScope m_scope { l10n::AppLocale { u"en"_s, {}, {} } };
};

// Each row lists the titles to click, in order, and the names expected from top to bottom. Inside
// a tie range the expected names must be written sorted, because the test sorts the shown ones
// there before comparing.
void TestComputerManager::titlesSortTheRows_data()
{
    QTest::addColumn<QList<ComputerColumn>>("clicks");
    QTest::addColumn<QStringList>("order");
    // Runs [first, end) of rows whose keys are equal: they have no order of their own, so they
    // are compared sorted by name.
    QTest::addColumn<Pairs>("ties");
    QTest::newRow("first shown by name") << QList<ComputerColumn>() << QStringList { u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"a"_s }
                                         << Pairs();
    // The page already opens sorted by name, so a single click on that title reverses it.
    QTest::newRow("name again flips it") << QList { ComputerColumn::name }
                                         << QStringList { u"a"_s, u"D"_s, u"C"_s, u"B"_s, u"A"_s } << Pairs();
    QTest::newRow("address by its numbers") << QList { ComputerColumn::name, ComputerColumn::ipAddress }
                                            << QStringList { u"C"_s, u"D"_s, u"A"_s, u"a"_s, u"B"_s } << Pairs();
    // The order is online, starting, shutting down, offline. A and a are both shutting down, hence
    // the tie over rows 2 and 3.
    QTest::newRow("status in its order") << QList { ComputerColumn::status }
                                         << QStringList { u"B"_s, u"D"_s, u"A"_s, u"a"_s, u"C"_s } << Pairs { { 2, 4 } };
    QTest::newRow("selected first") << QList { ComputerColumn::selection }
                                    << QStringList { u"C"_s, u"D"_s, u"A"_s, u"B"_s, u"a"_s } << Pairs { { 0, 2 }, { 2, 5 } };
    // The first click sorts ascending and the second turns it round: 30, 9, 4, 2, 0.
    QTest::newRow("latency descending") << QList { ComputerColumn::latency, ComputerColumn::latency }
                                        << QStringList { u"B"_s, u"D"_s, u"A"_s, u"C"_s, u"a"_s } << Pairs();
}

void TestComputerManager::titlesSortTheRows()
{
    QFETCH(QList<ComputerColumn>, clicks);
    QFETCH(QStringList, order);
    QFETCH(Pairs, ties);
    // Upper case sorts before lower; "10.0" reads as 10.0.0.0; a stale latency of a computer that
    // is not online sorts as recorded.
    auto a = computer(u"1"_s, u"A"_s, u"10.0.0.2"_s, Status::shuttingDown);
    auto b = computer(u"2"_s, u"B"_s, u"10.0.0.10"_s, Status::online);
    b.latencyMs = 30;
    auto c = computer(u"3"_s, u"C"_s, u"9.255.0.1"_s, Status::offline, true);
    c.latencyMs = 2;
    auto d = computer(u"4"_s, u"D"_s, u"10.0"_s, Status::booting, true);
    d.latencyMs = 9;
    auto lower = computer(u"5"_s, u"a"_s, u"10.0.0.3"_s, Status::shuttingDown);
    lower.latencyMs = 0;
    a.latencyMs = 4;
    Page page({ a, b, c, d, lower });
    for (const ComputerColumn column : clicks)
        page.clickTitle(column);
    QStringList shown = page.shownNames();
    // Sorting just the tied stretch removes an order that is not promised, while a row that
    // strayed out of its stretch still fails the comparison.
    for (const auto &[first, end] : ties)
        std::sort(shown.begin() + first, shown.begin() + end);
    QCOMPARE(shown, order);
    // The arrow in the header has to stand over the column the model really sorts by.
    QCOMPARE(page.table()->horizontalHeader()->sortIndicatorSection(), int(page.table()->computerModel()->sortColumn()));
}

// Covers a batch that moves rows one way, both ways, or not at all, with probe results and with
// renames. Every row needs at least one change, since the test follows the first changed computer.
void TestComputerManager::changesMoveOnlyTheirRows_data()
{
    // PC 1 .. PC 8 listed in that order, with these statuses and latencies, then a batch of
    // changes.
    QTest::addColumn<QList<Status>>("initial");
    QTest::addColumn<QList<int>>("latencies");
    QTest::addColumn<ComputerColumn>("column");
    QTest::addColumn<Results>("results");
    QTest::addColumn<Renames>("renames");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<Pairs>("ties"); // as in titlesSortTheRows
    const QList<Status> allOffline(8, Status::offline);
    const QList<Status> allOnline(8, Status::online);
    const QList<Status> mixed { Status::online, Status::offline, Status::online, Status::booting, Status::offline,
        Status::online, Status::offline, Status::booting };
    const QList<int> noLatency(8, 0);
    // PC 5 is reported offline again, so its result changes nothing in the order. It ends among
    // the five offline rows, 3 to 7, and PC 3 and PC 6 tie at the top.
    QTest::newRow("by status, some found online or starting")
        << allOffline << noLatency << ComputerColumn::status
        << Results { { 3, Status::online }, { 6, Status::online }, { 7, Status::booting }, { 5, Status::offline } }
        << Renames()
        << QStringList { u"PC 3"_s, u"PC 6"_s, u"PC 7"_s, u"PC 1"_s, u"PC 2"_s, u"PC 4"_s, u"PC 5"_s, u"PC 8"_s }
        << Pairs { { 0, 2 }, { 3, 8 } };
    // After the batch PC 2, 3 and 4 are online, PC 6 is starting and PC 1, 5, 7 and 8 are offline,
    // so rows travel both up and down.
    QTest::newRow("by status, changes in every direction")
        << mixed << noLatency << ComputerColumn::status
        << Results { { 1, Status::offline }, { 2, Status::online }, { 4, Status::online }, { 8, Status::offline },
               { 6, Status::booting } }
        << Renames()
        << QStringList { u"PC 2"_s, u"PC 3"_s, u"PC 4"_s, u"PC 6"_s, u"PC 1"_s, u"PC 5"_s, u"PC 7"_s, u"PC 8"_s }
        << Pairs { { 0, 3 }, { 4, 8 } };
    // PC 2 is still in order between PC 1 and PC 3 as they stand, but not once PC 3 and PC 4
    // have left: it must move too.
    QTest::newRow("by latency, in order only until its neighbours move")
        << allOnline << QList { 1, 2, 3, 4, 4, 7, 8, 9 } << ComputerColumn::latency
        << Results { { 2, Status::online, 5 }, { 3, Status::online, 6 }, { 4, Status::online, 2 } } << Renames()
        << QStringList { u"PC 1"_s, u"PC 4"_s, u"PC 5"_s, u"PC 2"_s, u"PC 3"_s, u"PC 6"_s, u"PC 7"_s, u"PC 8"_s }
        << Pairs();
    // The statuses change but the sort key does not, so the test expects no layout change at all.
    QTest::newRow("by name, results move nothing")
        << mixed << noLatency << ComputerColumn::name
        << Results { { 1, Status::offline }, { 2, Status::online } } << Renames()
        << QStringList { u"PC 1"_s, u"PC 2"_s, u"PC 3"_s, u"PC 4"_s, u"PC 5"_s, u"PC 6"_s, u"PC 7"_s, u"PC 8"_s }
        << Pairs();
    // PC 2 becomes "PC 9" and goes to the end, PC 7 becomes "PC 0" and goes to the top; the six
    // others close up in their old order.
    QTest::newRow("by name, renamed computers move")
        << mixed << noLatency << ComputerColumn::name << Results() << Renames { { 2, u"PC 9"_s }, { 7, u"PC 0"_s } }
        << QStringList { u"PC 0"_s, u"PC 1"_s, u"PC 3"_s, u"PC 4"_s, u"PC 5"_s, u"PC 6"_s, u"PC 8"_s, u"PC 9"_s }
        << Pairs();
}

// A batch of probe results and edits moves the rows whose keys changed to their places, in one
// rearrangement and without a reset; the rows that did not change keep their order, and the
// view's current row stays on its computer.
void TestComputerManager::changesMoveOnlyTheirRows()
{
    QFETCH(QList<Status>, initial);
    QFETCH(QList<int>, latencies);
    QFETCH(ComputerColumn, column);
    QFETCH(Results, results);
    QFETCH(Renames, renames);
    QFETCH(QStringList, order);
    QFETCH(Pairs, ties);
    QList<core::ComputerNode> list;
    for (int i = 1; i <= 8; ++i) {
        list << computer(QString::number(i), u"PC %1"_s.arg(i), u"10.0.0.%1"_s.arg(i), initial.at(i - 1));
        list.last().latencyMs = latencies.at(i - 1);
    }
    Page page(list);
    // The page opens sorted by name, and a click on that title would reverse it.
    if (column != ComputerColumn::name)
        page.clickTitle(column);
    computers::ComputerTableModel *model = page.table()->computerModel();
    // Ids rather than names, because a rename changes the name but not the id. The refresh inside
    // applies any changes still pending.
    const auto shownIds = [model] {
        model->refresh();
        QStringList ids;
        for (const auto &each : model->rows())
            ids << each.id;
        return ids;
    };
    const QStringList before = shownIds();
    QStringList changed;
    for (const Result &result : results)
        changed << QString::number(result.computer);
    for (const auto &[number, name] : renames)
        changed << QString::number(number);
    const QString followed = changed.first();
    // The current row is put on a computer that the batch changes, the harder case: the view has
    // to follow it to its new place.
    page.table()->setCurrentIndex(model->index(int(before.indexOf(followed)), int(ComputerColumn::name)));
    // The spies start after the sort click and the first refresh, so they record just what the
    // batch does.
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    QSignalSpy layouts(model, &QAbstractItemModel::layoutChanged);

    for (const Result &result : results)
        page.rig->applyProbeResult(*page.rig->computer(QString::number(result.computer)), result.status, result.latencyMs);
    // Only the name is given; the empty optionals stand for the other fields.
    for (const auto &[number, name] : renames)
        page.rig->updateComputer(QString::number(number), name, std::nullopt, std::nullopt, std::nullopt);
    // The first refresh after the whole batch. All the changes have to be worked in here together,
    // which is why one layout change is expected below however many computers changed.
    const QStringList after = shownIds();

    QStringList shown = page.shownNames();
    for (const auto &[first, end] : ties)
        std::sort(shown.begin() + first, shown.begin() + end);
    QCOMPARE(shown, order);
    QCOMPARE(resets.size(), 0);
    // No layout change may be announced when the order stays as it was; otherwise there is exactly
    // one.
    QCOMPARE(layouts.size(), after == before ? 0 : 1);
    // Strikes the changed computers from a list of ids. What is left must read the same before and
    // after, which also covers tied rows, whose order the sorted comparison above cannot see.
    const auto unchanged = [&changed](QStringList ids) {
        ids.removeIf([&changed](const QString &id) { return changed.contains(id); });
        return ids;
    };
    QCOMPARE(unchanged(after), unchanged(before));
    QCOMPARE(model->computerAt(page.table()->currentIndex().row()).id, followed);
}

// The run counts are the removal signals expected, one for each stretch of adjoining rows. PC 2 is
// in none of the lists, because the test keeps the current row on it.
void TestComputerManager::removalsTakeOutOnlyTheirRows_data()
{
    // PC 1 .. PC 8 shown by name, listed in another order; PC 6 is renamed "PC 0" just before the
    // removal (its move still pending), PC 2 renamed "PC 9" after it.
    QTest::addColumn<QList<int>>("removed");
    QTest::addColumn<int>("runs"); // of neighbouring rows
    QTest::newRow("one in the middle") << QList { 3 } << 1;
    // By name with PC 6 as "PC 0", the rows are 0, 1, 2, 3, 4, 5, 7, 8. Taking out 1, 4 and 8
    // leaves gaps in three separate places.
    QTest::newRow("scattered, first and last among them") << QList { 1, 4, 8 } << 3;
    // These three adjoin on screen although the source list has them apart, so runs must be
    // counted by row and not by list position.
    QTest::newRow("neighbours, listed apart") << QList { 3, 4, 5 } << 1;
    QTest::newRow("the renamed one, its move pending") << QList { 6, 8 } << 2;
    // PC 2 alone remains and splits the removed rows in two: those above it and those below.
    QTest::newRow("every one but the one renamed after") << QList { 1, 3, 4, 5, 6, 7, 8 } << 2;
}

// Removing computers takes their rows out where they are: no reset, the other rows keep their
// order and the view's current row, and a later change still finds its row.
void TestComputerManager::removalsTakeOutOnlyTheirRows()
{
    QFETCH(QList<int>, removed);
    QFETCH(int, runs);
    QList<core::ComputerNode> list;
    // Listed out of name order on purpose, so that a row number and a list position are rarely the
    // same and mixing them up shows.
    for (const int number : { 5, 2, 8, 1, 7, 3, 6, 4 })
        list << computer(QString::number(number), u"PC %1"_s.arg(number), u"10.0.0.%1"_s.arg(number));
    Page page(list);
    computers::ComputerTableModel *model = page.table()->computerModel();
    const int followedRow = 1; // PC 2
    page.table()->setCurrentIndex(model->index(followedRow, int(ComputerColumn::name)));
    // No refresh follows, so the model still has this move to make when the removal arrives.
    page.rig->updateComputer(u"6"_s, u"PC 0"_s, std::nullopt, std::nullopt, std::nullopt);
    // No computer starts selected, so toggling selects exactly the ones to remove.
    for (const int number : removed)
        page.rig->toggleComputerSelection(QString::number(number));
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    QSignalSpy removals(model, &QAbstractItemModel::rowsRemoved);

    page.rig->removeSelectedComputers();
    QCOMPARE(resets.size(), 0);
    // One signal for each run of neighbouring rows, not one for each computer.
    QCOMPARE(removals.size(), runs);
    // Read without a refresh: the rows must be gone as soon as the store has dropped the
    // computers.
    QCOMPARE(model->rowCount(), 8 - removed.size());
    QCOMPARE(model->computerAt(page.table()->currentIndex().row()).id, u"2"_s);
    // Checks that the model's link from computer to row still holds after rows above were taken
    // out: PC 2 now has to travel to the end, with the current row following it.
    page.rig->updateComputer(u"2"_s, u"PC 9"_s, std::nullopt, std::nullopt, std::nullopt);

    // Built from what the store still holds, so the table is checked against the store and both
    // renames are included.
    QStringList expected;
    for (const auto &each : page.rig->state())
        expected << each.name;
    expected.sort();
    QCOMPARE(page.shownNames(), expected);
    QCOMPARE(model->computerAt(page.table()->currentIndex().row()).id, u"2"_s);
    QCOMPARE(resets.size(), 0);
}

// Modifiers are stored as plain numbers so they fit a pair. A value of -1 is no modifier but means
// a click on the row's check box.
void TestComputerManager::clicksSelect_data()
{
    // Rows are shown by name: PC 1 .. PC 6 as rows 0 .. 5; PC 6 starts selected.
    QTest::addColumn<Pairs>("clicks"); // row, modifiers
    QTest::addColumn<QStringList>("selected");
    const int shift = int(Qt::ShiftModifier);
    const int ctrl = int(Qt::ControlModifier);
    QTest::newRow("plain click selects only that row") << Pairs { { 1, 0 } } << QStringList { u"PC 2"_s };
    // The anchor is row 1, so shift and row 4 take rows 1 to 4, PC 2 to PC 5. PC 6 lost its
    // selection at the first click.
    QTest::newRow("shift extends from the last click")
        << Pairs { { 1, 0 }, { 4, shift } }
        << QStringList { u"PC 2"_s, u"PC 3"_s, u"PC 4"_s, u"PC 5"_s };
    // The plain click selects PC 6, ctrl adds PC 4 and moves the anchor to row 3, then shift takes
    // rows 1 to 3. PC 6 lies outside that range and stays selected.
    QTest::newRow("shift upwards keeps rows outside")
        << Pairs { { 5, 0 }, { 3, ctrl }, { 1, shift } }
        << QStringList { u"PC 2"_s, u"PC 3"_s, u"PC 4"_s, u"PC 6"_s };
    // With no anchor to extend from, only the clicked row is selected, and PC 6 is dropped as
    // after a plain click.
    QTest::newRow("shift before any click is a plain click") << Pairs { { 2, shift } }
                                                             << QStringList { u"PC 3"_s };
    // The second ctrl click on row 1 takes PC 2 out again and leaves PC 4 alone.
    QTest::newRow("ctrl flips one row") << Pairs { { 1, 0 }, { 3, ctrl }, { 1, ctrl } }
                                        << QStringList { u"PC 4"_s };
    // PC 6 keeps the selection it started with; a plain click on those rows would have cleared it.
    QTest::newRow("check box flips only its row") << Pairs { { 0, -1 }, { 2, -1 } }
                                                  << QStringList { u"PC 1"_s, u"PC 3"_s, u"PC 6"_s };
}

void TestComputerManager::clicksSelect()
{
    QFETCH(Pairs, clicks);
    QFETCH(QStringList, selected);
    QList<core::ComputerNode> list;
    // Listed backwards, so row 0 is the last computer of the list: a click that used its row
    // number as a list position would select the wrong one.
    for (int i = 6; i >= 1; --i)
        list << computer(QString::number(i), u"PC %1"_s.arg(i), u"10.0.0.%1"_s.arg(i), Status::online, i == 6);
    Page page(list);
    for (const auto &[row, modifiers] : clicks) {
        if (modifiers < 0)
            page.clickRow(row, {}, ComputerColumn::selection);
        else
            page.clickRow(row, Qt::KeyboardModifiers(modifiers));
    }
    QCOMPARE(page.selectedNames(), selected);
    // A row click moves the anchor; the check box does not.
    std::optional<int> anchor;
    // Works out the expected anchor as the row of the last click that was not on a check box; with
    // check box clicks alone there is none.
    for (const auto &[row, modifiers] : clicks) {
        if (modifiers >= 0)
            anchor = row;
    }
    QCOMPARE(page.table()->anchorRow(), anchor);
}

void TestComputerManager::doubleClickEditsTheComputer()
{
    Page page({ computer(u"1"_s, u"Media 1"_s, u"10.0.0.1"_s), computer(u"2"_s, u"Media 2"_s, u"10.0.0.2"_s) });
    // Clicks an address cell of the second row, so the edit form must open from a cell other than
    // the name and for the row under the pointer.
    QTest::mouseDClick(page.table()->viewport(), Qt::LeftButton, {}, page.cell(1, ComputerColumn::ipAddress));
    computers::ComputerEditDialog *dialog = nullptr;
    // Searches anew on each attempt, since the dialog may not exist yet when the click returns.
    // The assignment keeps the pointer for the lines below.
    QTRY_VERIFY((dialog = page.window.findChild<computers::ComputerEditDialog *>()) && dialog->isVisible());
    QVERIFY(!dialog->isAdding());
    QCOMPARE(dialog->nameField()->text(), u"Media 2"_s);
    // Another computer's address is accepted when editing.
    dialog->nameField()->edit()->setText(u"  Playback  "_s);
    dialog->ipField()->edit()->setText(u"10.0.0.1"_s);
    dialog->findChild<QPushButton *>(u"save"_s)->click();
    const auto edited = *page.rig->computer(u"2"_s);
    // The spaces typed around the name are gone, so the form trims before it saves.
    QCOMPARE(edited.name, u"Playback"_s);
    QCOMPARE(edited.ipAddress, u"10.0.0.1"_s);
    QVERIFY(page.rig.logKeys().contains(u"logComputerUpdated"_s));
    // Waits until the dialog object itself is gone, not merely hidden, so that repeated edits do
    // not pile up forms in the window.
    QTRY_VERIFY(!page.window.findChild<computers::ComputerEditDialog *>());
}

void TestComputerManager::keysActOnTheList()
{
    Page page({ computer(u"1"_s, u"A"_s, u"10.0.0.1"_s), computer(u"2"_s, u"B"_s, u"10.0.0.2"_s),
        computer(u"3"_s, u"C"_s, u"10.0.0.3"_s) });
    QWidget *focus = page.table();
    // Nothing selected: Delete does nothing and says nothing.
    QTest::keyClick(focus, Qt::Key_Delete);
    QCOMPARE(page.rig->state().size(), 3);
    QVERIFY(page.rig.log.isEmpty());
    QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(page.selectedNames(), (QStringList { u"A"_s, u"B"_s, u"C"_s }));
    // Ctrl takes A out of the full selection, leaving B and C for the Delete key.
    page.clickRow(0, Qt::ControlModifier);
    QTest::keyClick(focus, Qt::Key_Delete);
    QCOMPARE(page.rig->state().size(), 1);
    QCOMPARE(page.rig->state().first().name, u"A"_s);
    QCOMPARE(page.rig.logKeys(), QStringList { u"logComputersRemoved"_s });
    // The log tells how many were removed, and gets one entry for the pair rather than one for
    // each.
    QCOMPARE(page.rig.log.first().message.params.value(u"count"_s), core::LogValue(2));
    // The Delete key acts at once; the bar's delete button is the one that asks first.
    QVERIFY(!page.confirmation());
}

void TestComputerManager::barCountsAndToggles()
{
    Page empty({});
    // With no computers the statement "all are selected" would hold for nothing at all, so the
    // empty list needs its own rule: the box stays unchecked.
    QVERIFY(!empty.bar()->findChild<QCheckBox *>(u"selectAll"_s)->isChecked());
    for (const QString &name : { u"powerOn"_s, u"shutDown"_s, u"delete"_s })
        QVERIFY(!empty.barButton(name)->isEnabled());
    // A click would check the box by itself, so the bar has to set it back to match the empty
    // list.
    QTest::mouseClick(empty.bar()->findChild<QCheckBox *>(u"selectAll"_s), Qt::LeftButton);
    QVERIFY(!empty.bar()->findChild<QCheckBox *>(u"selectAll"_s)->isChecked());

    Page page({ computer(u"1"_s, u"A"_s, u"10.0.0.1"_s, Status::online, true),
        computer(u"2"_s, u"B"_s, u"10.0.0.2"_s, Status::booting, true),
        computer(u"3"_s, u"C"_s, u"10.0.0.3"_s, Status::shuttingDown),
        computer(u"4"_s, u"D"_s, u"10.0.0.4"_s), computer(u"5"_s, u"E"_s, u"10.0.0.5"_s) });
    // Finds a counter by its object name; these names are part of what the tests depend on, so
    // renaming a label breaks them.
    const auto count = [&page](const QString &name) {
        return page.bar()->findChild<widgets::StatusCountLabel *>(name)->count();
    };
    QCOMPARE((QList { count(u"totalCount"_s), count(u"onlineCount"_s), count(u"bootingCount"_s),
                 count(u"shuttingDownCount"_s), count(u"offlineCount"_s) }),
        (QList { 5, 1, 1, 1, 2 }));
    auto *toggle = page.bar()->findChild<QCheckBox *>(u"selectAll"_s);
    auto *selectedText = page.bar()->findChild<QLabel *>(u"selectedText"_s);
    QVERIFY(!toggle->isChecked());
    QCOMPARE(selectedText->text(), l10n::AppLocalizations::of(page.bar()).selectedCount(2));
    QVERIFY(page.barButton(u"delete"_s)->isEnabled());
    // Two of five are selected. Clicking then selects all of them, and the next click clears them
    // all, so a partial selection counts as not checked.
    QTest::mouseClick(toggle, Qt::LeftButton);
    QCOMPARE(page.selectedNames().size(), 5);
    QVERIFY(toggle->isChecked());
    QTest::mouseClick(toggle, Qt::LeftButton);
    QVERIFY(page.selectedNames().isEmpty());
    QVERIFY(!toggle->isChecked());
    // With nothing selected the text is hidden instead of reading zero. isHidden() asks about the
    // label itself, whatever the state of its parents.
    QVERIFY(selectedText->isHidden());
    QVERIFY(!page.barButton(u"powerOn"_s)->isEnabled());

    // The counters follow the probe results.
    page.rig->applyProbeResult(*page.rig->computer(u"4"_s), Status::online, 3);
    // D went from offline to online and B goes from starting to offline. Online rises to 2 and
    // starting falls to 0, while offline loses D, gains B and stays at 2.
    page.rig->applyProbeResult(*page.rig->computer(u"2"_s), Status::offline, 0);
    QCOMPARE((QList { count(u"totalCount"_s), count(u"onlineCount"_s), count(u"bootingCount"_s),
                 count(u"shuttingDownCount"_s), count(u"offlineCount"_s) }),
        (QList { 5, 2, 0, 1, 2 }));
}

// The same steps run for both answers, so the cancel row shows that opening the dialog has not
// changed anything yet.
void TestComputerManager::barConfirmsBeforeActing_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::newRow("cancel") << false;
    QTest::newRow("confirm") << true;
}

void TestComputerManager::barConfirmsBeforeActing()
{
    QFETCH(bool, confirm);
    Page page({ computer(u"1"_s, u"A"_s, u"10.0.0.1"_s, Status::online, true),
        computer(u"2"_s, u"B"_s, u"10.0.0.2"_s, Status::offline, true), computer(u"3"_s, u"C"_s, u"10.0.0.3"_s) });
    const auto &texts = l10n::AppLocalizations::of(page.bar());
    page.barButton(u"delete"_s)->click();
    widgets::ConfirmDialog *dialog = nullptr;
    // The dialog may appear a little after the click, so this polls until it exists and is
    // visible.
    QTRY_VERIFY((dialog = page.confirmation()) && dialog->isVisible());
    const auto labels = dialog->findChildren<QLabel *>();
    // Looks for the full translated question with the number 2 in it, so a dialog that counted the
    // wrong computers would fail.
    QVERIFY(std::any_of(labels.begin(), labels.end(),
        [&](QLabel *label) { return label->text() == texts.deleteSelectedComputersConfirm(2); }));
    (confirm ? dialog->confirmButton() : dialog->cancelButton())->click();
    QTRY_VERIFY(!page.confirmation());
    QCOMPARE(page.rig->state().size(), confirm ? 1 : 3);
    // Cancelling keeps the selection, so the operator can go on with the same computers;
    // confirming leaves only C, which was never selected.
    QCOMPARE(page.selectedNames(), confirm ? QStringList() : (QStringList { u"A"_s, u"B"_s }));
    QCOMPARE(page.rig.logKeys(), confirm ? QStringList { u"logComputersRemoved"_s } : QStringList());
}

void TestComputerManager::refreshShowsProgress()
{
    Page page({ computer(u"1"_s, u"A"_s, u"10.0.0.1"_s) });
    // Makes the fake prober hold back its answers until release(). Without this the refresh could
    // be over before the progress bar was looked at.
    page.rig.prober->hold = true;
    auto *progress = page.bar()->findChild<QProgressBar *>(u"refreshProgress"_s);
    QVERIFY(progress->isHidden());
    // F5 in the table starts the refresh, so the key is tested together with the progress it
    // causes.
    QTest::keyClick(page.table(), Qt::Key_F5);
    QTRY_VERIFY(progress->isVisible());
    page.rig.prober->release();
    QTRY_VERIFY(progress->isHidden());
    QVERIFY(page.rig.logKeys().contains(u"logRefreshDone"_s));
}

// French has the longest texts of the bar; the window may be as narrow as 800 pixels. The
// counters and the selection text scroll instead of being cut, and the buttons stay whole.
void TestComputerManager::narrowBarKeepsItsTextsWhole()
{
    m_scope.setLocale(l10n::AppLocale { u"fr"_s, {}, {} });
    // A guard rather than a last line, because a failed check returns from the test early and
    // would leave the following tests in French.
    const auto english = qScopeGuard([this] { m_scope.setLocale(l10n::AppLocale { u"en"_s, {}, {} }); });
    QList<core::ComputerNode> many;
    // Twelve computers with eleven selected give two-digit numbers, which need more room than
    // single digits.
    for (int i = 1; i <= 12; ++i)
        many << computer(QString::number(i), u"PC %1"_s.arg(i), u"10.0.0.%1"_s.arg(i), Status::offline, i <= 11);
    Page page(many);
    page.window.resize(800, 600);
    page.view->resize(page.window.size());
    // The new width reaches the bar through the layout, so this waits for it before anything is
    // measured.
    QTRY_COMPARE(page.bar()->width(), 800);
    QList<QWidget *> parts;
    for (auto *counter : page.bar()->findChildren<widgets::StatusCountLabel *>())
        parts << counter;
    parts << page.bar()->findChild<QLabel *>(u"selectedText"_s) << page.bar()->findChild<QCheckBox *>(u"selectAll"_s);
    for (const QString &name : { u"powerOn"_s, u"shutDown"_s, u"delete"_s }) {
        QWidget *button = page.barButton(name);
        parts << button;
        // Mapped to the bar's own coordinates, since a button may sit inside another widget. Only
        // the buttons must lie wholly on the bar; counters and selection text may be scrolled out
        // of sight.
        const QRect onBar(button->mapTo(page.bar(), QPoint(0, 0)), button->size());
        QVERIFY2(page.bar()->rect().contains(onBar), qPrintable(name));
    }
    // A part narrower than its size hint would have its text cut. The message gives both widths,
    // to show by how much it fell short.
    for (QWidget *part : std::as_const(parts)) {
        QVERIFY2(part->width() >= part->sizeHint().width(),
            qPrintable(u"%1: %2 of %3"_s.arg(part->objectName()).arg(part->width()).arg(part->sizeHint().width())));
    }
}

// A note of several lines is one line in its 44-pixel row, cut with an ellipsis; a Latin name
// cut in a right-to-left window reads as it does left to right, its brackets unmirrored.
void TestComputerManager::cellsAreOneLineInTheTextsOwnDirection()
{
    auto node = computer(u"1"_s, u"Render node 13 (main hall, stage left rack)"_s, u"10.0.0.13"_s);
    // Holds both kinds of line break, \n and \r\n, since either could start a second line in the
    // cell.
    node.notes = u"rack 2\nshelf 3\r\nbehind the stage, left of the dimmer room"_s;
    Page page({ node });
    auto *table = page.table();
    // Whole-pixel advances, so that the same text at either end of the cell is drawn alike.
    QFont font = table->font();
    font.setHintingPreference(QFont::PreferFullHinting);
    table->setFont(font);
    const QFontMetrics metrics(font);

    const QImage notes = cellInk(*table, 0, ComputerColumn::notes);
    QVERIFY(!notes.isNull());
    // The inked height is held against the height of one line of the same font; a second line
    // would exceed it.
    QVERIFY2(notes.height() <= metrics.height(), qPrintable(u"%1 of %2"_s.arg(notes.height()).arg(metrics.height())));

    // Taken before the direction is turned, as the picture to compare with.
    const QImage leftToRight = cellInk(*table, 0, ComputerColumn::name);
    // As the window is in Arabic.
    QApplication::setLayoutDirection(Qt::RightToLeft);
    // The direction belongs to the whole application, so it must be put back even when a check
    // fails, or later tests would run mirrored.
    const auto back = qScopeGuard([] { QApplication::setLayoutDirection(Qt::LeftToRight); });
    QTRY_COMPARE(table->layoutDirection(), Qt::RightToLeft);
    const QImage rightToLeft = cellInk(*table, 0, ComputerColumn::name);
    QVERIFY(!leftToRight.isNull());
    // Compares the pixels themselves. Cropping has already removed the cell's empty part, so the
    // text may move to the other end, but its order, brackets and cut must stay the same.
    QCOMPARE(rightToLeft, leftToRight);
}

// A computer that did not answer has no latency to show; a dash, not a 0 ms that would read as
// the quickest answer in the list.
void TestComputerManager::latencyShowsOnlyForAnAnswer_data()
{
    QTest::addColumn<Status>("status");
    QTest::addColumn<int>("latencyMs");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("shown");
    QTest::newRow("online") << Status::online << 12 << u"en"_s << u"12 ms"_s;
    // Zero is a real answer when the computer is online, so the status and not the number decides
    // between figure and dash.
    QTest::newRow("online at once") << Status::online << 0 << u"en"_s << u"0 ms"_s;
    QTest::newRow("online, in Russian") << Status::online << 4 << u"ru"_s << u"4 мс"_s;
    QTest::newRow("online, in Japanese") << Status::online << 4 << u"ja"_s << u"4 ミリ秒"_s;
    QTest::newRow("offline") << Status::offline << 0 << u"en"_s << u"\u2014"_s;
    // The old 40 ms is still recorded in the node and still used for sorting, but it must not be
    // shown.
    QTest::newRow("offline, a stale figure") << Status::offline << 40 << u"en"_s << u"\u2014"_s;
    QTest::newRow("starting") << Status::booting << 0 << u"en"_s << u"\u2014"_s;
    QTest::newRow("shutting down") << Status::shuttingDown << 7 << u"en"_s << u"\u2014"_s;
}

void TestComputerManager::latencyShowsOnlyForAnAnswer()
{
    QFETCH(Status, status);
    QFETCH(int, latencyMs);
    QFETCH(QString, language);
    QFETCH(QString, shown);
    // Set before the page is built, so the model works in this language from the start.
    m_scope.setLocale(l10n::AppLocale { language, {}, {} });
    const auto english = qScopeGuard([this] { m_scope.setLocale(l10n::AppLocale { u"en"_s, {}, {} }); });
    auto node = computer(u"1"_s, u"Media server"_s, u"10.0.0.5"_s, status);
    node.latencyMs = latencyMs;
    Page page({ node });
    auto *model = page.table()->computerModel();
    model->refresh();
    // Asks the model for its display text instead of reading pixels, so the number and its
    // translated unit are compared exactly.
    QCOMPARE(model->data(model->index(0, int(ComputerColumn::latency)), Qt::DisplayRole).toString(), shown);
}

void TestComputerManager::editFormChecks_data()
{
    QTest::addColumn<bool>("adding");
    QTest::addColumn<QStringList>("typed"); // name, ip, mac, notes
    QTest::addColumn<QStringList>("errors"); // name, ip, mac: empty when the field passes
    QTest::addColumn<QStringList>("saved"); // empty: nothing saved
    // Three empty entries, one for each checked field: every field passes.
    const QStringList none { QString(), QString(), QString() };
    QTest::newRow("address taken when adding")
        << true << QStringList { u"PC"_s, u"10.0.0.7"_s, u"00:11:22:33:44:55"_s, QString() }
        << QStringList { QString(), u"ipAddressAlreadyExists"_s, QString() } << QStringList();
    // The form's addresses are compared in canonical form, whichever side has the leading zeros.
    QTest::newRow("address taken, typed with leading zeros")
        << true << QStringList { u"PC"_s, u"010.000.000.007"_s, u"00:11:22:33:44:55"_s, QString() }
        << QStringList { QString(), u"ipAddressAlreadyExists"_s, QString() } << QStringList();
    QTest::newRow("address taken, listed with leading zeros")
        << true << QStringList { u"PC"_s, u"192.168.1.10"_s, u"00:11:22:33:44:55"_s, QString() }
        << QStringList { QString(), u"ipAddressAlreadyExists"_s, QString() } << QStringList();
    // The same address is refused when adding but saved when editing, where the form is given no
    // list of taken addresses.
    QTest::newRow("address taken when editing")
        << false << QStringList { u"PC"_s, u"10.0.0.7"_s, u"00:11:22:33:44:55"_s, QString() } << none
        << QStringList { u"PC"_s, u"10.0.0.7"_s, u"00:11:22:33:44:55"_s, QString() };
    // One row for each way to be wrong: an octet above 255, too few parts, too many parts and a
    // negative number.
    for (const QString &ip : { u"192.168.1.256"_s, u"192.168.1"_s, u"192.168.1.1.5"_s, u"-1.2.3.4"_s }) {
        QTest::addRow("invalid address %s", qPrintable(ip))
            << true << QStringList { u"PC"_s, ip, u"00:11:22:33:44:55"_s, QString() }
            << QStringList { QString(), u"invalidIpAddress"_s, QString() } << QStringList();
    }
    // Whatever separators are typed, the address is saved as upper-case pairs with colons; this
    // row and the next end in the same text.
    QTest::newRow("dashes and lower case")
        << true << QStringList { u"PC"_s, u"10.0.0.8"_s, u"00-11-22-aa-bb-cc"_s, QString() } << none
        << QStringList { u"PC"_s, u"10.0.0.8"_s, u"00:11:22:AA:BB:CC"_s, QString() };
    QTest::newRow("dotted groups")
        << true << QStringList { u"PC"_s, u"10.0.0.8"_s, u"0011.22AA.BBCC"_s, QString() } << none
        << QStringList { u"PC"_s, u"10.0.0.8"_s, u"00:11:22:AA:BB:CC"_s, QString() };
    QTest::newRow("eleven digits") << true << QStringList { u"PC"_s, u"10.0.0.8"_s, u"00112233445"_s, QString() }
                                   << QStringList { QString(), QString(), u"invalidMacAddress"_s } << QStringList();
    // A name of spaces counts as empty. All three fields report together, so the operator need not
    // save again to find the next mistake.
    QTest::newRow("everything empty") << false << QStringList { u"   "_s, QString(), QString(), QString() }
                                      << QStringList { u"pleaseEnterAName"_s, u"enterIpAddress"_s, u"enterMacAddress"_s }
                                      << QStringList();
    // Space around each value is dropped, line breaks at the ends of the notes included, while the
    // break between their two lines stays.
    QTest::newRow("trimmed, lines inside kept")
        << true << QStringList { u"  Stage left  "_s, u" 10.0.0.9 "_s, u"00:11:22:33:44:55"_s, u"\n rack 2\nshelf 3 \n"_s }
        << none << QStringList { u"Stage left"_s, u"10.0.0.9"_s, u"00:11:22:33:44:55"_s, u"rack 2\nshelf 3"_s };
}

void TestComputerManager::editFormChecks()
{
    QFETCH(bool, adding);
    QFETCH(QStringList, typed);
    QFETCH(QStringList, errors);
    QFETCH(QStringList, saved);
    QWidget window;
    // Stays empty unless the form calls onSave, which is how a refused form matches a row with
    // nothing saved.
    QStringList got;
    const auto onSave = [&got](const computers::ComputerFormValues &v) {
        got = { v.name, v.ipAddress, v.macAddress, v.notes };
    };
    auto *dialog = adding ? computers::ComputerEditDialog::forAdding({ u"10.0.0.7"_s, u"192.168.001.010"_s }, onSave, &window)
                          : computers::ComputerEditDialog::forEditing({ u"Old"_s, u"10.0.0.1"_s, u"x"_s, {} }, onSave, &window);
    dialog->show();
    dialog->nameField()->edit()->setText(typed.at(0));
    dialog->ipField()->edit()->setText(typed.at(1));
    dialog->macField()->edit()->setText(typed.at(2));
    dialog->notesField()->setPlainText(typed.at(3));
    QTest::mouseClick(dialog->findChild<QPushButton *>(u"save"_s), Qt::LeftButton);

    const auto &texts = l10n::AppLocalizations::of(dialog);
    // Turns the keys of the table into the texts of the language in use. An empty key is not in
    // the map and gives an empty text, which is just what a field without an error returns.
    const QHash<QString, QString> messages { { u"ipAddressAlreadyExists"_s, texts.ipAddressAlreadyExists() },
        { u"invalidIpAddress"_s, texts.invalidIpAddress() }, { u"invalidMacAddress"_s, texts.invalidMacAddress() },
        { u"pleaseEnterAName"_s, texts.pleaseEnterAName() }, { u"enterIpAddress"_s, texts.enterIpAddress() },
        { u"enterMacAddress"_s, texts.enterMacAddress() } };
    const QList<widgets::FormField *> fields { dialog->nameField(), dialog->ipField(), dialog->macField() };
    for (qsizetype i = 0; i < fields.size(); ++i)
        QCOMPARE(fields.at(i)->error(), messages.value(errors.at(i)));
    QCOMPARE(got, saved);
    // The form stays open while something is wrong, so the typed values are not lost, and closes
    // once it has saved.
    QCOMPARE(dialog->isVisible(), saved.isEmpty());
}

void TestComputerManager::editFormConfirmsWithEnterAndKeepsItsSize_data()
{
    QTest::addColumn<QString>("locale");
    // A short, a longer and a right-to-left language, since the title and the form's size depend
    // on the texts.
    for (const char *locale : { "en", "de", "ar" })
        QTest::newRow(locale) << QString::fromLatin1(locale);
}

// Enter in a field saves, as the Save button does; the form keeps its content's size (no
// maximise button) with its whole title, also once a check message has appeared.
void TestComputerManager::editFormConfirmsWithEnterAndKeepsItsSize()
{
    QFETCH(QString, locale);
    // A scope of its own for this test, ended when the function returns, so no guard is needed to
    // restore the language.
    l10n::LocalizationScope scope(*l10n::parseLocaleCode(locale));
    QWidget window;
    QStringList got;
    auto *dialog = computers::ComputerEditDialog::forAdding({}, [&got](const computers::ComputerFormValues &v) {
        got = { v.name, v.ipAddress };
    }, &window);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QVERIFY(testing::fixedInSize(dialog));
    QVERIFY2(testing::titleFits(dialog), qPrintable(dialog->windowTitle()));

    dialog->nameField()->edit()->setText(u"Media server"_s);
    // Address and MAC are still empty, so Enter must try to save and be refused; the error on the
    // address field shows that the check ran.
    QTest::keyClick(dialog->ipField()->edit(), Qt::Key_Return);
    QVERIFY(got.isEmpty());
    QVERIFY(!dialog->ipField()->error().isEmpty());
    // The messages need extra room, so the form has to grow to fit them and still be fixed at its
    // new size.
    QVERIFY(testing::fixedInSize(dialog));
    QCOMPARE(testing::cutLabels(dialog), QString());

    dialog->ipField()->edit()->setText(u"10.0.0.9"_s);
    dialog->macField()->edit()->setText(u"00:11:22:33:44:55"_s);
    // Enter on the number pad is a different key from Return, so both are tried.
    QTest::keyClick(dialog->macField()->edit(), Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(got, (QStringList { u"Media server"_s, u"10.0.0.9"_s }));
    QVERIFY(!dialog->isVisible());
}

void TestComputerManager::columnTitlesShowWhole_data()
{
    QTest::addColumn<QString>("language");
    for (const char *language : { "en", "de", "fr", "ar", "ja", "ru", "ko" })
        QTest::newRow(language) << QString::fromLatin1(language);
}

// Every column title is read whole, with room for the sort arrow, in every language, switched to
// while the page is open; no column is narrower than its own width.
void TestComputerManager::columnTitlesShowWhole()
{
    QFETCH(QString, language);
    // Built in English before the switch, so the columns must be measured again when the language
    // changes and not only when the page is made.
    Page page({ computer(u"1"_s, u"PC"_s, u"10.0.0.1"_s) });
    m_scope.setLocale(l10n::AppLocale { language, {}, {} });
    const auto english = qScopeGuard([this] { m_scope.setLocale(l10n::AppLocale { u"en"_s, {}, {} }); });
    QHeaderView *header = page.table()->horizontalHeader();
    // Measured in bold, so that a title drawn in that weight still has room enough.
    QFont bold = header->font();
    bold.setWeight(QFont::Bold);
    const QFontMetrics metrics(bold);
    for (int i = 0; i < computers::computerColumnCount; ++i) {
        const QString title = page.table()->model()->headerData(i, Qt::Horizontal).toString();
        // Padding before, the title, the sort arrow and the padding after it.
        const int needed = 12 + metrics.horizontalAdvance(title) + 4 + widgets::SortHeader::arrowSize + 4;
        // Polled, as the columns may be widened a moment after the switch. A column without a
        // title has nothing to fit and needs only its own width, checked next.
        QTRY_VERIFY2(title.isEmpty() || header->sectionSize(i) >= needed,
            qPrintable(u"%1: %2 px for %3 px"_s.arg(title).arg(header->sectionSize(i)).arg(needed)));
        QVERIFY(header->sectionSize(i) >= computers::ComputerTableMetrics::widths[std::size_t(i)]);
    }
}

void TestComputerManager::columnsUseTheTablesWidth_data()
{
    QTest::addColumn<int>("windowWidth");
    QTest::newRow("wide window") << 1280;
    QTest::newRow("just wider than the columns") << 800;
    QTest::newRow("narrower than the columns") << 600;
}

// A table wider than its columns gives the room to the names and the notes, which are cut
// otherwise; a narrower one keeps each column's own width and scrolls sideways.
void TestComputerManager::columnsUseTheTablesWidth()
{
    QFETCH(int, windowWidth);
    // A name too long for its column, the case in which spare width matters.
    Page page({ computer(u"1"_s, u"Lighting desk PC in the control room behind the balcony"_s, u"10.0.0.1"_s) });
    page.window.resize(windowWidth, 600);
    page.view->resize(page.window.size());
    QHeaderView *header = page.table()->horizontalHeader();
    const auto &own = computers::ComputerTableMetrics::widths;
    const int ownTotal = std::accumulate(own.cbegin(), own.cend(), 0);
    // The viewport and not the window: frame and scroll bar take their share, so 800 pixels of
    // window leave fewer for the columns.
    const int shown = page.table()->viewport()->width();
    const auto width = [header](ComputerColumn column) { return header->sectionSize(int(column)); };
    // Goes by the measured widths and not by the row's name, so the test stays right where frames
    // or scroll bars are of another size.
    if (shown > ownTotal) {
        QTRY_COMPARE(header->length(), shown);
        const int spare = shown - ownTotal;
        // At least half of the spare width goes to the name, and the notes must gain something
        // too. With 100 pixels to spare, the name grows by 50 or more.
        QVERIFY(width(ComputerColumn::name) - own[std::size_t(ComputerColumn::name)] >= spare / 2);
        QVERIFY(width(ComputerColumn::notes) > own[std::size_t(ComputerColumn::notes)]);
        // The other columns hold short values that gain nothing from more room, so they keep
        // exactly their own width.
        for (const auto column : { ComputerColumn::selection, ComputerColumn::status, ComputerColumn::ipAddress,
                 ComputerColumn::macAddress, ComputerColumn::latency })
            QCOMPARE(width(column), own[std::size_t(column)]);
        // The columns fill the viewport to the pixel, so there is nothing to scroll sideways; one
        // pixel too many would bring up the scroll bar.
        QCOMPARE(page.table()->horizontalScrollBar()->maximum(), 0);
    } else {
        // Too narrow a table squeezes no column: their total stays the same and the rest is
        // reached by scrolling.
        QTRY_COMPARE(header->length(), ownTotal);
        QVERIFY(page.table()->horizontalScrollBar()->maximum() > 0);
    }
}

// Real widgets are shown, clicked and grabbed here, so this needs the full application object and
// a display platform, unlike a test run without a GUI.
QTEST_MAIN(TestComputerManager)
#include "tst_ui_computer_manager.moc"
