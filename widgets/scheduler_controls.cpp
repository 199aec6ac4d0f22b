/*
 * Draws two tappable boxes whose frame eases from one look to the next. Each control's restyle()
 * turns its state and the theme's roles into a look and passes it to setLook(), which starts the
 * blend; every animation step asks for a repaint, and paintEvent() draws the blended box first and
 * the label over it. A tap only runs the owner's callback, so the look changes once the owner
 * calls setSelected().
 */
#include "widgets/scheduler_controls.h"

#include "widgets/theme_roles.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace widgets {

namespace {

constexpr qreal tint = 0.12;
constexpr qreal muted = 0.6;
constexpr qreal slightlyMuted = 0.85;
constexpr qreal faint = 0.35;
constexpr qreal thinBorder = 1;
constexpr qreal thickBorder = 2;
constexpr qreal dayRadius = 8;
constexpr qreal choiceRadius = 8;
constexpr int dayPixelSize = 12;
constexpr int choicePaddingX = 14;
constexpr int choicePaddingY = 8;

// Linear in each channel, alpha included: 0 gives `a`, 1 gives `b`, and halfway from a clear fill
// to one of alpha 0.12 the alpha is 0.06.
QColor mix(const QColor &a, const QColor &b, qreal t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
        float(a.greenF() + (b.greenF() - a.greenF()) * t), float(a.blueF() + (b.blueF() - a.blueF()) * t),
        float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

// The release goes to the widget that took the press even when the pointer has left it, so sliding
// off before letting go cancels the tap.
bool tappedInside(QWidget *w, QMouseEvent *event)
{
    return event->button() == Qt::LeftButton && w->rect().contains(event->position().toPoint());
}

} // namespace

AnimatedBox::AnimatedBox(QWidget *parent)
    : QWidget(parent)
    , m_animation(new QVariantAnimation(this))
{
    m_animation->setDuration(animationMs);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_progress = v.toReal();
        update();
    });
}

void AnimatedBox::setLook(const Look &look)
{
    // The blend as it stands now becomes the new start, so a change in mid-animation does not
    // jump: halfway from a border of 1 to one of 2, the next blend starts at 1.5. This has to be
    // worked out before m_to and m_progress are overwritten.
    const qreal t = m_progress;
    m_from = { mix(m_from.fill, m_to.fill, t), mix(m_from.border, m_to.border, t),
        m_from.borderWidth + (m_to.borderWidth - m_from.borderWidth) * t };
    m_to = look;
    // start() does nothing on an animation that is still running, so it is stopped first to begin
    // again from 0.
    m_animation->stop();
    if (isVisible()) {
        m_progress = 0;
        m_animation->start();
    } else {
        // A hidden box takes the look at once. The restyle() in the constructors comes this way,
        // so a new control does not fade in from the empty default look.
        m_from = look;
        m_progress = 1;
    }
    update();
}

void AnimatedBox::paintBox(QPainter &painter, qreal radius) const
{
    const QColor fill = mix(m_from.fill, m_to.fill, m_progress);
    const QColor border = mix(m_from.border, m_to.border, m_progress);
    const qreal width = m_from.borderWidth + (m_to.borderWidth - m_from.borderWidth) * m_progress;
    // The pen is centred on the outline, so the box is drawn in by half its width to keep the
    // whole border inside the widget: at 40 px and a border of 2, the outline runs from 1 to 39.
    const QRectF box = QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
    painter.setPen(QPen(border, width));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, radius, radius);
}

// --- DayToggle ---

DayToggle::DayToggle(const QString &label, bool selected, std::function<void()> onTap, QWidget *parent)
    : AnimatedBox(parent)
    , m_label(label)
    , m_selected(selected)
    , m_onTap(std::move(onTap))
{
    setFixedSize(side, side);
    setCursor(Qt::PointingHandCursor);
    restyle();
}

void DayToggle::setSelected(bool selected)
{
    // Setting the same state again must not restart the animation.
    if (selected == m_selected)
        return;
    m_selected = selected;
    restyle();
}

void DayToggle::restyle()
{
    const auto roles = ThemeRoles::of(this);
    if (m_selected)
        setLook({ withOpacity(roles.primary, tint), roles.primary, thickBorder });
    else
        setLook({ Qt::transparent, withOpacity(roles.outline, muted), thinBorder });
}

void DayToggle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintBox(painter, dayRadius);
    const auto roles = ThemeRoles::of(this);
    QFont f = font();
    f.setPixelSize(dayPixelSize);
    f.setWeight(m_selected ? QFont::DemiBold : QFont::Normal);
    painter.setFont(f);
    painter.setPen(m_selected ? roles.primary : withOpacity(roles.onSurface, muted));
    painter.drawText(rect(), Qt::AlignCenter, m_label);
}

void DayToggle::mouseReleaseEvent(QMouseEvent *event)
{
    if (tappedInside(this, event) && m_onTap)
        m_onTap();
}

void DayToggle::changeEvent(QEvent *event)
{
    // The stored looks hold finished colours, not roles, so a new palette reaches the box only
    // through another restyle().
    if (event->type() == QEvent::PaletteChange)
        restyle();
    AnimatedBox::changeEvent(event);
}

// --- ChoiceButton ---

ChoiceButton::ChoiceButton(const QString &label, bool selected, bool enabled, std::function<void()> onTap,
    std::optional<QString> tooltip, QWidget *parent)
    : AnimatedBox(parent)
    , m_label(label)
    , m_selected(selected)
    , m_enabled(enabled)
    , m_onTap(std::move(onTap))
{
    // Kept enabled for the toolkit, so the tooltip shows in every state; taps are filtered here.
    if (tooltip)
        setToolTip(*tooltip);
    restyle();
}

void ChoiceButton::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    restyle();
}

// Shared by sizeHint() and paintEvent(), so the label is measured in the weight it is drawn in.
QFont ChoiceButton::labelFont() const
{
    QFont f = font();
    f.setWeight(m_selected ? QFont::Medium : QFont::Normal);
    return f;
}

// A label 50 px wide and 16 px high gives 50 + 28 by 16 + 16, that is 78 x 32.
QSize ChoiceButton::sizeHint() const
{
    const QFontMetrics metrics(labelFont());
    return { metrics.horizontalAdvance(m_label) + 2 * choicePaddingX, metrics.height() + 2 * choicePaddingY };
}

void ChoiceButton::restyle()
{
    const auto roles = ThemeRoles::of(this);
    const bool active = isActive();
    const qreal width = m_selected ? thickBorder : thinBorder;
    // A selected but inactive button keeps the thick border, yet in the faint outline colour and
    // without the tint, so the choice can still be read.
    if (m_selected && active)
        setLook({ withOpacity(roles.primary, tint), roles.primary, width });
    else
        setLook({ Qt::transparent, withOpacity(roles.outline, active ? muted : faint), width });
    setCursor(active ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // The selected weight may make the label wider, so the layout has to ask for the size hint
    // again.
    updateGeometry();
}

void ChoiceButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintBox(painter, choiceRadius);
    const auto roles = ThemeRoles::of(this);
    const bool active = isActive();
    painter.setFont(labelFont());
    painter.setPen(m_selected && active ? roles.primary : withOpacity(roles.onSurface, active ? slightlyMuted : faint));
    painter.drawText(rect(), Qt::AlignCenter, m_label);
}

void ChoiceButton::mouseReleaseEvent(QMouseEvent *event)
{
    // isActive() also checks that there is an action, so the call below cannot meet an empty
    // function.
    if (isActive() && tappedInside(this, event))
        m_onTap();
}

void ChoiceButton::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        restyle();
    AnimatedBox::changeEvent(event);
}

} // namespace widgets
