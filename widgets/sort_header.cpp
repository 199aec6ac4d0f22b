/*
 * Paints a table's title row by hand and sets up the table around it. setUpSortableTable()
 * installs the header, fixes the row heights and switches off Qt's own grid, selection and
 * editing, then has applySortableTableTheme() colour the result. The header keeps no sort state of
 * its own: paintSection() reads the section and order that QHeaderView stores, and the model's
 * title, at each paint.
 */
#include "widgets/sort_header.h"

#include "widgets/theme_roles.h"

#include <QPainter>
#include <QPolygonF>
#include <QTableView>

namespace widgets {

namespace {
constexpr int arrowGap = 4;
constexpr int trailingPadding = 4;
} // namespace

SortHeader::SortHeader(int height, int paddingX, QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent)
    , m_paddingX(paddingX)
{
    // A header created by hand is not clickable until told so, and without this it would not
    // report clicked sections.
    setSectionsClickable(true);
    setHighlightSections(false);
    setSortIndicatorShown(false); // drawn here, and never flipped by a click on its own
    setSectionResizeMode(QHeaderView::Fixed);
    setFixedHeight(height);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void SortHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    const auto roles = ThemeRoles::of(this);
    // The font, pen, brush and antialiasing set below must not leak into what is drawn next with
    // this painter.
    painter->save();
    painter->fillRect(rect, roles.surface);
    QFont bold = font();
    bold.setWeight(QFont::Bold);
    painter->setFont(bold);
    const QFontMetrics metrics(bold);
    // QHeaderView keeps the sort section and order even while its own indicator is switched off.
    const bool sorted = logicalIndex == sortIndicatorSection();
    const int arrowSpace = sorted ? arrowGap + arrowSize : 0;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRect area = rtl ? rect.adjusted(trailingPadding, 0, -m_paddingX, 0)
                           : rect.adjusted(m_paddingX, 0, -trailingPadding, 0);
    const QString text = model() ? model()->headerData(logicalIndex, Qt::Horizontal, Qt::DisplayRole).toString() : QString();
    // Room for the arrow is taken off before the title is cut, so the arrow still fits behind a
    // long one: a section of 100 px with a padding of 12 leaves 84 for the title, or 66 in the
    // sort column.
    const QString shown = metrics.elidedText(text, Qt::ElideRight, qMax(0, area.width() - arrowSpace));
    painter->setPen(roles.onSurface);
    // The side is already chosen for the direction; without AlignAbsolute Qt would mirror it a
    // second time in a right-to-left layout.
    painter->drawText(area, (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter, shown);
    if (sorted) {
        // Measured on the cut title, so the arrow follows the text that is really seen: with the
        // area starting at 12 and a title of 50 px, it stands at 66.
        const int advance = metrics.horizontalAdvance(shown) + arrowGap;
        const int x = rtl ? area.right() - advance - arrowSize : area.left() + advance;
        const QRectF arrow(x, area.center().y() - arrowSize / 2.0, arrowSize, arrowSize);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(roles.primary);
        // Within the 14 px square the triangle is 10 wide and 7 high, its tip 3 from one edge and
        // its base 4 from the other.
        QPolygonF triangle;
        if (sortIndicatorOrder() == Qt::AscendingOrder)
            triangle << QPointF(arrow.center().x(), arrow.top() + 3) << QPointF(arrow.right() - 2, arrow.bottom() - 4)
                     << QPointF(arrow.left() + 2, arrow.bottom() - 4);
        else
            triangle << QPointF(arrow.center().x(), arrow.bottom() - 3) << QPointF(arrow.right() - 2, arrow.top() + 4)
                     << QPointF(arrow.left() + 2, arrow.top() + 4);
        painter->drawPolygon(triangle);
    }
    painter->restore();
}

void setUpSortableTable(QTableView &table, int headerHeight, int rowHeight, int paddingX)
{
    table.setHorizontalHeader(new SortHeader(headerHeight, paddingX, &table));
    table.verticalHeader()->hide();
    // The hidden vertical header still governs the row heights; fixed mode holds them all at the
    // default size set next.
    table.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table.verticalHeader()->setDefaultSectionSize(rowHeight);
    table.setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    table.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    table.setSelectionMode(QAbstractItemView::NoSelection);
    table.setEditTriggers(QAbstractItemView::NoEditTriggers);
    table.setShowGrid(false);
    table.setWordWrap(false);
    table.setFrameShape(QFrame::NoFrame);
    table.setFocusPolicy(Qt::StrongFocus);
    // Comes last because it styles the header the table has at that moment, which must already be
    // the new one.
    applySortableTableTheme(table);
}

void applySortableTableTheme(QTableView &table)
{
    const auto roles = ThemeRoles::of(&table);
    // Only the viewport takes the surface, so the theme's roles stay readable on the table. A
    // palette set on the viewport would not last: polishing under the application's style sheet
    // gives it the table's palette again, and the surface then shows the rows' low colour.
    table.viewport()->setStyleSheet(QStringLiteral("background: %1;").arg(roles.surface.name()));
    table.horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView { border: none; border-bottom: 1px solid %1; }").arg(roles.line.name()));
}

} // namespace widgets
