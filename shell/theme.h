#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>
#include <QStringList>

#include <array>

namespace shell {

// The colour roles of one dark theme variant. Everything the widgets need reaches them
// through the application palette and the style sheet built from these.
struct ColorScheme {
    QColor primary, onPrimary, primaryContainer, onPrimaryContainer;
    QColor secondary, onSecondary, secondaryContainer, onSecondaryContainer;
    QColor tertiary, onTertiary, tertiaryContainer, onTertiaryContainer;
    QColor surface, onSurface, onSurfaceVariant;
    QColor surfaceContainerLowest, surfaceContainerLow, surfaceContainer, surfaceContainerHigh, surfaceContainerHighest;
    QColor outline, outlineVariant;
    QColor inverseSurface, onInverseSurface, inversePrimary;
    QColor error, onError, errorContainer, onErrorContainer;
    QColor shadow, scrim, surfaceTint;
    QColor lineColor;
    QColor pickerSwatch; // only the theme picker shows it
};

// Indexed like AppThemeVariant: blue, teal, indigo, champagne, black.
inline constexpr int themeVariantCount = 5;
const ColorScheme &variantColorScheme(int variantIndex);

struct AppTheme {
    ColorScheme scheme;
    QFont font;
    QPalette palette;
    QString styleSheet;
};

struct ThemeMetrics {
    int basePixelSize = 13;
    int menuItemHeight = 28;
    int menuItemRadius = 6;
    int menuItemPixelSize = 13;
    int menuBarItemPaddingY = 4; // above and below a menu bar title
};

// The base font "Inter" followed by the locale's fallback families.
QFont appFont(const QStringList &fallbacks, const ThemeMetrics &metrics = {});
QPalette schemePalette(const ColorScheme &scheme);
QString schemeStyleSheet(const ColorScheme &scheme, const ThemeMetrics &metrics = {});
AppTheme buildAppTheme(int variantIndex, const QStringList &fontFallbacks);

// `color` at the given opacity, as "rgba(r, g, b, a)" for style sheets.
QString cssColor(const QColor &color, qreal opacity = 1.0);

} // namespace shell
