#pragma once

#include <atomic>
#include <thread>

namespace testing {

// Children of this process alive now, as the system counts them (every thread's children).
int liveChildProcesses();

// Counts this process's children over and over in a thread of its own, as `ps --ppid` in a loop
// would, and keeps the most it saw. Children that lived while it sampled are seen.
class ChildProcessSampler {
public:
    ChildProcessSampler();
    ~ChildProcessSampler();

    ChildProcessSampler(const ChildProcessSampler &) = delete;
    ChildProcessSampler &operator=(const ChildProcessSampler &) = delete;

    // Stops sampling and gives the most children seen at once.
    int stop();
    int most() const { return m_most.load(); }

private:
    std::atomic<bool> m_sampling { true };
    std::atomic<int> m_most { 0 };
    std::thread m_thread;
};

} // namespace testing
