#pragma once

#include "platform/app_event_hub.h"

#include <QObject>

#include <optional>

class QEvent;

namespace core {
class Clock;
}

namespace admin {

class AppLockNotifier;

// Hears the operator's input anywhere in the application for the idle lock: key events, a
// button going down, a drag, a wheel turn. A mouse that merely moves is no activity. The lock
// hears of it at most once a second. Every event goes on to its receiver.
class LockActivityFilter : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 throttleMs = 1000;

    // Listens to the application's input; leaves with the object.
    LockActivityFilter(AppLockNotifier &lock, const core::Clock &clock, QObject *parent = nullptr);

    // Input that the operator made (not a synthesised event) and that counts as activity.
    static bool isUserActivity(const QEvent *event);

private:
    void heard(const QEvent *event);

    AppLockNotifier &m_lock;
    const core::Clock &m_clock;
    std::optional<qint64> m_lastPassedOn;
    platform::AppEventSubscription m_input;
};

} // namespace admin
