#include "shell/ui/projector_sort.h"
#include "shell/ui/projector_status_table.h"
#include "l10n/app_localizations.h"
#include "tests/shell/applied_theme.h"
#include "tests/support/canvas_fixture.h"
#include "tests/support/image_checks.h"

#include <QApplication>
#include <QHeaderView>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using core::ConnectionStatus;
using shell::StatusColumn;
using testing::canvasNode;

class TestStatusTable : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void compareIps_data();
    void compareIps();
    void sortByColumn_data();
    void sortByColumn();
    void equalKeysKeepListOrder();
    void memoSortsOnlyWhenListChanges();
    void widths_data();
    void widths();
    void tableSortsAndFollowsHeaderClicks();
    void narrowTableScrollsWithHeader();
    void changedRowsUpdateInPlace();
    void removalsTakeOutOnlyTheirRows_data();
    void removalsTakeOutOnlyTheirRows();
    void rowsAlternateOnTheSurface_data();
    void rowsAlternateOnTheSurface();
    void stateTextsFitInEveryLanguage_data();
    void stateTextsFitInEveryLanguage();
    void stateColumnsTakeTheWidthsOfEveryLanguage();
    void aTableGoneBeforeItsMeasurementEnds();
    void cutNameKeepsItsOwnDirection();

private:
    static core::ProjectorNode node(
        const QString &id, const QString &ip, ConnectionStatus status = ConnectionStatus::offline)
    {
        auto n = canvasNode(id, 0, 0);
        n.ipAddress = ip;
        n.connectionStatus = status;
        return n;
    }
    static QStringList ids(const QList<core::ProjectorNode> &nodes)
    {
        QStringList out;
        for (const auto &n : nodes)
            out.append(n.id);
        return out;
    }
};

void TestStatusTable::compareIps_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("sign");
    QTest::newRow("by value, not text") << u"10.0.0.9"_s << u"10.0.0.10"_s << -1;
    QTest::newRow("first octet decides") << u"9.255.255.255"_s << u"10.0.0.0"_s << -1;
    QTest::newRow("missing part is 0") << u"10.0.0"_s << u"10.0.0.0"_s << 0;
    QTest::newRow("non-number part is 0") << u"10.x.0.1"_s << u"10.0.0.1"_s << 0;
    QTest::newRow("greater") << u"127.0.0.2"_s << u"127.0.0.1"_s << 1;
}

void TestStatusTable::compareIps()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, sign);
    const int c = shell::compareProjectorIps(a, b);
    QCOMPARE((c > 0) - (c < 0), sign);
}

void TestStatusTable::sortByColumn_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("ascending");
    QTest::addColumn<QStringList>("order");
    // a 10.0.0.10 offline, b 10.0.0.9 connected, c 10.0.0.100 unauthorized, d 2.0.0.1 unprotected
    QTest::newRow("ip ascending") << int(StatusColumn::ipAddress) << true
                                  << QStringList { u"d"_s, u"b"_s, u"a"_s, u"c"_s };
    QTest::newRow("ip descending") << int(StatusColumn::ipAddress) << false
                                   << QStringList { u"c"_s, u"a"_s, u"b"_s, u"d"_s };
    QTest::newRow("connection best first")
        << int(StatusColumn::connection) << true << QStringList { u"b"_s, u"d"_s, u"c"_s, u"a"_s };
    QTest::newRow("connection descending")
        << int(StatusColumn::connection) << false << QStringList { u"a"_s, u"c"_s, u"d"_s, u"b"_s };
    // names: "b10", "b9", "B1", "a" -> by code units: "B1" < "a" < "b10" < "b9"
    QTest::newRow("model as text") << int(StatusColumn::model) << true
                                   << QStringList { u"c"_s, u"d"_s, u"a"_s, u"b"_s };
}

void TestStatusTable::sortByColumn()
{
    QFETCH(int, column);
    QFETCH(bool, ascending);
    QFETCH(QStringList, order);
    auto a = node(u"a"_s, u"10.0.0.10"_s).withName(u"b10"_s);
    auto b = node(u"b"_s, u"10.0.0.9"_s, ConnectionStatus::connected).withName(u"b9"_s);
    auto c = node(u"c"_s, u"10.0.0.100"_s, ConnectionStatus::unauthorized).withName(u"B1"_s);
    auto d = node(u"d"_s, u"2.0.0.1"_s, ConnectionStatus::unprotected).withName(u"a"_s);
    QCOMPARE(ids(shell::sortProjectors({ a, b, c, d }, column, ascending)), order);
}

void TestStatusTable::equalKeysKeepListOrder()
{
    QList<core::ProjectorNode> nodes;
    for (int i = 0; i < 40; ++i) {
        auto n = node(u"p"_s + QString::number(i), u"10.0.0.1"_s);
        n.powerStatus = i % 3 ? core::PowerStatus::standby : core::PowerStatus::on;
        nodes.append(n);
    }
    for (bool ascending : { true, false }) {
        const auto sorted = shell::sortProjectors(nodes, int(StatusColumn::power), ascending);
        // Within each power state the list order stays.
        QStringList on;
        QStringList standby;
        for (const auto &n : sorted)
            (n.powerStatus == core::PowerStatus::on ? on : standby).append(n.id);
        QStringList expectedOn;
        QStringList expectedStandby;
        for (const auto &n : nodes)
            (n.powerStatus == core::PowerStatus::on ? expectedOn : expectedStandby).append(n.id);
        QCOMPARE(on, expectedOn);
        QCOMPARE(standby, expectedStandby);
        QCOMPARE(sorted.first().powerStatus, ascending ? core::PowerStatus::on : core::PowerStatus::standby);
    }
}

void TestStatusTable::memoSortsOnlyWhenListChanges()
{
    shell::ProjectorSortMemo memo;
    const QList<core::ProjectorNode> list { node(u"a"_s, u"10.0.0.2"_s), node(u"b"_s, u"10.0.0.1"_s) };
    memo.sorted(list, 3, true);
    memo.sorted(list, 3, true);
    QCOMPARE(memo.sortCount(), 1);
    QCOMPARE(ids(memo.sorted(list, 3, false)), (QStringList { u"a"_s, u"b"_s }));
    QCOMPARE(memo.sortCount(), 2);
    QList<core::ProjectorNode> changed = list;
    changed[0] = changed[0].withIpAddress(u"10.0.0.0"_s); // a new list, as the store publishes
    QCOMPARE(ids(memo.sorted(changed, 3, false)), (QStringList { u"b"_s, u"a"_s }));
    QCOMPARE(memo.sortCount(), 3);
}

void TestStatusTable::widths_data()
{
    QTest::addColumn<int>("available");
    QTest::addColumn<int>("total");
    QTest::newRow("wide view fills") << 2000 << 2000;
    QTest::newRow("odd width fills exactly") << 1999 << 1999;
    QTest::newRow("narrow view keeps base") << 1000 << 1710;
    QTest::newRow("exactly base") << 1710 << 1710;
}

void TestStatusTable::widths()
{
    QFETCH(int, available);
    QFETCH(int, total);
    const auto widths = shell::statusColumnWidths(available);
    QCOMPARE(std::accumulate(widths.begin(), widths.end(), 0), total);
    if (available > 1710)
        QVERIFY(qAbs(widths[1] - 160.0 * available / 1710) <= 1.0);
    else
        QCOMPARE(widths, shell::StatusTableMetrics::baseWidths);
}

void TestStatusTable::tableSortsAndFollowsHeaderClicks()
{
    testing::WorkspaceFixture fixture;
    fixture.store.setProjectors(
        { node(u"a"_s, u"10.0.0.10"_s).withName(u"Beta"_s), node(u"b"_s, u"10.0.0.9"_s).withName(u"Alpha"_s) });
    shell::ProjectorStatusTable table(fixture.store);
    table.resize(2000, 400);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    auto *model = table.statusModel();
    QCOMPARE(model->sortColumn(), int(StatusColumn::ipAddress));
    QVERIFY(model->sortAscending());
    QCOMPARE(model->index(0, 3).data().toString(), u"10.0.0.9"_s);
    QCOMPARE(model->index(0, 0).data().toString(), u"Offline"_s);
    QCOMPARE(model->headerData(12, Qt::Horizontal, Qt::DisplayRole).toString(), u"Errors"_s);
    QCOMPARE(table.verticalHeader()->defaultSectionSize(), 44);
    QCOMPARE(table.horizontalHeader()->height(), 48);

    const auto clickHeader = [&](int column) {
        const int x = table.horizontalHeader()->sectionViewportPosition(column) + 20;
        QTest::mouseClick(table.horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(x, 20));
    };
    clickHeader(int(StatusColumn::model));
    QVERIFY(model->sortAscending());
    QCOMPARE(model->index(0, 1).data().toString(), u"Alpha"_s);
    clickHeader(int(StatusColumn::model));
    QVERIFY(!model->sortAscending());
    QCOMPARE(model->index(0, 1).data().toString(), u"Beta"_s);

    // A store change shows when the turn of the event loop ends.
    fixture.store.setProjectors({ node(u"c"_s, u"10.0.0.1"_s).withName(u"Gamma"_s) });
    QTRY_COMPARE(model->rowCount(), 1);
    QCOMPARE(table.horizontalScrollBar()->maximum(), 0); // wide: nothing to scroll
}

void TestStatusTable::narrowTableScrollsWithHeader()
{
    testing::WorkspaceFixture fixture;
    fixture.store.setProjectors({ node(u"a"_s, u"10.0.0.1"_s) });
    shell::ProjectorStatusTable table(fixture.store);
    table.resize(1000, 300);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    QCOMPARE(table.horizontalHeader()->sectionSize(1), 160);
    QVERIFY(table.horizontalScrollBar()->maximum() > 0);
    table.horizontalScrollBar()->setValue(200);
    QCOMPARE(table.horizontalHeader()->offset(), 200);
}

// A status read repaints its row and keeps the view's place; only a change of the
// sorted column moves rows, and a hidden table sorts when it is shown again.
void TestStatusTable::changedRowsUpdateInPlace()
{
    testing::WorkspaceFixture fixture;
    fixture.store.setProjectors(
        { node(u"a"_s, u"10.0.0.1"_s), node(u"b"_s, u"10.0.0.2"_s), node(u"c"_s, u"10.0.0.3"_s) });
    shell::ProjectorStatusTable table(fixture.store);
    table.resize(2000, 400);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    auto *model = table.statusModel();
    const auto order = [model] {
        QStringList out;
        for (int row = 0; row < model->rowCount(); ++row)
            out << model->nodeAt(row).id;
        return out.join(u' ');
    };
    // What the view holds on to (its current cell) follows the row when rows move.
    table.setCurrentIndex(model->index(1, 2));
    const auto currentId = [&table, model] { return model->nodeAt(table.currentIndex().row()).id; };
    QCOMPARE(currentId(), u"b"_s);
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    QSignalSpy rowsChanged(model, &QAbstractItemModel::dataChanged);
    QSignalSpy moves(model, &QAbstractItemModel::layoutChanged);

    fixture.store.updateProjector(u"b"_s, [](const auto &n) { return n.withPowerStatus(core::PowerStatus::on); });
    fixture.store.updateProjector(u"b"_s, [](const auto &n) { return n.withIntakeTemp(u"31"_s); });
    QTRY_COMPARE(rowsChanged.count(), 1);
    QCOMPARE(rowsChanged.constFirst().at(0).value<QModelIndex>().row(), 1);
    QCOMPARE(rowsChanged.constFirst().at(1).value<QModelIndex>().row(), 1);
    QCOMPARE(model->nodeAt(1).intakeTemp, u"31"_s);
    QCOMPARE(moves.count(), 0);

    fixture.store.updateProjector(u"b"_s, [](const auto &n) { return n.withIpAddress(u"10.0.0.9"_s); });
    QTRY_COMPARE(moves.count(), 1);
    QCOMPARE(order(), u"a c b"_s);
    QCOMPARE(currentId(), u"b"_s);
    QCOMPARE(table.currentIndex().column(), 2);

    table.hide();
    fixture.store.updateProjector(u"a"_s, [](const auto &n) { return n.withIpAddress(u"10.0.0.10"_s); });
    QTRY_COMPARE(rowsChanged.count(), 2);
    QCOMPARE(order(), u"a c b"_s); // not sorted while hidden
    table.show();
    QCOMPARE(order(), u"c b a"_s);
    QCOMPARE(resets.count(), 0);
}

void TestStatusTable::removalsTakeOutOnlyTheirRows_data()
{
    // p1 .. p8 listed in that order, shown by address in another; p2 is the view's current row.
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QStringList>("gone");
    QTest::addColumn<int>("runs"); // of neighbouring rows taken out
    QTest::newRow("one removed") << u"remove"_s << QStringList { u"p5"_s } << 1;
    QTest::newRow("a selection apart in the list, together in the table")
        << u"delete"_s << QStringList { u"p1"_s, u"p6"_s, u"p8"_s } << 1;
    QTest::newRow("a selection scattered in the table")
        << u"delete"_s << QStringList { u"p1"_s, u"p5"_s, u"p4"_s } << 3;
    QTest::newRow("a deletion redone") << u"redo"_s << QStringList { u"p3"_s, u"p6"_s } << 2;
    QTest::newRow("a removal with a status read of another in the same turn")
        << u"removeRead"_s << QStringList { u"p4"_s } << 1;
    // Undone, the rows come back where a sort puts them: no rows taken out.
    QTest::newRow("a deletion undone") << u"undo"_s << QStringList { u"p8"_s, u"p3"_s, u"p4"_s } << 0;
    QTest::newRow("a deletion undone, addresses equal to others")
        << u"undoTie"_s << QStringList { u"p5"_s, u"p7"_s } << 0;
}

// Removals take their rows out where they stand, and their undo puts them back in sorted place:
// no reset, the view keeps its current row, and a later change still finds its row.
void TestStatusTable::removalsTakeOutOnlyTheirRows()
{
    QFETCH(QString, edit);
    QFETCH(QStringList, gone);
    QFETCH(int, runs);
    testing::WorkspaceFixture fixture;
    core::WorkspaceNotifier &store = fixture.store;
    // Shown by address: p8 p6 p1 p3 p5 p2 p7 p4.
    const QStringList addresses { u"10.0.0.3"_s, u"10.0.0.6"_s, u"10.0.0.4"_s, u"10.0.0.9"_s, u"10.0.0.5"_s,
        u"10.0.0.2"_s, u"10.0.0.7"_s, u"10.0.0.1"_s };
    QList<core::ProjectorNode> nodes;
    for (int i = 0; i < addresses.size(); ++i)
        nodes << node(u"p%1"_s.arg(i + 1), addresses.at(i));
    if (edit == u"undoTie"_s) {
        nodes[4].ipAddress = nodes[0].ipAddress; // p5 beside p1
        nodes[6].ipAddress = nodes[3].ipAddress; // p7 beside p4
    }
    store.setProjectors(nodes);
    shell::ProjectorStatusTable table(store);
    table.resize(2000, 500);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    auto *model = table.statusModel();
    const auto shown = [model] {
        QStringList out;
        for (int row = 0; row < model->rowCount(); ++row)
            out << model->nodeAt(row).id;
        return out;
    };
    const auto sorted = [&store] { return ids(shell::sortProjectors(store.state(), int(StatusColumn::ipAddress), true)); };
    QCOMPARE(shown(), sorted());
    const auto select = [&store, &gone] {
        for (const QString &id : gone)
            store.selectOnTap(id, true);
    };
    if (edit == u"redo"_s || edit.startsWith(u"undo"_s)) {
        select();
        store.deleteSelectedProjectors();
        if (edit == u"redo"_s)
            store.undo();
    }
    store.flushChanges();
    table.setCurrentIndex(model->index(int(shown().indexOf(u"p2"_s)), 3));
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    QSignalSpy removals(model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy insertions(model, &QAbstractItemModel::rowsInserted);

    if (edit == u"remove"_s) {
        store.removeProjector(gone.constFirst());
    } else if (edit == u"delete"_s) {
        select();
        store.deleteSelectedProjectors();
    } else if (edit == u"redo"_s) {
        store.redo();
    } else if (edit.startsWith(u"undo"_s)) {
        store.undo();
    } else {
        store.updateProjector(u"p7"_s, [](const auto &n) { return n.withPowerStatus(core::PowerStatus::on); });
        store.removeProjector(gone.constFirst());
    }
    store.flushChanges();
    QCOMPARE(insertions.count(), edit.startsWith(u"undo"_s) ? gone.size() : 0);
    QCOMPARE(resets.count(), 0);
    QCOMPARE(removals.count(), runs);
    QCOMPARE(shown(), sorted());
    QCOMPARE(model->nodeAt(table.currentIndex().row()).id, u"p2"_s);
    if (edit == u"removeRead"_s)
        QCOMPARE(model->nodeAt(int(shown().indexOf(u"p7"_s))).powerStatus, core::PowerStatus::on);

    // The rows left are found by id: a new address moves the right row.
    store.updateProjector(u"p2"_s, [](const auto &n) { return n.withIpAddress(u"10.0.0.99"_s); });
    store.flushChanges();
    QCOMPARE(shown(), sorted());
    QCOMPARE(shown().constLast(), u"p2"_s);
    QCOMPARE(model->nodeAt(table.currentIndex().row()).id, u"p2"_s);
    QCOMPARE(resets.count(), 0);
}

void TestStatusTable::rowsAlternateOnTheSurface_data()
{
    QTest::addColumn<int>("variant");
    QTest::newRow("blue") << 0;
    QTest::newRow("champagne") << 3;
    QTest::newRow("black") << 4;
}

// Every second row stands out on the theme's surface, and the empty space below the rows is
// the surface too.
void TestStatusTable::rowsAlternateOnTheSurface()
{
    QFETCH(int, variant);
    const testing::AppliedTheme theme(variant);
    testing::WorkspaceFixture fixture;
    fixture.store.setProjectors({ node(u"a"_s, u"10.0.0.1"_s), node(u"b"_s, u"10.0.0.2"_s) });
    shell::ProjectorStatusTable table(fixture.store);
    table.resize(900, 400);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    const QImage shot = table.viewport()->grab().toImage();
    const auto sample = [&shot, &table](int row) {
        // Beyond the last row when `row` is past it; at a cell's right end, away from its text.
        const int y = shell::StatusTableMetrics::rowHeight * row + shell::StatusTableMetrics::rowHeight / 2;
        return QColor(shot.pixel(table.columnViewportPosition(0) + table.columnWidth(0) - 2, y)).rgb();
    };
    const QRgb surface = theme.scheme().surface.rgb();
    const QRgb low = theme.scheme().surfaceContainerLow.rgb();
    QVERIFY(surface != low);
    QCOMPARE(sample(0), surface);
    QCOMPARE(sample(1), low);
    QCOMPARE(sample(4), surface);
}

void TestStatusTable::stateTextsFitInEveryLanguage_data()
{
    QTest::addColumn<QString>("tag");
    for (const l10n::AppLocale &locale : l10n::appSupportedLocales())
        QTest::newRow(qPrintable(locale.toLanguageTag())) << locale.toLanguageTag();
}

// The state columns (connection, power, shutter) show each of their texts whole in every
// language at the narrowest table: "Geschlossen" is not cut to "Geschloss…".
void TestStatusTable::stateTextsFitInEveryLanguage()
{
    QFETCH(QString, tag);
    testing::WorkspaceFixture fixture;
    fixture.scope.setLocale(*l10n::parseLocaleCode(tag));
    const l10n::AppLocalizations &texts = fixture.scope.localizations();
    // Every state once: offline, closed and standby; online, open and on; refused login (the
    // longest connection text, with its lock after it).
    auto dark = node(u"a"_s, u"10.0.0.1"_s, ConnectionStatus::offline);
    dark.powerStatus = core::PowerStatus::standby;
    dark.shutterStatus = core::ShutterStatus::closed;
    auto lit = node(u"b"_s, u"10.0.0.2"_s, ConnectionStatus::connected);
    lit.powerStatus = core::PowerStatus::on;
    lit.shutterStatus = core::ShutterStatus::open;
    const auto refused = node(u"c"_s, u"10.0.0.3"_s, ConnectionStatus::unauthorized);
    fixture.store.setProjectors({ dark, lit, refused });
    shell::ProjectorStatusTable table(fixture.store);
    table.resize(800, 300);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    const auto shown = [&table](const QString &ip, StatusColumn column) {
        for (int row = 0; row < table.statusModel()->rowCount(); ++row) {
            if (table.statusModel()->nodeAt(row).ipAddress == ip)
                return table.shownText(row, column);
        }
        return QString();
    };
    QCOMPARE(shown(u"10.0.0.1"_s, StatusColumn::connection), texts.offlineLabel());
    QCOMPARE(shown(u"10.0.0.2"_s, StatusColumn::connection), texts.onlineLabel());
    QCOMPARE(shown(u"10.0.0.3"_s, StatusColumn::connection), texts.authError());
    QCOMPARE(shown(u"10.0.0.1"_s, StatusColumn::power), texts.standbyState());
    QCOMPARE(shown(u"10.0.0.2"_s, StatusColumn::power), texts.onState());
    QCOMPARE(shown(u"10.0.0.1"_s, StatusColumn::shutter), texts.closed());
    QCOMPARE(shown(u"10.0.0.2"_s, StatusColumn::shutter), texts.openState());
}

// The widths every language needs are measured on a worker; once they are, the table takes them,
// so that a later switch of language finds the columns as wide as its texts need.
void TestStatusTable::stateColumnsTakeTheWidthsOfEveryLanguage()
{
    testing::WorkspaceFixture fixture;
    fixture.store.setProjectors({ node(u"a"_s, u"10.0.0.1"_s) });
    shell::ProjectorStatusTable table(fixture.store);
    QFont font = table.font();
    font.setPixelSize(17); // a font no table of this run has measured yet
    table.setFont(font);
    table.resize(800, 300);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    const auto widths = shell::statusColumnWidths(table.viewport()->width(), shell::statusBaseWidths(font));
    for (const StatusColumn column : { StatusColumn::connection, StatusColumn::power, StatusColumn::shutter })
        QTRY_COMPARE(table.horizontalHeader()->sectionSize(int(column)), widths[std::size_t(column)]);
}

// A table closed while the widths of its font are still being measured: the measurement ends
// without it (no call into a table that is gone), and one still open takes the widths.
void TestStatusTable::aTableGoneBeforeItsMeasurementEnds()
{
    testing::WorkspaceFixture fixture;
    fixture.store.setProjectors({ node(u"a"_s, u"10.0.0.1"_s) });
    shell::ProjectorStatusTable survivor(fixture.store);
    for (int size = 30; size < 36; ++size) {
        QFont font = survivor.font();
        font.setPixelSize(size); // fonts no table of this run has measured yet
        auto *gone = new shell::ProjectorStatusTable(fixture.store);
        gone->setFont(font);
        gone->resize(800, 300);
        delete gone;
    }
    QFont font = survivor.font();
    font.setPixelSize(19);
    survivor.setFont(font);
    survivor.resize(800, 300);
    survivor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&survivor));
    const auto widths = shell::statusColumnWidths(survivor.viewport()->width(), shell::statusBaseWidths(font));
    QTRY_COMPARE(survivor.horizontalHeader()->sectionSize(int(StatusColumn::power)),
        widths[std::size_t(StatusColumn::power)]);
}

// A long Latin name cut in its cell reads the same in an Arabic window as in an English one: its
// start, then "…" at its right end (not "…Foyer screen with a l").
void TestStatusTable::cutNameKeepsItsOwnDirection()
{
    testing::WorkspaceFixture fixture;
    auto foyer = node(u"a"_s, u"10.0.0.1"_s);
    foyer.name = u"Foyer screen with a long name for the left wall"_s;
    fixture.store.setProjectors({ foyer });
    shell::ProjectorStatusTable table(fixture.store);
    table.resize(800, 300);
    QFont font = table.font();
    // Whole-pixel advances, so that the same text at either end of the cell is drawn alike.
    font.setHintingPreference(QFont::PreferFullHinting);
    table.setFont(font);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    QVERIFY(table.shownText(0, StatusColumn::model).endsWith(QChar(0x2026)));
    const auto nameInk = [&table] {
        const QImage shot = table.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect cell = table.visualRect(table.model()->index(0, int(StatusColumn::model))).adjusted(1, 1, -1, -1);
        const QRgb background = shot.pixel(cell.topLeft());
        return testing::inkIn(shot, cell, [background](QRgb p) { return p != background; });
    };
    const QImage leftToRight = nameInk();
    QVERIFY(!leftToRight.isNull());
    // As the window is in Arabic: a painter takes its direction from the application.
    QApplication::setLayoutDirection(Qt::RightToLeft);
    const auto back = qScopeGuard([] { QApplication::setLayoutDirection(Qt::LeftToRight); });
    QTRY_COMPARE(table.layoutDirection(), Qt::RightToLeft);
    QCOMPARE(nameInk(), leftToRight);
}

QTEST_MAIN(TestStatusTable)
#include "tst_ui_status_table.moc"
