#include "admin/lock_activity_filter.h"

#include "admin/app_lock_notifier.h"
#include "core/clock.h"

#include <QMouseEvent>

namespace admin {

LockActivityFilter::LockActivityFilter(AppLockNotifier &lock, const core::Clock &clock, QObject *parent)
    : QObject(parent)
    , m_lock(lock)
    , m_clock(clock)
    , m_input(platform::subscribeAppEvents(
          { QEvent::KeyPress, QEvent::KeyRelease, QEvent::MouseButtonPress, QEvent::MouseButtonDblClick,
              QEvent::MouseMove, QEvent::Wheel, QEvent::TouchBegin, QEvent::TouchUpdate, QEvent::TabletPress },
          [this](QObject *, QEvent *event) {
              heard(event);
              return false; // every event goes on to its receiver
          }))
{
}

bool LockActivityFilter::isUserActivity(const QEvent *event)
{
    // The application hands a wheel turn on as a copy that no longer says it came from the
    // window system; the program itself makes none.
    if (event->type() == QEvent::Wheel)
        return true;
    if (!event->spontaneous())
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TabletPress:
        return true;
    case QEvent::MouseMove:
        return static_cast<const QMouseEvent *>(event)->buttons() != Qt::NoButton;
    default:
        return false;
    }
}

void LockActivityFilter::heard(const QEvent *event)
{
    if (!isUserActivity(event))
        return;
    const qint64 now = m_clock.monotonicMs();
    if (!m_lastPassedOn || now - *m_lastPassedOn >= throttleMs) {
        m_lastPassedOn = now;
        m_lock.recordActivity();
    }
}

} // namespace admin
