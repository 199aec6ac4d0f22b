#pragma once

// Counts of what a stretch of work cost the thread that ran it, figures that do not drift with
// the machine's load: the system calls it entered (the kernel's raw_syscalls:sys_enter
// tracepoint, counted for this thread alone) and the allocations it made (malloc, calloc and
// realloc of a program that links thread_counts.cpp, counted for the threads that ask), and the
// instructions it ran in user space (the processor's counter, for this thread alone). Each is -1
// where it cannot be counted (a kernel without the tracepoint, a machine without the counter, or
// no permission to read them).

namespace bench {

struct ThreadFigures {
    double syscalls = -1;
    double allocations = -1;
    double instructions = -1;

    ThreadFigures per(double count) const
    {
        const auto each = [count](double value) { return value < 0 ? -1 : value / count; };
        return { each(syscalls), each(allocations), each(instructions) };
    }
};

// Counts for the thread that makes it, between start() and stop(); one stretch at a time.
class ThreadCounts {
public:
    ThreadCounts();
    ~ThreadCounts();
    ThreadCounts(const ThreadCounts &) = delete;
    ThreadCounts &operator=(const ThreadCounts &) = delete;

    void start();
    ThreadFigures stop();

private:
    int m_syscallCounter = -1;
    int m_instructionCounter = -1;
    long m_allocationsAtStart = 0;
};

} // namespace bench
