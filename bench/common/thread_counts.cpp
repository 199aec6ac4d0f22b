#include "bench/common/thread_counts.h"

#include <QFile>

#include <cstddef>
#include <cstdint>

#ifdef __linux__
#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace {

thread_local bool countingHere = false;
thread_local long allocationsHere = 0;

inline void countOne()
{
    if (countingHere)
        ++allocationsHere;
}

} // namespace

#if defined(__linux__) && defined(__GLIBC__)
// The program's allocator entry points, so that the libraries it loads are counted too.
extern "C" {
void *__libc_malloc(std::size_t size);
void *__libc_calloc(std::size_t count, std::size_t size);
void *__libc_realloc(void *pointer, std::size_t size);

void *malloc(std::size_t size)
{
    countOne();
    return __libc_malloc(size);
}
void *calloc(std::size_t count, std::size_t size)
{
    countOne();
    return __libc_calloc(count, size);
}
void *realloc(void *pointer, std::size_t size)
{
    countOne();
    return __libc_realloc(pointer, size);
}
}
#define KESTRAVA_COUNTS_ALLOCATIONS 1
#endif

namespace bench {

namespace {

#ifdef __linux__
// A counter of this thread, on whichever CPU it runs, made disabled; -1 when it cannot be had.
int openCounter(std::uint32_t type, std::uint64_t config)
{
    perf_event_attr attr {};
    attr.size = sizeof attr;
    attr.type = type;
    attr.config = config;
    attr.disabled = 1;
    attr.sample_period = 0;
    attr.exclude_kernel = 1;
    attr.exclude_hv = 1;
    if (type == PERF_TYPE_TRACEPOINT)
        attr.exclude_kernel = 0; // system calls are entered in the kernel
    return int(::syscall(SYS_perf_event_open, &attr, 0, -1, -1, PERF_FLAG_FD_CLOEXEC));
}

void startCounter(int counter)
{
    if (counter >= 0) {
        ::ioctl(counter, PERF_EVENT_IOC_RESET, 0);
        ::ioctl(counter, PERF_EVENT_IOC_ENABLE, 0);
    }
}

// What the counter counted since it started, less `own` (what stopping it cost); -1 without one.
double stopCounter(int counter, double own)
{
    if (counter < 0)
        return -1;
    ::ioctl(counter, PERF_EVENT_IOC_DISABLE, 0);
    std::uint64_t count = 0;
    return ::read(counter, &count, sizeof count) == sizeof count ? double(count) - own : -1;
}

int openSyscallCounter()
{
    QFile id(QStringLiteral("/sys/kernel/tracing/events/raw_syscalls/sys_enter/id"));
    if (!id.open(QIODevice::ReadOnly)) {
        id.setFileName(QStringLiteral("/sys/kernel/debug/tracing/events/raw_syscalls/sys_enter/id"));
        if (!id.open(QIODevice::ReadOnly))
            return -1;
    }
    bool ok = false;
    const qulonglong config = id.readAll().trimmed().toULongLong(&ok);
    return ok ? openCounter(PERF_TYPE_TRACEPOINT, config) : -1;
}
#endif

} // namespace

ThreadCounts::ThreadCounts()
{
#ifdef __linux__
    m_syscallCounter = openSyscallCounter();
    m_instructionCounter = openCounter(PERF_TYPE_HARDWARE, PERF_COUNT_HW_INSTRUCTIONS);
#endif
}

ThreadCounts::~ThreadCounts()
{
#ifdef __linux__
    for (const int counter : { m_syscallCounter, m_instructionCounter }) {
        if (counter >= 0)
            ::close(counter);
    }
#endif
}

void ThreadCounts::start()
{
    m_allocationsAtStart = allocationsHere;
    countingHere = true;
#ifdef __linux__
    // The system calls that start and stop the instruction counter fall outside the other's count.
    startCounter(m_instructionCounter);
    startCounter(m_syscallCounter);
#endif
}

ThreadFigures ThreadCounts::stop()
{
    ThreadFigures figures;
#ifdef __linux__
    // Its own stop entered the kernel while the counter ran: one call of its own.
    figures.syscalls = stopCounter(m_syscallCounter, 1);
    figures.instructions = stopCounter(m_instructionCounter, 0);
#endif
    countingHere = false;
#ifdef KESTRAVA_COUNTS_ALLOCATIONS
    figures.allocations = double(allocationsHere - m_allocationsAtStart);
#endif
    return figures;
}

} // namespace bench
