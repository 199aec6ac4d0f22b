/*
 * Shows a bubble above a wrapped control while the pointer is over it. Entering builds a new
 * bubble from the message, measures it, places it in the window's coordinates and shows it;
 * leaving or hiding discards it. The bubble is a child of the window, not of the wrapper, so it
 * can reach beyond the wrapper's edges, and the wrapper has to remove it itself. Measuring and
 * painting must use the same fonts and paddings, or lines would be cut.
 */
#include "widgets/hover_tooltip.h"

#include "widgets/elided_text.h"
#include "widgets/theme_roles.h"
#include "widgets/widget_lifetime.h"

#include <QFontMetrics>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace widgets {

namespace {
constexpr int edgeMargin = 8;
constexpr int gapAboveTarget = 6;
constexpr int paddingX = 8;
constexpr int paddingY = 4;
constexpr int textPixelSize = 12;
constexpr qreal cornerRadius = 4;
} // namespace

QRect tooltipBubbleGeometry(
    int overlayWidth, const QPoint &targetTopLeft, const QSize &targetSize, const QSize &bubbleSize, TooltipPlacement)
{
    // In a window 100 wide, a bubble asking for 120 gets 84, which leaves 8 on either side.
    const int w = std::clamp(bubbleSize.width(), 0, qMax(0, overlayWidth - 2 * edgeMargin));
    const int h = bubbleSize.height();
    const int centred = targetTopLeft.x() + targetSize.width() / 2 - w / 2;
    // For a target 20 wide at x 0 and a bubble 60 wide, the centred position is -20, so the bubble
    // moves to 8.
    const int left = std::clamp(centred, edgeMargin, qMax(edgeMargin, overlayWidth - w - edgeMargin));
    const int top = targetTopLeft.y() - h - gapAboveTarget;
    return { left, top, w, h };
}

class TooltipBubble : public QWidget {
public:
    TooltipBubble(const QStringList &lines, QWidget *overlay)
        : QWidget(overlay)
        , m_lines(lines)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // The corners outside the rounded rectangle keep showing what lies beneath.
        setAttribute(Qt::WA_NoSystemBackground);
    }

    // Used for both measuring and painting, so the slant of the later lines counts in the width.
    QFont lineFont(int index) const
    {
        QFont f = font();
        f.setPixelSize(textPixelSize);
        f.setItalic(index > 0);
        return f;
    }

    QSize naturalSize()
    {
        // Measured in the font it will be painted in, which the theme sets when it polishes.
        ensurePolished();
        int width = 0;
        int height = 0;
        for (int i = 0; i < m_lines.size(); ++i) {
            // Rounded up: a line a fraction of a pixel wider than its box would be elided.
            const QFontMetricsF metrics(lineFont(i));
            // No wider than the window it is shown in: only that much of a line is measured.
            const QString head = headForLine(m_lines[i], parentWidget() ? parentWidget()->width() : 4096);
            // An advance of 41.2 becomes 43: rounded up to 42, plus one spare pixel.
            width = qMax(width, int(std::ceil(metrics.horizontalAdvance(head))) + 1);
            // Whole-pixel metrics, as in paintEvent(), so the heights add up to the steps taken
            // there.
            height += QFontMetrics(lineFont(i)).height();
        }
        return { width + 2 * paddingX, height + 2 * paddingY };
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ThemeRoles roles = ThemeRoles::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(roles.inverseSurface);
        painter.drawRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
        painter.setPen(roles.onInverseSurface);
        int y = paddingY;
        for (int i = 0; i < m_lines.size(); ++i) {
            const QFont f = lineFont(i);
            const QFontMetrics metrics(f);
            painter.setFont(f);
            const QRect line(paddingX, y, width() - 2 * paddingX, metrics.height());
            painter.drawText(
                line, Qt::AlignCenter | ownDirection(m_lines[i]), elidedLine(metrics, m_lines[i], line.width()));
            y += metrics.height();
        }
    }

private:
    QStringList m_lines;
};

HoverTooltip::HoverTooltip(const QString &message, QWidget *child, TooltipPlacement placement, QWidget *parent)
    : QWidget(parent)
    , m_message(message)
    , m_child(child)
    , m_placement(placement)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    setAttribute(Qt::WA_Hover);
}

HoverTooltip::~HoverTooltip()
{
    // The window may have deleted the bubble already; the QPointer is then null and the delete
    // does nothing.
    delete m_bubble.data();
}

void HoverTooltip::setMessage(const QString &message)
{
    // A bubble already on screen keeps its lines, as they were copied when it was built; the next
    // one shows this message.
    m_message = message;
}

QWidget *HoverTooltip::bubble() const
{
    return m_bubble.data();
}

void HoverTooltip::showHoverTooltip()
{
    // A second call while the bubble is up changes nothing. Without a visible area there is no
    // target to place it over.
    if (m_bubble || m_message.isEmpty() || !isVisible() || width() <= 0 || height() <= 0)
        return;
    QWidget *overlay = window();
    auto *bubble = new TooltipBubble(m_message.split(u'\n'), overlay);
    const QRect geometry = tooltipBubbleGeometry(
        overlay->width(), mapTo(overlay, QPoint(0, 0)), size(), bubble->naturalSize(), m_placement);
    bubble->setGeometry(geometry);
    bubble->show();
    bubble->raise();
    m_bubble = bubble;
}

void HoverTooltip::hideHoverTooltip()
{
    // The bubble is a child of the window: when the window hides its children, this runs
    // while Qt walks a copy of that list, so the bubble must outlive the walk.
    discardLater(m_bubble.data());
    // Cleared at once, because the old bubble may still exist and would make the next
    // showHoverTooltip() return early.
    m_bubble = nullptr;
}

void HoverTooltip::enterEvent(QEnterEvent *event)
{
    showHoverTooltip();
    QWidget::enterEvent(event);
}

void HoverTooltip::leaveEvent(QEvent *event)
{
    hideHoverTooltip();
    QWidget::leaveEvent(event);
}

void HoverTooltip::hideEvent(QHideEvent *event)
{
    // Hiding the wrapper does not hide the bubble, which belongs to the window.
    hideHoverTooltip();
    QWidget::hideEvent(event);
}

} // namespace widgets
