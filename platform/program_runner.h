#pragma once

#include "platform/tool_commands.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

namespace platform {

class Race;

struct ProgramRun {
    bool started = false;
    // Valid when started: the exit code of a program that ended on its own, else -1.
    int exitCode = -1;
    QByteArray standardOutput;
    // From the start until the program ended.
    qint64 elapsedMs = 0;
};

// Runs system programs, with their arguments as a list, never through a shell. Tests give the
// probes one that answers from captured text or from a simulator.
class ProgramRunner {
public:
    virtual ~ProgramRunner() = default;
    virtual QCoro::Task<ProgramRun> run(ToolCommand command) = 0;
    // Ends every run at once, as not started, and refuses later ones. For a worker that stops.
    virtual void abort() { }
};

struct ProcessRunnerOptions {
    // Programs alive at once; the rest wait their turn.
    int maxRunning = 16;
    // A program that has not ended by then is killed: a hung one must not hold its turn for ever.
    std::chrono::milliseconds runLimit { 10000 };
    // Runs every command as this program with these leading arguments followed by the command's
    // program and arguments, e.g. a simulator that answers for ping and arp. Stand-in commands
    // run only through a launcher.
    std::optional<ToolCommand> launcher;
};

// Child processes on the calling thread's loop; one instance serves one thread and must outlive
// its runs (abort() ends them on the next turn of the loop).
class ProcessRunner final : public ProgramRunner {
public:
    explicit ProcessRunner(ProcessRunnerOptions options = {});
    ~ProcessRunner() override;

    QCoro::Task<ProgramRun> run(ToolCommand command) override;
    void abort() override;

    // The most programs that were alive at once so far; readable from any thread.
    int peakRunning() const { return m_peak.load(); }

private:
    QCoro::Task<bool> takeTurn();
    void endTurn();

    ProcessRunnerOptions m_options;
    int m_running = 0;
    std::atomic<int> m_peak { 0 };
    bool m_aborted = false;
    QList<Race *> m_queue;
    QList<Race *> m_live;
};

} // namespace platform
