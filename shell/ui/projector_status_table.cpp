/*
 * Shows the store's projectors as a sortable table and carries changes over row by row where it
 * can. The model keeps a sorted copy of the nodes and a map from id to row, which have to stay in
 * step; apply() takes rows out, puts them in or updates them, and falls back to a full reset when
 * a change cannot be matched to rows. A hidden table puts a re-sort off until it is shown.
 * Painting and shownText() build a cell from the same helpers. Column widths fit the language
 * shown first, then all languages once a worker has measured them.
 */
#include "shell/ui/projector_status_table.h"

#include "core/workspace_notifier.h"
#include "l10n/app_localizations.h"
#include "widgets/elided_text.h"
#include "widgets/icons.h"
#include "widgets/sort_header.h"
#include "widgets/theme_roles.h"

#include <QEvent>
#include <QFuture>
#include <QHeaderView>
#include <QMutex>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QtConcurrent/QtConcurrentRun>

#include <numeric>
#include <optional>

using namespace Qt::StringLiterals;

namespace shell {

using core::ConnectionStatus;

// Widens the columns in proportion to fill the view but does not narrow them: with too little room
// the base widths come back and the table has to scroll. A total of zero returns early too, which
// keeps it out of the division.
std::array<int, statusColumnCount> statusColumnWidths(int available, const std::array<int, statusColumnCount> &base)
{
    auto widths = base;
    const qint64 total = std::accumulate(base.begin(), base.end(), qint64(0));
    if (available <= total || total <= 0)
        return widths;
    // Scale, then hand the rounding remainder out so the columns fill the view exactly.
    qint64 before = 0;
    int used = 0;
    // A column ends where the running sum of base widths lands after scaling, and its width is the
    // distance from the previous end, so rounding does not build up. Three columns of 10 in a view
    // of 100 end at 33, 66 and 100 and become 33, 33 and 34 wide.
    for (auto &width : widths) {
        const qint64 after = before + width;
        // Multiplied before dividing to keep the fraction, and in 64 bits because the product may
        // not fit an int.
        const int end = int(after * available / total);
        width = end - used;
        used = end;
        before = after;
    }
    return widths;
}

namespace {
// Around a state text in its cell: the cell's padding, and the dot or icon before it (and the
// connection's lock after it).
constexpr int cellPaddingX = 12;
constexpr int cellPaddingEnd = 4;
// The size of a mark plus the gap beside it. leadRoom(), trailRoom() and the delegate's drawing
// carry the same numbers, so a change here has to be made there as well.
constexpr int dotRoom = 12 + 6;
constexpr int iconRoom = 16 + 4;
constexpr int lockRoom = 4 + 12;
} // namespace

namespace {

using Widths = std::array<int, statusColumnCount>;

// The base widths for the longest state texts of these catalogues in `font`.
Widths widthsFor(const QFont &font, const QList<l10n::AppLocalizations> &catalogues)
{
    const QFontMetrics metrics(font);
    // The widest text of each state column over all the catalogues given; the other columns keep
    // their base width.
    int connection = 0, power = 0, shutter = 0;
    for (const l10n::AppLocalizations &texts : catalogues) {
        for (const QString &text : { texts.onlineLabel(), texts.offlineLabel(), texts.authError() })
            connection = std::max(connection, metrics.horizontalAdvance(text));
        for (const QString &text : { texts.onState(), texts.standbyState() })
            power = std::max(power, metrics.horizontalAdvance(text));
        for (const QString &text : { texts.openState(), texts.closed() })
            shutter = std::max(shutter, metrics.horizontalAdvance(text));
    }
    Widths widths = StatusTableMetrics::baseWidths;
    // The base width is the floor. A connection text 60 wide needs 12 + 4 for the padding, 18 for
    // the dot, 60 for itself and 16 for the lock, 110 in all.
    const auto atLeast = [&widths](StatusColumn column, int needed) {
        auto &width = widths[std::size_t(column)];
        width = std::max(width, cellPaddingX + cellPaddingEnd + needed);
    };
    // Room for the lock is counted for every connection text, although only some states show one.
    atLeast(StatusColumn::connection, dotRoom + connection + lockRoom);
    atLeast(StatusColumn::power, iconRoom + power);
    atLeast(StatusColumn::shutter, iconRoom + shutter);
    return widths;
}

// Measured once per font over every catalogue, on whichever thread asked first.
struct MeasuredWidths {
    // Guards byFont, which a worker may fill while the window's thread reads it.
    QMutex mutex;
    QHash<QString, Widths> byFont;
};

MeasuredWidths &measured()
{
    // Built on the first call; C++ lets one thread do so while others wait.
    static MeasuredWidths widths;
    return widths;
}

// The widths are copied out while the lock is held, so the caller keeps no reference into a hash
// that another thread may change.
std::optional<Widths> measuredWidths(const QString &fontKey)
{
    QMutexLocker lock(&measured().mutex);
    const auto found = measured().byFont.constFind(fontKey);
    return found == measured().byFont.cend() ? std::nullopt : std::optional(*found);
}

// The measurements under way, by font; the window's thread only.
QHash<QString, QFuture<Widths>> &measuring()
{
    static QHash<QString, QFuture<Widths>> futures;
    return futures;
}

} // namespace

// Gives the widths that fit every language and stores them by font. The measuring runs without the
// lock, so readers are not held up meanwhile; should two threads measure the same font, the later
// insert replaces an equal value.
std::array<int, statusColumnCount> statusBaseWidths(const QFont &font)
{
    if (const auto known = measuredWidths(font.key()))
        return *known;
    QList<l10n::AppLocalizations> catalogues;
    for (const l10n::AppLocale &locale : l10n::appSupportedLocales())
        catalogues.append(l10n::lookupAppLocalizations(locale));
    const Widths widths = widthsFor(font, catalogues);
    QMutexLocker lock(&measured().mutex);
    measured().byFont.insert(font.key(), widths);
    return widths;
}

// Known widths come back as a finished future, a measurement under way is shared, and only
// otherwise does a worker start. Call it from the window's thread, as the map of running
// measurements has no lock.
QFuture<std::array<int, statusColumnCount>> measureStatusBaseWidthsAhead(const QFont &font)
{
    if (const auto known = measuredWidths(font.key()))
        return QtFuture::makeReadyFuture(*known);
    const auto running = measuring().constFind(font.key());
    if (running != measuring().cend())
        return *running;
    // The font is captured by value because the caller's may be gone when the worker runs. The
    // worker stores the widths itself, so later calls are answered by the first check and no
    // longer reach the entry kept here.
    QFuture<Widths> future = QtConcurrent::run([font] { return statusBaseWidths(font); });
    measuring().insert(font.key(), future);
    return future;
}

namespace {

// A valid dot is drawn in place of the icon, and an empty trailingIcon means nothing follows the
// text.
struct StateCell {
    QColor dot; // connection cell only
    QString icon; // power / shutter / lock
    QColor iconColor;
    QString text;
    QColor textColor;
    QString trailingIcon; // lock after the connection text
    QColor trailingColor;
};

QColor fixed(QRgb rgb)
{
    return QColor::fromRgba(rgb);
}

// The one place that decides how a state looks and reads, for painting, for data() and for
// shownText(). No value means that the column holds plain text, which cellText() supplies.
std::optional<StateCell> stateCell(
    const core::ProjectorNode &node, StatusColumn column, const l10n::AppLocalizations &texts, const QColor &textColor)
{
    switch (column) {
    case StatusColumn::connection: {
        StateCell cell;
        cell.textColor = textColor;
        switch (node.connectionStatus) {
        case ConnectionStatus::connected:
            cell.dot = fixed(widgets::status::green);
            cell.text = texts.onlineLabel();
            break;
        // Unprotected reads as online and differs from connected only by the open lock.
        case ConnectionStatus::unprotected:
            cell.dot = fixed(widgets::status::green);
            cell.text = texts.onlineLabel();
            cell.trailingIcon = u"lock_open"_s;
            cell.trailingColor = fixed(widgets::status::blue);
            break;
        case ConnectionStatus::unauthorized:
            cell.dot = fixed(widgets::status::amber);
            cell.text = texts.authError();
            cell.trailingIcon = u"lock"_s;
            cell.trailingColor = fixed(widgets::status::amber);
            break;
        case ConnectionStatus::offline:
            cell.dot = fixed(widgets::status::red);
            cell.text = texts.offlineLabel();
            break;
        }
        return cell;
    }
    case StatusColumn::power: {
        // Whatever is not on reads as standby, the same two-way split the sort makes for this
        // column. The empty first field below leaves the dot invalid, so the icon is drawn.
        const bool on = node.powerStatus == core::PowerStatus::on;
        const QColor color = fixed(on ? widgets::status::green : widgets::status::red);
        return StateCell { {}, u"power"_s, color, on ? texts.onState() : texts.standbyState(), color, {}, {} };
    }
    case StatusColumn::shutter: {
        const bool open = node.shutterStatus == core::ShutterStatus::open;
        const QColor color = fixed(open ? widgets::status::green : widgets::status::red);
        return StateCell { {}, u"eye"_s, color, open ? texts.openState() : texts.closed(), color, {}, {} };
    }
    default:
        return std::nullopt;
    }
}

// Before a state text: a dot (the connection) or an icon; after it, the connection's lock.
int leadRoom(const StateCell &cell)
{
    return cell.dot.isValid() ? 12 + 6 : 16 + 4;
}

int trailRoom(const StateCell &cell)
{
    return cell.trailingIcon.isEmpty() ? 0 : 16;
}

// The cell less its padding: where its content goes.
QRect contentArea(const QRect &cell)
{
    return cell.adjusted(cellPaddingX, 0, -cellPaddingEnd, 0);
}

// A state text whole when it fits the room beside its dot or icon, else cut with an ellipsis:
// eliding at exactly the natural width may drop a letter.
QString fittedStateText(const QFontMetrics &metrics, const StateCell &cell, const QRect &area)
{
    // A connection area 100 wide with a lock leaves 100 - 18 - 16 = 66 for the text.
    const int room = area.width() - leadRoom(cell) - trailRoom(cell);
    return metrics.horizontalAdvance(cell.text) <= room ? cell.text : widgets::elidedLine(metrics, cell.text, room);
}

QString cellText(const core::ProjectorNode &node, StatusColumn column)
{
    switch (column) {
    case StatusColumn::model:
        return node.name;
    case StatusColumn::serialNumber:
        return node.serialNumber;
    case StatusColumn::ipAddress:
        return node.ipAddress;
    case StatusColumn::input:
        return node.input;
    case StatusColumn::signal:
        return node.signal;
    case StatusColumn::runtime:
        return node.runtime;
    case StatusColumn::intake:
        return node.intakeTemp;
    case StatusColumn::exhaust:
        return node.exhaustTemp;
    case StatusColumn::mains:
        return node.acVoltage;
    case StatusColumn::errors:
        return node.errors;
    // The state columns end up here; their text comes from stateCell(), which callers ask first.
    default:
        return {};
    }
}

// Paints from the node itself, not through data(), because a cell needs its colours and marks as
// well as its text. The model is held by reference and has to be there whenever a cell is painted.
class StatusCellDelegate : public QStyledItemDelegate {
public:
    StatusCellDelegate(const ProjectorStatusModel &model, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_model(model)
    {
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const auto column = StatusColumn(index.column());
        const auto &node = m_model.nodeAt(index.row());
        const QWidget *widget = option.widget;
        const auto roles = widgets::ThemeRoles::of(widget);
        const QRect area = contentArea(option.rect);
        painter->save();
        // Odd rows get a stripe over the whole cell, padding included, so it runs on from column
        // to column.
        if (index.row() % 2 == 1)
            painter->fillRect(option.rect, roles.surfaceContainerLow);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setFont(option.font);
        const QFontMetrics metrics(option.font);
        const auto cell = stateCell(node, column, l10n::AppLocalizations::of(widget), roles.onSurface);
        if (!cell) {
            painter->setPen(roles.onSurface);
            const QString text = cellText(node, column);
            // The address is never cut.
            const QString shown
                = column == StatusColumn::ipAddress ? text : widgets::elidedLine(metrics, text, area.width());
            // At the cell's leading edge, laid out in the text's own direction: a Latin name cut
            // in an Arabic window ends in "…" at its own end.
            const Qt::Alignment start = QStyle::visualAlignment(option.direction, Qt::AlignLeft);
            // visualAlignment() has already mirrored the side; AlignAbsolute keeps Qt from
            // mirroring it again for right-to-left text. The direction is taken from the full
            // text, not from the cut one.
            painter->drawText(
                area, int(start | Qt::AlignAbsolute | Qt::AlignVCenter) | widgets::ownDirection(text), shown);
            painter->restore();
            return;
        }
        int x = area.left();
        const int centre = area.center().y();
        if (cell->dot.isValid()) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(cell->dot);
            painter->drawEllipse(QRectF(x, centre - 6, 12, 12));
        } else {
            widgets::paintIcon(*painter, QRectF(x, centre - 8, 16, 16), cell->icon, cell->iconColor);
        }
        x += leadRoom(*cell);
        painter->setPen(cell->textColor);
        const QString shown = fittedStateText(metrics, *cell, area);
        const int textWidth = metrics.horizontalAdvance(shown);
        // One pixel wider than the measured text, so rounding in the measurement does not cost its
        // last letter.
        painter->drawText(QRect(x, area.top(), textWidth + 1, area.height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
        x += textWidth;
        // The lock follows the end of the text, not the edge of the cell. Its gap of 4 and size of
        // 12 are the 16 that fittedStateText() held back.
        if (!cell->trailingIcon.isEmpty())
            widgets::paintIcon(*painter, QRectF(x + 4, centre - 6, 12, 12), cell->trailingIcon, cell->trailingColor);
        painter->restore();
    }

private:
    const ProjectorStatusModel &m_model;
};

} // namespace

// The first rows come from the state the store has now; later changes arrive through apply().
ProjectorStatusModel::ProjectorStatusModel(core::WorkspaceNotifier &store, QObject *parent)
    : QAbstractTableModel(parent)
    , m_store(store)
{
    connect(&m_store, &core::WorkspaceNotifier::changesPublished, this, &ProjectorStatusModel::apply);
    refresh();
}

// Numbers all rows anew, for changes that may move any of them. Ids have to be unique, since a
// second row with the same id would take over the entry.
void ProjectorStatusModel::indexRows()
{
    m_rowOf.clear();
    m_rowOf.reserve(m_rows.size());
    for (int row = 0; row < m_rows.size(); ++row)
        m_rowOf.insert(m_rows.at(row).id, row);
}

// Replaces all rows at once. A reset costs the view its selection, so this is for a replaced list,
// a header click or a change that cannot be matched to rows. It also settles a re-sort that was
// put off.
void ProjectorStatusModel::refresh()
{
    beginResetModel();
    m_rows = m_memo.sorted(m_store.state(), m_sortColumn, m_sortAscending);
    indexRows();
    m_sortStale = false;
    endResetModel();
}

// Rows move, not reset, so the view keeps its selection and scroll position.
void ProjectorStatusModel::resort()
{
    m_sortStale = false;
    const QList<core::ProjectorNode> &sorted = m_memo.sorted(m_store.state(), m_sortColumn, m_sortAscending);
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Read after the signal, because views may create persistent indexes in answer to it, and
    // those have to move too.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    m_rows = sorted;
    // The old numbering is kept aside to tell where each row came from, while the member is filled
    // for the new order.
    const QHash<QString, int> oldRowOf = std::exchange(m_rowOf, {});
    indexRows();
    // Maps old rows to new ones by way of the id: a projector that went from row 4 to row 1 takes
    // a selection on row 4 with it. Both orders have to hold the same ids, as one that is missing
    // would be looked up as row 0.
    QHash<int, int> moved;
    for (auto it = oldRowOf.cbegin(); it != oldRowOf.cend(); ++it)
        moved.insert(it.value(), m_rowOf.value(it.key()));
    for (const QModelIndex &index : before)
        after.append(this->index(moved.value(index.row()), index.column()));
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// The rows of projectors that went are taken out where they are, a run of neighbours at a time:
// the other rows keep their order, and the view its scroll position and selection.
void ProjectorStatusModel::removeRows(const QSet<QString> &ids)
{
    QList<int> rows;
    for (const QString &id : ids) {
        // An id the store still finds, such as one taken out and put back within the same change,
        // keeps its row.
        if (m_store.find(id))
            continue;
        if (const auto row = m_rowOf.constFind(id); row != m_rowOf.cend())
            rows.append(*row);
    }
    // Past this point the list has a last element, which the renumbering at the end reads.
    if (rows.isEmpty())
        return;
    // From the bottom up, so that taking rows out does not shift those still to go.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    for (qsizetype i = 0; i < rows.size();) {
        const int last = rows.at(i);
        int first = last;
        // Rows 7, 6, 5 and 2 make two runs: 5 to 7 first, then 2 alone.
        while (++i < rows.size() && rows.at(i) == first - 1)
            first = rows.at(i);
        beginRemoveRows({}, first, last);
        // The ids leave the map while their rows can still be read.
        for (int row = first; row <= last; ++row)
            m_rowOf.remove(m_rows.at(row).id);
        m_rows.remove(first, last - first + 1);
        endRemoveRows();
    }
    // Rows above the topmost removal did not move. The list runs downwards, so its last element is
    // that row: with 7, 6, 5 and 2 gone, numbering starts again at 2.
    for (int row = rows.constLast(); row < m_rows.size(); ++row)
        m_rowOf.insert(m_rows.at(row).id, row);
}

// The rows of projectors that came go where the sort puts them, equal keys in list order, as a
// sort of the whole list would place them.
void ProjectorStatusModel::insertRows(const QSet<QString> &ids)
{
    // find() points into the store's list, so the distance from the first node is the projector's
    // place in it. That place decides between equal keys, as a stable sort would.
    const core::ProjectorNode *listed = m_store.state().constData();
    const auto listPlace = [&](const QString &id) {
        const core::ProjectorNode *node = m_store.find(id);
        // A shown row the store no longer finds counts as standing after all listed ones.
        return node ? node - listed : m_store.state().size();
    };
    for (const QString &id : ids) {
        const core::ProjectorNode *node = m_store.find(id);
        if (!node || m_rowOf.contains(id))
            continue;
        const qsizetype place = node - listed;
        // A binary search for the first row that does not belong before the new one; it relies on
        // the rows being in the current order. While a re-sort is put off the place is
        // provisional, and resort() settles it when the table is shown.
        const auto after = std::partition_point(m_rows.cbegin(), m_rows.cend(), [&](const core::ProjectorNode &row) {
            const int order = shell::compareSortKeys(row, *node, m_sortColumn);
            if (order != 0)
                return m_sortAscending ? order < 0 : order > 0;
            // List order decides a tie in both directions, so this test does not look at
            // m_sortAscending.
            return listPlace(row.id) < place;
        });
        const int row = int(after - m_rows.cbegin());
        beginInsertRows({}, row, row);
        m_rows.insert(row, *node);
        m_rowOf.insert(id, row);
        endInsertRows();
        // Every row below moved down by one, so the map is put right before the next projector
        // goes in.
        for (int below = row + 1; below < m_rows.size(); ++below)
            m_rowOf.insert(m_rows.at(below).id, below);
    }
}

// A replaced list resets everything. Otherwise removals come first, then insertions, then changed
// nodes, so a projector that is both new and changed already has its row when its update is looked
// up.
void ProjectorStatusModel::apply(const core::WorkspaceChange &change)
{
    if (change.listChanged) {
        refresh();
        return;
    }
    removeRows(change.removedIds);
    insertRows(change.insertedIds);
    if (change.projectorIds.isEmpty())
        return;
    bool orderMayChange = false;
    bool unknown = false;
    // The range starts inside out, so the first row touched sets both ends; last still at -1 means
    // that no row was updated.
    int first = int(m_rows.size());
    int last = -1;
    m_store.forEachChanged(change, [&](const core::ProjectorNode &node) {
        const int row = m_rowOf.value(node.id, -1);
        // A changed projector without a row means the rows are out of step with the store, which
        // only a full refresh mends.
        if (row < 0) {
            unknown = true;
            return;
        }
        core::ProjectorNode &shown = m_rows[row];
        // The keys are compared before the shown node is overwritten, as the old key is lost after
        // that.
        orderMayChange = orderMayChange || !sameSortKey(shown, node, m_sortColumn);
        shown = node;
        first = qMin(first, row);
        last = qMax(last, row);
    });
    if (unknown) {
        refresh();
        return;
    }
    if (orderMayChange) {
        // A visible table sorts at once, and the layout change makes the view repaint, so no
        // dataChanged is needed. A hidden one keeps the mark for setShown() and goes on to report
        // the new values.
        m_sortStale = true;
        if (m_shown) {
            resort();
            return;
        }
    }
    // One signal spans everything from the first to the last row touched: updates to rows 2 and 9
    // announce 2 to 9, untouched rows between them included.
    if (last >= 0)
        Q_EMIT dataChanged(index(first, 0), index(last, statusColumnCount - 1));
}

// However many changes came while the table was hidden, showing it sorts once.
void ProjectorStatusModel::setShown(bool shown)
{
    m_shown = shown;
    if (m_shown && m_sortStale)
        resort();
}

// A click on the sorted column turns the direction, one on another column starts ascending. Both
// members have to be set before the refresh, since the table reads them for its sort indicator
// when the reset arrives.
void ProjectorStatusModel::headerClicked(int column)
{
    if (column == m_sortColumn) {
        m_sortAscending = !m_sortAscending;
    } else {
        m_sortColumn = column;
        m_sortAscending = true;
    }
    refresh();
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, statusColumnCount - 1);
}

int ProjectorStatusModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ProjectorStatusModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : statusColumnCount;
}

// NodeRole gives the projector's id in whichever column it is asked for; the display role gives
// the full text, as cutting it to the width is left to painting.
QVariant ProjectorStatusModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const auto &node = m_rows.at(index.row());
    if (role == NodeRole)
        return node.id;
    if (role != Qt::DisplayRole)
        return {};
    const auto column = StatusColumn(index.column());
    // Only the text is used here, so an empty colour will do.
    if (const auto cell = stateCell(node, column, l10n::AppLocalizations::of(this), {}))
        return cell->text;
    return cellText(node, column);
}

QVariant ProjectorStatusModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    const auto &texts = l10n::AppLocalizations::of(this);
    switch (StatusColumn(section)) {
    case StatusColumn::connection:
        return texts.connection();
    case StatusColumn::model:
        return texts.model();
    case StatusColumn::serialNumber:
        return texts.serialNumber();
    case StatusColumn::ipAddress:
        return texts.ipAddress();
    case StatusColumn::power:
        return texts.powerAbbrev();
    case StatusColumn::shutter:
        return texts.shutterAbbrev();
    case StatusColumn::input:
        return texts.input();
    case StatusColumn::signal:
        return texts.signal();
    case StatusColumn::runtime:
        return texts.runtime();
    case StatusColumn::intake:
        return texts.intake();
    case StatusColumn::exhaust:
        return texts.exhaust();
    case StatusColumn::mains:
        return texts.mains();
    case StatusColumn::errors:
        return texts.errorsLabel();
    }
    return {};
}

ProjectorStatusTable::ProjectorStatusTable(core::WorkspaceNotifier &store, QWidget *parent)
    : QTableView(parent)
    , m_model(new ProjectorStatusModel(store, this))
{
    // Not shown until the first show event: a table built hidden sorts only when it appears.
    m_model->setShown(false);
    setModel(m_model);
    widgets::setUpSortableTable(*this, StatusTableMetrics::headerHeight, StatusTableMetrics::rowHeight, cellPaddingX);
    setItemDelegate(new StatusCellDelegate(*m_model, this));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, m_model, &ProjectorStatusModel::headerClicked);
    // The worker has stored its widths by now, so applyWidths() finds them. The flag is cleared
    // first, so that a font changed in the meantime can start a measurement of its own.
    connect(&m_measurement, &QFutureWatcherBase::finished, this, [this] {
        m_awaitingWidths = false;
        applyWidths();
    });
    // Every change of column or direction ends in a model reset, so the indicator follows the
    // model from here.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        horizontalHeader()->setSortIndicator(
            m_model->sortColumn(), m_model->sortAscending() ? Qt::AscendingOrder : Qt::DescendingOrder);
        horizontalHeader()->viewport()->update();
    });
    // The model's first reset ran in its constructor, before the connection above existed, so the
    // indicator is set once by hand.
    horizontalHeader()->setSortIndicator(
        m_model->sortColumn(), m_model->sortAscending() ? Qt::AscendingOrder : Qt::DescendingOrder);
    applyWidths();
}

// Makes the delegate's choices again with the table's font, so the answer has the same ellipsis as
// the painted cell. The row has to exist.
QString ProjectorStatusTable::shownText(int row, StatusColumn column) const
{
    const QModelIndex index = model()->index(row, int(column));
    const auto &node = m_model->nodeAt(index.row());
    const QFontMetrics metrics(font());
    const QRect area = contentArea(visualRect(index));
    if (const auto cell = stateCell(node, column, l10n::AppLocalizations::of(this), {}))
        return fittedStateText(metrics, *cell, area);
    const QString text = cellText(node, column);
    return column == StatusColumn::ipAddress ? text : widgets::elidedLine(metrics, text, area.width());
}

void ProjectorStatusTable::showEvent(QShowEvent *event)
{
    // Any sort put off is done before the base class handles the event, so the table appears in
    // the right order.
    m_model->setShown(true);
    QTableView::showEvent(event);
}

void ProjectorStatusTable::hideEvent(QHideEvent *event)
{
    // From here on a changed sort key only marks the order as stale.
    m_model->setShown(false);
    QTableView::hideEvent(event);
}

// The state texts of every language take their fonts (the fallbacks of other scripts among
// them), loaded the first time they are measured: that is a worker's to do. Until it is done,
// the columns fit the language shown.
void ProjectorStatusTable::applyWidths()
{
    Widths base;
    if (const auto known = measuredWidths(font().key())) {
        base = *known;
    } else {
        base = widthsFor(font(), { l10n::AppLocalizations::of(this) });
        // Each resize leads here, so the flag keeps one measurement awaited instead of asking
        // again every time.
        if (!m_awaitingWidths) {
            m_awaitingWidths = true;
            m_measurement.setFuture(measureStatusBaseWidthsAhead(font()));
        }
    }
    const auto widths = statusColumnWidths(viewport()->width(), base);
    for (int i = 0; i < statusColumnCount; ++i)
        horizontalHeader()->resizeSection(i, widths[std::size_t(i)]);
}

// A measurement under way uses the fonts, which go with the application: it ends first.
ProjectorStatusTable::~ProjectorStatusTable()
{
    // Blocks until the worker is done. The flag is down when no measurement was asked for or its
    // result has arrived, and then nothing is waited for.
    if (m_awaitingWidths)
        m_measurement.waitForFinished();
}

void ProjectorStatusTable::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    applyWidths();
}

void ProjectorStatusTable::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        widgets::applySortableTableTheme(*this);
    if (event->type() == QEvent::LanguageChange) {
        // Cell and header texts are looked up when they are painted, so a repaint is enough to
        // show the new language.
        viewport()->update();
        horizontalHeader()->viewport()->update();
    }
    QTableView::changeEvent(event);
}

} // namespace shell
