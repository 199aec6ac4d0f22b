#pragma once

#include "core/clock.h"

namespace testing {

// A clock that moves only when the test says so.
class FakeClock final : public core::Clock {
public:
    explicit FakeClock(QDateTime now = QDateTime(QDate(2026, 3, 1), QTime(12, 0)))
        : m_now(std::move(now))
    {
    }

    QDateTime now() const override { return m_now; }
    qint64 monotonicMs() const override { return m_monotonicMs; }

    void setNow(QDateTime now) { m_now = std::move(now); }
    // Moves both clocks forward.
    void advance(qint64 ms)
    {
        m_now = m_now.addMSecs(ms);
        m_monotonicMs += ms;
    }

private:
    QDateTime m_now;
    qint64 m_monotonicMs = 0;
};

} // namespace testing
