#pragma once

#include "core/projector_group.h"
#include "core/projector_node.h"
#include "widgets/theme_roles.h"

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QPointF>
#include <QRectF>

#include <functional>
#include <optional>

class QMenu;
class QPainter;
class QWidget;

namespace shell {

// Card geometry in canvas units.
struct CardGeometry {
    static constexpr qreal width = 120;
    static constexpr qreal height = 100;
    static constexpr qreal radius = 8;
    static constexpr qreal headerHeight = 26;
    static constexpr qreal groupLabelGap = 2;
    static constexpr qreal groupLabelHeight = 12;
    // Room around the box for the shadow, and below it for the group label.
    static constexpr qreal shadowMargin = 6;
    static QRectF paintedArea(); // relative to the card's top-left corner
};

// The colours the card takes from the theme.
struct CardColors {
    QColor surface;
    QColor header;
    QColor line;
    QColor primary;
    QColor text;
    QColor error;
    static CardColors fromRoles(const widgets::ThemeRoles &roles);
    bool operator==(const CardColors &) const = default;
};

// What the card hands back to the canvas. The card calls them; it changes nothing itself.
struct CardActions {
    std::function<void()> onTapDown;
    std::function<void()> onTap;
    std::function<void(QPointF)> onDragUpdate; // movement since the previous update, canvas units
    std::function<void()> onDragEnd;
    std::function<void()> onEditConnection;
    // The per-projector dialogs; an entry whose action is empty is left out of the menu.
    std::function<void()> onLightOutput;
    std::function<void()> onColorAdjust;
    std::function<void()> onGeometry;
    std::function<void()> onOpenInBrowser;
    std::function<void()> onSelectGroup; // none for an ungrouped projector
    std::function<void(QMenu &)> groupMenuItems;
    std::function<void()> onDelete;
};

// One projector on the canvas: draws the node it is given (status icons, group bar, name,
// address, group label) and carries its context menu. The canvas keeps one card per
// projector id, so the rendered image survives list changes that do not touch what the
// card shows (a drag moves the image, it does not redraw it).
class ProjectorCard {
public:
    // True when what the card shows or where it shows it changed: a reading the card does not
    // show asks for no repaint.
    bool setInputs(const core::ProjectorNode &node, const std::optional<core::ProjectorGroup> &group, double zoom);
    const core::ProjectorNode &node() const { return m_node; }
    const std::optional<core::ProjectorGroup> &group() const { return m_group; }

    // The card box in canvas units.
    QRectF box() const { return { m_node.x, m_node.y, CardGeometry::width, CardGeometry::height }; }
    // What painting covers in canvas units (shadow and group label included).
    QRectF paintedBox() const { return CardGeometry::paintedArea().translated(m_node.x, m_node.y); }

    // The card drawn at its zoom, from a cache that is rebuilt only when something it shows
    // changes. The pixmap's top-left corner belongs at paintedBox().topLeft() * zoom.
    const QPixmap &image(const CardColors &colors, const QFont &baseFont, qreal devicePixelRatio);
    // Whether image() has to draw the card first.
    bool needsDrawing(const CardColors &colors, const QFont &baseFont, qreal devicePixelRatio) const;
    // Until it is drawn again, what stands for the card, scaled into its painted box at the zoom:
    // the image last drawn, whatever has changed since, or the frame alone when it was never drawn.
    const QPixmap &standIn(const CardColors &colors, qreal devicePixelRatio) const;
    // The pixels of an image of a card at this zoom and ratio.
    static QSize deviceSize(double zoom, qreal devicePixelRatio);

    // Where the name line and the address line are drawn, in card units.
    static QRectF nameArea(const QFont &baseFont);
    static QRectF addressArea(const QFont &baseFont);

    // Draws the card in card units (0..120 x 0..100 plus the label below) with `painter`.
    static void paint(QPainter &painter, const core::ProjectorNode &node,
        const std::optional<core::ProjectorGroup> &group, const CardColors &colors, const QFont &baseFont);

    static void paintFrame(
        QPainter &painter, bool selected, const std::optional<QRgb> &groupColor, const CardColors &colors);
    static void paintContent(QPainter &painter, const core::ProjectorNode &node,
        const std::optional<core::ProjectorGroup> &group, const CardColors &colors, const QFont &baseFont);

    // The context menu: Edit, Open in Browser, Select All in Group, Assign to Group, Delete.
    static void fillMenu(QMenu &menu, const CardActions &actions, const CardColors &colors, const QWidget *context);

private:
    static const QPixmap &frameImage(
        const QSize &deviceSize, bool selected, const CardColors &colors, double zoom, qreal devicePixelRatio);
    static void paintGroupBar(QPainter &painter, QRgb groupColor);

    // What the image was drawn with besides the card's own inputs.
    struct Surroundings {
        CardColors colors;
        QFont font;
        qreal devicePixelRatio = 0;
    };

    core::ProjectorNode m_node;
    std::optional<core::ProjectorGroup> m_group;
    double m_zoom = 1.0;
    std::optional<Surroundings> m_drawnWith; // none: the image must be drawn again
    QPixmap m_image;
};

} // namespace shell
