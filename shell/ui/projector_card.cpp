/*
 * Paints one projector's card into a pixmap it keeps, and fills the card's context menu. setInputs
 * stores the node, group and zoom and drops the record of the last drawing when the look changed.
 * After that, image draws anew: it copies a frame shared by cards of the same look, then adds the
 * group bar and the content. For a card not yet redrawn, standIn gives the old image or the bare
 * frame. Painting uses card units with the origin at the card's top left corner, and the painter's
 * scale and shift turn them into pixels.
 */
#include "shell/ui/projector_card.h"

#include "core/status_display.h"

#include "l10n/app_localizations.h"
#include "widgets/elided_text.h"
#include "widgets/icons.h"
#include "widgets/menu_marks.h"

#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

using namespace Qt::StringLiterals;

namespace shell {

using core::ConnectionStatus;

namespace {

// Lengths here are in card units; zoom comes in only through the painter's scale.
constexpr qreal headerMarginX = 8;
constexpr qreal headerMarginY = 6;
constexpr qreal headerIcon = 14;
constexpr qreal lockIcon = 12;
constexpr qreal statusDot = 8;
constexpr qreal iconGap = 4;
constexpr qreal groupBarHeight = 4;
constexpr qreal headerRadius = 7;
constexpr qreal contentInset = 2; // border plus inner inset, the same selected or not
// The text sizes pass through int() on their way to setPixelSize, so a fraction would be cut off.
constexpr qreal namePixelSize = 13;
constexpr qreal addressPixelSize = 11;
constexpr qreal groupLabelPixelSize = 9;
// Name and address start 8 inside the content.
constexpr qreal bodyTextLeft = contentInset + 8;

// fromRgba keeps the alpha byte, which the QColor constructor taking a QRgb ignores.
QColor statusColor(QRgb rgb)
{
    return QColor::fromRgba(rgb);
}

// Connected and unprotected share green; the open lock that paintContent draws tells them apart.
// Offline leaves the switch and gets red, as would a value with no case.
QColor connectionDotColor(ConnectionStatus status)
{
    switch (status) {
    case ConnectionStatus::connected:
    case ConnectionStatus::unprotected:
        return statusColor(widgets::status::green);
    case ConnectionStatus::unauthorized:
        return statusColor(widgets::status::amber);
    case ConnectionStatus::offline:
        break;
    }
    return statusColor(widgets::status::red);
}

// Runs clockwise from the bottom left corner, which stays square like the bottom right one. Qt
// counts arc angles anticlockwise from three o'clock, so a sweep of -90 from 180 turns the left
// edge into the top edge. The radius must not exceed the height or half the width, or the outline
// would leave the rectangle.
QPainterPath topRoundedRect(const QRectF &r, qreal radius)
{
    QPainterPath path;
    path.moveTo(r.left(), r.bottom());
    path.lineTo(r.left(), r.top() + radius);
    path.arcTo(QRectF(r.left(), r.top(), 2 * radius, 2 * radius), 180, -90);
    path.lineTo(r.right() - radius, r.top());
    path.arcTo(QRectF(r.right() - 2 * radius, r.top(), 2 * radius, 2 * radius), 90, -90);
    path.lineTo(r.right(), r.bottom());
    path.closeSubpath();
    return path;
}

void paintShadow(QPainter &painter, const QRectF &box)
{
    // A soft shadow: black at 10 % in total, 2 units down, spread over about 4 units.
    painter.setPen(Qt::NoPen);
    const QRectF shadow = box.translated(0, 2);
    // Four boxes lie on top of each other, grown by 3, 2.25, 1.5 and 0.75 units. Each adds a faint
    // black, so the shadow darkens towards the card. The corner radius grows by the same amount,
    // which keeps the corners concentric.
    for (int i = 4; i >= 1; --i) {
        const qreal grow = i * 0.75;
        painter.setBrush(QColor(0, 0, 0, 8));
        painter.drawRoundedRect(
            shadow.adjusted(-grow, -grow, grow, grow), CardGeometry::radius + grow, CardGeometry::radius + grow);
    }
}

} // namespace

// Covers the shadow and the group label below the card, whether or not there is a group, so the
// pixmap size depends only on zoom and pixel ratio. The top starts at -shadowMargin, so adding the
// margin to the height puts the lower edge exactly at bottom.
QRectF CardGeometry::paintedArea()
{
    const qreal bottom = height + groupLabelGap + groupLabelHeight + 2;
    return QRectF(-shadowMargin, -shadowMargin, width + 2 * shadowMargin, bottom + shadowMargin);
}

// The values are matched by position, so their order must follow the members of CardColors;
// surfaceContainerHigh becomes the header colour.
CardColors CardColors::fromRoles(const widgets::ThemeRoles &roles)
{
    return { roles.surface, roles.surfaceContainerHigh, roles.line, roles.primary, roles.onSurface, roles.error };
}

// Returns true when the look or the place changed. A move from x 100 to 120 returns true but keeps
// the drawn image valid. Anything new that the card shows must join the sameLook comparison, or
// the card would go on showing an outdated image.
bool ProjectorCard::setInputs(
    const core::ProjectorNode &node, const std::optional<core::ProjectorGroup> &group, double zoom)
{
    // Only what the card shows decides whether its image is drawn again; a move does not.
    const bool sameLook = m_node.name == node.name && m_node.ipAddress == node.ipAddress
        && m_node.isSelected == node.isSelected && m_node.powerStatus == node.powerStatus
        && m_node.shutterStatus == node.shutterStatus && m_node.connectionStatus == node.connectionStatus
        && m_node.errors == node.errors && m_group == group && m_zoom == zoom;
    const bool samePlace = m_node.x == node.x && m_node.y == node.y;
    // Only the record is dropped: m_image stays, because standIn shows it until the next drawing.
    // The comparisons above must come before m_node, m_group and m_zoom are overwritten.
    if (!sameLook)
        m_drawnWith.reset();
    m_node = node;
    m_group = group;
    m_zoom = zoom;
    return !sameLook || !samePlace;
}

// Looks up the frame by size, selection, colours, zoom and pixel ratio, and draws it on a miss.
// The list is shared by all cards, and the returned reference points into it: a later call may
// remove or move entries, so use the reference before calling again.
const QPixmap &ProjectorCard::frameImage(
    const QSize &deviceSize, bool selected, const CardColors &colors, double zoom, qreal devicePixelRatio)
{
    struct Entry {
        QSize size;
        bool selected;
        CardColors colors;
        double zoom;
        qreal ratio;
        QPixmap image;
    };
    static QList<Entry> frames;
    for (const auto &entry : std::as_const(frames)) {
        if (entry.size == deviceSize && entry.selected == selected && entry.colors == colors && entry.zoom == zoom && entry.ratio == devicePixelRatio)
            return entry.image;
    }
    // Checked before the append, so the list holds at most 65 frames. The one added first goes
    // first; a hit does not move an entry back.
    if (frames.size() > 64) // zoom steps and themes come and go; keep the recent looks
        frames.removeFirst();
    QPixmap image(deviceSize);
    // With the ratio set, the painter counts in logical pixels and needs only the zoom as its
    // scale. At zoom 1.5 and ratio 2, one card unit covers 3 device pixels, the same product that
    // deviceSize uses.
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is copied into the list.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(zoom, zoom);
        // The area starts at negative coordinates because of the shadow; this shift brings its
        // corner to pixel 0, 0. It follows the scale, so it is given in card units.
        painter.translate(-CardGeometry::paintedArea().topLeft());
        // No group colour is passed, as it is not part of the lookup key.
        paintFrame(painter, selected, std::nullopt, colors);
    }
    frames.append({ deviceSize, selected, colors, zoom, devicePixelRatio, image });
    return frames.last().image;
}

// Rounds up so that a partly covered last pixel is not cut off: an area 101 units wide at zoom
// 1.25 and ratio 1.5 gives 189.375, thus 190 pixels.
QSize ProjectorCard::deviceSize(double zoom, qreal devicePixelRatio)
{
    const QRectF area = CardGeometry::paintedArea();
    const qreal scale = zoom * devicePixelRatio;
    return { int(std::ceil(area.width() * scale)), int(std::ceil(area.height() * scale)) };
}

// Zoom is not compared here because setInputs already drops the record when it changes.
bool ProjectorCard::needsDrawing(const CardColors &colors, const QFont &baseFont, qreal devicePixelRatio) const
{
    return !m_drawnWith || m_drawnWith->colors != colors || m_drawnWith->font != baseFont
        || m_drawnWith->devicePixelRatio != devicePixelRatio;
}

// The last image may stem from another zoom, theme or state, so its size can differ from
// deviceSize. A card never drawn gets the frame alone, without text, icons or group colour.
const QPixmap &ProjectorCard::standIn(const CardColors &colors, qreal devicePixelRatio) const
{
    if (!m_image.isNull())
        return m_image;
    return frameImage(deviceSize(m_zoom, devicePixelRatio), m_node.isSelected, colors, m_zoom, devicePixelRatio);
}

const QPixmap &ProjectorCard::image(const CardColors &colors, const QFont &baseFont, qreal devicePixelRatio)
{
    if (!needsDrawing(colors, baseFont, devicePixelRatio))
        return m_image;

    const QRectF area = CardGeometry::paintedArea();
    QPixmap pixmap(deviceSize(m_zoom, devicePixelRatio));
    pixmap.setDevicePixelRatio(devicePixelRatio);
    // The shadow, frame and header are the same on every card of one look: drawn once, then
    // copied. The group's colour goes on top, so a venue where each group has a colour of its
    // own does not draw a shadow per card.
    const QPixmap &frame = frameImage(pixmap.size(), m_node.isSelected, colors, m_zoom, devicePixelRatio);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        // Copied before the scale is set: the frame already has the final size and ratio, and
        // scaling would resample it.
        painter.drawPixmap(0, 0, frame);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.scale(m_zoom, m_zoom);
        painter.translate(-area.topLeft());
        if (m_group)
            paintGroupBar(painter, m_group->color);
        paintContent(painter, m_node, m_group, colors, baseFont);
    }
    m_image = pixmap;
    // Recorded along with the new image, so the next call with the same surroundings returns
    // m_image without drawing.
    m_drawnWith = Surroundings { colors, baseFont, devicePixelRatio };
    return m_image;
}

// Measured up from the content's lower edge, so the place depends on the font: with a text height
// of 13, the top lies 2 + 8 + 13 = 23 units above the card's bottom. The width leaves 10 units
// free on either side.
QRectF ProjectorCard::addressArea(const QFont &baseFont)
{
    QFont addressFont = baseFont;
    addressFont.setPixelSize(int(addressPixelSize));
    const qreal height = QFontMetricsF(addressFont).height();
    const qreal contentBottom = CardGeometry::height - contentInset;
    return QRectF(bodyTextLeft, contentBottom - 8 - height, CardGeometry::width - 2 * bodyTextLeft, height);
}

// Sits 4 units above the address and therefore moves up when the address font is taller.
QRectF ProjectorCard::nameArea(const QFont &baseFont)
{
    QFont nameFont = baseFont;
    nameFont.setPixelSize(int(namePixelSize));
    nameFont.setWeight(QFont::Bold);
    const qreal height = QFontMetricsF(nameFont).height();
    const QRectF address = addressArea(baseFont);
    return QRectF(address.left(), address.top() - 4 - height, address.width(), height);
}

void ProjectorCard::paintFrame(
    QPainter &painter, bool selected, const std::optional<QRgb> &groupColor, const CardColors &colors)
{
    const QRectF box(0, 0, CardGeometry::width, CardGeometry::height);
    paintShadow(painter, box);

    // Frame: a thicker primary border when selected; the content keeps its place.
    const qreal border = selected ? 2 : 1;
    painter.setBrush(colors.surface);
    painter.setPen(QPen(selected ? colors.primary : colors.line, border));
    // The pen is centred on the outline, so the box shrinks by half the border, 1 or 0.5 units, to
    // keep the stroke's outer edge on the card's edge.
    painter.drawRoundedRect(
        box.adjusted(border / 2, border / 2, -border / 2, -border / 2), CardGeometry::radius, CardGeometry::radius);

    const QRectF content = box.adjusted(contentInset, contentInset, -contentInset, -contentInset);
    const QRectF header(content.left(), content.top(), content.width(), CardGeometry::headerHeight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.header);
    painter.drawPath(topRoundedRect(header, headerRadius));
    if (groupColor)
        paintGroupBar(painter, *groupColor);
}

void ProjectorCard::paintGroupBar(QPainter &painter, QRgb groupColor)
{
    const QRectF header(contentInset, contentInset, CardGeometry::width - 2 * contentInset, CardGeometry::headerHeight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(groupColor));
    // The bar is 4 units high, so the header's radius of 7 is limited to 4; otherwise the path
    // would run below the bar.
    painter.drawPath(topRoundedRect(
        QRectF(header.topLeft(), QSizeF(header.width(), groupBarHeight)), qMin(headerRadius, groupBarHeight)));
}

// Draws straight onto the given painter in the same order as image, without the pixmaps. It sets
// no transform or render hints, so the caller provides them.
void ProjectorCard::paint(QPainter &painter, const core::ProjectorNode &node,
    const std::optional<core::ProjectorGroup> &group, const CardColors &colors, const QFont &baseFont)
{
    paintFrame(painter, node.isSelected, group ? std::optional<QRgb>(group->color) : std::nullopt, colors);
    paintContent(painter, node, group, colors, baseFont);
}

// Expects the frame to be painted already and leaves its own pen, brush and font set on the
// painter.
void ProjectorCard::paintContent(QPainter &painter, const core::ProjectorNode &node,
    const std::optional<core::ProjectorGroup> &group, const CardColors &colors, const QFont &baseFont)
{
    const QRectF box(0, 0, CardGeometry::width, CardGeometry::height);
    const QRectF content = box.adjusted(contentInset, contentInset, -contentInset, -contentInset);
    const QRectF header(content.left(), content.top(), content.width(), CardGeometry::headerHeight);
    painter.setPen(Qt::NoPen);

    // Header row: power, shutter, warning ... lock, connection dot.
    const qreal iconTop = header.top() + headerMarginY;
    // The icons start at x = 10, 28 and 46: inset 2 plus margin 8, then 14 + 4 for each step.
    qreal left = header.left() + headerMarginX;
    const auto green = statusColor(widgets::status::green);
    const auto red = statusColor(widgets::status::red);
    // Any power status other than on shows red, and so does any shutter status other than open.
    widgets::paintIcon(painter, QRectF(left, iconTop, headerIcon, headerIcon), u"power"_s,
        node.powerStatus == core::PowerStatus::on ? green : red);
    left += headerIcon + iconGap;
    widgets::paintIcon(painter, QRectF(left, iconTop, headerIcon, headerIcon), u"eye"_s,
        node.shutterStatus == core::ShutterStatus::open ? green : red);
    left += headerIcon + iconGap;
    if (core::hasProjectorErrors(node)) {
        widgets::paintIcon(
            painter, QRectF(left, iconTop, headerIcon, headerIcon), u"warning"_s, statusColor(widgets::status::orange));
    }

    const qreal centreY = header.top() + CardGeometry::headerHeight / 2;
    // Laid out from the right edge inwards: the dot ends 10 units from the card's edge, and a lock
    // ends 22 units from it.
    qreal right = header.right() - headerMarginX;
    painter.setBrush(connectionDotColor(node.connectionStatus));
    painter.drawEllipse(QRectF(right - statusDot, centreY - statusDot / 2, statusDot, statusDot));
    right -= statusDot + iconGap;
    if (node.connectionStatus == ConnectionStatus::unauthorized) {
        widgets::paintIcon(painter, QRectF(right - lockIcon, centreY - lockIcon / 2, lockIcon, lockIcon), u"lock"_s,
            statusColor(widgets::status::amber));
    } else if (node.connectionStatus == ConnectionStatus::unprotected) {
        widgets::paintIcon(painter, QRectF(right - lockIcon, centreY - lockIcon / 2, lockIcon, lockIcon),
            u"lock_open"_s, statusColor(widgets::status::blue));
    }

    // Body, from the bottom up: address, then name.
    QFont addressFont = baseFont;
    // Sizes and weight must match those in addressArea and nameArea, which measure the rectangles
    // used below.
    addressFont.setPixelSize(int(addressPixelSize));
    QFont nameFont = baseFont;
    nameFont.setPixelSize(int(namePixelSize));
    nameFont.setWeight(QFont::Bold);
    const QFontMetricsF addressMetrics(addressFont);
    const QFontMetricsF nameMetrics(nameFont);
    const QRectF addressRect = addressArea(baseFont);
    const QRectF nameRect = nameArea(baseFont);
    const qreal textWidth = nameRect.width();
    painter.setFont(nameFont);
    painter.setPen(colors.text);
    painter.drawText(
        nameRect, Qt::AlignLeft | Qt::AlignVCenter, widgets::elidedLine(nameMetrics, node.name, textWidth));
    painter.setFont(addressFont);
    painter.setPen(widgets::withOpacity(colors.text, 0.7));
    painter.drawText(
        addressRect, Qt::AlignLeft | Qt::AlignVCenter, widgets::elidedLine(addressMetrics, node.ipAddress, textWidth));

    // The label lies below the card's box, in the room that paintedArea reserves for it.
    if (group) {
        QFont labelFont = baseFont;
        labelFont.setPixelSize(int(groupLabelPixelSize));
        const QFontMetricsF labelMetrics(labelFont);
        const QRectF labelRect(
            0, CardGeometry::height + CardGeometry::groupLabelGap, CardGeometry::width, CardGeometry::groupLabelHeight);
        painter.setFont(labelFont);
        painter.setPen(QColor::fromRgba(group->color));
        painter.drawText(labelRect, Qt::AlignHCenter | Qt::AlignVCenter,
            widgets::elidedLine(labelMetrics, group->name, CardGeometry::width));
    }
}

// Missing actions are treated differently: the three dialog entries are left out, the group
// selection is disabled, and the other entries stay but do nothing.
void ProjectorCard::fillMenu(QMenu &menu, const CardActions &actions, const CardColors &colors, const QWidget *context)
{
    const auto &texts = l10n::AppLocalizations::of(context);
    // Copies the action into the handler, so the entries still work after the caller's CardActions
    // is gone. With the menu as context object, the connections end when it is destroyed.
    const auto run = [](const std::function<void()> &action) {
        return [action] {
            if (action)
                action();
        };
    };
    QObject::connect(menu.addAction(widgets::tintedIcon(u"pencil"_s, colors.text), texts.editLabel()),
        &QAction::triggered, &menu, run(actions.onEditConnection));
    const auto addDialogEntry = [&](const QString &icon, const QString &text, const QString &name,
                                    const std::function<void()> &action) {
        if (!action)
            return;
        QAction *entry = menu.addAction(widgets::tintedIcon(icon, colors.text), text);
        entry->setObjectName(name);
        QObject::connect(entry, &QAction::triggered, &menu, run(action));
    };
    addDialogEntry(u"brightness"_s, texts.brightnessControl(), u"lightOutputAction"_s, actions.onLightOutput);
    addDialogEntry(u"tune"_s, texts.colorCorrection(), u"colorAdjustAction"_s, actions.onColorAdjust);
    addDialogEntry(u"grid"_s, texts.geometryCorrection(), u"geometryAction"_s, actions.onGeometry);
    QObject::connect(menu.addAction(widgets::tintedIcon(u"open_in_browser"_s, colors.text), texts.openInBrowser()),
        &QAction::triggered, &menu, run(actions.onOpenInBrowser));
    menu.addSeparator();
    QAction *selectGroup = menu.addAction(widgets::tintedIcon(u"select_all"_s, colors.text), texts.selectAllInGroup());
    selectGroup->setEnabled(bool(actions.onSelectGroup));
    QObject::connect(selectGroup, &QAction::triggered, &menu, run(actions.onSelectGroup));
    // The projector's own group carries a check mark beside its colour dot.
    auto *groups = new widgets::CheckMarkMenu(texts.assignToGroupLabel(), colors.primary, &menu);
    groups->setObjectName(u"groupMenu"_s);
    groups->setIcon(widgets::tintedIcon(u"workspaces"_s, colors.text));
    menu.addMenu(groups);
    // Called while the menu is being built, not when the submenu opens; without it the submenu
    // stays empty.
    if (actions.groupMenuItems)
        actions.groupMenuItems(*groups);
    menu.addSeparator();
    QAction *remove = menu.addAction(widgets::tintedIcon(u"bin"_s, colors.error), texts.deleteLabel());
    remove->setObjectName(u"deleteAction"_s);
    widgets::markDestructive(menu, remove, colors.error);
    // Nothing is asked here: onDelete runs as soon as the entry is triggered.
    QObject::connect(remove, &QAction::triggered, &menu, run(actions.onDelete));
}

} // namespace shell
