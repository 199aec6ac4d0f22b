#pragma once

#include <QColor>
#include <QPalette>

class QWidget;

namespace widgets {

// The theme reaches the shared widgets through the palette, so this library never
// depends on the shell that builds the theme. Which palette role carries which colour:
//   Window          surface                 WindowText / Text   on surface
//   Base            surface container low   Button              surface container high
//   Highlight       primary                 HighlightedText     on primary
//   Mid             outline, also used for the theme's line colour
//   ToolTipBase     inverse surface         ToolTipText         on inverse surface
//   PlaceholderText on surface variant (secondary text)
struct ThemeRoles {
    QColor surface;
    QColor onSurface;
    QColor surfaceContainerLow;
    QColor surfaceContainerHigh;
    QColor primary;
    QColor onPrimary;
    QColor outline;
    QColor line;
    QColor inverseSurface;
    QColor onInverseSurface;
    QColor secondaryText;
    QColor error;
    QColor onError;

    static ThemeRoles fromPalette(const QPalette &palette);
    static ThemeRoles of(const QWidget *widget);
};

// `color` with its alpha multiplied by `opacity`.
QColor withOpacity(QColor color, qreal opacity);

// Colours that tell a projector's state; they never follow the theme.
namespace status {
inline constexpr QRgb green = 0xFF4CAF50; // on, open, reachable
inline constexpr QRgb red = 0xFFF44336; // standby, closed, offline
inline constexpr QRgb amber = 0xFFFFC107; // unauthorized
inline constexpr QRgb orange = 0xFFFF9800; // errors, warnings
inline constexpr QRgb blue = 0xFF2196F3; // unprotected
inline constexpr QRgb grey = 0xFF9E9E9E; // offline count
inline constexpr QRgb blueGrey = 0xFF607D8B; // totals
} // namespace status

} // namespace widgets
