#pragma once

// What else the machine was doing while a benchmark ran: the load average, the share of CPU time
// the hypervisor took from this virtual machine (steal), and how long this thread waited,
// runnable, for a CPU (run-queue wait). A figure that looks slow beside a large run-queue wait
// or steal was the machine's, not the program's.

#include <QFile>
#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <malloc.h>
#endif
#include <QString>
#include <QThread>

namespace bench {

// The load average over 1, 5 and 15 minutes, as the kernel gives it.
inline QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    const QList<QByteArray> fields = file.readAll().simplified().split(' ');
    return QString::fromLatin1(fields.mid(0, 3).join(" / "));
}

// Time the thread spent waiting runnable for a CPU, in ns (0 where the kernel does not say).
inline qint64 runQueueWaitNs()
{
    QFile file(QStringLiteral("/proc/thread-self/schedstat"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.readAll().simplified().split(' ').value(1).toLongLong();
}

// The machine's CPU counters: all time and stolen time, in clock ticks.
struct CpuTicks {
    qint64 total = 0;
    qint64 steal = 0;
};

inline CpuTicks cpuTicks()
{
    QFile file(QStringLiteral("/proc/stat"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QList<QByteArray> fields = file.readLine().simplified().split(' ');
    CpuTicks ticks;
    for (qsizetype i = 1; i < fields.size(); ++i)
        ticks.total += fields.at(i).toLongLong();
    ticks.steal = fields.value(8).toLongLong();
    return ticks;
}

// Steal and load over a stretch of a run: started on construction, read by text().
class MachineLoad {
public:
    MachineLoad()
        : m_start(cpuTicks())
        , m_wait(runQueueWaitNs())
    {
    }

    QString text() const
    {
        const CpuTicks now = cpuTicks();
        const qint64 total = now.total - m_start.total;
        const double steal = total > 0 ? 100.0 * double(now.steal - m_start.steal) / double(total) : 0;
        return QStringLiteral("machine load %1 (1/5/15 min, %2 CPUs); steal %3 %; this thread waited %4 ms for a CPU")
            .arg(loadAverage())
            .arg(QThread::idealThreadCount())
            .arg(steal, 0, 'f', 1)
            .arg(double(runQueueWaitNs() - m_wait) / 1e6, 0, 'f', 0);
    }

private:
    CpuTicks m_start;
    qint64 m_wait;
};

// A memory figure of this process's status ("VmRSS:", "VmHWM:") in MB.
inline double statusMb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const qsizetype length = qsizetype(qstrlen(field));
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(length).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return 0;
}

// Resident memory of this process in MB.
inline double residentMb()
{
    return statusMb("VmRSS:");
}

// The most resident memory of this process in MB since it started, or since resetPeakResident().
inline double peakResidentMb()
{
    return statusMb("VmHWM:");
}

// Starts the count of the most resident memory over, from what is resident now (Linux).
inline void resetPeakResident()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// The bytes the allocator has handed out and not had back, in MB: what the program holds, beside
// the resident figure, which also counts freed memory the allocator keeps for later.
inline double heapInUseMb()
{
#if defined(Q_OS_LINUX) && defined(__GLIBC__)
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024 * 1024);
#else
    return 0;
#endif
}

} // namespace bench
