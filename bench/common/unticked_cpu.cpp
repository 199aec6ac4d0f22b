/*
 * A timer on the CPU clock of the constructing thread sends that thread a real-time signal, and
 * the handler writes the thread's CPU time into a static ring. The queries copy the newer part of
 * the ring, take the median spacing as the tick, and pass both to untickedNs, which adds up the
 * CPU time in overlong gaps. Ring, counter and saved signal action are static, so a new watcher
 * starts by setting the counter back to zero.
 */
#include "bench/common/unticked_cpu.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <vector>

#ifdef __linux__
#include <csignal>
#include <ctime>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace bench {

namespace {

// The watched thread's CPU time at its latest expiries, the oldest overwritten.
constexpr std::size_t keptExpiries = std::size_t(1) << 16;
qint64 expiryCpuNs[keptExpiries];
std::atomic<quint64> expiries { 0 };

#ifdef __linux__
constexpr qint64 expiryNs = 1'000'000;

qint64 threadCpuNow()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

void noteExpiry(int)
{
    const quint64 count = expiries.load(std::memory_order_relaxed);
    expiryCpuNs[count % keptExpiries] = threadCpuNow();
    // Stored after the slot is written, so that a reader who sees the new count also sees the time
    // that belongs to it.
    expiries.store(count + 1, std::memory_order_release);
}

// A function because SIGRTMIN is a run-time value in glibc, not a constant.
int expirySignal()
{
    return SIGRTMIN + 2;
}

struct sigaction previousAction;
#endif

// The expiries still kept, oldest first.
std::vector<qint64> keptCpuTimes()
{
    const quint64 count = expiries.load(std::memory_order_acquire);
    // Leaves room for the expiries that may come while they are copied.
    const quint64 first = count > keptExpiries / 2 ? count - keptExpiries / 2 : 0;
    std::vector<qint64> times;
    times.reserve(std::size_t(count - first));
    for (quint64 i = first; i < count; ++i)
        times.push_back(expiryCpuNs[i % keptExpiries]);
    return times;
}

// The median, which a few long gaps do not move: spacings of 4, 4, 4 and 40 ms give 4. With fewer
// than two expiries there is no spacing, and the 0 makes untickedNs return 0.
qint64 usualSpacingNs(const std::vector<qint64> &times)
{
    if (times.size() < 2)
        return 0;
    std::vector<qint64> spacings;
    spacings.reserve(times.size() - 1);
    for (std::size_t i = 1; i < times.size(); ++i)
        spacings.push_back(times[i] - times[i - 1]);
    std::nth_element(spacings.begin(), spacings.begin() + std::ptrdiff_t(spacings.size() / 2), spacings.end());
    return spacings[spacings.size() / 2];
}

} // namespace

UntickedCpu::UntickedCpu()
{
#ifdef __linux__
    expiries = 0;
    struct sigaction action {};
    action.sa_handler = noteExpiry;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    if (sigaction(expirySignal(), &action, &previousAction) != 0)
        return;
    sigevent event {};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = expirySignal();
    // Directs the signal to this very thread, since the handler reads the CPU clock of whichever
    // thread it runs on.
    event._sigev_un._tid = pid_t(::syscall(SYS_gettid));
    timer_t timer {};
    if (timer_create(CLOCK_THREAD_CPUTIME_ID, &event, &timer) != 0) {
        sigaction(expirySignal(), &previousAction, nullptr);
        return;
    }
    const itimerspec every { { 0, expiryNs }, { 0, expiryNs } };
    if (timer_settime(timer, 0, &every, nullptr) != 0) {
        timer_delete(timer);
        sigaction(expirySignal(), &previousAction, nullptr);
        return;
    }
    m_timer = timer;
    m_watching = true;
#endif
}

UntickedCpu::~UntickedCpu()
{
#ifdef __linux__
    if (m_watching) {
        // The timer goes first: an expiry arriving under a restored default action would end the
        // process.
        timer_delete(timer_t(m_timer));
        sigaction(expirySignal(), &previousAction, nullptr);
    }
#endif
}

double UntickedCpu::tickMs() const
{
    return double(usualSpacingNs(keptCpuTimes())) / 1e6;
}

double UntickedCpu::untickedMs(qint64 fromCpuNs, qint64 toCpuNs) const
{
    const std::vector<qint64> times = keptCpuTimes();
    return double(untickedNs(times, usualSpacingNs(times), fromCpuNs, toCpuNs)) / 1e6;
}

qint64 untickedNs(const std::vector<qint64> &expiryCpuNs, qint64 tickNs, qint64 fromCpuNs, qint64 toCpuNs)
{
    if (tickNs <= 0)
        return 0;
    qint64 unticked = 0;
    for (std::size_t i = 1; i < expiryCpuNs.size(); ++i) {
        const qint64 from = expiryCpuNs[i - 1];
        const qint64 to = expiryCpuNs[i];
        // With a tick of 4 ms, expiries at 100 and 140 ms and a range of 110 to 200 ms, the gap of
        // 40 exceeds 8 and adds 140 - max(104, 110) = 30 ms.
        if (to <= fromCpuNs || to - from <= 2 * tickNs)
            continue;
        if (from >= toCpuNs)
            break;
        // A tick's worth of the stretch would have run anyway.
        unticked += std::max<qint64>(0, std::min(to, toCpuNs) - std::max(from + tickNs, fromCpuNs));
    }
    return unticked;
}

} // namespace bench
