#pragma once

#include "core/projector_group.h"
#include "core/projector_node.h"
#include "platform/app_event_hub.h"
#include "shell/ui/canvas_card_menu.h"
#include "shell/ui/projector_card.h"

#include <QAbstractScrollArea>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

class QMenu;

namespace core {
class WorkspaceNotifier;
struct WorkspaceChange;
} // namespace core
namespace platform {
class UrlOpener;
}
namespace widgets {
class ZoomControl;
}

namespace shell {

class CanvasSender;

// The lens-shift command of an arrow key at a speed (0 slow, 1 normal, 2 fast).
QString lensShiftCommand(Qt::Key arrow, int speed);

// The grid on which every projector of the workspace is a card: zoom around the pointer,
// middle-button panning, click and marquee selection, dragging, card menus and the canvas
// keys. It keeps only view state; every change goes through the workspace store.
class ProjectorCanvas : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr qreal surfaceSize = 3000; // canvas units
    static constexpr qreal gridSpacing = 20;

    ProjectorCanvas(core::WorkspaceNotifier &store, platform::UrlOpener &urlOpener, CanvasDialogs dialogs = {},
        QWidget *parent = nullptr);
    ~ProjectorCanvas() override;

    double zoom() const { return m_zoom; }
    // Clamps to 0.5..2.0; keeps the focal point (content pixels), or the centre of the
    // view when none is given, where it is on screen.
    void setZoom(double value, std::optional<QPointF> focal = std::nullopt);

    bool ctrlHeld() const { return m_ctrlHeld; }
    bool middlePanning() const { return m_middlePanning; }
    std::optional<QRectF> marquee() const; // canvas units, while one is drawn
    bool lensCommandInFlight() const;

    // Canvas units <-> viewport pixels.
    QPointF viewportToCanvas(const QPointF &viewportPos) const;
    QPointF canvasToViewport(const QPointF &canvasPos) const;
    QSizeF contentSize() const;

    widgets::ZoomControl *zoomControl() const { return m_zoomControl; }
    // Builds the context menu of a projector's card (the menu that a right click opens).
    QMenu *createCardMenu(const QString &projectorId);

    // Renders the whole visible area once (for measurement).
    void paintViewport(QPainter &painter, const QRect &exposed);

    // How much drawing of cards one turn of the loop does. A paint draws at most `leastCards`
    // cards (a status read changes a few at a time); a card it leaves shows its last image (or its
    // frame) until a turn of its own draws it, with those around it: at least `leastCards`, then
    // more until `time` is spent, from the top of the view down. So a list set, a theme or a zoom
    // never holds the window for the drawing of every card at once.
    struct DrawBudget {
        int leastCards = 8;
        std::chrono::nanoseconds time = std::chrono::milliseconds(4);
    };
    void setDrawBudget(DrawBudget budget) { m_drawBudget = budget; }
    // The cards in sight that the last paint showed by a stand-in.
    int cardsLeftToDraw() const { return m_cardsLeftToDraw; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    enum class Gesture { none, cardPress, cardDrag, emptyPress, marquee };

    void rebuild();
    std::optional<core::ProjectorGroup> groupOf(const core::ProjectorNode &node) const;
    void apply(const core::WorkspaceChange &change);
    void updateScrollRanges();
    void placeZoomControl();
    QPointF contentPos(const QPointF &viewportPos) const;
    const ProjectorCard *cardAt(const QPointF &canvasPos) const;
    void setCtrlHeld(bool held);
    void keySeen(const QKeyEvent &key);
    // The action of a canvas key, or none.
    std::function<void()> bindingFor(const QKeyEvent &event);
    void beginCardDrag(const QString &projectorId);
    void updateCardDrag(const QString &projectorId, QPointF step);
    void endCardDrag(const QString &projectorId);
    const QPixmap &gridTile();
    // Where the card is painted, in content pixels.
    QRectF onScreen(const ProjectorCard &card) const;
    void queueDrawing();
    void drawSome();
    void queueCardsToDraw(const QRectF &inView, const QFont &baseFont, qreal devicePixelRatio);
    void forgetDrawingOrder();

    core::WorkspaceNotifier &m_store;
    CanvasSender *m_sender;
    CanvasCardMenu *m_cardMenu;
    widgets::ZoomControl *m_zoomControl;

    QHash<QString, ProjectorCard> m_cards;
    CardColors m_colors;

    double m_zoom = 1.0;
    bool m_ctrlHeld = false;
    bool m_middlePanning = false;
    std::optional<QPointF> m_marqueeStart;
    std::optional<QPointF> m_marqueeEnd;
    QPointF m_dragDelta;
    std::optional<QHash<QString, QPointF>> m_dragStartPositions;

    Gesture m_gesture = Gesture::none;
    QString m_pressedCard;
    QPointF m_pressPos; // viewport pixels
    QPointF m_lastPos; // viewport pixels
    QPointF m_lastPanPos;

    DrawBudget m_drawBudget;
    int m_cardsLeftToDraw = 0;
    QTimer m_drawTimer;
    // The ids of the cards the turns of drawing go through, and the next one to look at.
    QStringList m_drawQueue;
    qsizetype m_drawNext = 0;

    QPixmap m_gridTile;
    QColor m_gridTileColor;
    qreal m_gridTileSpacing = 0;
    platform::AppEventSubscription m_keysAnywhere;
};

} // namespace shell
