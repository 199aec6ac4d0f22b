/*
 * Callers announce a change with changing(), which either lets it paint at once and restarts the
 * clock, or turns the widgets' updates off until a one-shot timer runs resume().
 */
#include "widgets/repaint_pacer.h"

#include <QTimer>

namespace widgets {

RepaintPacer::RepaintPacer(QList<QWidget *> widgets, std::chrono::milliseconds pause, QObject *parent)
    : QObject(parent)
    , m_pause(pause)
    , m_resume(new QTimer(this))
{
    for (QWidget *widget : widgets)
        m_widgets.append(widget);
    m_resume->setSingleShot(true);
    connect(m_resume, &QTimer::timeout, this, &RepaintPacer::resume);
}

void RepaintPacer::changing()
{
    if (m_held)
        return;
    if (!m_sinceShown.isValid() || m_sinceShown.elapsed() >= m_pause.count()) {
        m_sinceShown.start();
        return;
    }
    // Updates asked for meanwhile are dropped; turning them on again repaints each widget whole.
    m_held = true;
    for (const QPointer<QWidget> &widget : std::as_const(m_widgets)) {
        if (widget)
            widget->setUpdatesEnabled(false);
    }
    // Only the rest of the pause is waited: with a pause of 100 ms and 30 ms gone since the last
    // showing, 70 ms. The clamp keeps the interval from going negative if the pause runs out
    // meanwhile.
    m_resume->start(std::chrono::milliseconds(std::max<qint64>(0, m_pause.count() - m_sinceShown.elapsed())));
}

void RepaintPacer::resume()
{
    m_held = false;
    for (const QPointer<QWidget> &widget : std::as_const(m_widgets)) {
        if (widget)
            widget->setUpdatesEnabled(true);
    }
    m_sinceShown.start();
}

} // namespace widgets
