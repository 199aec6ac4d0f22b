/*
 * Builds and paints the parts of the user guide: header, step items, page body, image blocks and
 * the full-window image viewer. makeTutorialPageView() walks the blocks of a page and stacks one
 * widget or row for each; TutorialPageScroller then sizes the finished page itself, because its
 * wrapped text and images get taller as the width shrinks. A click on an image's badge opens
 * TutorialImageViewer over the window, where the picture can be zoomed and dragged. Sizes measured
 * in one method are used again in painting, so such pairs must change together.
 */
#include "shell/ui/tutorial_views.h"

#include "widgets/dialog_kit.h"
#include "widgets/icons.h"
#include "widgets/theme_roles.h"
#include "widgets/widget_lifetime.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using widgets::ThemeRoles;
using widgets::withOpacity;

namespace shell {

namespace {

constexpr int bookBox = 34;
constexpr int bookIcon = 18;
constexpr int markerSize = 20;
constexpr int markerDot = 6;
constexpr int markerCheck = 12;
// Serves both as the inset from the item's edge and as the gap between marker and title.
constexpr int itemPadding = 9;
constexpr int itemRadius = 8;
constexpr int stepTitlePixelSize = 12;
constexpr int bulletIcon = 14;
constexpr int noteIcon = 15;
constexpr int imageFrameRadius = 10;
constexpr int badgeMargin = 8;
constexpr int viewerMargin = 32;
constexpr qreal backdropOpacity = 0.82;

QLabel *textLabel(const QString &text, qreal pixelSize, QColor color, QWidget *parent, int weight = QFont::Normal)
{
    auto *label = widgets::makePlainLabel(text, parent);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPixelSize(qRound(pixelSize));
    // QFont takes whole pixels only, so a fractional size goes in as points instead, which
    // replaces the rounded size set above. The factor 0.75 is points per pixel at 96 dpi: 10.5 px
    // becomes 7.875 pt.
    if (pixelSize != qRound(pixelSize))
        font.setPointSizeF(pixelSize * 0.75);
    font.setWeight(QFont::Weight(weight));
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

QLabel *iconLabel(const QString &name, const QColor &color, int size, QWidget *parent)
{
    auto *label = new QLabel(parent);
    // The pixmap is made for the parent's pixel ratio, so the parent must not be null.
    label->setPixmap(widgets::iconPixmap(name, color, size, parent->devicePixelRatioF()));
    label->setFixedSize(size, size);
    return label;
}

// A bullet's arrow points at its text: rightwards before a left-to-right line, leftwards before a
// right-to-left one.
class BulletMark : public QWidget {
public:
    BulletMark(const QColor &color, QWidget *parent)
        : QWidget(parent)
        , m_color(color)
    {
        setObjectName(u"bullet"_s);
        // The widget is taller than the icon by the drop, which leaves room to paint the arrow 2
        // px lower.
        setFixedSize(bulletIcon, bulletIcon + bulletDrop);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        if (isRightToLeft()) {
            // Moving the origin to the right edge and flipping x maps x to width - x, so the
            // mirrored arrow stays inside the widget.
            painter.translate(width(), 0);
            painter.scale(-1, 1);
        }
        widgets::paintIcon(painter, QRectF(0, bulletDrop, bulletIcon, bulletIcon), u"play_arrow"_s, m_color);
    }

private:
    // Down to the middle of the text's first line.
    static constexpr int bulletDrop = 2;
    QColor m_color;
};

} // namespace

TutorialPageScroller::TutorialPageScroller(QWidget *parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The area must not size the page itself; fit() does that from the height the page needs at a
    // given width.
    setWidgetResizable(false);
    viewport()->setAutoFillBackground(false);
}

void TutorialPageScroller::setPage(QWidget *page)
{
    // The old page is taken out first, because setWidget() deletes a widget it replaces on the
    // spot. Handing it to discardLater() keeps it out of that.
    widgets::discardLater(takeWidget());
    page->setAutoFillBackground(false);
    setWidget(page);
    fit();
}

void TutorialPageScroller::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    // A new width wraps the text anew and changes the height, so the page is measured again.
    fit();
}

void TutorialPageScroller::fit()
{
    QWidget *page = widget();
    if (!page)
        return;
    const auto heightAt = [page](int width) {
        // A widget without a height that depends on its width reports -1; its size hint is used
        // then.
        const int h = page->heightForWidth(width);
        return h > 0 ? h : page->sizeHint().height();
    };
    // This is the viewport as it would be without scroll bars. Measuring by it keeps the result
    // independent of whether the bar is shown now, so bar and width cannot keep changing each
    // other.
    int width = maximumViewportSize().width();
    // A page too tall for the viewport will get a scroll bar, so its width is set aside before the
    // final measurement. With a 700 x 500 viewport and a 14 px bar, a page 620 high at full width
    // is laid out at 686 and measured once more.
    if (heightAt(width) > maximumViewportSize().height())
        width -= verticalScrollBar()->sizeHint().width();
    // Height is taken at the reduced width, where lines may wrap more. A short page is stretched
    // to the viewport's height.
    page->resize(width, std::max(heightAt(width), maximumViewportSize().height()));
}

QWidget *makeTutorialHeader(
    const QString &title, const QString &subtitle, std::function<void()> onClose, QWidget *parent)
{
    const auto roles = ThemeRoles::of(parent);
    auto *header = new QWidget(parent);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(20, 14, 8, 14);
    row->setSpacing(12);
    auto *box = new QLabel(header);
    box->setFixedSize(bookBox, bookBox);
    box->setAlignment(Qt::AlignCenter);
    box->setPixmap(widgets::iconPixmap(u"book_open"_s, roles.primary, bookIcon, header->devicePixelRatioF()));
    // HexArgb keeps the opacity in the style sheet; the plain name() would drop it and give a
    // solid colour.
    box->setStyleSheet(u"QLabel { background: %1; border: 1px solid %2; border-radius: 9px; }"_s.arg(
        withOpacity(roles.primary, 0.14).name(QColor::HexArgb),
        withOpacity(roles.primary, 0.35).name(QColor::HexArgb)));
    row->addWidget(box);
    auto *column = new QVBoxLayout;
    column->setSpacing(3);
    auto *titleLabel = textLabel(title, 16, roles.onSurface, header, QFont::Bold);
    titleLabel->setObjectName(u"tutorialTitle"_s);
    column->addWidget(titleLabel);
    column->addWidget(textLabel(subtitle, 11, roles.secondaryText, header));
    row->addLayout(column, 1);
    auto *close = new QToolButton(header);
    close->setObjectName(u"close"_s);
    close->setIcon(widgets::tintedIcon(u"close"_s, roles.onSurface, 18));
    close->setIconSize(QSize(18, 18));
    // The callback moves into the connection and lives as long as the button does. It is called
    // without a check, so it must not be empty.
    QObject::connect(close, &QToolButton::clicked, header, [onClose = std::move(onClose)] { onClose(); });
    row->addWidget(close, 0, Qt::AlignTop);
    return header;
}

// --- Step item ---

TutorialStepItem::TutorialStepItem(const QString &title, bool isCurrent, bool isDone, QWidget *parent)
    : QAbstractButton(parent)
    , m_current(isCurrent)
    , m_done(isDone)
{
    setText(title);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

// Measuring and painting both take their font from here. The current step is bolder and so may
// wrap into more lines, which the height has to allow for.
QFont TutorialStepItem::titleFont() const
{
    QFont f = font();
    f.setPixelSize(stepTitlePixelSize);
    f.setWeight(m_current ? QFont::DemiBold : QFont::Normal);
    return f;
}

int TutorialStepItem::heightForWidth(int width) const
{
    // Taken off are both edges, the marker and the gap: 234 - 18 - 20 - 9 leaves 187 px. At least
    // 1 px remains, so a very narrow item still gives a valid rectangle.
    const int textWidth = std::max(1, width - 2 * itemPadding - markerSize - itemPadding);
    const QFontMetrics metrics(titleFont());
    // The height of 10000 is just ample room for the wrapped text; what counts is the height that
    // comes back.
    const int lines = metrics.boundingRect(QRect(0, 0, textWidth, 10000), Qt::TextWordWrap, text()).height();
    // The marker sets the minimum: a 15 px line gives 20 + 18 = 38, and two lines of 30 px
    // together give 48.
    return std::max(markerSize, lines) + 2 * itemPadding;
}

QSize TutorialStepItem::sizeHint() const
{
    // 234 is what the dialog's step list has inside: 258 px less its margins of 12 on both sides.
    return { 234, heightForWidth(234) };
}

void TutorialStepItem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto roles = ThemeRoles::of(this);
    // The half pixel puts a 1 px line on pixel centres, which keeps it sharp and inside the
    // widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_current) {
        painter.setPen(QPen(withOpacity(roles.primary, 0.35), 1));
        painter.setBrush(withOpacity(roles.primary, 0.10));
        painter.drawRoundedRect(box, itemRadius, itemRadius);
    } else if (underMouse()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(roles.primary, 0.05));
        painter.drawRoundedRect(box, itemRadius, itemRadius);
    }
    const QRectF marker(itemPadding, itemPadding, markerSize, markerSize);
    const QRectF markerBox = marker.adjusted(0.5, 0.5, -0.5, -0.5);
    const QRectF dot(marker.center() - QPointF(markerDot / 2.0, markerDot / 2.0), QSizeF(markerDot, markerDot));
    // Current is tested before done, so a step flagged as both is drawn as current: a filled
    // circle with a dot. A done step gets a tick, and one still ahead a muted dot.
    if (m_current) {
        painter.setPen(QPen(roles.primary, 1));
        painter.setBrush(roles.primary);
        painter.drawEllipse(markerBox);
        painter.setPen(Qt::NoPen);
        painter.setBrush(roles.onPrimary);
        painter.drawEllipse(dot);
    } else if (m_done) {
        painter.setPen(QPen(roles.primary, 1));
        painter.setBrush(withOpacity(roles.primary, 0.16));
        painter.drawEllipse(markerBox);
        const QRectF check(
            marker.center() - QPointF(markerCheck / 2.0, markerCheck / 2.0), QSizeF(markerCheck, markerCheck));
        widgets::paintIcon(painter, check, u"check"_s, roles.primary);
    } else {
        painter.setPen(QPen(roles.outline, 1));
        painter.setBrush(roles.surfaceContainerHigh);
        painter.drawEllipse(markerBox);
        painter.setPen(Qt::NoPen);
        painter.setBrush(roles.secondaryText);
        painter.drawEllipse(dot);
    }
    painter.setFont(titleFont());
    painter.setPen(m_current ? roles.onSurface : withOpacity(roles.onSurface, 0.78));
    // Must leave the same width as heightForWidth() measured: the text starts at 29 + 9 = 38, and
    // 234 - 29 - 18 is again 187. Otherwise lines could wrap differently and be cut off.
    const QRectF textRect(marker.right() + itemPadding, itemPadding, width() - marker.right() - 2 * itemPadding,
        height() - 2 * itemPadding);
    painter.drawText(textRect, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text());
}

// --- Page body ---

QWidget *makeTutorialNoteBox(const QString &text, bool isWarning, QWidget *parent)
{
    const auto roles = ThemeRoles::of(parent);
    const QColor c = isWarning ? roles.error : roles.primary;
    auto *box = new QWidget(parent);
    box->setObjectName(isWarning ? u"warningNote"_s : u"infoNote"_s);
    // Lets a plain widget paint the background and border its style sheet gives it.
    box->setAttribute(Qt::WA_StyledBackground);
    // The name set above is the selector, so the border applies to the box and not to the labels
    // in it.
    box->setStyleSheet(u"#%1 { background: %2; border-left: 3px solid %3; border-radius: 6px; }"_s.arg(
        box->objectName(), withOpacity(c, 0.08).name(QColor::HexArgb), c.name()));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(8);
    row->addWidget(iconLabel(isWarning ? u"warning"_s : u"info"_s, c, noteIcon, box), 0, Qt::AlignTop);
    row->addWidget(textLabel(text, 11, withOpacity(roles.onSurface, 0.90), box), 1);
    return box;
}

QWidget *makeTutorialPageView(const TutorialPage &page, const QString &zoomLabel, QWidget *parent)
{
    const auto roles = ThemeRoles::of(parent);
    auto *view = new QWidget(parent);
    view->setObjectName(u"tutorialPage"_s);
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(24, 20, 24, 24);
    column->setSpacing(0);
    auto *title = textLabel(page.title, 16, roles.onSurface, view, QFont::Bold);
    title->setObjectName(u"pageTitle"_s);
    column->addWidget(title);
    column->addSpacing(8);
    column->addWidget(textLabel(page.subtitle, 13, roles.secondaryText, view));
    column->addSpacing(12);
    // Blocks keep the order of the page. The column itself has no spacing, so each kind adds its
    // own gaps: a heading, for example, gets 14 px above it and 8 px below.
    for (const TutorialBlock &block : page.blocks) {
        switch (block.kind) {
        case _BlockKind::bullet: {
            auto *row = new QHBoxLayout;
            row->setContentsMargins(0, 0, 0, 7);
            row->setSpacing(6);
            row->addWidget(new BulletMark(roles.primary, view), 0, Qt::AlignTop);
            row->addWidget(textLabel(block.text, 12, withOpacity(roles.onSurface, 0.88), view), 1);
            column->addLayout(row);
            break;
        }
        case _BlockKind::heading: {
            column->addSpacing(14);
            auto *row = new QHBoxLayout;
            row->setSpacing(8);
            auto *bar = new QWidget(view);
            bar->setFixedSize(3, 15);
            bar->setAttribute(Qt::WA_StyledBackground);
            bar->setStyleSheet(u"background: %1; border-radius: 2px;"_s.arg(roles.primary.name()));
            row->addWidget(bar);
            auto *label = textLabel(block.text, 13, roles.onSurface, view, QFont::Bold);
            // An unwrapped heading takes just the width of its text and leaves the rest of the row
            // to the subtitle.
            label->setWordWrap(false);
            row->addWidget(label);
            if (block.secondText.isEmpty()) {
                row->addStretch(1);
            } else {
                // Beside the heading in the width the page has, not wrapped into a narrow column
                // (where a Latin word inside a right-to-left line lost its first letter).
                QLabel *second = textLabel(block.secondText, 10.5, roles.secondaryText, view);
                // AlignLeading follows the layout direction, so the subtitle starts next to its
                // heading in right-to-left languages too.
                second->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
                row->addWidget(second, 1);
            }
            column->addLayout(row);
            column->addSpacing(8);
            break;
        }
        case _BlockKind::image:
            column->addSpacing(4);
            column->addWidget(new TutorialImageBlock(block.imageAssetPath, zoomLabel, view));
            column->addSpacing(14);
            break;
        case _BlockKind::tip:
            column->addSpacing(2);
            column->addWidget(makeTutorialNoteBox(block.text, block.isWarning, view));
            column->addSpacing(6);
            break;
        }
    }
    // Takes the extra height when the scroller makes a short page as tall as the viewport, so the
    // blocks stay at the top.
    column->addStretch(1);
    return view;
}

// --- Images ---

TutorialImageBlock::TutorialImageBlock(const QString &assetPath, const QString &zoomLabel, QWidget *parent)
    : QWidget(parent)
    , m_image(tutorialImageResource(assetPath))
    , m_zoomLabel(zoomLabel)
{
    setObjectName(u"image:"_s + assetPath);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // With this flag set the layout asks heightForWidth(), and the image keeps its proportions at
    // each page width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int TutorialImageBlock::heightForWidth(int width) const
{
    // An image that did not load has no proportions, and dividing by its width would fail; the
    // block then takes half its width as height.
    if (m_image.isNull() || m_image.width() == 0)
        return width / 2;
    // The 1 px frame on each side is left out of the scaling and added back. An 800 x 400 image in
    // a block 402 wide needs 400 / 2 + 2 = 202.
    return qRound(qreal(width - 2) * m_image.height() / m_image.width()) + 2;
}

QSize TutorialImageBlock::sizeHint() const
{
    return { 400, heightForWidth(400) };
}

// Painting and the click test share this rectangle, so the clickable spot is the visible one. The
// font must be the one paintEvent() sets for the label, or the text would not fit its box.
QRect TutorialImageBlock::badgeRect() const
{
    QFont f = font();
    f.setPointSizeF(9.5 * 0.75);
    const QFontMetrics metrics(f);
    // Padding, icon, gap, text, padding: a label 60 px wide makes the badge 89 wide. In a block of
    // 500 px it then starts at 500 - 8 - 89 = 403.
    const int w = 7 + 11 + 4 + metrics.horizontalAdvance(m_zoomLabel) + 7;
    const int h = std::max(11, metrics.height()) + 6;
    return { width() - badgeMargin - w, badgeMargin, w, h };
}

void TutorialImageBlock::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const auto roles = ThemeRoles::of(this);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(roles.line, 1));
    painter.setBrush(roles.surfaceContainerLow);
    painter.drawRoundedRect(frame, imageFrameRadius, imageFrameRadius);
    const QRectF inner = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath clip;
    // The radius is 1 less than the frame's because the picture lies 1 px further in, so the two
    // curves run parallel.
    clip.addRoundedRect(inner, imageFrameRadius - 1, imageFrameRadius - 1);
    // Saving and restoring keeps the rounded clip to the picture alone.
    painter.save();
    painter.setClipPath(clip);
    painter.drawPixmap(inner, m_image, QRectF(m_image.rect()));
    painter.restore();

    const QRect badge = badgeRect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(roles.surface, 0.82));
    painter.drawRoundedRect(badge, 5, 5);
    widgets::paintIcon(
        painter, QRectF(badge.left() + 7, badge.center().y() - 5.5, 11, 11), u"enlarge"_s, roles.secondaryText);
    QFont f = font();
    f.setPointSizeF(9.5 * 0.75);
    painter.setFont(f);
    painter.setPen(roles.secondaryText);
    painter.drawText(badge.adjusted(7 + 11 + 4, 0, -7, 0), Qt::AlignVCenter | Qt::AlignLeft, m_zoomLabel);
}

void TutorialImageBlock::mouseReleaseEvent(QMouseEvent *event)
{
    // The badge alone reacts; a click elsewhere on the image does nothing.
    if (event->button() != Qt::LeftButton || !badgeRect().contains(event->position().toPoint()))
        return;
    // exec() blocks until the viewer is closed, so it can live on the stack.
    TutorialImageViewer viewer(m_image, window());
    viewer.exec();
}

TutorialImageViewer::TutorialImageViewer(const QPixmap &image, QWidget *parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog)
    , m_image(image)
{
    setObjectName(u"TutorialImageViewer"_s);
    // Needed for the see-through backdrop: without it the window behind would not show through the
    // dark fill.
    setAttribute(Qt::WA_TranslucentBackground);
    setModal(true);
    if (parent)
        setGeometry(parent->geometry());
    setCursor(Qt::OpenHandCursor);
}

void TutorialImageViewer::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, qRound(255 * backdropOpacity)));
    if (m_image.isNull())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF room = QSizeF(size()) - QSizeF(2 * viewerMargin, 2 * viewerMargin);
    // The picture is first fitted into the room inside the margins, then zoomed. In a 1000 x 800
    // window the room is 936 x 736, so a 1600 x 900 image becomes 936 x 526.5 at zoom 1. Smaller
    // images are enlarged to fit as well.
    QSizeF fitted = QSizeF(m_image.size()).scaled(room, Qt::KeepAspectRatio) * m_zoom;
    // Centres the picture and then shifts it by the drag offset. At zoom 2 the same picture is
    // 1872 wide and starts at x = -436, so it grows evenly from the middle.
    const QPointF topLeft = QPointF(width() - fitted.width(), height() - fitted.height()) / 2 + m_offset;
    painter.drawPixmap(QRectF(topLeft, fitted), m_image, QRectF(m_image.rect()));
}

void TutorialImageViewer::wheelEvent(QWheelEvent *event)
{
    // Each wheel event scales by 15 percent, so two steps in give 1.3225. The lower bound of 1.0
    // is the fitted size; the picture cannot get smaller than that.
    m_zoom = std::clamp(m_zoom * (event->angleDelta().y() > 0 ? 1.15 : 1 / 1.15), 1.0, 6.0);
    update();
}

void TutorialImageViewer::mousePressEvent(QMouseEvent *event)
{
    m_pressAt = event->position();
    m_dragged = false;
}

void TutorialImageViewer::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF delta = event->position() - m_pressAt;
    // A small tremble during a click must not count as a drag, as it would keep the click from
    // closing the viewer. From (100, 100), a move to (102, 101) is 3 and ignored, while (103, 102)
    // is 5 and starts the drag.
    if (!m_dragged && delta.manhattanLength() < 4)
        return;
    m_dragged = true;
    m_offset += delta;
    // Moves on to the present position, so the next delta holds just the new movement and is not
    // added twice.
    m_pressAt = event->position();
    update();
}

void TutorialImageViewer::mouseReleaseEvent(QMouseEvent *)
{
    // A click that did not drag closes the viewer; the end of a drag leaves it open.
    if (!m_dragged)
        accept();
}

} // namespace shell
