/*
 * Makes small themed widgets for dialogs: a divider coloured from its parent's theme, and a label
 * that shows its text literally.
 */
#include "admin/ui/dialog_parts.h"

#include "shell/widgets/theme_roles.h"

#include <QFrame>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace admin {

QFrame *dividerLine(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(u"background: %1;"_s.arg(widgets::ThemeRoles::of(parent).line.name(QColor::HexArgb)));
    return line;
}

QLabel *plainLabel(QWidget *parent, int pixelSize, QFont::Weight weight)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    // A size of 0 or less keeps the label's inherited font size; setPixelSize() needs a positive
    // number.
    if (pixelSize > 0)
        font.setPixelSize(pixelSize);
    font.setWeight(weight);
    label->setFont(font);
    return label;
}

} // namespace admin
