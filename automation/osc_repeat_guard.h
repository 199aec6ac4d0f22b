#pragma once

#include "core/clock.h"

#include <QString>

#include <chrono>
#include <optional>

namespace automation {

// Drops a copy of the address let through last when it arrives within the window of that copy:
// a controller or a network that doubles a message. A copy of an address that is no longer the
// last one let through is a new cue (close, open, close a few milliseconds apart), and goes on,
// so cues are neither lost nor reordered. Times come from the monotonic clock, so a step of the
// wall clock can neither mute an address nor let a burst through. Only the last address is kept,
// however many distinct addresses a sender invents.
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
    void clear() { m_last.reset(); }

private:
    struct Accepted {
        QString address;
        qint64 at = 0;
    };

    const core::Clock &m_clock;
    qint64 m_window;
    std::optional<Accepted> m_last;
};

} // namespace automation
