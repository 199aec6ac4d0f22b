/*
 * Shows the projector groups as a row of chips that select their members. GroupBar follows the
 * store, takes a GroupChips snapshot on each relevant change and gives it to ChipFlow, which makes
 * GroupChip widgets for what fits and an OverflowChip for the rest; that one opens
 * ChipOverflowPopup with the whole list. A tap runs the chip's onTap on the store, and the
 * published change comes back through GroupBar::follow. Since that may replace the very chip being
 * tapped, old widgets are hidden and deleted later, not at once.
 */
#include "shell/ui/group_bar.h"

#include "core/release_later.h"
#include "core/workspace_notifier.h"
#include "l10n/app_localizations.h"
#include "widgets/count_badge.h"
#include "widgets/elided_text.h"
#include "widgets/icons.h"
#include "widgets/theme_roles.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace shell {

namespace {

// The chips of a venue of many groups hold a copy of them; the last copy is freed on the release
// thread, not the window's.
void releaseApart(GroupChips &chips)
{
    // Shorter lists simply die with their owner. The exchange leaves an empty list behind, so the
    // owner's own destruction has nothing large left to free.
    if (chips.size() >= core::releaseApartFrom)
        core::releaseAfterThisTurn(std::exchange(chips, {}));
}

// Half of ChipMetrics::height, which makes the ends of a chip round.
constexpr qreal chipRadius = 14;
constexpr int chipPaddingX = 12;
constexpr int dotSize = 8;

QFont sizedFont(const QFont &base, qreal pixelSize, QFont::Weight weight = QFont::Normal)
{
    QFont font = base;
    font.setPixelSize(qRound(pixelSize));
    font.setWeight(weight);
    return font;
}

TextWidth fontMeasure(const QWidget *widget)
{
    // The font is captured by value, so the function may outlive the widget; it keeps measuring
    // with the font the widget had at this moment.
    return [font = widget->font()](const QString &text, qreal pixelSize) {
        return QFontMetricsF(sizedFont(font, pixelSize)).horizontalAdvance(text);
    };
}

bool additiveHeld(const QMouseEvent *event)
{
    // On macOS Qt reports Command as ControlModifier and the Control key as MetaModifier, so
    // either key adds to the selection there.
    return event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
}

} // namespace

GroupChips::GroupChips(
    core::WorkspaceNotifier &store, QString allLabel, QString ungroupedLabel, const QColor &textColor)
    : m_store(&store)
    , m_groups(store.groups())
    , m_allLabel(std::move(allLabel))
    , m_ungroupedLabel(std::move(ungroupedLabel))
    , m_textColor(textColor)
{
    // One pass over the projectors, however many groups.
    for (const auto &node : store.state()) {
        // Two projectors in a group, one of them selected, and a loose one give that group 2 and
        // 1, the ungrouped 1 and 0, and "All" 3 and 1. A projector whose group id is not among the
        // store's groups counts in "All" but shows up under no other chip.
        Members &members = node.groupId ? m_members[*node.groupId] : m_ungrouped;
        ++members.count;
        ++m_all.count;
        if (node.isSelected) {
            ++members.selected;
            ++m_all.selected;
        }
    }
}

GroupChips::Members GroupChips::membersOf(const QString &groupId) const
{
    // A group without projectors has no entry; value() then returns a default Members and inserts
    // nothing.
    return m_members.value(groupId);
}

int GroupChips::size() const
{
    if (!m_store)
        return 0;
    // "All" is there even without projectors, the ungrouped chip only when it has a member: three
    // groups and one loose projector make 5 chips. A list without a store has none.
    return 1 + int(m_groups.size()) + (m_ungrouped.count > 0 ? 1 : 0);
}

QString GroupChips::label(int index) const
{
    // The index order is shared with at(): 0 is "All", then the groups in store order, then the
    // ungrouped chip. Change both together. Searching uses this method because it builds no
    // colours or tap functions.
    if (index == 0)
        return m_allLabel;
    if (index <= m_groups.size())
        return m_groups.at(index - 1).name;
    return m_ungroupedLabel;
}

GroupChipData GroupChips::at(int index) const
{
    // The tap functions capture the store pointer and not `this`, so a chip widget may outlive the
    // list it came from, but not the store.
    core::WorkspaceNotifier *store = m_store;
    if (index == 0) {
        // "All" ignores the modifier keys, as there are no other projectors to keep.
        return { m_allLabel, widgets::withOpacity(m_textColor, 0.55), m_all.count, m_all.allSelected(),
            [store](bool) { store->toggleSelectAll(); } };
    }
    if (index <= m_groups.size()) {
        const core::ProjectorGroup &group = m_groups.at(index - 1);
        const Members members = membersOf(group.id);
        return { group.name, QColor::fromRgba(group.color), members.count, members.allSelected(),
            [store, id = group.id](bool keepOthers) { store->toggleGroupSelection(id, keepOthers); } };
    }
    // The empty group id stands for the projectors without a group.
    return { m_ungroupedLabel, widgets::withOpacity(m_textColor, 0.35), m_ungrouped.count, m_ungrouped.allSelected(),
        [store](bool keepOthers) { store->toggleGroupSelection(std::nullopt, keepOthers); } };
}

QList<GroupChipData> GroupChips::all() const
{
    QList<GroupChipData> chips;
    chips.reserve(size());
    // Builds every chip with its tap function; ChipFlow calls at() instead, for just the chips it
    // may show.
    for (int i = 0; i < size(); ++i)
        chips.append(at(i));
    return chips;
}

QPoint overflowPopupPosition(
    const QPoint &chipTopLeft, const QSize &chipSize, const QSize &overlaySize, bool rightToLeft)
{
    using M = OverflowPopupMetrics;
    // All coordinates are relative to the overlay. The pop-up lines up with the chip's leading
    // edge, which is the right one in a right-to-left layout.
    int left = rightToLeft ? chipTopLeft.x() + chipSize.width() - M::width : chipTopLeft.x();
    // The inner max keeps the upper bound from dropping below the margin in a narrow window, as
    // std::clamp requires ordered bounds.
    left = std::clamp(left, M::margin, std::max(M::margin, overlaySize.width() - M::width - M::margin));
    int top = chipTopLeft.y() + chipSize.height() + 6;
    // Reckons with the largest height, not the actual one, so the pop-up has room however many
    // chips it shows. Too near the bottom it moves up, and may then cover the chip.
    if (top + M::maxHeight > overlaySize.height() - M::margin)
        top = std::max(M::margin, overlaySize.height() - M::maxHeight - M::margin);
    return { left, top };
}

// ---- GroupChip ----

GroupChip::GroupChip(GroupChipData data, qreal cap, QWidget *parent)
    : QWidget(parent)
    , m_data(std::move(data))
    , m_cap(cap)
{
    setCursor(Qt::PointingHandCursor);
    // The tooltip carries the full name, since the painted one may be shortened to the cap.
    setToolTip(m_data.label + u" ("_s + QString::number(m_data.count) + u')');
    setFixedSize(sizeHint());
}

QSize GroupChip::sizeHint() const
{
    // Uses the same formula as the layout, so a chip asks for the room the layout reckoned with;
    // rounding up keeps the last pixel of text.
    const qreal w = chipWidth(fontMeasure(this), m_data.count, m_data.label, m_data.selected, m_cap);
    return { int(std::ceil(w)), ChipMetrics::height };
}

void GroupChip::paintEvent(QPaintEvent *)
{
    const auto roles = widgets::ThemeRoles::of(this);
    const bool on = m_data.selected;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A one pixel pen is centred on its path: half a pixel inwards, the outline falls on whole
    // pixels and stays inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(on ? roles.primary : widgets::withOpacity(roles.outline, 0.55), 1));
    painter.setBrush(on ? widgets::withOpacity(roles.primary, 0.12) : QColor(Qt::transparent));
    painter.drawRoundedRect(box, chipRadius, chipRadius);

    // Dot, name, count and tick from the leading edge: laid out left to right, then mirrored
    // right to left.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // In a chip 100 px wide the dot at 12 to 20 moves to 80 to 88. The running `x` below always
    // counts from the leading edge, so mirroring belongs only in this function.
    const auto visual = [this, rtl](const QRectF &r) {
        return rtl ? QRectF(width() - r.right(), r.top(), r.width(), r.height()) : r;
    };
    const qreal centre = height() / 2.0;
    qreal x = chipPaddingX;
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_data.color);
    painter.drawEllipse(visual(QRectF(x, centre - dotSize / 2.0, dotSize, dotSize)));
    x += dotSize + 6;

    const QFont labelFont = sizedFont(font(), ChipMetrics::labelPixelSize);
    const QFontMetricsF labelMetrics(labelFont);
    const QString label = widgets::elidedLine(labelMetrics, m_data.label, m_cap);
    const qreal labelWidth = labelMetrics.horizontalAdvance(label);
    painter.setFont(labelFont);
    painter.setPen(on ? roles.primary : widgets::withOpacity(roles.onSurface, 0.8));
    // The box is already mirrored, so AlignAbsolute stops QPainter from swapping left and right a
    // second time. The extra pixel of width guards against clipping by rounding.
    painter.drawText(visual(QRectF(x, 0, labelWidth + 1, height())),
        int(Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter)
            | widgets::ownDirection(m_data.label),
        label);
    x += labelWidth + 6;

    const widgets::CountBadge badge { QString::number(m_data.count),
        on ? widgets::withOpacity(roles.primary, 0.16) : widgets::withOpacity(roles.onSurface, 0.07),
        on ? roles.primary : widgets::withOpacity(roles.onSurface, 0.55) };
    const QFont countFont = sizedFont(font(), ChipMetrics::countPixelSize);
    const QRectF badgeBox = visual(QRectF(QPointF(x, 0), badge.size(countFont)));
    badge.paint(painter, countFont, badgeBox.left(), centre);
    // These 4 px and the 12 px tick are the 16 that chipWidth adds for a selected chip; changing
    // one side means changing the other.
    x += badgeBox.width() + 4;
    if (on)
        widgets::paintIcon(painter, visual(QRectF(x, centre - 6, 12, 12)), u"check"_s, roles.primary);
}

void GroupChip::mouseReleaseEvent(QMouseEvent *event)
{
    // Dragging off the chip before letting go cancels the tap.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    // Goes out before the store is touched, so the pop-up is already closing when the bar gets
    // rebuilt. Closing deletes the pop-up only later, which keeps `m_data` valid for the lines
    // below.
    Q_EMIT tapped();
    if (m_data.onTap)
        m_data.onTap(additiveHeld(event));
}

// ---- OverflowChip ----

OverflowChip::OverflowChip(int hidden, GroupChips chips, bool searchable, QWidget *parent)
    : QWidget(parent)
    , m_hidden(hidden)
    , m_chips(std::move(chips))
    , m_searchable(searchable)
{
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

OverflowChip::~OverflowChip()
{
    // The pop-up has a copy of its own and gives it up in its own destructor.
    releaseApart(m_chips);
    // The pop-up may be inside its own event handler (a chip tap rebuilt the bar).
    if (m_popup) {
        m_popup->hide();
        m_popup->deleteLater();
    }
}

QString OverflowChip::text() const
{
    return u"+"_s + QString::number(m_hidden);
}

QSize OverflowChip::sizeHint() const
{
    // Adds up to 44 plus the text, as overflowChipWidth does. The layout measured the total, the
    // chip shows the hidden count: of 12 chips with 9 hidden, "+12" was reserved and "+9" is
    // drawn.
    const qreal w = QFontMetricsF(sizedFont(font(), ChipMetrics::labelPixelSize)).horizontalAdvance(text());
    return { int(std::ceil(chipPaddingX * 2 + 14 + 4 + w + 2)), ChipMetrics::height };
}

void OverflowChip::paintEvent(QPaintEvent *)
{
    const auto roles = widgets::ThemeRoles::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen dashed(widgets::withOpacity(roles.outline, 0.7), 1);
    // Qt counts dash lengths in pen widths, so they are pixels only while the pen is 1 wide.
    dashed.setDashPattern({ 4, 3 }); // 4 px dashes every 7 px
    painter.setPen(dashed);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), chipRadius, chipRadius);
    const QColor color = widgets::withOpacity(roles.onSurface, 0.6);
    const qreal centre = height() / 2.0;
    widgets::paintIcon(painter, QRectF(chipPaddingX, centre - 7, 14, 14), u"unfold"_s, color);
    painter.setFont(sizedFont(font(), ChipMetrics::labelPixelSize));
    painter.setPen(color);
    // The 18 is the icon's 14 px and the 4 px gap after it.
    painter.drawText(
        QRectF(chipPaddingX + 18, 0, width() - chipPaddingX - 18, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}

void OverflowChip::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        openPopup();
}

void OverflowChip::openPopup()
{
    // One pop-up at a time, and none for a chip that is not on screen and so gives no position to
    // open at.
    if (m_popup || !isVisible())
        return;
    QWidget *overlay = window();
    const QPoint at = overflowPopupPosition(
        mapTo(overlay, QPoint(0, 0)), size(), overlay->size(), layoutDirection() == Qt::RightToLeft);
    auto *popup = new ChipOverflowPopup(m_chips, m_searchable, this);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    // A Qt::Popup is a window of its own and is moved in screen coordinates, while the position
    // was worked out inside this window.
    popup->move(overlay->mapToGlobal(at));
    popup->show();
    m_popup = popup;
}

// ---- ChipOverflowPopup ----

// The pop-up's chips two to a row, each row a widget only while it is in view.
class ChipGrid : public QWidget {
public:
    static constexpr int columns = 2;
    static constexpr int rowGap = 6;

    // `makeChip` gets an index among the shown chips and must return a new chip with the given
    // parent; the grid disposes of it when its row leaves the view.
    ChipGrid(std::function<GroupChip *(int shownIndex, QWidget *parent)> makeChip, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_makeChip(std::move(makeChip))
    {
    }

    // Takes effect at the next setCount() or place(), so it is called before the first fill.
    void setMargins(const QMargins &margins) { m_margins = margins; }
    void setCount(int count)
    {
        // Existing chips cannot be reused: after a new filter the same index means another group.
        for (GroupChip *chip : std::as_const(m_chips)) {
            chip->hide();
            chip->deleteLater(); // the tap that filtered may still run in one of them
        }
        m_chips.clear();
        // Stored, and the map emptied, before the height changes, because the resize event that
        // may follow calls place() itself.
        m_count = count;
        setFixedHeight(contentHeight());
        // Needed as well as the resize event, which does not come when the new count has the same
        // height.
        place();
    }
    // Holds just the chips that currently exist as widgets, not all that match.
    QList<GroupChip *> chips() const { return m_chips.values(); } // QMap: in order

    QSize sizeHint() const override
    {
        return { m_margins.left() + columns * OverflowPopupMetrics::cellWidth + (columns - 1) * ChipMetrics::gap
                + m_margins.right(),
            contentHeight() };
    }

protected:
    void moveEvent(QMoveEvent *event) override
    {
        QWidget::moveEvent(event);
        // A scroll area scrolls by moving its content widget, so this is where scrolling brings
        // new rows in.
        place();
    }
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        place();
    }

private:
    // 28 + 6, so a new row starts every 34 px.
    static constexpr int rowStep = ChipMetrics::height + rowGap;

    // Rounds up: 5 chips take 3 rows.
    int rows() const { return (m_count + columns - 1) / columns; }
    int contentHeight() const
    {
        // Three rows are 3 * 34 - 6 = 96 px plus margins; the max keeps an empty grid from
        // counting a gap of -6.
        return m_margins.top() + std::max(0, rows() * rowStep - rowGap) + m_margins.bottom();
    }

    void place()
    {
        // The rows in view and one view's height either side.
        const int viewHeight = parentWidget() ? parentWidget()->height() : height();
        // `y()` is negative once scrolled. With a view of 200, a top margin of 12 and y at -500,
        // this gives 288 and `bottom` 888, so rows 8 to 26 and, given enough chips, indices 16 to
        // 53 exist.
        const int top = std::max(0, -y() - viewHeight - m_margins.top());
        const int bottom = -y() + 2 * viewHeight - m_margins.top();
        const int firstRow = top / rowStep;
        const int endRow = std::min(rows(), bottom / rowStep + 1);
        const int first = firstRow * columns;
        const int end = std::min(m_count, endRow * columns);
        for (auto it = m_chips.begin(); it != m_chips.end();) {
            if (it.key() < first || it.key() >= end) {
                // Deferred for the same reason as in setCount(): one of these chips may be
                // handling an event.
                it.value()->hide();
                it.value()->deleteLater();
                it = m_chips.erase(it);
            } else {
                ++it;
            }
        }
        for (int i = first; i < end; ++i) {
            // A new index gets a null entry here and its chip just below; chips that were in range
            // already are kept and only moved.
            GroupChip *&chip = m_chips[i];
            if (!chip)
                chip = m_makeChip(i, this);
            const QRect cell(QPoint(m_margins.left() + (i % columns) * (OverflowPopupMetrics::cellWidth + ChipMetrics::gap),
                                 m_margins.top() + (i / columns) * rowStep),
                chip->size());
            // Mirrors the cell, so the first column stands on the right in a right-to-left layout.
            chip->move(QStyle::visualRect(layoutDirection(), rect(), cell).topLeft());
            chip->show();
        }
    }

    std::function<GroupChip *(int, QWidget *)> m_makeChip;
    QMargins m_margins;
    int m_count = 0;
    QMap<int, GroupChip *> m_chips;
};

ChipOverflowPopup::~ChipOverflowPopup()
{
    releaseApart(m_chips);
}

ChipOverflowPopup::ChipOverflowPopup(GroupChips chips, bool searchable, QWidget *parent)
    : QFrame(parent, Qt::Popup)
    , m_chips(std::move(chips))
{
    using M = OverflowPopupMetrics;
    const auto roles = widgets::ThemeRoles::of(this);
    setFixedWidth(M::width);
    setMaximumHeight(M::maxHeight);
    setObjectName(u"chipOverflowPopup"_s);
    setStyleSheet(u"#chipOverflowPopup { background: %1; border: 1px solid %2; border-radius: 10px; }"_s.arg(
        roles.surfaceContainerHigh.name(), roles.line.name()));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (searchable) {
        m_search = new QLineEdit(this);
        m_search->addAction(widgets::tintedIcon(u"search"_s, roles.secondaryText, 16), QLineEdit::LeadingPosition);
        QFont small = font();
        small.setPixelSize(12);
        m_search->setFont(small);
        auto *searchRow = new QHBoxLayout;
        searchRow->setContentsMargins(12, 12, 12, 8);
        searchRow->addWidget(m_search);
        column->addLayout(searchRow);
        connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
            // Trimmed, so that a query of spaces shows everything, like an empty one.
            m_query = text.trimmed().toLower();
            refill();
        });
    }
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(u"background: transparent;"_s);
    m_grid = new ChipGrid([this](int shownIndex, QWidget *grid) {
        // Two steps: the position in the grid leads through `m_shown` to the index in the full
        // list. Both must be current whenever the grid makes chips.
        const GroupChipData chip = m_chips.at(m_shown.at(shownIndex));
        // With no label and a cap of 0, chipWidth gives everything but the label; what is left of
        // the cell becomes the label's cap, but at least 24 px.
        const qreal fixedPart = chipWidth(fontMeasure(grid), chip.count, QString(), chip.selected, 0);
        const qreal cap = std::max(24.0, OverflowPopupMetrics::cellWidth - fixedPart);
        auto *widget = new GroupChip(chip, cap, grid);
        connect(widget, &GroupChip::tapped, this, [this] { close(); });
        return widget;
    });
    // With a search field its row already leaves 8 px above the chips.
    m_grid->setMargins({ 12, searchable ? 0 : 12, 12, 12 });
    scroll->setWidget(m_grid);
    column->addWidget(scroll);
    refill();
    if (m_search)
        m_search->setFocus();
}

void ChipOverflowPopup::refill()
{
    // Filled completely before setCount(), which makes chips from it at once. With "All", "Hall"
    // and "Stage", the query "sta" leaves the single index 2.
    m_shown.clear();
    for (int i = 0; i < m_chips.size(); ++i) {
        // As "contains in lower case", without a lower-case copy of every label.
        if (m_query.isEmpty() || QStringView(m_chips.label(i)).contains(m_query, Qt::CaseInsensitive))
            m_shown.append(i);
    }
    m_grid->setCount(int(m_shown.size()));
    // Lets the pop-up shrink or grow with the number of matches, up to its maximum height.
    adjustSize();
}

QList<GroupChip *> ChipOverflowPopup::shownChips() const
{
    // Covers the rows in or near the view, whereas shownLabels() lists every match.
    return m_grid->chips();
}

QStringList ChipOverflowPopup::shownLabels() const
{
    QStringList labels;
    labels.reserve(m_shown.size());
    for (int index : m_shown)
        labels.append(m_chips.label(index));
    return labels;
}

// ---- ChipFlow ----

ChipFlow::ChipFlow(QWidget *parent)
    : QWidget(parent)
    , m_measure(fontMeasure(this))
{
    // The height is dictated by the number of rows, the width by the surrounding layout.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ChipFlow::setChips(GroupChips chips, bool wide, bool searchable)
{
    // Swapped out first, so that the old snapshot can be released apart instead of being freed by
    // the assignment on this thread.
    GroupChips old = std::exchange(m_chips, std::move(chips));
    releaseApart(old);
    m_wide = wide;
    m_searchable = searchable;
    m_laidOutWidth = -1;
    relayout();
}

QList<GroupChip *> ChipFlow::chipWidgets() const
{
    return m_chipWidgets;
}

QSize ChipFlow::sizeHint() const
{
    const int rows = std::max<int>(1, int(m_rows.rows.size()));
    const int margin = rows == 1 ? 8 : 4;
    // One row gives 16 + 28 = 44, two give 8 + 56 + 4 = 68. The margins must match `top` in
    // relayout(), or the rows sit off centre.
    return { 0, 2 * margin + rows * ChipMetrics::height + (rows - 1) * ChipMetrics::rowGap };
}

QSize ChipFlow::minimumSizeHint() const
{
    return { 0, sizeHint().height() };
}

void ChipFlow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A new row count changes the height, and so brings another resize; comparing widths keeps
    // that from rebuilding the chips again.
    if (width() != m_laidOutWidth)
        relayout();
}

void ChipFlow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Positions are mirrored when chips are placed, so a new direction means placing them anew.
    if (event->type() == QEvent::LayoutDirectionChange)
        relayout();
}

void ChipFlow::relayout()
{
    // Later, not now: the tap that rebuilt the bar may still be running in one of them.
    for (QWidget *old : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        // A widget still waiting for deletion from an earlier call is found again here; a second
        // deleteLater() does no harm.
        old->hide();
        old->deleteLater();
    }
    // These pointers are about to dangle and must not be handed out by chipWidgets().
    m_chipWidgets.clear();
    m_overflow = nullptr;
    const qreal available = width();
    m_laidOutWidth = width();
    const int cap = chipLabelCap(m_wide, available);
    // Only the chips that may find room are made and measured; the others are "+N".
    const int total = m_chips.size();
    // Keeps the cost tied to the bar's width: with hundreds of groups and room for 4 chips in one
    // row, 5 are made and measured.
    const int measured = std::min(total, chipsThatMayFit(chipMaxRows(m_wide), available));
    QList<GroupChipData> chips;
    QList<qreal> widths;
    chips.reserve(measured);
    widths.reserve(measured);
    for (int i = 0; i < measured; ++i) {
        chips.append(m_chips.at(i));
        widths.append(chipWidth(m_measure, chips.last().count, chips.last().label, chips.last().selected, cap));
    }
    const int previousRows = int(m_rows.rows.size());
    // `total` tells the layout about the chips that were not measured, so they count as hidden.
    m_rows = layoutChipRows(chipMaxRows(m_wide), widths, available, overflowChipWidth(m_measure, total), total);

    const int rowCount = std::max<int>(1, int(m_rows.rows.size()));
    const int top = rowCount == 1 ? 8 : 4;
    // Rows run from the leading edge: "All" comes first on the right, right to left.
    const auto place = [this](QWidget *chip, qreal x, int y) {
        chip->move(QStyle::visualRect(layoutDirection(), rect(), QRect(QPoint(int(x), y), chip->size())).topLeft());
    };
    for (int r = 0; r < m_rows.rows.size(); ++r) {
        const int y = top + r * (ChipMetrics::height + ChipMetrics::rowGap);
        qreal x = 0;
        for (int index : m_rows.rows[r]) {
            auto *chip = new GroupChip(chips[index], cap, this);
            // Takes the width the layout reckoned with, so the chips cannot drift from the
            // computed positions.
            chip->setFixedSize(int(std::ceil(widths[index])), ChipMetrics::height);
            place(chip, x, y);
            chip->show();
            m_chipWidgets.append(chip);
            x += widths[index] + ChipMetrics::gap;
        }
        // The "+N" chip follows the last chip of the last row. That row may be empty, and then it
        // starts at the leading edge.
        if (r == m_rows.rows.size() - 1 && m_rows.hidden > 0) {
            // Gets the full list, so the pop-up offers the visible chips too and not only the
            // hidden ones.
            m_overflow = new OverflowChip(m_rows.hidden, m_chips, m_searchable, this);
            place(m_overflow, x, y);
            m_overflow->show();
        }
    }
    // The size hint depends on nothing but the row count, so the outer layout is bothered only
    // when that changes.
    if (previousRows != m_rows.rows.size())
        updateGeometry();
}

// ---- GroupBar ----

GroupBar::GroupBar(core::WorkspaceNotifier &store, std::function<void()> openGroupsManager, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_title(new QLabel(this))
    , m_flow(new ChipFlow(this))
    , m_manage(new QPushButton(this))
    , m_hint(new QLabel(this))
    , m_selected(new QLabel(this))
    , m_clear(new QPushButton(this))
{
    m_selected->setObjectName(u"selectedCount"_s);
    m_title->setFont(sizedFont(m_title->font(), 11, QFont::Normal));
    m_hint->setFont(sizedFont(m_hint->font(), 10, QFont::Normal));
    m_selected->setFont(sizedFont(m_selected->font(), 11, QFont::DemiBold));
    applyColours();
    for (auto *button : { m_manage, m_clear }) {
        button->setFlat(true);
        button->setFont(sizedFont(button->font(), 11));
        button->setMinimumHeight(30);
        button->setStyleSheet(u"QPushButton { padding: 0 8px; }"_s);
        button->setCursor(Qt::PointingHandCursor);
    }
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 0, 14, 0);
    row->setSpacing(0);
    row->addWidget(m_title, 0, Qt::AlignVCenter);
    row->addSpacing(8);
    // The only stretching item: it takes all the width the texts and buttons leave.
    row->addWidget(m_flow, 1, Qt::AlignVCenter);
    row->addSpacing(8);
    row->addWidget(m_manage, 0, Qt::AlignVCenter);
    row->addSpacing(6);
    row->addWidget(m_hint, 0, Qt::AlignVCenter);
    row->addSpacing(12);
    row->addWidget(m_selected, 0, Qt::AlignVCenter);
    row->addSpacing(8);
    row->addWidget(m_clear, 0, Qt::AlignVCenter);

    connect(m_manage, &QPushButton::clicked, this, [open = std::move(openGroupsManager)] {
        if (open)
            open();
    });
    connect(m_clear, &QPushButton::clicked, this, [this] { m_store.deselectAll(); });
    connect(&m_store, &core::WorkspaceNotifier::changesPublished, this, &GroupBar::follow);
    // Comes last because it ends in rebuild(), which needs the labels, the flow and the buttons in
    // place.
    applyTexts();
}

bool GroupBar::isWide() const
{
    return width() >= ChipMetrics::wideBarWidth;
}

void GroupBar::applyTexts()
{
    const auto &texts = l10n::AppLocalizations::of(this);
    m_title->setText(texts.group());
    // A lone ampersand in a button's text would be taken as a shortcut mark and vanish; doubled,
    // it is shown.
    m_manage->setText(texts.manageGroups().replace(u'&', u"&&"_s));
    m_hint->setText(texts.ctrlClickMultiSelect());
    m_clear->setText(texts.clear().replace(u'&', u"&&"_s));
    rebuild();
}

void GroupBar::rebuild()
{
    const auto &texts = l10n::AppLocalizations::of(this);
    const auto &nodes = m_store.state();
    // Records what the chips are about to show; follow() compares later changes with it.
    m_memberships.clear();
    m_memberships.reserve(nodes.size());
    for (const auto &node : nodes)
        m_memberships.insert(node.id, { node.groupId, node.isSelected });
    const int selected = int(std::count_if(nodes.cbegin(), nodes.cend(), [](const auto &n) { return n.isSelected; }));
    m_selected->setText(texts.selectedCountAlt(selected));
    m_clear->setEnabled(selected > 0);
    m_hint->setVisible(isWide());
    // The snapshot is taken afresh each time, as counts and selection in it do not update
    // themselves.
    m_flow->setChips(GroupChips(m_store, texts.all(), texts.ungrouped(), widgets::ThemeRoles::of(this).onSurface),
        isWide(), m_store.groups().size() > ChipMetrics::searchableAbove);
}

// Chips show membership and selection only: a status read leaves them as they are.
void GroupBar::follow(const core::WorkspaceChange &change)
{
    bool affected = change.listChanged || change.groupsChanged;
    // remove() stands before the `||`, so it runs for each id even when the change already counts
    // as affecting the bar.
    for (const QString &id : change.removedIds)
        affected = m_memberships.remove(id) || affected;
    m_store.forEachChanged(change, [&](const core::ProjectorNode &node) {
        const Membership now { node.groupId, node.isSelected };
        const auto seen = m_memberships.constFind(node.id);
        // A projector that goes from unselected to selected differs from its record and triggers a
        // rebuild; one whose group and selection are unchanged does not.
        if (seen == m_memberships.cend() || *seen != now) {
            affected = true;
            m_memberships.insert(node.id, now);
        }
    });
    if (!affected)
        return;
    rebuild();
}

void GroupBar::paintEvent(QPaintEvent *)
{
    const auto roles = widgets::ThemeRoles::of(this);
    QPainter painter(this);
    painter.fillRect(rect(), roles.surfaceContainerLow);
    painter.fillRect(QRect(0, height() - 1, width(), 1), widgets::withOpacity(roles.line, 0.2));
}

void GroupBar::resizeEvent(QResizeEvent *event)
{
    const bool wasWide = event->oldSize().width() >= ChipMetrics::wideBarWidth;
    QWidget::resizeEvent(event);
    // Crossing 1100 px changes the hint, the label cap and the number of rows, so 1090 to 1110
    // rebuilds. Other widths are left to ChipFlow's own resize handling. A negative old width
    // marks the first resize.
    if (wasWide != isWide() || event->oldSize().width() < 0)
        rebuild();
}

void GroupBar::applyColours()
{
    const auto roles = widgets::ThemeRoles::of(this);
    // In the label's own style sheet, not its palette: a new application style sheet hands every
    // widget back the palette it had before, and that comes after this on a theme change.
    const auto paint = [](QLabel *label, const QColor &color) {
        // HexArgb keeps the opacity; the default name() would drop it and paint the labels solid.
        label->setStyleSheet(u"color: %1;"_s.arg(color.name(QColor::HexArgb)));
    };
    paint(m_title, widgets::withOpacity(roles.onSurface, 0.5));
    paint(m_hint, widgets::withOpacity(roles.onSurface, 0.4));
    paint(m_selected, roles.primary);
}

void GroupBar::changeEvent(QEvent *event)
{
    // New texts have new widths, so applyTexts() also lays the chips out again.
    if (event->type() == QEvent::LanguageChange)
        applyTexts();
    else if (event->type() == QEvent::PaletteChange)
        applyColours(); // labels with a colour of their own keep it through a theme change
    QWidget::changeEvent(event);
}

} // namespace shell
