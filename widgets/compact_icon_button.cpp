/*
 * Wraps a tool button in a hover tooltip, and the tooltip widget is what fills the layout. The
 * callback given at construction decides whether the button is enabled and runs on each click.
 */
#include "widgets/compact_icon_button.h"

#include "widgets/hover_tooltip.h"
#include "widgets/icons.h"
#include "widgets/theme_roles.h"

#include <QEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace widgets {

namespace {
constexpr int iconSize = 14;
constexpr int minimumSide = 28;
} // namespace

CompactIconButton::CompactIconButton(
    const QString &icon, const QString &tooltip, std::function<void()> onPressed, QWidget *parent)
    : QWidget(parent)
    , m_icon(icon)
    , m_button(new QToolButton)
    , m_tooltip(new HoverTooltip(tooltip, m_button, TooltipPlacement::top, this))
{
    m_button->setAutoRaise(true);
    m_button->setIconSize(QSize(iconSize, iconSize));
    m_button->setMinimumSize(minimumSide, minimumSide);
    m_button->setContentsMargins(4, 4, 4, 4);
    m_button->setIcon(tintedIcon(icon, ThemeRoles::of(this).onSurface, iconSize));
    // Read before the connection below moves the callback away. An empty callback is never
    // connected, because calling it would throw.
    m_button->setEnabled(bool(onPressed));
    if (onPressed)
        connect(m_button, &QToolButton::clicked, this, [onPressed = std::move(onPressed)] { onPressed(); });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tooltip);
}

void CompactIconButton::changeEvent(QEvent *event)
{
    // The icon is tinted with the colour of the moment, so a new palette needs it made again from
    // m_icon.
    if (event->type() == QEvent::PaletteChange)
        m_button->setIcon(tintedIcon(m_icon, ThemeRoles::of(this).onSurface, iconSize));
    QWidget::changeEvent(event);
}

} // namespace widgets
