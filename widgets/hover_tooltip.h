#pragma once

#include <QPointer>
#include <QWidget>

namespace widgets {

enum class TooltipPlacement { top };

// Where the bubble goes: centred above the target, its bottom edge 6 px above the
// target's top, kept 8 px inside the overlay's left and right edges. The bubble's width
// is at most overlayWidth - 16, so the clamping range is never empty.
QRect tooltipBubbleGeometry(int overlayWidth, const QPoint &targetTopLeft, const QSize &targetSize,
    const QSize &bubbleSize, TooltipPlacement placement = TooltipPlacement::top);

class TooltipBubble;

// The application's own tooltip: shows at once while the pointer is over the wrapped
// control and hides when it leaves. The bubble never takes pointer events. The first
// line of the message is upright, every further line italic.
class HoverTooltip : public QWidget {
    Q_OBJECT
public:
    HoverTooltip(const QString &message, QWidget *child, TooltipPlacement placement = TooltipPlacement::top,
        QWidget *parent = nullptr);
    ~HoverTooltip() override;

    // An empty message shows no bubble.
    void setMessage(const QString &message);
    QString message() const { return m_message; }
    QWidget *child() const { return m_child; }
    // The bubble while it is shown, else null.
    QWidget *bubble() const;

    void showHoverTooltip();
    void hideHoverTooltip();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QString m_message;
    QWidget *m_child;
    TooltipPlacement m_placement;
    QPointer<TooltipBubble> m_bubble;
};

} // namespace widgets
