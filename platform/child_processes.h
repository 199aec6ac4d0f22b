#pragma once

#include "platform/program_runner.h"

#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace platform {

namespace detail {
struct ProcessLane;
class ChildProcessRunner;
}

// Every program the application starts to probe, scan and shut down computers, with one budget
// for the whole program: at most `maxRunning` of them alive at once, whoever asks. They start
// in a thread of their own, begun with the first program: a start holds its thread for the
// fork and exec, tens of milliseconds on a busy machine, so the threads that time connections
// never start one.
//
// Made with std::make_shared; every runner it gives out keeps it, and its thread, alive.
class ChildProcesses final : public std::enable_shared_from_this<ChildProcesses> {
public:
    // Makes, inside the processes' thread, the runner behind one user's runner. Tests give one
    // that stands in for the system's programs.
    using MakeRunner
        = std::function<std::unique_ptr<ProgramRunner>(const ProcessRunnerOptions &options, std::shared_ptr<ProcessTurns> turns)>;

    explicit ChildProcesses(ProcessRunnerOptions options = {}, MakeRunner make = {});
    ~ChildProcesses();

    ChildProcesses(const ChildProcesses &) = delete;
    ChildProcesses &operator=(const ChildProcesses &) = delete;

    // A runner for one user, to be used on one thread with an event loop. Its programs run in
    // the processes' thread, in turn with everybody's; `launcher` as in ProcessRunnerOptions.
    // Its abort() ends only its own programs.
    std::unique_ptr<ProgramRunner> runner(std::optional<ToolCommand> launcher = std::nullopt);

    int maxRunning() const { return m_turns->maxRunning(); }
    // Programs alive now, and the most that were alive at once so far.
    int running() const { return m_turns->running(); }
    int peakRunning() const { return m_turns->peakRunning(); }

private:
    friend class detail::ChildProcessRunner;

    QObject *context();
    void dropWhenIdle(detail::ProcessLane *lane);

    ProcessRunnerOptions m_options;
    MakeRunner m_make;
    std::shared_ptr<ProcessTurns> m_turns;
    std::once_flag m_startOnce;
    std::atomic<bool> m_started { false };
    QThread m_thread;
    std::unique_ptr<QObject> m_context; // lives in m_thread
    // In the processes' thread only.
    int m_lanes = 0;
    bool m_closing = false;
};

} // namespace platform
