/*
 * Shows the store's computers as a sortable table without holding copies of them. The model keeps
 * m_order, from row to place in the store's list, and its inverse m_rowOf, and reads a computer
 * from the store when it is asked for. Appends and removals become row changes at once, or a full
 * re-sort when there are many. Updates only mark their places, and the marks are worked off by a
 * queued repaint and by a re-sort that a timer holds back. The view paints through its delegate
 * and turns clicks into selection calls on the store.
 */
#include "computers/ui/computer_table.h"

#include "computers/computer_list_notifier.h"
#include "l10n/app_localizations.h"
#include "widgets/elided_text.h"
#include "widgets/icons.h"
#include "widgets/sort_header.h"
#include "widgets/theme_roles.h"

#include <QEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>

#include <algorithm>
#include <numeric>

using namespace Qt::StringLiterals;
using core::ComputerConnectionStatus;

namespace computers {

namespace {

constexpr int cellPaddingX = 12;

// Marks of a store place in the model.
constexpr quint8 repaintMark = 1;
// The place waits in m_toPlace. Like the repaint mark, it keeps a place from being listed twice
// however often it is updated in between.
constexpr quint8 placeMark = 2;
// Set only while a re-sort runs: reorder() sets it and place() clears it again.
constexpr quint8 movingMark = 4;
// Beyond these, one repaint of what is shown, one sort of the whole list, or every changed row
// moved, cost less than going one by one.
constexpr std::size_t repaintedCellByCell = 64;
// Each single insertion shifts m_order and renumbers the rows below it, so the cost grows with
// both the batch and the list.
constexpr std::size_t appendedOneByOne = 64;
// Removed rows are told to the view a run of neighbours at a time; more runs than this, and the
// rows are sorted afresh, as a new list.
constexpr std::size_t removedRunByRun = 64;
// Passes 0 to 3 of reorder() compare neighbours; pass 4 moves the changed rows still left and ends
// the loop.
constexpr int placePasses = 4;

// Each column at its own width, or wider when its bold title and the sort arrow need more in
// this language: the table has room to the side, a title need not be cut. The width the table
// has beyond that goes to the names and the notes, which are cut otherwise.
void fitColumns(QTableView &table)
{
    QHeaderView *header = table.horizontalHeader();
    QFont bold = header->font();
    bold.setWeight(QFont::Bold);
    const QFontMetrics metrics(bold);
    constexpr int arrowAndGaps = widgets::SortHeader::arrowSize + 4 + 4;
    std::array<int, computerColumnCount> widths {};
    for (int i = 0; i < computerColumnCount; ++i) {
        const QString title = table.model()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
        // The selection column has an empty title and so keeps its own width.
        const int needed = title.isEmpty() ? 0 : cellPaddingX + metrics.horizontalAdvance(title) + arrowAndGaps;
        widths[std::size_t(i)] = std::max(ComputerTableMetrics::widths[std::size_t(i)], needed);
    }
    // Zero or negative when the columns already fill the viewport; they then keep their widths and
    // are not squeezed.
    const int spare = table.viewport()->width() - std::accumulate(widths.cbegin(), widths.cend(), 0);
    if (spare > 0) {
        // The division rounds down and the notes take the remainder, so no pixel is lost: at a
        // share of 60 percent, a spare of 101 would give 60 to the name and 41 to the notes.
        const int toName = spare * ComputerTableMetrics::spareToNamePercent / 100;
        widths[std::size_t(ComputerColumn::name)] += toName;
        widths[std::size_t(ComputerColumn::notes)] += spare - toName;
    }
    for (int i = 0; i < computerColumnCount; ++i) {
        if (header->sectionSize(i) != widths[std::size_t(i)])
            header->resizeSection(i, widths[std::size_t(i)]);
    }
}
constexpr qreal selectedTint = 0.10;
constexpr qreal hoveredTint = 0.18;

QColor statusColor(ComputerConnectionStatus status)
{
    switch (status) {
    case ComputerConnectionStatus::online:
        return QColor::fromRgba(widgets::status::green);
    case ComputerConnectionStatus::booting:
    case ComputerConnectionStatus::shuttingDown:
        return QColor::fromRgba(widgets::status::amber);
    // There is no default label, so a compiler that checks enum switches can point out a status
    // added later. At run time such a value would show as offline.
    case ComputerConnectionStatus::offline:
        break;
    }
    return QColor::fromRgba(widgets::status::red);
}

QString statusText(ComputerConnectionStatus status, const l10n::AppLocalizations &texts)
{
    switch (status) {
    case ComputerConnectionStatus::online:
        return texts.online();
    case ComputerConnectionStatus::booting:
        return texts.starting();
    case ComputerConnectionStatus::shuttingDown:
        return texts.shuttingDown();
    case ComputerConnectionStatus::offline:
        break;
    }
    return texts.offline();
}

QString cellText(const core::ComputerNode &computer, ComputerColumn column, const l10n::AppLocalizations &texts)
{
    switch (column) {
    case ComputerColumn::name:
        return computer.name;
    case ComputerColumn::ipAddress:
        return computer.ipAddress;
    case ComputerColumn::macAddress:
        return computer.macAddress;
    case ComputerColumn::notes:
        return computer.notes;
    case ComputerColumn::latency:
        // A latency means something only for a computer that answered: one that did not shows a
        // dash, not a 0 ms that reads as the fastest answer of all.
        if (computer.connectionStatus != ComputerConnectionStatus::online)
            return QString(QChar(0x2014));
        return texts.millisecondsValue(computer.latencyMs);
    case ComputerColumn::selection:
    case ComputerColumn::status:
        break;
    }
    return {};
}

// A cell is one row high: the lines of a note run on, separated by blanks.
QString oneLine(QString text)
{
    // Replaced as a pair before the loop, or each Windows line end would turn into two blanks
    // instead of one.
    text.replace(u"\r\n"_s, u" "_s);
    for (QChar &c : text) {
        if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator || c == u'\u0085'
            || c == u'\v' || c == u'\f')
            c = u' ';
    }
    return text;
}

class ComputerCellDelegate : public QStyledItemDelegate {
public:
    // A QObject parent cannot be const, hence the cast. The table owns the delegate, so the
    // reference to it stays valid for as long as the delegate paints.
    explicit ComputerCellDelegate(const ComputerTable &table)
        : QStyledItemDelegate(const_cast<ComputerTable *>(&table))
        , m_table(table)
    {
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The base class's paint is not called, so the look of a selected row comes from the
        // computer's isSelected and not from the view's own selection model.
        const auto &computer = m_table.computerModel()->computerAt(index.row());
        const auto column = ComputerColumn(index.column());
        const QWidget *widget = option.widget;
        const auto roles = widgets::ThemeRoles::of(widget);
        painter->save();
        // Hover wins over selection: a selected row under the mouse gets the stronger tint alone,
        // not both on top of each other.
        if (m_table.hoveredRow() == index.row())
            painter->fillRect(option.rect, widgets::withOpacity(roles.primary, hoveredTint));
        else if (computer.isSelected)
            painter->fillRect(option.rect, widgets::withOpacity(roles.primary, selectedTint));
        painter->setRenderHint(QPainter::Antialiasing);
        switch (column) {
        case ComputerColumn::selection: {
            // Drawn in the theme's own colours: the style's box is barely visible on the dark
            // themes.
            const qreal side = ComputerTableMetrics::checkBox;
            const QRectF box(QPointF(option.rect.center()) - QPointF(side / 2, side / 2), QSizeF(side, side));
            if (computer.isSelected) {
                painter->setPen(Qt::NoPen);
                painter->setBrush(roles.primary);
                painter->drawRoundedRect(box, 3, 3);
                painter->drawPixmap(box.toRect(), widgets::iconPixmap(u"check"_s, roles.onPrimary, int(side),
                                                      widget ? widget->devicePixelRatioF() : 1.0));
            } else {
                painter->setPen(QPen(roles.secondaryText, 1.5));
                painter->setBrush(Qt::NoBrush);
                // A pen is drawn centred on its path, so the box is drawn in by half of the 1.5
                // pen. The outline then ends exactly where the filled box of a ticked row ends.
                painter->drawRoundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), 3, 3);
            }
            break;
        }
        case ComputerColumn::status: {
            const qreal side = ComputerTableMetrics::statusDot;
            painter->setPen(Qt::NoPen);
            painter->setBrush(statusColor(computer.connectionStatus));
            painter->drawEllipse(QRectF(QPointF(option.rect.center()) - QPointF(side / 2, side / 2), QSizeF(side, side)));
            break;
        }
        default: {
            const QRect area = option.rect.adjusted(cellPaddingX, 0, -cellPaddingX, 0);
            painter->setFont(option.font);
            painter->setPen(roles.onSurface);
            // Put on one line before it is measured, so that the elision works on the same
            // characters that are drawn.
            const QString text = oneLine(cellText(computer, column, l10n::AppLocalizations::of(option.widget)));
            const QString shown = widgets::elidedLine(QFontMetrics(option.font), text, area.width());
            // At the start of the cell in the window's reading order, but laid out in the text's
            // own direction: a Latin name cut in an Arabic window reads "Render node 13 (ma…",
            // its brackets unmirrored.
            const Qt::Alignment start = QStyle::visualAlignment(option.direction, Qt::AlignLeft);
            // The alignment has already been mirrored for the window's direction. Without
            // AlignAbsolute, right-to-left text would have left and right swapped a second time.
            painter->drawText(
                area, int(start | Qt::AlignAbsolute | Qt::AlignVCenter) | widgets::ownDirection(text), shown);
            break;
        }
        }
        painter->restore();
    }

private:
    const ComputerTable &m_table;
};

} // namespace

ComputerTableModel::ComputerTableModel(computers::ComputerListNotifier &store, QObject *parent)
    : QAbstractTableModel(parent)
    , m_store(store)
    , m_reorderTimer(new QTimer(this))
{
    // Single shot: the timer is started again only when another update arrives, so an unchanging
    // list causes no work.
    m_reorderTimer->setSingleShot(true);
    connect(m_reorderTimer, &QTimer::timeout, this, &ComputerTableModel::reorder);
    connect(&m_store, &computers::ComputerListNotifier::computersUpdated, this, &ComputerTableModel::takeUpdated);
    connect(&m_store, &computers::ComputerListNotifier::computersAppended, this, &ComputerTableModel::takeAppended);
    connect(&m_store, &computers::ComputerListNotifier::computersRemoved, this, &ComputerTableModel::takeRemoved);
    connect(&m_store, &computers::ComputerListNotifier::computersReplaced, this, &ComputerTableModel::takeReplaced);
    // Fills the order before a view can be attached, so no reset has to be announced. It also
    // starts m_sinceReorder, which takeUpdated() reads.
    sortAll();
}

const core::ComputerNode &ComputerTableModel::computerAt(int row) const
{
    // The reference points into the store's list, so use it before that list changes again, or
    // copy the computer.
    return m_store.state().at(m_order.at(std::size_t(row)));
}

QList<core::ComputerNode> ComputerTableModel::rows() const
{
    QList<core::ComputerNode> shown;
    shown.reserve(qsizetype(m_order.size()));
    for (const qsizetype at : m_order)
        shown.append(m_store.state().at(at));
    return shown;
}

bool ComputerTableModel::before(qsizetype a, qsizetype b) const
{
    const auto &computers = m_store.state();
    const int order = compareComputers(computers.at(a), computers.at(b), m_sortColumn);
    // Level keys give false both ways in either direction, as the sort algorithms require, and so
    // the stable sorts leave such rows in the order they had.
    return m_sortAscending ? order < 0 : order > 0;
}

void ComputerTableModel::sortAll()
{
    const auto &computers = m_store.state();
    const std::size_t size = std::size_t(computers.size());
    m_order.resize(size);
    std::iota(m_order.begin(), m_order.end(), qsizetype(0));
    if (m_sortColumn == ComputerColumn::ipAddress) {
        // Each address read once, not once per comparison.
        std::vector<std::array<quint32, 4>> keys(size);
        // Indexed by store place, not by row. The keys must order addresses as compareComputers()
        // does, because insertions and re-sorts go by before() on the same m_order.
        for (std::size_t i = 0; i < size; ++i)
            keys[i] = addressSortKey(computers.at(qsizetype(i)).ipAddress);
        // Descending swaps the operands. Negating the ascending test would call two equal
        // addresses each before the other, which is not a valid order for a sort.
        std::stable_sort(
            m_order.begin(), m_order.end(), [&keys, ascending = m_sortAscending](qsizetype a, qsizetype b) {
                return ascending ? keys[std::size_t(a)] < keys[std::size_t(b)]
                                 : keys[std::size_t(b)] < keys[std::size_t(a)];
            });
    } else {
        std::stable_sort(m_order.begin(), m_order.end(), [this](qsizetype a, qsizetype b) { return before(a, b); });
    }
    // The inverse of m_order: an order of 2, 0, 1 gives the rows 1, 2, 0, so store place 2 is
    // found at row 0.
    m_rowOf.assign(size, 0);
    for (std::size_t row = 0; row < size; ++row)
        m_rowOf[std::size_t(m_order[row])] = int(row);
    // A full sort covers all pending placing, and its callers make the view redraw, so pending
    // repaints go too. Marks and lists must be cleared together: a mark left without its list
    // entry would keep that place from ever being queued again.
    m_marks.assign(size, 0);
    m_toRepaint.clear();
    m_toPlace.clear();
    m_reorderTimer->stop();
    m_sinceReorder.start();
}

void ComputerTableModel::relayout(const std::function<void()> &arrange)
{
    // Sent before the persistent indexes are read, because views may create some in answer to this
    // signal.
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList kept = persistentIndexList();
    std::vector<qsizetype> places;
    places.reserve(std::size_t(kept.size()));
    // An index is remembered by its store place, as its row is about to change. If row 3 shows
    // place 7 and the new order puts place 7 first, the index moves to row 0. This works only
    // while arrange() reorders the rows and leaves the store's places as they are.
    for (const QModelIndex &each : kept)
        places.push_back(each.isValid() ? m_order.at(std::size_t(each.row())) : -1);
    arrange();
    QModelIndexList moved;
    moved.reserve(kept.size());
    for (qsizetype i = 0; i < kept.size(); ++i) {
        const qsizetype at = places[std::size_t(i)];
        // Invalid indexes stay in the list as invalid ones, because the two lists are matched up
        // by position.
        moved.append(at < 0 ? QModelIndex() : index(m_rowOf[std::size_t(at)], kept.at(i).column()));
    }
    changePersistentIndexList(kept, moved);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ComputerTableModel::takeReplaced()
{
    // A reset makes the view drop its current row and selection, which is why small changes take
    // the other paths.
    beginResetModel();
    sortAll();
    endResetModel();
}

void ComputerTableModel::takeAppended(qsizetype first)
{
    const std::size_t size = std::size_t(m_store.state().size());
    // Many at once: sorted afresh, as a new list.
    if (size - std::size_t(first) > appendedOneByOne) {
        takeReplaced();
        return;
    }
    // New computers stand at the end of the store's list, so the places already in m_order stay
    // right and the newcomers start unmarked.
    m_rowOf.resize(size, 0);
    m_marks.resize(size, 0);
    for (qsizetype at = first; at < qsizetype(size); ++at) {
        // The upper bound puts a newcomer below the rows with a level key, where a stable sort of
        // the whole list would put it as well.
        const auto place = std::upper_bound(
            m_order.begin(), m_order.end(), at, [this](qsizetype a, qsizetype b) { return before(a, b); });
        const int row = int(place - m_order.begin());
        beginInsertRows({}, row, row);
        m_order.insert(place, at);
        // The rows from the new one down have moved by one; the entries of the rows above still
        // hold.
        for (std::size_t r = std::size_t(row); r < m_order.size(); ++r)
            m_rowOf[std::size_t(m_order[r])] = int(r);
        endInsertRows();
    }
}

// The rows that stay keep their order: no comparison, and the view keeps its scroll position,
// current row and selection.
void ComputerTableModel::takeRemoved(const QList<qsizetype> &positions)
{
    // The positions are places from before the removal and must be ascending for the binary search
    // below. The store's list is already the shorter one, while m_order and m_rowOf still describe
    // the old one.
    std::vector<int> rows;
    rows.reserve(std::size_t(positions.size()));
    for (const qsizetype at : positions)
        rows.push_back(m_rowOf[std::size_t(at)]);
    // From the bottom up, so that erasing one run does not shift the rows of the runs still to
    // come. Rows 9, 8 and 4 become the runs 9 to 8 and 4 to 4.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    std::vector<std::pair<int, int>> runs; // last row, first row; the lowest last
    for (const int row : rows) {
        if (!runs.empty() && runs.back().second == row + 1)
            runs.back().second = row;
        else
            runs.emplace_back(row, row);
    }
    // Decided before any member is changed, so the full sort can simply start again from the
    // store.
    if (runs.size() > removedRunByRun) {
        takeReplaced();
        return;
    }
    // A place moves up by the number of removed places before it.
    const auto moved = [&positions](qsizetype at) {
        // With places 2 and 5 removed, place 3 becomes 2 and place 7 becomes 5, while place 5
        // itself gives -1.
        const auto below = std::lower_bound(positions.cbegin(), positions.cend(), at);
        return below != positions.cend() && *below == at ? qsizetype(-1) : at - (below - positions.cbegin());
    };
    // Done for all rows before the first run is announced, since the view may ask for a remaining
    // row in between and the store already counts in new places. Removed rows hold -1 until their
    // run is erased.
    for (qsizetype &at : m_order)
        at = moved(at);
    const auto dropRemoved = [&moved](std::vector<qsizetype> &places) {
        std::vector<qsizetype> kept;
        kept.reserve(places.size());
        for (const qsizetype at : places) {
            if (const qsizetype to = moved(at); to >= 0)
                kept.push_back(to);
        }
        places = std::move(kept);
    };
    // Repaints and placings still waiting survive the removal under their new places.
    dropRemoved(m_toRepaint);
    dropRemoved(m_toPlace);
    // The marks close up in the same way, so each stays with its computer. Writing in place works
    // because markedTo never runs ahead of the place being read.
    std::size_t markedTo = 0;
    for (std::size_t at = 0; at < m_marks.size(); ++at) {
        if (moved(qsizetype(at)) >= 0)
            m_marks[markedTo++] = m_marks[at];
    }
    m_marks.resize(markedTo);
    for (const auto &[last, first] : runs) {
        beginRemoveRows({}, first, last);
        m_order.erase(m_order.begin() + first, m_order.begin() + last + 1);
        endRemoveRows();
    }
    m_rowOf.assign(m_order.size(), 0);
    for (std::size_t row = 0; row < m_order.size(); ++row)
        m_rowOf[std::size_t(m_order[row])] = int(row);
}

void ComputerTableModel::takeUpdated(const QList<qsizetype> &positions)
{
    for (const qsizetype at : positions) {
        quint8 &marks = m_marks[std::size_t(at)];
        if (!(marks & repaintMark))
            m_toRepaint.push_back(at);
        if (!(marks & placeMark))
            m_toPlace.push_back(at);
        marks |= repaintMark | placeMark;
    }
    // However many updates arrive before control returns to the event loop, they share one
    // repaint.
    if (!m_repaintQueued) {
        m_repaintQueued = true;
        QMetaObject::invokeMethod(this, &ComputerTableModel::repaintChanged, Qt::QueuedConnection);
    }
    // A running timer is left alone, so a steady stream of updates cannot put the re-sort off.
    // After a quiet spell the wait is 0; with a pause of 2000 ms and 500 ms gone since the last
    // re-sort, it would be 1500 ms.
    if (!m_reorderTimer->isActive()) {
        const qint64 wait = std::max<qint64>(0, reorderPause.count() - m_sinceReorder.elapsed());
        m_reorderTimer->start(std::chrono::milliseconds(wait));
    }
}

void ComputerTableModel::repaintChanged()
{
    // Cleared before the early return: if it stayed set with nothing to repaint, no later update
    // would queue a repaint again.
    m_repaintQueued = false;
    if (m_toRepaint.empty())
        return;
    std::vector<qsizetype> changed;
    // The list is taken away and its marks cleared before any signal goes out, so an update
    // arriving during the signals is queued anew and not lost.
    changed.swap(m_toRepaint);
    for (const qsizetype at : changed)
        m_marks[std::size_t(at)] &= quint8(~repaintMark);
    if (changed.size() > repaintedCellByCell) {
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, computerColumnCount - 1));
        return;
    }
    // Cell by cell: a view repaints a single cell where it is shown, and nothing for one scrolled
    // away, where a range of cells would repaint all that it shows.
    for (const qsizetype at : changed) {
        const int row = m_rowOf[std::size_t(at)];
        for (int column = 0; column < computerColumnCount; ++column) {
            const QModelIndex cell = index(row, column);
            Q_EMIT dataChanged(cell, cell);
        }
    }
}

void ComputerTableModel::reorder()
{
    m_reorderTimer->stop();
    // Restarted even when nothing is waiting, so the pause counts from the last look at the order,
    // not from the last move.
    m_sinceReorder.start();
    if (m_toPlace.empty())
        return;
    std::vector<qsizetype> changed;
    changed.swap(m_toPlace);
    for (const qsizetype at : changed)
        m_marks[std::size_t(at)] &= quint8(~placeMark);

    // The changed rows that left their place: those out of order with the nearest rows that
    // stay, until the rows that stay are in order. The others did not change their keys since
    // the last time, so they still are.
    std::vector<qsizetype> moving;
    const auto isMoving = [this](qsizetype at) { return (m_marks[std::size_t(at)] & movingMark) != 0; };
    const auto markMoving = [&](qsizetype at) {
        m_marks[std::size_t(at)] |= movingMark;
        moving.push_back(at);
    };
    const int rows = int(m_order.size());
    // Marking one row can give another a new neighbour, hence the repeated passes. Take keys 10,
    // 45, 50, 40 where 45 and 50 have changed: pass 0 moves 50, because 40 below it is smaller,
    // but finds 45 in order with 50. Pass 1 skips 50, compares 45 with 40 and moves it too. Pass 2
    // finds nothing more and ends the loop.
    for (int pass = 0, grew = 1; grew; ++pass) {
        grew = 0;
        for (const qsizetype at : changed) {
            if (isMoving(at))
                continue;
            if (pass == placePasses) {
                markMoving(at); // a tangle: the rest are put in place too
                continue;
            }
            const int row = m_rowOf[std::size_t(at)];
            int above = row - 1;
            while (above >= 0 && isMoving(m_order[std::size_t(above)]))
                --above;
            int below = row + 1;
            while (below < rows && isMoving(m_order[std::size_t(below)]))
                ++below;
            // Rows with a level key are not out of order, so a change that only draws level with a
            // neighbour moves nothing.
            if ((above >= 0 && before(at, m_order[std::size_t(above)]))
                || (below < rows && before(m_order[std::size_t(below)], at))) {
                markMoving(at);
                grew = 1;
            }
        }
    }
    // Nothing left its place, so the view is spared a layout change.
    if (moving.empty())
        return;
    relayout([this, &moving] { place(std::move(moving)); });
}

void ComputerTableModel::place(std::vector<qsizetype> moving)
{
    // In their new order; rows of level keys keep their displayed order.
    std::sort(moving.begin(), moving.end(),
        [this](qsizetype a, qsizetype b) { return m_rowOf[std::size_t(a)] < m_rowOf[std::size_t(b)]; });
    std::stable_sort(moving.begin(), moving.end(), [this](qsizetype a, qsizetype b) { return before(a, b); });
    // A merge of two sorted lists: the rows that stay, in their present order, and the moving
    // ones.
    std::vector<qsizetype> order;
    order.reserve(m_order.size());
    auto next = moving.begin();
    for (const qsizetype at : m_order) {
        if (m_marks[std::size_t(at)] & movingMark)
            continue;
        // After the rows that stay with a level key: a moved row goes no further than it must.
        while (next != moving.end() && before(*next, at))
            order.push_back(*next++);
        order.push_back(at);
    }
    // What is left belongs after the last row that stays, or there is no such row.
    order.insert(order.end(), next, moving.end());
    // Cleared only now because the merge above reads the marks. For the same reason m_rowOf keeps
    // the old rows until the end: the first sort goes by them.
    for (const qsizetype at : moving)
        m_marks[std::size_t(at)] &= quint8(~movingMark);
    m_order = std::move(order);
    for (std::size_t row = 0; row < m_order.size(); ++row)
        m_rowOf[std::size_t(m_order[row])] = int(row);
}

void ComputerTableModel::refresh()
{
    // Does the waiting work at once. A repaint still queued then finds an empty list, and
    // reorder() stops the timer itself.
    repaintChanged();
    reorder();
}

void ComputerTableModel::headerClicked(int column)
{
    if (column < 0 || column >= computerColumnCount)
        return;
    if (ComputerColumn(column) == m_sortColumn) {
        m_sortAscending = !m_sortAscending;
    } else {
        m_sortColumn = ComputerColumn(column);
        m_sortAscending = true;
    }
    // Sorted from the store's order each time, so rows with level keys stand in store order
    // whichever direction is chosen. The rows only change places, so the view's indexes are
    // carried along and not reset.
    relayout([this] { sortAll(); });
    Q_EMIT sortChanged();
}

int ComputerTableModel::rowCount(const QModelIndex &parent) const
{
    // A table has no child rows; Qt's models answer 0 for a valid parent.
    return parent.isValid() ? 0 : int(m_order.size());
}

int ComputerTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : computerColumnCount;
}

QVariant ComputerTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const auto &computer = computerAt(index.row());
    const auto column = ComputerColumn(index.column());
    // The cell is painted as a coloured dot, so the tooltip is where the status can be read as a
    // word.
    if (column == ComputerColumn::status && (role == Qt::ToolTipRole || role == Qt::DisplayRole))
        return statusText(computer.connectionStatus, l10n::AppLocalizations::of(this));
    if (column == ComputerColumn::selection && role == Qt::CheckStateRole)
        return computer.isSelected ? Qt::Checked : Qt::Unchecked;
    // The delegate does not come through here: it reads computerAt() and puts the text on one
    // line, while this returns notes with their line breaks.
    if (role == Qt::DisplayRole)
        return cellText(computer, column, l10n::AppLocalizations::of(this));
    return {};
}

QVariant ComputerTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    const auto &texts = l10n::AppLocalizations::of(this);
    switch (ComputerColumn(section)) {
    case ComputerColumn::selection:
        return QString();
    case ComputerColumn::status:
        return texts.status();
    case ComputerColumn::name:
        return texts.name();
    case ComputerColumn::ipAddress:
        return texts.ipAddress();
    case ComputerColumn::macAddress:
        return texts.macAddress();
    case ComputerColumn::notes:
        return texts.notes();
    case ComputerColumn::latency:
        return texts.latency();
    }
    return {};
}

ComputerTable::ComputerTable(computers::ComputerListNotifier &store, EditCallback onEdit, QWidget *parent)
    : QTableView(parent)
    , m_store(store)
    , m_onEdit(std::move(onEdit))
    , m_model(new ComputerTableModel(store, this))
{
    setObjectName(u"ComputerTable"_s);
    setModel(m_model);
    widgets::setUpSortableTable(*this, ComputerTableMetrics::headerHeight, ComputerTableMetrics::rowHeight, cellPaddingX);
    setItemDelegate(new ComputerCellDelegate(*this));
    // Without tracking, move events arrive only while a button is held, and the hover tint would
    // not follow the mouse.
    setMouseTracking(true);
    fitColumns(*this);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, m_model, &ComputerTableModel::headerClicked);
    connect(m_model, &ComputerTableModel::sortChanged, this, &ComputerTable::updateSortIndicator);
    // Hover and anchor are places on screen; a new list keeps them only while they exist.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        if (m_hovered && *m_hovered >= m_model->rowCount())
            m_hovered.reset();
        if (m_anchor && *m_anchor >= m_model->rowCount())
            m_anchor.reset();
    });
    updateSortIndicator();
}

void ComputerTable::updateSortIndicator()
{
    horizontalHeader()->setSortIndicator(
        int(m_model->sortColumn()), m_model->sortAscending() ? Qt::AscendingOrder : Qt::DescendingOrder);
    horizontalHeader()->viewport()->update();
}

void ComputerTable::clickRow(int row, int column, Qt::KeyboardModifiers modifiers)
{
    // A copy, because the calls below change the store that the computer is read from.
    const QString id = m_model->computerAt(row).id;
    // The box flips its own row and leaves the Shift range where it was.
    if (ComputerColumn(column) == ComputerColumn::selection) {
        m_store.selectComputer(id, true);
        return;
    }
    // The anchor is a plain row number that removals do not adjust, so it can lie past the last
    // row. The click is then handled as if Shift were not held.
    if ((modifiers & Qt::ShiftModifier) && m_anchor && *m_anchor < m_model->rowCount()) {
        // The range is taken as displayed now; rows outside it keep their selection.
        const int from = std::min(*m_anchor, row);
        const int to = std::max(*m_anchor, row);
        // The ids are collected first, since each toggle changes the store while rows are being
        // read. Only unselected rows are taken because toggling would switch the others off: with
        // the anchor at row 2, a click on row 5 and rows 2 and 3 already selected, rows 4 and 5
        // are toggled.
        QStringList toSelect;
        for (int i = from; i <= to; ++i) {
            if (!m_model->computerAt(i).isSelected)
                toSelect << m_model->computerAt(i).id;
        }
        for (const QString &each : std::as_const(toSelect))
            m_store.toggleComputerSelection(each);
    } else if (modifiers & (Qt::ControlModifier | Qt::MetaModifier)) {
        m_store.selectComputer(id, true);
    } else {
        m_store.deselectAllComputers();
        m_store.selectComputer(id, false);
    }
    // A Shift click moves the anchor too, so the next range starts at the row clicked last.
    m_anchor = row;
}

void ComputerTable::mousePressEvent(QMouseEvent *event)
{
    // The base class is not called here, so the view's own selection, dragging and editing do not
    // start beside the store's selection.
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid())
        clickRow(index.row(), index.column(), event->modifiers());
    event->accept();
}

void ComputerTable::mouseReleaseEvent(QMouseEvent *event)
{
    // Kept from the base class, which would otherwise send its own clicked signals.
    event->accept();
}

void ComputerTable::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid())
        return;
    // Qt delivers the second press of a quick pair here and not to mousePressEvent(), so the
    // second flip has to be done by hand.
    if (ComputerColumn(index.column()) == ComputerColumn::selection) {
        // Two quick clicks on the box are two flips, not an edit.
        clickRow(index.row(), index.column(), event->modifiers());
        return;
    }
    // The computer is copied now, so a re-sort or removal before the timer fires cannot change
    // which one is edited. With the table as context, nothing is called once the table is gone.
    if (m_onEdit) {
        // The dialog opens after this event, so that nothing of the table runs inside it.
        QTimer::singleShot(0, this, [this, computer = m_model->computerAt(index.row())] { m_onEdit(computer); });
    }
    event->accept();
}

void ComputerTable::mouseMoveEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    setHovered(index.isValid() ? std::optional<int>(index.row()) : std::nullopt);
    event->accept();
}

bool ComputerTable::viewportEvent(QEvent *event)
{
    // No move event comes once the mouse is outside, so the last hovered row would keep its tint.
    if (event->type() == QEvent::Leave)
        setHovered(std::nullopt);
    // The window's width, or a scroll bar come or gone.
    if (event->type() == QEvent::Resize)
        fitColumns(*this);
    return QTableView::viewportEvent(event);
}

void ComputerTable::setHovered(std::optional<int> row)
{
    if (row == m_hovered)
        return;
    const auto repaintRow = [this](std::optional<int> r) {
        if (r)
            viewport()->update(QRect(0, rowViewportPosition(*r), viewport()->width(), rowHeight(*r)));
    };
    // Update only schedules painting, so both rows are drawn after m_hovered has its new value:
    // the old row loses the tint and the new one gains it.
    repaintRow(m_hovered);
    m_hovered = row;
    repaintRow(m_hovered);
}

void ComputerTable::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        widgets::applySortableTableTheme(*this);
    // Both change how wide the titles are, and with them the widths the columns need.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::FontChange)
        fitColumns(*this);
    if (event->type() == QEvent::LanguageChange) {
        // Cell texts are looked up at paint time and not stored, so a repaint is enough to show
        // the new language.
        viewport()->update();
        horizontalHeader()->viewport()->update();
    }
    QTableView::changeEvent(event);
}

} // namespace computers
