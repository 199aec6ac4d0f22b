/*
 * Compares each address with the last accepted one; at the default window a repeat after 49 ms is
 * dropped, after 50 ms accepted.
 */
#include "automation/osc_repeat_guard.h"

namespace automation {

bool OscRepeatGuard::accept(const QString &address)
{
    const qint64 now = m_clock.monotonicMs();
    if (m_last && m_last->address == address && now - m_last->at < m_window)
        return false;
    m_last = Accepted { address, now };
    return true;
}

} // namespace automation
