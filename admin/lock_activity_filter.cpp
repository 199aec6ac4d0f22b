#include "admin/lock_activity_filter.h"

#include "admin/app_lock_notifier.h"
#include "core/clock.h"

#include <QCoreApplication>
#include <QMouseEvent>

namespace admin {

LockActivityFilter::LockActivityFilter(AppLockNotifier &lock, const core::Clock &clock, QObject *parent)
    : QObject(parent)
    , m_lock(lock)
    , m_clock(clock)
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

LockActivityFilter::~LockActivityFilter()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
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

bool LockActivityFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (isUserActivity(event)) {
        const qint64 now = m_clock.monotonicMs();
        if (!m_lastPassedOn || now - *m_lastPassedOn >= throttleMs) {
            m_lastPassedOn = now;
            m_lock.recordActivity();
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace admin
