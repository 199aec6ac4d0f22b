#include "widgets/status_count_label.h"

#include "widgets/icons.h"
#include "widgets/theme_roles.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

namespace widgets {

StatusCountLabel::StatusCountLabel(
    const QString &icon, const QColor &color, const QString &label, int count, double iconSize, QWidget *parent)
    : QWidget(parent)
    , m_icon(new QLabel(this))
    , m_label(new QLabel(label, this))
    , m_count(new QLabel(QString::number(count), this))
{
    const int size = qRound(iconSize);
    m_icon->setPixmap(iconPixmap(icon, color, size, devicePixelRatioF()));
    m_icon->setFixedSize(size, size);
    m_label->setTextFormat(Qt::PlainText);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    row->addSpacing(6);
    row->addWidget(m_label, 0, Qt::AlignVCenter);
    row->addSpacing(4);
    row->addWidget(m_count, 0, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    applyStyle();
}

void StatusCountLabel::setLabel(const QString &label)
{
    m_label->setText(label);
}

void StatusCountLabel::setCount(int count)
{
    m_count->setText(QString::number(count));
}

QString StatusCountLabel::labelText() const
{
    return m_label->text();
}

QString StatusCountLabel::countText() const
{
    return m_count->text();
}

void StatusCountLabel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        applyStyle();
    QWidget::changeEvent(event);
}

void StatusCountLabel::applyStyle()
{
    QFont small = font();
    small.setPixelSize(12);
    QFont bold = small;
    bold.setWeight(QFont::Bold);
    m_label->setFont(small);
    m_count->setFont(bold);
    QPalette p = m_label->palette();
    p.setColor(QPalette::WindowText, ThemeRoles::of(this).secondaryText);
    m_label->setPalette(p);
    m_count->setPalette(p);
}

} // namespace widgets
