/*
 * Paints a QLabel's text cut to the contents width, working the cut out from text() each time, so
 * painting and isElided() agree.
 */
#include "widgets/elided_label.h"

#include "widgets/elided_text.h"

#include <QPainter>
#include <QStyle>

namespace widgets {

ElidedLabel::ElidedLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    // Ignored makes the layout disregard the text's width when it shares out the row.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

QSize ElidedLabel::minimumSizeHint() const
{
    // Room for the ellipsis alone, as QLabel's own minimum would grow with the text.
    return { fontMetrics().horizontalAdvance(QStringLiteral("…")), QLabel::minimumSizeHint().height() };
}

bool ElidedLabel::isElided() const
{
    return shownText() != text();
}

QString ElidedLabel::shownText() const
{
    return elidedLine(fontMetrics(), text(), contentsRect().width());
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const Qt::Alignment aligned = QStyle::visualAlignment(layoutDirection(), alignment());
    style()->drawItemText(&painter, contentsRect(), int(aligned) | ownDirection(text()), palette(), isEnabled(),
        shownText(), foregroundRole());
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    setToolTip(isElided() ? text() : QString());
}

} // namespace widgets
