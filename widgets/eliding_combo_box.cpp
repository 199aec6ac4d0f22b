#include "widgets/eliding_combo_box.h"

#include "widgets/elided_text.h"

#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace widgets {

ElidingComboBox::ElidingComboBox(QWidget *parent)
    : QComboBox(parent)
{
}

int ElidingComboBox::textRoom() const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    const int icon = option.currentIcon.isNull() ? 0 : option.iconSize.width() + 4;
    // The label is drawn a pixel in from either side of the field.
    return field.width() - icon - 2;
}

QString ElidingComboBox::shownText() const
{
    const QString text = currentText();
    const QString shown = elidedLine(fontMetrics(), text, textRoom());
    if (shown == text)
        return text;
    // An isolate lays the cut text out in its own direction, its "…" at its own end, whatever
    // the window's direction.
    return QChar(0x2068) + shown + QChar(0x2069);
}

void ElidingComboBox::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    if (currentIndex() < 0 && !placeholderText().isEmpty()) {
        option.palette.setBrush(QPalette::ButtonText, option.palette.placeholderText());
        option.currentText = placeholderText();
    } else if (!isEditable()) {
        option.currentText = shownText();
    }
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

} // namespace widgets
