/*
 * Draws a rounded bar holding two buttons and a percentage label. A click works out the next step
 * from the value last given to `setZoom` and only emits it; the label moves once the receiver
 * calls `setZoom` in turn. The background colour is read at each paint, while the icons are
 * rebuilt when the palette changes.
 */
#include "widgets/zoom_control.h"

#include "widgets/icons.h"
#include "widgets/theme_roles.h"
#include "widgets/zoom_math.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace widgets {

namespace {
constexpr int controlHeight = 40;
constexpr int iconSize = 20;
constexpr qreal radius = 20;
} // namespace

ZoomControl::ZoomControl(QWidget *parent)
    : QWidget(parent)
    , m_out(new QToolButton(this))
    , m_in(new QToolButton(this))
    , m_percent(new QLabel(this))
{
    setFixedHeight(controlHeight);
    // Leaves the corners outside the rounded background see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(0);
    for (auto *button : { m_out, m_in }) {
        button->setAutoRaise(true);
        button->setIconSize(QSize(iconSize, iconSize));
        button->setCursor(Qt::PointingHandCursor);
    }
    m_percent->setContentsMargins(8, 0, 8, 0);
    m_percent->setAlignment(Qt::AlignCenter);
    row->addWidget(m_out);
    row->addWidget(m_percent);
    row->addWidget(m_in);

    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor(0, 0, 0, 26));
    shadow->setOffset(0, 2);
    shadow->setBlurRadius(4);
    setGraphicsEffect(shadow);

    // From 1.0 this requests 0.9; at the minimum of 0.5 the step to 0.4 is clamped back to 0.5.
    connect(m_out, &QToolButton::clicked, this, [this] { Q_EMIT changed(steppedZoom(m_zoom, -ZoomLimits::step)); });
    connect(m_in, &QToolButton::clicked, this, [this] { Q_EMIT changed(steppedZoom(m_zoom, ZoomLimits::step)); });
    refreshIcons();
    setZoom(1.0);
}

void ZoomControl::setZoom(double zoom)
{
    // Stored before the label is set, because `percentText()` reads it. No signal is emitted, so a
    // receiver of `changed` can call this without a loop.
    m_zoom = zoom;
    m_percent->setText(percentText());
}

QString ZoomControl::percentText() const
{
    return QString::number(zoomPercent(m_zoom)) + u'%';
}

void ZoomControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ThemeRoles::of(this).surfaceContainerHigh);
    // The radius is half the fixed height of 40, which makes the ends full semicircles.
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
}

void ZoomControl::changeEvent(QEvent *event)
{
    // The icons get their colour when built, so a repaint alone would keep the old one.
    if (event->type() == QEvent::PaletteChange)
        refreshIcons();
    QWidget::changeEvent(event);
}

void ZoomControl::refreshIcons()
{
    const QColor color = ThemeRoles::of(this).onSurface;
    m_out->setIcon(tintedIcon(u"zoom_out"_s, color, iconSize));
    m_in->setIcon(tintedIcon(u"zoom_in"_s, color, iconSize));
}

} // namespace widgets
