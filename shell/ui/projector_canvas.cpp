#include "shell/ui/projector_canvas.h"

#include "core/detached_task.h"
#include "core/ntcontrol_commands.h"
#include "core/workspace_notifier.h"
#include "l10n/app_localizations.h"
#include "platform/url_opener.h"
#include "widgets/confirm_dialog.h"
#include "widgets/icons.h"
#include "widgets/zoom_control.h"
#include "widgets/zoom_math.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollBar>
#include <QUrl>
#include <QVarLengthArray>

#include <cmath>

using namespace Qt::StringLiterals;

namespace shell {

namespace {

constexpr int zoomControlMargin = 16;
constexpr qreal gridOpacity = 0.45;
constexpr qreal marqueeFillOpacity = 0.2;

constexpr Qt::KeyboardModifiers additiveModifiers = Qt::ControlModifier | Qt::MetaModifier;

bool isCtrlOrMetaKey(int key)
{
    return key == Qt::Key_Control || key == Qt::Key_Meta;
}

QIcon groupDot(QRgb argb)
{
    QPixmap pixmap(12, 12);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(argb));
    painter.drawEllipse(QRectF(0, 0, 12, 12));
    return QIcon(pixmap);
}

} // namespace

QString lensShiftCommand(Qt::Key arrow, int speed)
{
    using namespace core::ntcontrol;
    const bool vertical = arrow == Qt::Key_Up || arrow == Qt::Key_Down;
    const LensDirection direction = arrow == Qt::Key_Up ? LensDirection::up
        : arrow == Qt::Key_Down                         ? LensDirection::down
        : arrow == Qt::Key_Left                         ? LensDirection::left
                                                        : LensDirection::right;
    return lensCommand(vertical ? LensItem::shiftVertical : LensItem::shiftHorizontal, LensSpeed(speed), direction);
}

QUrl projectorWebPage(const QString &ipAddress)
{
    static const QRegularExpression dottedQuad(
        uR"(^(25[0-5]|2[0-4]\d|1\d\d|[1-9]?\d)(\.(25[0-5]|2[0-4]\d|1\d\d|[1-9]?\d)){3}$)"_s);
    if (!dottedQuad.match(ipAddress).hasMatch())
        return {};
    QUrl url;
    url.setScheme(u"http"_s);
    url.setHost(ipAddress);
    url.setPath(u"/"_s);
    return url;
}

ProjectorCanvas::ProjectorCanvas(
    core::WorkspaceNotifier &store, platform::UrlOpener &urlOpener, CanvasDialogs dialogs, QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_store(store)
    , m_urlOpener(urlOpener)
    , m_dialogs(std::move(dialogs))
    , m_zoomControl(new widgets::ZoomControl(this))
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    horizontalScrollBar()->setSingleStep(int(gridSpacing));
    verticalScrollBar()->setSingleStep(int(gridSpacing));
    m_colors = CardColors::fromRoles(widgets::ThemeRoles::of(this));

    connect(m_zoomControl, &widgets::ZoomControl::changed, this, [this](double value) { setZoom(value); });
    connect(&m_store, &core::WorkspaceNotifier::changesPublished, this, &ProjectorCanvas::apply);

    // Ctrl or Meta held anywhere in the application makes selection additive and turns the
    // wheel into zoom; a key released while the window was in the background must not stick.
    m_ctrlHeld = QGuiApplication::queryKeyboardModifiers() & additiveModifiers;
    qApp->installEventFilter(this);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive && m_ctrlHeld)
            setCtrlHeld(false);
    });

    rebuild();
    updateScrollRanges();
}

ProjectorCanvas::~ProjectorCanvas()
{
    qApp->removeEventFilter(this);
}

std::optional<QRectF> ProjectorCanvas::marquee() const
{
    if (!m_marqueeStart || !m_marqueeEnd)
        return std::nullopt;
    return QRectF(*m_marqueeStart, *m_marqueeEnd).normalized();
}

QPointF ProjectorCanvas::contentPos(const QPointF &viewportPos) const
{
    return viewportPos + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

QPointF ProjectorCanvas::viewportToCanvas(const QPointF &viewportPos) const
{
    return contentPos(viewportPos) / m_zoom;
}

QPointF ProjectorCanvas::canvasToViewport(const QPointF &canvasPos) const
{
    return canvasPos * m_zoom - QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

QSizeF ProjectorCanvas::contentSize() const
{
    const QSize visible = viewport()->size();
    return { qMax(surfaceSize * m_zoom, qreal(visible.width())), qMax(surfaceSize * m_zoom, qreal(visible.height())) };
}

void ProjectorCanvas::setZoom(double value, std::optional<QPointF> focal)
{
    const double next = widgets::clampZoom(value);
    if (next == m_zoom)
        return;
    QScrollBar *bars[] = { horizontalScrollBar(), verticalScrollBar() };
    const QSize visible = viewport()->size();
    const qreal centre[] = { visible.width() / 2.0, visible.height() / 2.0 };
    qreal offsets[2];
    for (int axis = 0; axis < 2; ++axis) {
        const qreal offset = bars[axis]->value();
        const qreal f = focal ? (axis == 0 ? focal->x() : focal->y()) : offset + centre[axis];
        offsets[axis] = widgets::offsetKeepingFocal(next, m_zoom, f, offset);
    }
    m_zoom = next;
    updateScrollRanges();
    // The scroll bars clamp the offsets into the new content extent.
    for (int axis = 0; axis < 2; ++axis)
        bars[axis]->setValue(int(std::lround(offsets[axis])));
    m_zoomControl->setZoom(m_zoom);
    rebuild();
}

void ProjectorCanvas::updateScrollRanges()
{
    const QSizeF content = contentSize();
    const QSize visible = viewport()->size();
    horizontalScrollBar()->setRange(0, qMax(0, int(std::ceil(content.width())) - visible.width()));
    verticalScrollBar()->setRange(0, qMax(0, int(std::ceil(content.height())) - visible.height()));
    horizontalScrollBar()->setPageStep(visible.width());
    verticalScrollBar()->setPageStep(visible.height());
}

void ProjectorCanvas::placeZoomControl()
{
    m_zoomControl->adjustSize();
    m_zoomControl->move(zoomControlMargin, height() - zoomControlMargin - m_zoomControl->height());
    m_zoomControl->raise();
}

void ProjectorCanvas::rebuild()
{
    const QList<core::ProjectorNode> &nodes = m_store.state();
    QHash<QString, core::ProjectorGroup> groups;
    for (const auto &group : m_store.groups())
        groups.insert(group.id, group);

    // Cards are updated in place and keep their cached image: a card only redraws when
    // what it shows changed, so a drag of many cards costs no drawing of cards.
    for (const auto &node : nodes) {
        std::optional<core::ProjectorGroup> group;
        if (node.groupId) {
            if (const auto it = groups.constFind(*node.groupId); it != groups.constEnd())
                group = *it;
        }
        m_cards[node.id].setInputs(node, group, m_zoom);
    }
    if (m_cards.size() != nodes.size()) {
        QSet<QString> live;
        for (const auto &node : nodes)
            live.insert(node.id);
        m_cards.removeIf([&live](const auto &entry) { return !live.contains(entry.key()); });
    }
    viewport()->update();
}

// Only the changed cards are brought up to date, and only where they were and are is painted:
// a few boxes each, more than that as the one rectangle around them all, since every box added
// to the widget's dirty region costs a region union and a drag of hundreds of cards would
// spend its whole step on those.
void ProjectorCanvas::apply(const core::WorkspaceChange &change)
{
    if (change.listChanged || change.groupsChanged) {
        rebuild();
        return;
    }
    constexpr qsizetype separateBoxes = 4;
    const QPointF scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const QRect visible = viewport()->rect();
    QVarLengthArray<QRect, separateBoxes> boxes;
    QRect around;
    const auto repaint = [&](const QRectF &box) {
        const QRectF onScreen(box.topLeft() * m_zoom - scroll, box.size() * m_zoom);
        const QRect dirty = onScreen.toAlignedRect().adjusted(-1, -1, 1, 1) & visible;
        if (dirty.isEmpty())
            return;
        around |= dirty;
        if (boxes.size() <= separateBoxes)
            boxes.append(dirty);
    };
    bool unknown = false;
    m_store.forEachChanged(change, [&](const core::ProjectorNode &node) {
        const auto card = m_cards.find(node.id);
        if (card == m_cards.end()) {
            unknown = true;
            return;
        }
        std::optional<core::ProjectorGroup> group;
        if (node.groupId) {
            for (const auto &candidate : m_store.groups()) {
                if (candidate.id == *node.groupId)
                    group = candidate;
            }
        }
        const QRectF was = card->paintedBox();
        if (card->setInputs(node, group, m_zoom)) {
            repaint(was);
            repaint(card->paintedBox());
        }
    });
    if (unknown) {
        rebuild();
        return;
    }
    if (boxes.size() > separateBoxes) {
        viewport()->update(around);
        return;
    }
    for (const QRect &box : boxes)
        viewport()->update(box);
}

const QPixmap &ProjectorCanvas::gridTile()
{
    const QColor color = widgets::withOpacity(widgets::ThemeRoles::of(this).line, gridOpacity);
    const qreal spacing = gridSpacing * m_zoom;
    if (m_gridTile.isNull() || color != m_gridTileColor || spacing != m_gridTileSpacing) {
        const qreal ratio = devicePixelRatioF();
        const int side = qMax(1, int(std::lround(spacing * ratio)));
        m_gridTile = QPixmap(side, side);
        m_gridTile.fill(m_colors.surface);
        QPainter painter(&m_gridTile);
        painter.fillRect(QRectF(0, 0, side, qMax(1.0, ratio)), color);
        painter.fillRect(QRectF(0, 0, qMax(1.0, ratio), side), color);
        painter.end();
        m_gridTile.setDevicePixelRatio(ratio);
        m_gridTileColor = color;
        m_gridTileSpacing = spacing;
    }
    return m_gridTile;
}

void ProjectorCanvas::paintViewport(QPainter &painter, const QRect &exposed)
{
    const QPointF scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const qreal spacing = gridSpacing * m_zoom;
    const QPointF tileOffset(
        std::fmod(exposed.left() + scroll.x(), spacing), std::fmod(exposed.top() + scroll.y(), spacing));
    painter.drawTiledPixmap(QRectF(exposed), gridTile(), tileOffset);

    const QFont baseFont = font();
    const qreal ratio = devicePixelRatioF();
    const QRectF visible = QRectF(exposed).translated(scroll);
    for (const auto &node : m_store.state()) {
        auto it = m_cards.find(node.id);
        if (it == m_cards.end())
            continue;
        const QRectF area = it->paintedBox();
        const QRectF onScreen(area.topLeft() * m_zoom, area.size() * m_zoom);
        if (!onScreen.intersects(visible))
            continue;
        const QPointF at = onScreen.topLeft() - scroll;
        painter.drawPixmap(
            QPoint(int(std::lround(at.x())), int(std::lround(at.y()))), it->image(m_colors, baseFont, ratio));
    }

    if (const auto rect = marquee()) {
        const QRectF onScreen(rect->topLeft() * m_zoom - scroll, rect->size() * m_zoom);
        painter.setPen(QPen(m_colors.primary, 1));
        painter.setBrush(widgets::withOpacity(m_colors.primary, marqueeFillOpacity));
        painter.drawRect(onScreen);
    }
}

void ProjectorCanvas::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    paintViewport(painter, event->rect());
}

void ProjectorCanvas::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRanges();
    placeZoomControl();
}

void ProjectorCanvas::scrollContentsBy(int, int)
{
    viewport()->update();
}

void ProjectorCanvas::showEvent(QShowEvent *event)
{
    QAbstractScrollArea::showEvent(event);
    placeZoomControl();
    setFocus(Qt::OtherFocusReason);
}

void ProjectorCanvas::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        m_colors = CardColors::fromRoles(widgets::ThemeRoles::of(this));
        viewport()->update();
    }
    QAbstractScrollArea::changeEvent(event);
}

// ---- pointer ----

const ProjectorCard *ProjectorCanvas::cardAt(const QPointF &canvasPos) const
{
    // The last card drawn lies on top.
    const QList<core::ProjectorNode> &nodes = m_store.state();
    for (auto it = nodes.crbegin(); it != nodes.crend(); ++it) {
        const auto card = m_cards.constFind(it->id);
        if (card != m_cards.constEnd() && card->box().contains(canvasPos))
            return &*card;
    }
    return nullptr;
}

void ProjectorCanvas::mousePressEvent(QMouseEvent *event)
{
    setCtrlHeld(event->modifiers() & additiveModifiers);
    if (event->buttons() == Qt::MiddleButton) {
        m_middlePanning = true;
        m_lastPanPos = event->position();
        viewport()->setCursor(Qt::SizeAllCursor);
        event->accept();
        return;
    }
    if (m_middlePanning)
        return;
    const ProjectorCard *card = cardAt(viewportToCanvas(event->position()));
    if (event->button() == Qt::RightButton) {
        if (card)
            openCardMenu(card->node().id, event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    m_pressPos = m_lastPos = event->position();
    if (card) {
        m_gesture = Gesture::cardPress;
        m_pressedCard = card->node().id;
        m_store.selectOnTap(m_pressedCard, m_ctrlHeld);
    } else {
        m_gesture = Gesture::emptyPress;
    }
}

void ProjectorCanvas::mouseMoveEvent(QMouseEvent *event)
{
    const bool middle = event->buttons() == Qt::MiddleButton;
    if (middle != m_middlePanning) {
        m_middlePanning = middle;
        m_lastPanPos = event->position();
        if (!middle)
            viewport()->unsetCursor();
    }
    if (m_middlePanning) {
        const QPointF moved = event->position() - m_lastPanPos;
        m_lastPanPos = event->position();
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - int(std::lround(moved.x())));
        verticalScrollBar()->setValue(verticalScrollBar()->value() - int(std::lround(moved.y())));
        return;
    }
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QPointF pos = event->position();
    const bool beyondSlop = (pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance();
    switch (m_gesture) {
    case Gesture::cardPress:
        if (!beyondSlop)
            return;
        m_gesture = Gesture::cardDrag;
        [[fallthrough]];
    case Gesture::cardDrag:
        updateCardDrag(m_pressedCard, (pos - m_lastPos) / m_zoom);
        m_lastPos = pos;
        return;
    case Gesture::emptyPress:
        if (!beyondSlop)
            return;
        m_gesture = Gesture::marquee;
        m_marqueeStart = m_marqueeEnd = viewportToCanvas(m_pressPos);
        m_store.beginMarquee(m_ctrlHeld);
        [[fallthrough]];
    case Gesture::marquee:
        m_marqueeEnd = viewportToCanvas(pos);
        m_store.updateMarquee(*marquee(), m_ctrlHeld);
        viewport()->update();
        return;
    case Gesture::none:
        return;
    }
}

void ProjectorCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_middlePanning && event->button() == Qt::MiddleButton) {
        m_middlePanning = false;
        viewport()->unsetCursor();
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    const Gesture gesture = std::exchange(m_gesture, Gesture::none);
    switch (gesture) {
    case Gesture::cardPress:
        m_store.applySelectionChange(m_pressedCard, m_ctrlHeld);
        break;
    case Gesture::cardDrag:
        endCardDrag(m_pressedCard);
        break;
    case Gesture::emptyPress:
        m_store.deselectAll();
        break;
    case Gesture::marquee:
        m_marqueeStart.reset();
        m_marqueeEnd.reset();
        m_store.endMarquee();
        viewport()->update();
        break;
    case Gesture::none:
        break;
    }
}

void ProjectorCanvas::wheelEvent(QWheelEvent *event)
{
    setCtrlHeld(event->modifiers() & additiveModifiers);
    if (!m_ctrlHeld) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    event->accept();
    const int amount = event->angleDelta().y();
    if (amount == 0)
        return;
    // Wheel towards the operator zooms out, away from them zooms in.
    const double next
        = widgets::steppedZoom(m_zoom, amount < 0 ? -widgets::ZoomLimits::step : widgets::ZoomLimits::step);
    setZoom(next, contentPos(event->position()));
}

// ---- dragging ----

void ProjectorCanvas::beginCardDrag(const QString &projectorId)
{
    m_store.beginNodeDrag();
    QHash<QString, QPointF> starts;
    const auto pressed = m_store.projector(projectorId);
    const bool moveSelection = pressed && pressed->isSelected;
    for (const auto &node : m_store.state()) {
        if (moveSelection ? node.isSelected : node.id == projectorId)
            starts.insert(node.id, QPointF(node.x, node.y));
    }
    m_dragStartPositions = std::move(starts);
    m_dragDelta = {};
}

void ProjectorCanvas::updateCardDrag(const QString &projectorId, QPointF step)
{
    if (!m_dragStartPositions)
        beginCardDrag(projectorId);
    m_dragDelta += step;
    m_store.moveDraggedNodes(projectorId, m_dragDelta, *m_dragStartPositions);
}

void ProjectorCanvas::endCardDrag(const QString &projectorId)
{
    m_store.snapDraggedNodes(projectorId);
    m_store.endNodeDrag();
    m_dragStartPositions.reset();
    m_dragDelta = {};
}

// ---- keyboard ----

void ProjectorCanvas::setCtrlHeld(bool held)
{
    if (held == m_ctrlHeld)
        return;
    m_ctrlHeld = held;
    viewport()->update();
}

bool ProjectorCanvas::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        const auto *key = static_cast<QKeyEvent *>(event);
        bool held = key->modifiers() & additiveModifiers;
        if (isCtrlOrMetaKey(key->key())) {
            // The modifier state of the event may or may not include the key itself.
            const Qt::KeyboardModifier own = key->key() == Qt::Key_Control ? Qt::ControlModifier : Qt::MetaModifier;
            held = event->type() == QEvent::KeyPress || (key->modifiers() & additiveModifiers & ~own);
        }
        setCtrlHeld(held);
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

bool ProjectorCanvas::event(QEvent *event)
{
    // Claim our keys before window-wide shortcuts see them while the focus is here.
    if (event->type() == QEvent::ShortcutOverride && bindingFor(*static_cast<QKeyEvent *>(event))) {
        event->accept();
        return true;
    }
    return QAbstractScrollArea::event(event);
}

void ProjectorCanvas::keyPressEvent(QKeyEvent *event)
{
    const auto key = event->key();
    if (const auto binding = bindingFor(*event)) {
        binding();
        event->accept();
    } else if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right) {
        event->accept(); // arrows with other modifiers do nothing, not even scroll
    } else {
        QAbstractScrollArea::keyPressEvent(event);
    }
}

std::function<void()> ProjectorCanvas::bindingFor(const QKeyEvent &event)
{
    // A binding with one modifier does not fire while other modifiers are held.
    const auto mods = event.modifiers() & ~Qt::KeypadModifier;
    const bool ctrlOrMeta = mods == Qt::ControlModifier || mods == Qt::MetaModifier;
    const bool plain = mods == Qt::NoModifier;
    const auto key = Qt::Key(event.key());
    switch (key) {
    case Qt::Key_A:
        return ctrlOrMeta ? std::function<void()>([this] { m_store.selectAll(); }) : nullptr;
    case Qt::Key_D:
        return ctrlOrMeta ? std::function<void()>([this] { m_store.deselectAll(); }) : nullptr;
    case Qt::Key_Z:
        return ctrlOrMeta ? std::function<void()>([this] { m_store.undo(); }) : nullptr;
    case Qt::Key_Y:
        return ctrlOrMeta ? std::function<void()>([this] { m_store.redo(); }) : nullptr;
    case Qt::Key_Delete:
        return plain ? std::function<void()>([this] { deleteSelected(); }) : nullptr;
    case Qt::Key_I:
        return plain ? std::function<void()>([this] { send(QString(core::ntcontrol::shutterClose)); }) : nullptr;
    case Qt::Key_O:
        return plain ? std::function<void()>([this] { send(QString(core::ntcontrol::shutterOpen)); }) : nullptr;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right: {
        int speed = -1;
        if (plain)
            speed = 1;
        else if (mods == Qt::ShiftModifier)
            speed = 2;
        else if (mods == Qt::ControlModifier)
            speed = 0;
        if (speed < 0)
            return nullptr;
        return [this, command = lensShiftCommand(key, speed)] { sendLens(command); };
    }
    default:
        return nullptr;
    }
}

void ProjectorCanvas::send(const QString &command)
{
    // Not awaited: the store updates the cards when the answers come in.
    core::startDetached([this, command] { return sendToSelected(command); }, u"Canvas command"_s);
}

QCoro::Task<void> ProjectorCanvas::sendToSelected(const QString &command)
{
    if (m_dialogs.sendToSelected)
        return m_dialogs.sendToSelected(command);
    return []() -> QCoro::Task<void> { co_return; }(); // no sender: nothing to reach
}

void ProjectorCanvas::sendLens(const QString &command)
{
    // A held arrow repeats faster than projectors answer; queueing every repeat would keep
    // the lens moving long after the key is released, so a repeat is dropped while the
    // previous lens command is still on its way.
    if (m_lensInFlight)
        return;
    m_lensInFlight = true;
    core::startDetached([this, command] { return runLens(command); }, u"Lens command"_s);
}

QCoro::Task<void> ProjectorCanvas::runLens(QString command)
{
    // Released however the send ends, or the arrow keys would stay dead.
    const auto release = qScopeGuard([self = QPointer(this)] {
        if (self)
            self->m_lensInFlight = false;
    });
    co_await sendToSelected(command);
}

// ---- card menu ----

QStringList ProjectorCanvas::groupTargets(const QString &projectorId) const
{
    const auto node = m_store.projector(projectorId);
    if (!node || !node->isSelected)
        return { projectorId };
    QStringList ids;
    for (const auto &other : m_store.state()) {
        if (other.isSelected)
            ids.append(other.id);
    }
    return ids;
}

void ProjectorCanvas::fillGroupMenu(QMenu &menu, const QString &projectorId)
{
    const auto node = m_store.projector(projectorId);
    if (!node)
        return;
    const auto &texts = l10n::AppLocalizations::of(this);
    const QStringList targets = groupTargets(projectorId);
    const auto &groups = m_store.groups();
    for (const auto &group : groups) {
        QAction *entry = menu.addAction(groupDot(group.color), group.name);
        entry->setCheckable(true);
        entry->setChecked(node->groupId == group.id);
        connect(
            entry, &QAction::triggered, this, [this, targets, id = group.id] { m_store.assignToGroup(targets, id); });
    }
    if (!groups.isEmpty())
        menu.addSeparator();
    connect(menu.addAction(texts.newGroupMenu()), &QAction::triggered, this, [this, targets] {
        if (!m_dialogs.newGroup)
            return;
        QPointer self = this;
        const auto group = m_dialogs.newGroup();
        if (self && group)
            m_store.assignToGroup(targets, group->id);
    });
    if (node->groupId) {
        connect(menu.addAction(texts.removeFromGroup()), &QAction::triggered, this,
            [this, targets] { m_store.assignToGroup(targets, std::nullopt); });
    }
}

CardActions ProjectorCanvas::cardActions(const QString &projectorId)
{
    CardActions actions;
    actions.onEditConnection = [this, projectorId] { editConnection(projectorId); };
    actions.onOpenInBrowser = [this, projectorId] { openInBrowser(projectorId); };
    const auto opener = [this, projectorId](const std::function<void(const core::ProjectorNode &)> &open) {
        std::function<void()> action;
        if (open) {
            action = [this, projectorId, open] {
                if (const auto node = m_store.projector(projectorId))
                    open(*node);
            };
        }
        return action;
    };
    actions.onLightOutput = opener(m_dialogs.lightOutput);
    actions.onColorAdjust = opener(m_dialogs.colorAdjust);
    actions.onGeometry = opener(m_dialogs.geometry);
    const auto node = m_store.projector(projectorId);
    if (node && node->groupId)
        actions.onSelectGroup = [this, groupId = *node->groupId] { m_store.selectGroupOfNode(groupId); };
    actions.groupMenuItems = [this, projectorId](QMenu &menu) { fillGroupMenu(menu, projectorId); };
    actions.onDelete = [this, projectorId] { deleteFromMenu(projectorId); };
    return actions;
}

QMenu *ProjectorCanvas::createCardMenu(const QString &projectorId)
{
    auto *menu = new QMenu(this);
    ProjectorCard::fillMenu(*menu, cardActions(projectorId), m_colors, this);
    return menu;
}

void ProjectorCanvas::openCardMenu(const QString &projectorId, const QPoint &globalPos)
{
    QMenu *menu = createCardMenu(projectorId);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
}

void ProjectorCanvas::editConnection(const QString &projectorId)
{
    const auto node = m_store.projector(projectorId);
    if (!node || !m_dialogs.editConnection)
        return;
    QSet<QString> addresses;
    for (const auto &other : m_store.state()) {
        if (other.ipAddress != node->ipAddress)
            addresses.insert(other.ipAddress);
    }
    QPointer self = this;
    const auto result = m_dialogs.editConnection(*node, addresses);
    if (self && result)
        m_store.updateProjectorConnection(projectorId, result->ipAddress, result->login, result->password);
}

void ProjectorCanvas::openInBrowser(const QString &projectorId)
{
    const auto node = m_store.projector(projectorId);
    if (!node)
        return;
    const QUrl page = projectorWebPage(node->ipAddress);
    if (page.isValid())
        m_urlOpener.open(page);
}

// ---- deleting ----

bool ProjectorCanvas::confirm(const QString &text)
{
    const auto &texts = l10n::AppLocalizations::of(this);
    if (m_dialogs.confirmDelete)
        return m_dialogs.confirmDelete(texts.deleteProjector(), text);
    return widgets::confirmDestructive(this, texts.deleteProjector(), text, texts.cancel(), texts.deleteLabel());
}

void ProjectorCanvas::deleteSelected()
{
    const auto selected = std::count_if(
        m_store.state().cbegin(), m_store.state().cend(), [](const auto &node) { return node.isSelected; });
    if (selected == 0)
        return;
    QPointer self = this;
    const bool yes = confirm(l10n::AppLocalizations::of(this).deleteSelectedProjectorsConfirm(int(selected)));
    if (self && yes)
        m_store.deleteSelectedProjectors();
}

void ProjectorCanvas::deleteFromMenu(const QString &projectorId)
{
    const auto node = m_store.projector(projectorId);
    if (!node)
        return;
    const auto selected = std::count_if(
        m_store.state().cbegin(), m_store.state().cend(), [](const auto &other) { return other.isSelected; });
    const bool several = node->isSelected && selected > 1;
    const auto &texts = l10n::AppLocalizations::of(this);
    const QString text
        = several ? texts.deleteSelectedProjectorsConfirm(int(selected)) : texts.deleteConfirmAlt(node->name);
    QPointer self = this;
    const bool yes = confirm(text);
    if (!self || !yes)
        return;
    if (several)
        m_store.deleteSelectedProjectors();
    else
        m_store.removeProjector(projectorId);
}

} // namespace shell
