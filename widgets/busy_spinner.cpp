/*
 * A repeating timer advances the start angle and asks for a repaint, which draws the arc from that
 * angle. Hiding stops the timer but keeps the angle, so the next show resumes there.
 */
#include "widgets/busy_spinner.h"

#include "widgets/theme_roles.h"

#include <QPainter>

namespace widgets {

namespace {
constexpr int stroke = 2;
constexpr int stepMs = 33;
constexpr int stepDegrees = 20;
constexpr int arcDegrees = 270;
} // namespace

BusySpinner::BusySpinner(int side, QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(side, side);
    m_timer.setInterval(stepMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // The angle wraps from 340 to 0, so 18 steps make a turn in about 0.6 s.
        m_angle = (m_angle + stepDegrees) % 360;
        update();
    });
}

void BusySpinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ThemeRoles::of(this).primary, stroke, Qt::SolidLine, Qt::RoundCap));
    const QRectF arc(stroke / 2.0, stroke / 2.0, width() - stroke, height() - stroke);
    // drawArc counts sixteenths of a degree anticlockwise; the negated start makes the arc turn
    // clockwise.
    painter.drawArc(arc, -m_angle * 16, arcDegrees * 16);
}

void BusySpinner::showEvent(QShowEvent *event)
{
    m_timer.start();
    QWidget::showEvent(event);
}

void BusySpinner::hideEvent(QHideEvent *event)
{
    m_timer.stop();
    QWidget::hideEvent(event);
}

} // namespace widgets
