/*
 * Shows an icon or a dot, a label and a bold count in one line, or without the label when compact.
 * The setters skip values that change nothing, except for the colour, and ask for a new layout
 * only where the width may change. sizeHint() and paintEvent() use the same fonts and gaps, so a
 * change to one has to be made in the other as well.
 */
#include "widgets/status_count_label.h"

#include "widgets/dialog_kit.h"
#include "widgets/icons.h"
#include "widgets/theme_roles.h"

#include <QEvent>
#include <QPainter>

namespace widgets {

namespace {
constexpr int iconGap = 6;
constexpr int countGap = 4;
constexpr qreal smallFactor = 0.86;
} // namespace

StatusCountLabel::StatusCountLabel(const QString &icon, const QColor &color, int iconSize, QWidget *parent)
    : QWidget(parent)
    , m_icon(icon)
    , m_color(color)
    , m_iconSize(iconSize)
{
    // The width is held at the size hint, so whatever changes the hint must call updateGeometry()
    // or the text is drawn in the old width.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
}

void StatusCountLabel::setLabel(const QString &label)
{
    if (label == m_label)
        return;
    m_label = label;
    // The tooltip depends on both the label and the compact state, so both setters renew it; it
    // stands in for the label only while that is hidden.
    setToolTip(m_compact ? m_label : QString());
    updateGeometry();
    update();
}

void StatusCountLabel::setCompact(bool compact)
{
    if (compact == m_compact)
        return;
    m_compact = compact;
    setToolTip(m_compact ? m_label : QString());
    updateGeometry();
    update();
}

void StatusCountLabel::setCount(int count)
{
    if (count == m_count)
        return;
    // Only the number of characters is compared, which spares the layout on most updates: 9 to 10
    // asks for a new width, 10 to 11 just repaints.
    const bool wider = QString::number(count).size() != QString::number(m_count).size();
    m_count = count;
    if (wider)
        updateGeometry();
    update();
}

void StatusCountLabel::setColor(const QColor &color)
{
    m_color = color;
    update();
}

QFont StatusCountLabel::labelFont() const
{
    return withRelativeSize(font(), font(), smallFactor);
}

QFont StatusCountLabel::countFont() const
{
    QFont bold = labelFont();
    bold.setWeight(QFont::Bold);
    return bold;
}

// With an icon of 12, a label of 40 and a count of 8 px: 12 + 6 + 44 + 8 + 1 = 71, or 27 when
// compact.
int StatusCountLabel::widthFor(bool compact) const
{
    const int label = compact ? 0 : QFontMetrics(labelFont()).horizontalAdvance(m_label) + countGap;
    return m_iconSize + iconGap + label + QFontMetrics(countFont()).horizontalAdvance(QString::number(m_count)) + 1;
}

QSize StatusCountLabel::sizeHint() const
{
    const QFontMetrics label(labelFont());
    const QFontMetrics count(countFont());
    return { widthFor(m_compact), std::max({ m_iconSize, label.height(), count.height() }) };
}

void StatusCountLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto roles = ThemeRoles::of(this);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const qreal centre = height() / 2.0;
    // Lays the three parts out from the leading edge, mirrored right to left.
    qreal lead = 0;
    // Each call takes the next stretch, so the calls must follow the reading order. Right to left
    // in a width of 71, an icon of 12 lands at 59, a label of 40 at 13 and a count of 9 at 0.
    const auto place = [&](qreal width) {
        const qreal x = rtl ? this->width() - lead - width : lead;
        lead += width;
        return x;
    };
    const QRectF icon(place(m_iconSize), centre - m_iconSize / 2.0, m_iconSize, m_iconSize);
    // Without an icon name a filled circle of the same size takes its place.
    if (m_icon.isEmpty()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        painter.drawEllipse(icon);
    } else {
        paintIcon(painter, icon, m_icon, m_color);
    }
    lead += iconGap;
    painter.setPen(roles.secondaryText);
    if (!m_compact) {
        painter.setFont(labelFont());
        const int labelWidth = QFontMetrics(labelFont()).horizontalAdvance(m_label);
        painter.drawText(QRectF(place(labelWidth), 0, labelWidth, height()), Qt::AlignCenter, m_label);
        lead += countGap;
    }
    painter.setFont(countFont());
    const QString count = QString::number(m_count);
    const int countWidth = QFontMetrics(countFont()).horizontalAdvance(count) + 1;
    painter.drawText(QRectF(place(countWidth), 0, countWidth, height()), Qt::AlignCenter, count);
}

void StatusCountLabel::changeEvent(QEvent *event)
{
    // Both fonts derive from the widget's own, so a new font changes the size hint.
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    QWidget::changeEvent(event);
}

} // namespace widgets
