#include "automation/osc_repeat_guard.h"

namespace automation {

bool OscRepeatGuard::accept(const QString &address)
{
    const qint64 now = m_clock.monotonicMs();
    forgetOlderThan(now);
    const auto seen = m_lastAccepted.constFind(address);
    if (seen != m_lastAccepted.cend() && now - *seen < m_window)
        return false;
    m_lastAccepted.insert(address, now);
    m_order.enqueue({ now, address });
    return true;
}

void OscRepeatGuard::clear()
{
    m_lastAccepted.clear();
    m_order.clear();
}

void OscRepeatGuard::forgetOlderThan(qint64 now)
{
    while (!m_order.isEmpty() && now - m_order.head().first >= m_window) {
        const auto [time, address] = m_order.dequeue();
        // A later acceptance of the same address has its own place further back.
        const auto seen = m_lastAccepted.constFind(address);
        if (seen != m_lastAccepted.cend() && *seen == time)
            m_lastAccepted.erase(seen);
    }
}

} // namespace automation
