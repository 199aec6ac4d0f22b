#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

#include <functional>

class QPainter;
class QRectF;

namespace widgets {

// Our line icons, tinted to one colour. `name` is the file name without ".svg" in
// assets/icons ("power", "eye", "lock", ...). Rendered pixmaps are cached by name,
// colour, size and device pixel ratio, so painting the same icon again costs a blit.
QPixmap iconPixmap(const QString &name, const QColor &color, int logicalSize, qreal devicePixelRatio = 1.0);

// Draws the icon into `target` at the painter's device pixel ratio.
void paintIcon(QPainter &painter, const QRectF &target, const QString &name, const QColor &color);

// A QIcon for buttons and menu entries, in one colour, at most `logicalSize` across. It is rendered
// when asked for, at the size and device pixel ratio of the screen it is shown on.
QIcon tintedIcon(const QString &name, const QColor &color, int logicalSize = 16);

// The same, in the colour `color` gives when it is painted (a palette's, that may change meanwhile).
QIcon tintedIcon(const QString &name, std::function<QColor()> color, int logicalSize = 16);

// A filled circle `side` pixels across in the ARGB colour `argb` (a group's colour in a list).
QIcon colourDotIcon(QRgb argb, int side);

} // namespace widgets
