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
    // Valid when started: the exit code of a program that ended on its own, else -1 (killed at
    // its time limit or for writing more than the output limit).
    int exitCode = -1;
    // At most the runner's output limit.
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
    // Programs alive at once; the rest wait their turn. For a runner with turns of its own.
    int maxRunning = 16;
    // A program that has not ended by then is killed: a hung one must not hold its turn for ever.
    std::chrono::milliseconds runLimit { 10000 };
    // Bytes of standard output kept. A program that writes more is read no further and killed:
    // a neighbour table is some tens of kilobytes, a ping answer a few hundred bytes.
    qsizetype outputLimit = 1024 * 1024;
    // Runs every command as this program with these leading arguments followed by the command's
    // program and arguments, e.g. a simulator that answers for ping and arp. Stand-in commands
    // run only through a launcher.
    std::optional<ToolCommand> launcher;
};

// Turns to have a program alive, shared by the runners of one thread: at most `maxRunning` at
// once, the rest wait in the order they asked. Used on that thread only; the counts may be read
// from anywhere.
class ProcessTurns {
public:
    explicit ProcessTurns(int maxRunning);

    int maxRunning() const { return m_max; }
    int running() const { return m_running.load(); }
    // The most programs that were alive at once so far.
    int peakRunning() const { return m_peak.load(); }

    // The outcome a waiting turn's race finishes with when the turn is given to it.
    static constexpr int granted = 100;

    // True when a turn was free and is now taken; otherwise `waiter` is queued and finished
    // with `granted` when its turn comes.
    bool tryTake(Race &waiter);
    // A queued waiter that no longer waits.
    void withdraw(Race &waiter);
    // A turn ends; the next waiter gets it at once, so the count never dips between them.
    void release();

private:
    int m_max;
    std::atomic<int> m_running { 0 };
    std::atomic<int> m_peak { 0 };
    QList<Race *> m_queue;
};

// Child processes on the calling thread's loop; one instance serves one thread and must outlive
// its runs (abort() ends them on the next turn of the loop).
class ProcessRunner final : public ProgramRunner {
public:
    explicit ProcessRunner(ProcessRunnerOptions options = {});
    // Takes its turns from `turns`, which other runners of this thread may share.
    ProcessRunner(ProcessRunnerOptions options, std::shared_ptr<ProcessTurns> turns);
    ~ProcessRunner() override;

    QCoro::Task<ProgramRun> run(ToolCommand command) override;
    void abort() override;

    // The most programs that were alive at once so far, by everyone sharing the turns; readable
    // from any thread.
    int peakRunning() const { return m_turns->peakRunning(); }

private:
    QCoro::Task<bool> takeTurn();

    ProcessRunnerOptions m_options;
    std::shared_ptr<ProcessTurns> m_turns;
    bool m_aborted = false;
    QList<Race *> m_waiting;
    QList<Race *> m_live;
};

} // namespace platform
