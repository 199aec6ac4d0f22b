/*
 * Reads the colour roles from a palette on request and keeps no copy, so a caller asking again at
 * each paint sees the current theme.
 */
#include "widgets/theme_roles.h"

#include <QWidget>

namespace widgets {

namespace {
// The error roles are the same in every theme variant.
constexpr QRgb errorColor = 0xFFEF4444;
constexpr QRgb onErrorColor = 0xFFFFFFFF;
} // namespace

ThemeRoles ThemeRoles::fromPalette(const QPalette &p)
{
    ThemeRoles r;
    // `color(role)` uses the palette's current colour group, which `QWidget::palette()` picks from
    // the widget's state, so a disabled widget may get other colours.
    r.surface = p.color(QPalette::Window);
    r.onSurface = p.color(QPalette::WindowText);
    r.surfaceContainerLow = p.color(QPalette::Base);
    r.surfaceContainerHigh = p.color(QPalette::Button);
    r.primary = p.color(QPalette::Highlight);
    r.onPrimary = p.color(QPalette::HighlightedText);
    r.outline = p.color(QPalette::Mid);
    r.line = p.color(QPalette::Mid);
    r.inverseSurface = p.color(QPalette::ToolTipBase);
    r.onInverseSurface = p.color(QPalette::ToolTipText);
    r.secondaryText = p.color(QPalette::PlaceholderText);
    r.error = QColor::fromRgba(errorColor);
    r.onError = QColor::fromRgba(onErrorColor);
    return r;
}

ThemeRoles ThemeRoles::of(const QWidget *widget)
{
    return fromPalette(widget->palette());
}

QColor withOpacity(QColor color, qreal opacity)
{
    // Scales the existing alpha: 0.5 on a half-transparent colour gives 0.25.
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

} // namespace widgets
