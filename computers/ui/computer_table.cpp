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

using namespace Qt::StringLiterals;
using core::ComputerConnectionStatus;

namespace computers {

namespace {

constexpr int cellPaddingX = 12;

// Each column at its own width, or wider when its bold title and the sort arrow need more in
// this language: the table has room to the side, a title need not be cut.
void fitColumns(QTableView &table)
{
    QHeaderView *header = table.horizontalHeader();
    QFont bold = header->font();
    bold.setWeight(QFont::Bold);
    const QFontMetrics metrics(bold);
    constexpr int arrowAndGaps = widgets::SortHeader::arrowSize + 4 + 4;
    for (int i = 0; i < computerColumnCount; ++i) {
        const QString title = table.model()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
        const int needed = title.isEmpty() ? 0 : cellPaddingX + metrics.horizontalAdvance(title) + arrowAndGaps;
        header->resizeSection(i, std::max(ComputerTableMetrics::widths[std::size_t(i)], needed));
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

QString cellText(const core::ComputerNode &computer, ComputerColumn column)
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
        return QString::number(computer.latencyMs) + u"ms"_s;
    case ComputerColumn::selection:
    case ComputerColumn::status:
        break;
    }
    return {};
}

// A cell is one row high: the lines of a note run on, separated by blanks.
QString oneLine(QString text)
{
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
    explicit ComputerCellDelegate(const ComputerTable &table)
        : QStyledItemDelegate(const_cast<ComputerTable *>(&table))
        , m_table(table)
    {
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const auto &computer = m_table.computerModel()->computerAt(index.row());
        const auto column = ComputerColumn(index.column());
        const QWidget *widget = option.widget;
        const auto roles = widgets::ThemeRoles::of(widget);
        painter->save();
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
            const QString text = oneLine(cellText(computer, column));
            const QString shown = widgets::elidedLine(QFontMetrics(option.font), text, area.width());
            // At the start of the cell in the window's reading order, but laid out in the text's
            // own direction: a Latin name cut in an Arabic window reads "Render node 13 (ma…",
            // its brackets unmirrored.
            const Qt::Alignment start = QStyle::visualAlignment(option.direction, Qt::AlignLeft);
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
{
    connect(&m_store, &computers::ComputerListNotifier::changed, this, &ComputerTableModel::scheduleRefresh);
    m_rows = sortedComputers(m_store.state(), m_sortColumn, m_sortAscending);
}

void ComputerTableModel::scheduleRefresh()
{
    // A probe round changes one computer at a time; the table follows once per turn of the loop.
    if (m_pending)
        return;
    m_pending = true;
    QTimer::singleShot(0, this, &ComputerTableModel::refresh);
}

void ComputerTableModel::refresh()
{
    m_pending = false;
    QList<core::ComputerNode> next = sortedComputers(m_store.state(), m_sortColumn, m_sortAscending);
    if (next.size() != m_rows.size()) {
        beginResetModel();
        m_rows = std::move(next);
        endResetModel();
        return;
    }
    bool sameOrder = true;
    int first = -1;
    int last = -1;
    for (qsizetype i = 0; i < next.size(); ++i) {
        if (next.at(i).id != m_rows.at(i).id)
            sameOrder = false;
        if (next.at(i) != m_rows.at(i)) {
            first = first < 0 ? int(i) : first;
            last = int(i);
        }
    }
    if (!sameOrder) {
        Q_EMIT layoutAboutToBeChanged();
        m_rows = std::move(next);
        Q_EMIT layoutChanged();
    } else if (first >= 0) {
        m_rows = std::move(next);
        Q_EMIT dataChanged(index(first, 0), index(last, computerColumnCount - 1));
    }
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
    refresh();
    Q_EMIT sortChanged();
}

int ComputerTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ComputerTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : computerColumnCount;
}

QVariant ComputerTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const auto &computer = m_rows.at(index.row());
    const auto column = ComputerColumn(index.column());
    if (column == ComputerColumn::status && (role == Qt::ToolTipRole || role == Qt::DisplayRole))
        return statusText(computer.connectionStatus, l10n::AppLocalizations::of(this));
    if (column == ComputerColumn::selection && role == Qt::CheckStateRole)
        return computer.isSelected ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::DisplayRole)
        return cellText(computer, column);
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
    const QString id = m_model->computerAt(row).id;
    // The box flips its own row and leaves the Shift range where it was.
    if (ComputerColumn(column) == ComputerColumn::selection) {
        m_store.selectComputer(id, true);
        return;
    }
    if ((modifiers & Qt::ShiftModifier) && m_anchor && *m_anchor < m_model->rowCount()) {
        // The range is taken as displayed now; rows outside it keep their selection.
        const int from = std::min(*m_anchor, row);
        const int to = std::max(*m_anchor, row);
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
    m_anchor = row;
}

void ComputerTable::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // The rows as the operator sees them, with every change so far applied.
    m_model->refresh();
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid())
        clickRow(index.row(), index.column(), event->modifiers());
    event->accept();
}

void ComputerTable::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}

void ComputerTable::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_model->refresh();
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid())
        return;
    if (ComputerColumn(index.column()) == ComputerColumn::selection) {
        // Two quick clicks on the box are two flips, not an edit.
        clickRow(index.row(), index.column(), event->modifiers());
        return;
    }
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
    if (event->type() == QEvent::Leave)
        setHovered(std::nullopt);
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
    repaintRow(m_hovered);
    m_hovered = row;
    repaintRow(m_hovered);
}

void ComputerTable::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        widgets::applySortableTableTheme(*this);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::FontChange)
        fitColumns(*this);
    if (event->type() == QEvent::LanguageChange) {
        viewport()->update();
        horizontalHeader()->viewport()->update();
    }
    QTableView::changeEvent(event);
}

} // namespace computers
