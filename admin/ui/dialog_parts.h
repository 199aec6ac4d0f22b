#pragma once

#include <QFont>

class QFrame;
class QLabel;
class QWidget;

namespace admin {

// A one-pixel line in the theme's line colour.
QFrame *dividerLine(QWidget *parent);

// A label for plain text (never read as markup) in the given size and weight.
QLabel *plainLabel(QWidget *parent, int pixelSize = 0, QFont::Weight weight = QFont::Normal);

} // namespace admin
