#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

class QPainter;
class QRectF;

namespace widgets {

// Our line icons, tinted to one colour. `name` is the file name without ".svg" in
// assets/icons ("power", "eye", "lock", ...). Rendered pixmaps are cached by name,
// colour, size and device pixel ratio, so painting the same icon again costs a blit.
QPixmap iconPixmap(const QString &name, const QColor &color, int logicalSize, qreal devicePixelRatio = 1.0);

// Draws the icon into `target` at the painter's device pixel ratio.
void paintIcon(QPainter &painter, const QRectF &target, const QString &name, const QColor &color);

// A QIcon for buttons and menu entries, in one colour.
QIcon tintedIcon(const QString &name, const QColor &color, int logicalSize = 16);

} // namespace widgets
