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
    if (!ok)
        return -1;
    perf_event_attr attr {};
    attr.size = sizeof attr;
    attr.type = PERF_TYPE_TRACEPOINT;
    attr.config = config;
    attr.disabled = 1;
    attr.sample_period = 0;
    // This thread, on whichever CPU it runs.
    return int(::syscall(SYS_perf_event_open, &attr, 0, -1, -1, PERF_FLAG_FD_CLOEXEC));
}
#endif

} // namespace

ThreadCounts::ThreadCounts()
{
#ifdef __linux__
    m_syscallCounter = openSyscallCounter();
#endif
}

ThreadCounts::~ThreadCounts()
{
#ifdef __linux__
    if (m_syscallCounter >= 0)
        ::close(m_syscallCounter);
#endif
}

void ThreadCounts::start()
{
    m_allocationsAtStart = allocationsHere;
    countingHere = true;
#ifdef __linux__
    if (m_syscallCounter >= 0) {
        ::ioctl(m_syscallCounter, PERF_EVENT_IOC_RESET, 0);
        ::ioctl(m_syscallCounter, PERF_EVENT_IOC_ENABLE, 0);
    }
#endif
}

ThreadFigures ThreadCounts::stop()
{
    ThreadFigures figures;
#ifdef __linux__
    if (m_syscallCounter >= 0) {
        ::ioctl(m_syscallCounter, PERF_EVENT_IOC_DISABLE, 0);
        std::uint64_t count = 0;
        // The disable above entered the kernel while the counter ran: one call of its own.
        if (::read(m_syscallCounter, &count, sizeof count) == sizeof count)
            figures.syscalls = double(count) - 1;
    }
#endif
    countingHere = false;
#ifdef KESTRAVA_COUNTS_ALLOCATIONS
    figures.allocations = double(allocationsHere - m_allocationsAtStart);
#endif
    return figures;
}

} // namespace bench
