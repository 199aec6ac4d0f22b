#pragma once

#include <QCoro/QCoroTask>
#include <QMetaObject>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <coroutine>
#include <utility>

namespace platform {

// The first of several events that race to end one wait (connected, failed, timed out,
// stopped); later ones are ignored. One coroutine awaits it and resumes on a later turn of
// the loop, never inside the signal that decided the race, so it may destroy the socket or
// process whose signal that was.
class Race final : public QObject {
public:
    using QObject::QObject;

    bool isFinished() const { return m_finished; }
    int outcome() const { return m_outcome; }

    void finish(int outcome)
    {
        if (m_finished)
            return;
        m_finished = true;
        m_outcome = outcome;
        if (m_waiter)
            QMetaObject::invokeMethod(this, [this] { std::exchange(m_waiter, {}).resume(); }, Qt::QueuedConnection);
    }

    struct Awaiter {
        Race &race;
        bool await_ready() const noexcept { return race.m_finished; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { race.m_waiter = handle; }
        int await_resume() const noexcept { return race.m_outcome; }
    };
    Awaiter operator co_await() { return { *this }; }

private:
    std::coroutine_handle<> m_waiter;
    bool m_finished = false;
    int m_outcome = 0;
};

// Resumes after the duration on a later turn of the calling thread's loop.
inline QCoro::Task<void> pauseFor(std::chrono::milliseconds duration)
{
    Race race;
    QTimer::singleShot(duration, &race, [&race] { race.finish(1); });
    co_await race;
}

} // namespace platform
