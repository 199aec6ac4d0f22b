/*
 * Builds the parts of a tutorial from plain data: a header, a list of steps, a scrolling page of
 * blocks and a footer. A TutorialPage goes into TutorialPageView, which turns its blocks into
 * widgets through createTutorialBlockView. Clicks leave through callbacks given to the
 * constructors, and the widgets keep no navigation state of their own, so showing another page
 * means building a new page view and step list. Labels and style sheets take their theme colours
 * once, in the constructors, while the paintEvent methods that use theme roles read them at each
 * paint. Clicking an image's badge opens ImageViewer on the same pixmap.
 */
#include "shell/widgets/tutorial_blocks.h"

#include "shell/widgets/icons.h"
#include "shell/widgets/theme_roles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace widgets {

namespace {

// Copies the base font, so its family is kept, and sets a whole pixel size, as QFont takes no
// fractions: 10.5 gives 11 and 9.5 gives 10.
QFont pixelFont(const QFont &base, qreal size, QFont::Weight weight = QFont::Normal)
{
    QFont font = base;
    font.setPixelSize(qRound(size));
    font.setWeight(weight);
    return font;
}

// Plain text is forced because QLabel would otherwise show text that looks like markup as rich
// text. The colour goes into the palette, so the label needs no style sheet. Pass wrap as false
// for text that must stay on one line.
QLabel *textLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent, bool wrap = true)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wrap);
    label->setFont(font);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
    return label;
}

// The pixmap is made for the parent's pixel ratio, to stay sharp on scaled screens; without a
// parent the ratio is 1. The size is in logical pixels and fixed, so a layout cannot stretch the
// label.
QLabel *iconLabel(const QString &icon, const QColor &color, int size, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(iconPixmap(icon, color, size, parent ? parent->devicePixelRatioF() : 1.0));
    label->setFixedSize(size, size);
    return label;
}

// A single ampersand in a button's text marks a shortcut key and is not shown, so it is doubled:
// "Tips & tricks" becomes "Tips && tricks" and shows one.
QString buttonText(QString text)
{
    return text.replace(u'&', u"&&"_s);
}

} // namespace

// ---- header ----

TutorialHeader::TutorialHeader(
    const QString &title, const QString &subtitle, std::function<void()> onClose, QWidget *parent)
    : QWidget(parent)
    , m_close(new QToolButton(this))
{
    const auto roles = ThemeRoles::of(this);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(20, 14, 8, 14);
    row->setSpacing(0);
    auto *badge = new QLabel(this);
    badge->setFixedSize(34, 34);
    badge->setAlignment(Qt::AlignCenter);
    badge->setPixmap(iconPixmap(u"book_open"_s, roles.primary, 18, devicePixelRatioF()));
    // HexArgb keeps the opacity in the colour's text; the default name format would drop it and
    // fill the badge with the solid colour.
    badge->setStyleSheet(u"QLabel { background: %1; border: 1px solid %2; border-radius: 9px; }"_s.arg(
        withOpacity(roles.primary, 0.14).name(QColor::HexArgb),
        withOpacity(roles.primary, 0.35).name(QColor::HexArgb)));
    row->addWidget(badge);
    row->addSpacing(12);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(textLabel(title, pixelFont(font(), 16, QFont::Bold), roles.onSurface, this, false));
    texts->addWidget(textLabel(subtitle, pixelFont(font(), 11), roles.secondaryText, this));
    // The stretch factor gives the texts all the spare width, which keeps the close button at the
    // far end of the row.
    row->addLayout(texts, 1);
    m_close->setAutoRaise(true);
    m_close->setIcon(tintedIcon(u"close"_s, roles.onSurface, 18));
    m_close->setIconSize(QSize(18, 18));
    connect(m_close, &QToolButton::clicked, this, [onClose = std::move(onClose)] {
        // The callback may be empty, and calling an empty std::function throws.
        if (onClose)
            onClose();
    });
    row->addWidget(m_close, 0, Qt::AlignTop);
}

// ---- step item and list ----

TutorialStepItem::TutorialStepItem(
    const QString &title, bool isCurrent, bool isDone, std::function<void()> onTap, QWidget *parent)
    : QWidget(parent)
    , m_title(title)
    , m_marker(isCurrent ? Marker::current
              : isDone   ? Marker::done
                         : Marker::later)
    , m_onTap(std::move(onTap))
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

// Shared by heightForWidth and paintEvent, so a title is measured in the weight it is drawn in.
// The current step's heavier font can wrap a title that otherwise fits on one line.
QFont TutorialStepItem::titleFont() const
{
    return pixelFont(font(), 12, m_marker == Marker::current ? QFont::DemiBold : QFont::Normal);
}

// The text gets the width left by two margins of 9, the marker of 20 and a gap of 9: a width of
// 234 leaves 187. The marker sets the least height, so a 15 px line gives 20 + 18 = 38, while two
// lines of 30 px together give 33 + 18 = 51.
int TutorialStepItem::heightForWidth(int width) const
{
    const QFontMetrics metrics(titleFont());
    const int textWidth = qMax(1, width - 2 * 9 - 20 - 9);
    const QRect text = metrics.boundingRect(QRect(0, 0, textWidth, 10000), Qt::TextWordWrap, m_title);
    return qMax(20, int(text.height() * 1.1)) + 2 * 9;
}

QSize TutorialStepItem::sizeHint() const
{
    return { 234, heightForWidth(234) };
}

void TutorialStepItem::paintEvent(QPaintEvent *)
{
    const auto roles = ThemeRoles::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool current = m_marker == Marker::current;
    if (current) {
        painter.setPen(QPen(withOpacity(roles.primary, 0.35), 1));
        painter.setBrush(withOpacity(roles.primary, 0.10));
        // The half-pixel inset puts the middle of the 1 px outline on pixel centres, so it stays
        // sharp and within the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
    const QRectF marker(9, 9, 20, 20);
    QColor fill;
    QColor border;
    switch (m_marker) {
    case Marker::current:
        fill = border = roles.primary;
        break;
    case Marker::done:
        fill = withOpacity(roles.primary, 0.16);
        border = roles.primary;
        break;
    case Marker::later:
        fill = roles.surfaceContainerHigh;
        border = roles.outline;
        break;
    }
    painter.setPen(QPen(border, 1));
    painter.setBrush(fill);
    painter.drawEllipse(marker.adjusted(0.5, 0.5, -0.5, -0.5));
    // Without this the dot of a current or later step would be drawn with the marker's outline
    // pen.
    painter.setPen(Qt::NoPen);
    if (m_marker == Marker::done) {
        paintIcon(painter, QRectF(marker.center() - QPointF(6, 6), QSizeF(12, 12)), u"check"_s, roles.primary);
    } else {
        painter.setBrush(current ? roles.onPrimary : roles.secondaryText);
        painter.drawEllipse(QRectF(marker.center() - QPointF(3, 3), QSizeF(6, 6)));
    }
    painter.setFont(titleFont());
    painter.setPen(current ? roles.onSurface : withOpacity(roles.onSurface, 0.78));
    // The text starts at 38, after margin, marker and gap. Its width repeats the sum in
    // heightForWidth; change both together, or the title wraps differently from how it was
    // measured.
    const QRect text(9 + 20 + 9, 9 + 1, width() - 2 * 9 - 20 - 9, height() - 2 * 9);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_title);
}

// Acts on release, and only within the row, so a press can be called off by moving away before
// letting go.
void TutorialStepItem::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
}

// Built for one zero-based value of current: pages before it are done, pages after it are later.
// With current 2 and five pages, items 0 and 1 are done, item 2 is current and the progress reads
// "3 / 5".
TutorialStepList::TutorialStepList(
    const QList<TutorialPage> &pages, int current, std::function<void(int)> onSelect, QWidget *parent)
    : QFrame(parent)
{
    const auto roles = ThemeRoles::of(this);
    setFixedWidth(258);
    auto *outer = new QVBoxLayout(this);
    // The right margin of 1 px keeps the scroll area off the separator line that paintEvent draws
    // there.
    outer->setContentsMargins(0, 0, 1, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Created without a parent, since setWidget below hands it to the scroll area, which then owns
    // it.
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(12, 14, 12, 14);
    column->setSpacing(4);
    for (int i = 0; i < pages.size(); ++i) {
        // The index is captured by value, as the click comes long after the loop has ended.
        auto *item = new TutorialStepItem(pages[i].title, i == current, i < current, [onSelect, i] {
            if (onSelect)
                onSelect(i);
        });
        m_items.append(item);
        column->addWidget(item);
    }
    column->addSpacing(10);
    m_progress = textLabel({}, pixelFont(font(), 12), roles.secondaryText, content, false);
    m_progress->setContentsMargins(6, 0, 6, 0);
    m_progress->setText(QString::number(current + 1) + u" / "_s + QString::number(pages.size()));
    column->addWidget(m_progress);
    column->addStretch();
    scroll->setWidget(content);
    // setWidget turns on the content's background fill, so both viewport and content are made
    // transparent after it. Otherwise they would hide the surface colour painted by paintEvent.
    scroll->viewport()->setAutoFillBackground(false);
    content->setStyleSheet(u"background: transparent;"_s);
    outer->addWidget(scroll);
}

QString TutorialStepList::progressText() const
{
    return m_progress->text();
}

void TutorialStepList::paintEvent(QPaintEvent *)
{
    const auto roles = ThemeRoles::of(this);
    QPainter painter(this);
    painter.fillRect(rect(), roles.surfaceContainerLow);
    // The separator belongs to the trailing edge, which is the left one in a right-to-left layout.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    painter.fillRect(QRect(rtl ? 0 : width() - 1, 0, 1, height()), roles.line);
}

// ---- note box ----

TutorialNoteBox::TutorialNoteBox(const QString &text, bool isWarning, QWidget *parent)
    : QWidget(parent)
    , m_warning(isWarning)
{
    const auto roles = ThemeRoles::of(this);
    auto *row = new QHBoxLayout(this);
    // The extra 3 px are the width of the accent line that paintEvent draws.
    row->setContentsMargins(10 + 3, 8, 10, 8);
    row->setSpacing(8);
    row->addWidget(iconLabel(iconName(), accent(), 15, this), 0, Qt::AlignTop);
    row->addWidget(textLabel(text, pixelFont(font(), 11), withOpacity(roles.onSurface, 0.9), this), 1);
}

QString TutorialNoteBox::iconName() const
{
    return m_warning ? u"warning"_s : u"info"_s;
}

QColor TutorialNoteBox::accent() const
{
    const auto roles = ThemeRoles::of(this);
    return m_warning ? roles.error : roles.primary;
}

void TutorialNoteBox::paintEvent(QPaintEvent *)
{
    const QColor c = accent();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), 6, 6);
    // The clip rounds the corners of both fills below, so the square-ended accent line follows the
    // box's outline.
    painter.setClipPath(box);
    painter.fillRect(rect(), withOpacity(c, 0.08));
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    painter.fillRect(QRect(rtl ? width() - 3 : 0, 0, 3, height()), c);
}

// ---- image block and viewer ----

TutorialImageBlock::TutorialImageBlock(const QString &assetPath, const QString &zoomLabel, QWidget *parent)
    : QWidget(parent)
    , m_image(assetPath)
    , m_zoomLabel(zoomLabel)
{
    // The height follows from the width and the picture's proportions, so the policy tells layouts
    // to ask heightForWidth.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// The 2 px are the border on both sides, left out of the scaling. An 800 x 400 picture at width
// 402 gives 400 * 400 / 800 + 2 = 202. Multiplying first keeps the integer division from losing
// the ratio. A picture that failed to load takes up the border only.
int TutorialImageBlock::heightForWidth(int width) const
{
    if (m_image.isNull() || m_image.width() == 0)
        return 2;
    return (width - 2) * m_image.height() / m_image.width() + 2;
}

QSize TutorialImageBlock::sizeHint() const
{
    return { 400, heightForWidth(400) };
}

// Used for both painting and hit testing, so the clickable area is the visible one. The width is
// padding 7, icon 11, gap 4, the label and padding 7: a 40 px label makes 69, and in a block 400
// wide the badge starts at 400 - 8 - 69 = 323.
QRect TutorialImageBlock::badgeRect() const
{
    QFont badgeFont = pixelFont(font(), 9.5);
    const QFontMetrics metrics(badgeFont);
    const int w = 7 + 11 + 4 + metrics.horizontalAdvance(m_zoomLabel) + 7;
    const int h = qMax(11, metrics.height()) + 6;
    return { width() - 8 - w, 8, w, h };
}

void TutorialImageBlock::paintEvent(QPaintEvent *)
{
    const auto roles = ThemeRoles::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setPen(QPen(roles.line, 1));
    painter.setBrush(roles.surfaceContainerLow);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    if (!m_image.isNull()) {
        const QRectF inner = QRectF(rect()).adjusted(1, 1, -1, -1);
        QPainterPath clip;
        clip.addRoundedRect(inner, 9, 9);
        // Save and restore limit the clip to the picture. Its radius is 9 because it lies 1 px
        // inside the outline of radius 10, which keeps the two curves parallel. The badge is drawn
        // afterwards, to lie over the picture.
        painter.save();
        painter.setClipPath(clip);
        painter.drawPixmap(inner, m_image, QRectF(m_image.rect()));
        painter.restore();
    }
    const QRect badge = badgeRect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(roles.surface, 0.82));
    painter.drawRoundedRect(badge, 5, 5);
    paintIcon(painter, QRectF(badge.left() + 7, badge.center().y() - 5.5, 11, 11), u"enlarge"_s, roles.secondaryText);
    painter.setFont(pixelFont(font(), 9.5));
    painter.setPen(roles.secondaryText);
    painter.drawText(badge.adjusted(7 + 11 + 4, 0, -7, 0), Qt::AlignLeft | Qt::AlignVCenter, m_zoomLabel);
}

void TutorialImageBlock::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && badgeRect().contains(event->position().toPoint()))
        openViewer();
}

// exec runs its own event loop and returns when the viewer closes, which is why the viewer can
// live on the stack. It is given the top-level window as parent, the one it will cover.
void TutorialImageBlock::openViewer()
{
    if (m_image.isNull())
        return;
    ImageViewer viewer(m_image, window());
    viewer.exec();
}

ImageViewer::ImageViewer(const QPixmap &image, QWidget *parent)
    : QDialog(parent, Qt::FramelessWindowHint)
    , m_image(image)
{
    // Needed for the half-transparent backdrop drawn in paintEvent to let the window behind show
    // through.
    setAttribute(Qt::WA_TranslucentBackground);
    setModal(true);
    setCursor(Qt::OpenHandCursor);
}

// The geometry is taken at show time, not in the constructor, so the viewer covers the window
// where it is now. Without a parent it keeps its own size.
void ImageViewer::showEvent(QShowEvent *event)
{
    if (parentWidget())
        setGeometry(parentWidget()->window()->geometry());
    QDialog::showEvent(event);
}

// Fits the picture into the window less 32 px at each side, then applies zoom and pan. In a 1064 x
// 664 window the room is 1000 x 600; a 2000 x 1000 picture fits as 1000 x 500, and one zoom step
// makes it 1150 x 575. The pan moves the centre, so zooming keeps that centre in place.
QRectF ImageViewer::fittedRect() const
{
    const QSizeF room = QSizeF(size()) - QSizeF(64, 64);
    QSizeF fitted = QSizeF(m_image.size()).scaled(room, Qt::KeepAspectRatio) * m_scale;
    const QPointF centre = QRectF(rect()).center() + m_pan;
    return { centre - QPointF(fitted.width() / 2, fitted.height() / 2), fitted };
}

void ImageViewer::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 209)); // 82 %
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(fittedRect(), m_image, QRectF(m_image.rect()));
}

// Steps multiply, so one step in and one step out cancel each other, except where the limits of
// 0.5 and 8 cut a step short. The scale is relative to the fitted size, not to the picture's own
// pixels.
void ImageViewer::wheelEvent(QWheelEvent *event)
{
    const qreal factor = event->angleDelta().y() > 0 ? 1.15 : 1 / 1.15;
    m_scale = std::clamp(m_scale * factor, 0.5, 8.0);
    update();
}

// Two positions are kept: m_pressPos stays put to tell a drag from a tap, while m_lastPos follows
// the pointer to give each pan step.
void ImageViewer::mousePressEvent(QMouseEvent *event)
{
    m_pressPos = m_lastPos = event->position();
    m_dragged = false;
}

void ImageViewer::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    // A small tremble still counts as a tap: a move of (3, 1) sums to 4 and does, (3, 2) sums to 5
    // and is a drag. The flag stays set until the next press, so dragging back to the start does
    // not close the viewer.
    if ((event->position() - m_pressPos).manhattanLength() > 4)
        m_dragged = true;
    m_pan += event->position() - m_lastPos;
    m_lastPos = event->position();
    update();
}

void ImageViewer::mouseReleaseEvent(QMouseEvent *)
{
    if (!m_dragged)
        accept(); // a tap anywhere closes the viewer
}

// ---- block views, page, footer ----

QWidget *createTutorialBlockView(const TutorialBlock &block, const QString &zoomLabel, QWidget *parent)
{
    auto *view = new QWidget(parent);
    const auto roles = ThemeRoles::of(view);
    auto *row = new QHBoxLayout(view);
    row->setSpacing(0);
    // The page's column has no spacing of its own, so the distance between blocks comes from the
    // top and bottom margins set for each kind here.
    switch (block.kind) {
    case TutorialBlockKind::bullet: {
        row->setContentsMargins(0, 0, 0, 7);
        auto *icon = iconLabel(u"play_arrow"_s, roles.primary, 14, view);
        icon->setContentsMargins(0, 2, 0, 0);
        row->addWidget(icon, 0, Qt::AlignTop);
        row->addSpacing(6);
        row->addWidget(textLabel(block.text, pixelFont(view->font(), 12), withOpacity(roles.onSurface, 0.88), view), 1);
        break;
    }
    case TutorialBlockKind::heading: {
        row->setContentsMargins(0, 14, 0, 8);
        auto *bar = new QFrame(view);
        bar->setFixedSize(3, 15);
        bar->setStyleSheet(u"background: %1; border-radius: 2px;"_s.arg(roles.primary.name()));
        row->addWidget(bar, 0, Qt::AlignVCenter);
        row->addSpacing(8);
        row->addWidget(textLabel(block.text, pixelFont(view->font(), 13, QFont::Bold), roles.onSurface, view, false));
        if (!block.secondText.isEmpty()) {
            row->addSpacing(8);
            row->addWidget(
                textLabel(block.secondText, pixelFont(view->font(), 10.5), roles.secondaryText, view, false));
        }
        // Takes the rest of the row, so the unwrapped title and its note stay together at the
        // start.
        row->addStretch();
        break;
    }
    case TutorialBlockKind::image:
        row->setContentsMargins(0, 4, 0, 14);
        row->addWidget(new TutorialImageBlock(block.imageAssetPath, zoomLabel, view));
        break;
    case TutorialBlockKind::tip:
        row->setContentsMargins(0, 2, 0, 6);
        row->addWidget(new TutorialNoteBox(block.text, block.isWarning, view));
        break;
    }
    return view;
}

// Only the page's content scrolls, and only vertically: the widget is resized to the viewport's
// width, so texts wrap and pictures shrink to fit it.
TutorialPageView::TutorialPageView(const TutorialPage &page, const QString &zoomLabel, QWidget *parent)
    : QWidget(parent)
{
    const auto roles = ThemeRoles::of(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 20, 24, 24);
    column->setSpacing(0);
    column->addWidget(textLabel(page.title, pixelFont(font(), 16, QFont::Bold), roles.onSurface, content));
    column->addSpacing(8);
    column->addWidget(textLabel(page.subtitle, pixelFont(font(), 13), roles.secondaryText, content));
    column->addSpacing(12);
    for (const auto &block : page.blocks)
        column->addWidget(createTutorialBlockView(block, zoomLabel, content));
    // Takes the height left over on a short page, so the blocks stay at the top instead of
    // spreading out.
    column->addStretch();
    scroll->setWidget(content);
    outer->addWidget(scroll);
}

// Without showBack no back button is created and m_back stays null, so callers of backButton must
// check it.
TutorialFooter::TutorialFooter(const QString &backLabel, const QString &nextLabel, bool showBack,
    std::function<void()> onBack, std::function<void()> onNext, QWidget *parent)
    : QWidget(parent)
    , m_next(new QPushButton(buttonText(nextLabel), this))
{
    const auto roles = ThemeRoles::of(this);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(18, 12, 18, 12);
    row->setSpacing(0);
    row->addStretch();
    if (showBack) {
        m_back = new QPushButton(buttonText(backLabel), this);
        m_back->setMinimumSize(80, 34);
        m_back->setStyleSheet(
            u"QPushButton { color: %1; border: 1px solid %2; border-radius: 6px;"
            " padding: 0 14px; background: transparent; }"_s.arg(roles.onSurface.name(), roles.line.name()));
        connect(m_back, &QPushButton::clicked, this, [onBack = std::move(onBack)] {
            if (onBack)
                onBack();
        });
        row->addWidget(m_back);
        row->addSpacing(10);
    }
    // A minimum, not a fixed size, so a longer translated label can widen the button.
    m_next->setMinimumSize(96, 34);
    m_next->setStyleSheet(u"QPushButton { color: %1; background: %2; border: none; border-radius: 6px;"
                          " padding: 0 20px; font-weight: 600; }"_s.arg(roles.onPrimary.name(), roles.primary.name()));
    connect(m_next, &QPushButton::clicked, this, [onNext = std::move(onNext)] {
        if (onNext)
            onNext();
    });
    row->addWidget(m_next);
}

} // namespace widgets
