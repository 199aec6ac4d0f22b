#pragma once

#include "core/clock.h"

#include <QHash>
#include <QQueue>
#include <QString>

#include <chrono>

namespace automation {

// Drops a repeat of the same OSC address that arrives within the window of the last copy
// that was let through. Times come from the monotonic clock, so a step of the wall clock can
// neither mute an address nor let a burst through. Addresses older than the window are
// forgotten as new ones arrive, so the memory it holds is bounded by what arrives in one
// window, however many distinct addresses a sender invents.
class OscRepeatGuard {
public:
    static constexpr std::chrono::milliseconds defaultWindow { 50 };

    explicit OscRepeatGuard(const core::Clock &clock, std::chrono::milliseconds window = defaultWindow)
        : m_clock(clock)
        , m_window(window.count())
    {
    }

    // True when the address may go on; a dropped copy does not refresh its time.
    bool accept(const QString &address);
    void clear();

    qsizetype rememberedAddresses() const { return m_lastAccepted.size(); }

private:
    void forgetOlderThan(qint64 now);

    const core::Clock &m_clock;
    qint64 m_window;
    QHash<QString, qint64> m_lastAccepted;
    // Accepted addresses in the order they were accepted; times never decrease along it.
    QQueue<std::pair<qint64, QString>> m_order;
};

} // namespace automation
