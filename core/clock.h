#pragma once

#include <QDateTime>
#include <QElapsedTimer>

namespace core {

// Where the program reads the time. Stores take it injected so tests can set it.
class Clock {
public:
    virtual ~Clock() = default;

    // Local wall time: event-log stamps, scheduled tasks.
    virtual QDateTime now() const = 0;
    // Milliseconds on a clock that never jumps: debounces, lockouts.
    virtual qint64 monotonicMs() const = 0;
};

class SystemClock final : public Clock {
public:
    SystemClock() { m_started.start(); }

    QDateTime now() const override { return QDateTime::currentDateTime(); }
    qint64 monotonicMs() const override { return m_started.elapsed(); }

private:
    QElapsedTimer m_started;
};

} // namespace core
