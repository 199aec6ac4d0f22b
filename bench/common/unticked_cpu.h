#pragma once

// Which part of a thread's CPU time no timer tick of its processor saw. The kernel charges a
// thread the time its clock shows, and looks at the thread's CPU timers at each tick of the
// processor it runs on, every few milliseconds. A host that takes the virtual processor away and
// does not report it as steal leaves the clock running and the ticks stopped: the thread comes
// back charged the whole stretch, and its timer expires one tick late. A timer on the thread's
// CPU clock that expires every millisecond and notes the thread's CPU time at each expiry finds
// those stretches: far more CPU time between two expiries than the usual spacing of the ticks,
// while the thread ran. Work of the thread's own, however long, is ticked through.
//
// One watcher at a time, for the thread that makes it (Linux; elsewhere it sees nothing).

#include <QtGlobal>

#include <vector>

namespace bench {

class UntickedCpu {
public:
    UntickedCpu();
    ~UntickedCpu();
    UntickedCpu(const UntickedCpu &) = delete;
    UntickedCpu &operator=(const UntickedCpu &) = delete;

    bool isWatching() const { return m_watching; }
    // The usual CPU time between two expiries seen so far (the processor's tick), in ms.
    double tickMs() const;
    // Of the watched thread's CPU time between two readings of its clock (threadCpuNs()), what
    // ran unticked beyond the usual spacing of the ticks, in ms. Ask on the watched thread.
    double untickedMs(qint64 fromCpuNs, qint64 toCpuNs) const;

private:
    void *m_timer = nullptr;
    bool m_watching = false;
};

// Of the CPU time from fromCpuNs to toCpuNs, what lies in stretches between two expiries (the
// thread's CPU times at them, oldest first) longer than two ticks, less the tick's worth each
// would have run anyway.
qint64 untickedNs(const std::vector<qint64> &expiryCpuNs, qint64 tickNs, qint64 fromCpuNs, qint64 toCpuNs);

} // namespace bench
