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
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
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

// The CPU the calling thread spent in the kernel so far (Linux), or 0.
inline qint64 threadSystemNs()
{
#ifdef RUSAGE_THREAD
    rusage usage {};
    getrusage(RUSAGE_THREAD, &usage);
    return qint64(usage.ru_stime.tv_sec) * 1'000'000'000 + qint64(usage.ru_stime.tv_usec) * 1000;
#else
    return 0;
#endif
}

struct Lateness {
    double p50Ms = 0;
    double p99Ms = 0;
    double worstMs = 0;
    double worstOwnWorkMs = 0;
    // Of that, what the thread spent in the kernel (when watched).
    double worstOwnWorkSystemMs = 0;
    // How long the thread waited, runnable, for a CPU around the latest tick (when watched).
    double waitAtWorstMs = 0;
};

// A turn of the loop that took more of the thread's CPU than the probe was told to keep: where it
// lies on the thread's CPU clock (threadCpuNs()), and its share in the kernel (when watched).
struct LongTurn {
    qint64 fromCpuNs = 0;
    qint64 toCpuNs = 0;
    double systemMs = 0;

    double ms() const { return double(toCpuNs - fromCpuNs) / 1e6; }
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
            const qint64 system = m_watchSystem ? threadSystemNs() : 0;
            if (m_last >= 0) {
                const qint64 late = std::max<qint64>(0, now - m_last - qint64(m_tickMs) * 1'000'000);
                if (m_late.empty() || late > m_worstLateNs) {
                    m_worstLateNs = late;
                    m_waitAtWorstNs = wait - m_lastWait;
                }
                m_late.push_back(late);
                if (m_longTurnNs > 0 && cpu - m_lastCpu > m_longTurnNs)
                    m_longTurns.push_back({ m_lastCpu, cpu, double(system - m_lastSystem) / 1e6 });
                m_ownWork.push_back(cpu - m_lastCpu);
                if (cpu - m_lastCpu > m_worstCpuNs) {
                    m_worstCpuNs = cpu - m_lastCpu;
                    m_worstSystemNs = system - m_lastSystem;
                }
            }
            m_last = now;
            m_lastCpu = cpu;
            m_lastWait = wait;
            m_lastSystem = system;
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
        m_ownWork.clear();
        m_worstCpuNs = 0;
        m_worstSystemNs = 0;
        m_worstLateNs = 0;
        m_waitAtWorstNs = 0;
        m_longTurns.clear();
    }
    // Reads, at every tick, how long the thread waited for a CPU (a file read per tick).
    void setWatchRunQueue(bool watch) { m_watchRunQueue = watch; }
    // Reads, at every tick, the thread's CPU in the kernel (a system call per tick).
    void setWatchSystem(bool watch) { m_watchSystem = watch; }
    // Keeps every turn that takes more than this much of the thread's CPU (none when 0).
    void setLongTurnMs(double ms) { m_longTurnNs = qint64(ms * 1e6); }
    const std::vector<LongTurn> &longTurns() const { return m_longTurns; }

    // How many times the thread's own work between two ticks passed `ms`: the turns that long.
    int ownWorkOver(double ms) const
    {
        return int(std::count_if(
            m_ownWork.begin(), m_ownWork.end(), [ms](qint64 ns) { return double(ns) / 1e6 > ms; }));
    }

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
        result.worstOwnWorkSystemMs = double(m_worstSystemNs) / 1e6;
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
    qint64 m_worstSystemNs = 0;
    qint64 m_lastSystem = 0;
    qint64 m_lastWait = 0;
    qint64 m_worstLateNs = 0;
    qint64 m_waitAtWorstNs = 0;
    bool m_watchRunQueue = false;
    bool m_watchSystem = false;
    std::vector<qint64> m_late;
    qint64 m_longTurnNs = 0;
    std::vector<LongTurn> m_longTurns;
    std::vector<qint64> m_ownWork;
};

inline QString figures(const Lateness &l)
{
    const auto ms = [](double v) { return QString::number(v, 'f', 2); };
    return QStringLiteral("p50 %1 ms, p99 %2 ms, worst %3 ms; worst own work between ticks %4 ms")
        .arg(ms(l.p50Ms), ms(l.p99Ms), ms(l.worstMs), ms(l.worstOwnWorkMs));
}

// A thread of the same process that does the same small piece of work over and over (about
// 0.5 ms of arithmetic, then a 0.5 ms sleep) and reads its own CPU clock around each piece: the
// most CPU one piece was charged is what the machine adds to work that did not grow. A virtual
// machine whose host takes its processor away without reporting steal charges that time to
// whichever thread was running; a turn of the UI loop no longer than this was not shown to be
// the program's own work.
class FixedWorkWitness {
public:
    FixedWorkWitness()
        : m_thread([this] {
            // How many rounds make about 0.5 ms here, when nothing interferes (the least of a few tries).
            qint64 fastest = -1;
            for (int i = 0; i < 20; ++i) {
                const qint64 start = threadCpuNs();
                work(calibrationRounds);
                const qint64 spent = threadCpuNs() - start;
                fastest = fastest < 0 ? spent : std::min(fastest, spent);
            }
            const qint64 rounds = std::max<qint64>(1, calibrationRounds * 500'000 / std::max<qint64>(1, fastest));
            m_pieceNs = fastest * rounds / calibrationRounds;
            while (!m_stop.load(std::memory_order_relaxed)) {
                const qint64 start = threadCpuNs();
                work(rounds);
                const qint64 spent = threadCpuNs() - start;
                qint64 worst = m_worstNs.load(std::memory_order_relaxed);
                while (spent > worst && !m_worstNs.compare_exchange_weak(worst, spent)) { }
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
        })
    {
    }
    ~FixedWorkWitness()
    {
        m_stop = true;
        m_thread.join();
    }
    FixedWorkWitness(const FixedWorkWitness &) = delete;
    FixedWorkWitness &operator=(const FixedWorkWitness &) = delete;

    void clear() { m_worstNs = 0; }
    // What one piece costs when nothing interferes, and the most it was charged since clear().
    double pieceMs() const { return double(m_pieceNs.load()) / 1e6; }
    double worstPieceMs() const { return double(m_worstNs.load()) / 1e6; }

private:
    static constexpr qint64 calibrationRounds = 100'000;

    static void work(qint64 rounds)
    {
        quint64 x = 1;
        for (qint64 i = 0; i < rounds; ++i)
            x = x * 6364136223846793005ULL + 1442695040888963407ULL;
        m_sink.store(x, std::memory_order_relaxed);
    }

    static inline std::atomic<quint64> m_sink { 0 };
    std::atomic<bool> m_stop { false };
    std::atomic<qint64> m_worstNs { 0 };
    std::atomic<qint64> m_pieceNs { 0 };
    std::thread m_thread;
};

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
