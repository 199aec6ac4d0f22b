#pragma once

// Shared by the benchmarks: how late a steady timer on the UI loop fires while the loop runs
// the work being measured, and the most CPU the thread used between two ticks (how long our own
// work held the loop).

#include "bench/common/machine_load.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <vector>

#ifdef Q_OS_UNIX
#include <time.h>
#endif

namespace bench {

inline qint64 threadCpuNs()
{
#ifdef Q_OS_UNIX
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
#else
    return 0;
#endif
}

struct Lateness {
    double p50Ms = 0;
    double p99Ms = 0;
    double worstMs = 0;
    double worstOwnWorkMs = 0;
    // How long the thread waited, runnable, for a CPU around the latest tick (when watched).
    double waitAtWorstMs = 0;
};

// Samples gather over every start/stop period until clear().
class LatenessProbe {
public:
    explicit LatenessProbe(int tickMs = 1)
        : m_tickMs(tickMs)
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(tickMs);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            const qint64 cpu = threadCpuNs();
            const qint64 wait = m_watchRunQueue ? runQueueWaitNs() : 0;
            if (m_last >= 0) {
                const qint64 late = std::max<qint64>(0, now - m_last - qint64(m_tickMs) * 1'000'000);
                if (m_late.empty() || late > m_worstLateNs) {
                    m_worstLateNs = late;
                    m_waitAtWorstNs = wait - m_lastWait;
                }
                m_late.push_back(late);
                m_worstCpuNs = std::max(m_worstCpuNs, cpu - m_lastCpu);
            }
            m_last = now;
            m_lastCpu = cpu;
            m_lastWait = wait;
        });
    }

    void start()
    {
        m_last = -1;
        m_clock.start();
        m_timer.start();
    }
    void stop() { m_timer.stop(); }
    void clear()
    {
        m_late.clear();
        m_worstCpuNs = 0;
        m_worstLateNs = 0;
        m_waitAtWorstNs = 0;
    }
    // Reads, at every tick, how long the thread waited for a CPU (a file read per tick).
    void setWatchRunQueue(bool watch) { m_watchRunQueue = watch; }

    Lateness result() const
    {
        Lateness result;
        if (m_late.empty())
            return result;
        std::vector<qint64> sorted = m_late;
        std::sort(sorted.begin(), sorted.end());
        const auto at = [&](double q) { return double(sorted.at(std::size_t(q * double(sorted.size() - 1)))) / 1e6; };
        result.p50Ms = at(0.5);
        result.p99Ms = at(0.99);
        result.worstMs = double(sorted.back()) / 1e6;
        result.worstOwnWorkMs = double(m_worstCpuNs) / 1e6;
        result.waitAtWorstMs = double(m_waitAtWorstNs) / 1e6;
        return result;
    }

private:
    int m_tickMs;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = -1;
    qint64 m_lastCpu = 0;
    qint64 m_worstCpuNs = 0;
    qint64 m_lastWait = 0;
    qint64 m_worstLateNs = 0;
    qint64 m_waitAtWorstNs = 0;
    bool m_watchRunQueue = false;
    std::vector<qint64> m_late;
};

inline QString figures(const Lateness &l)
{
    const auto ms = [](double v) { return QString::number(v, 'f', 2); };
    return QStringLiteral("p50 %1 ms, p99 %2 ms, worst %3 ms; worst own work between ticks %4 ms")
        .arg(ms(l.p50Ms), ms(l.p99Ms), ms(l.worstMs), ms(l.worstOwnWorkMs));
}

// Runs the loop for `ms` with nothing else to do.
inline void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The lateness of the idle loop: the floor the figures under load are read against. The probe
// is left cleared.
inline Lateness idleLateness(LatenessProbe &probe, int ms)
{
    probe.start();
    spin(ms);
    probe.stop();
    const Lateness idle = probe.result();
    probe.clear();
    return idle;
}

} // namespace bench
