/*
 * Runs commands as child processes for coroutines of one thread. A run first obtains a turn, then
 * starts its process and waits on a Race that the program's end, a failed start, too much output
 * or abort() can finish. The time limit has no outcome of its own: its timer kills the process,
 * whose end then finishes the race. Every turn taken must be released exactly once, or the runners
 * sharing the turns would slowly run out of them.
 */
#include "platform/program_runner.h"

#include "platform/child_environment.h"
#include "platform/race.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace platform {

namespace {

// A waiting turn's race ends with either `aborted` (3) or ProcessTurns::granted (100), so these
// values must stay clear of that one.
enum Outcome { finished = 1, failedToStart, aborted, flooded };

// A killed program is gone within moments; the wait only bounds a system that misbehaves.
constexpr std::chrono::milliseconds reapLimit { 2000 };

} // namespace

// At least one turn, since with none every caller would queue and nobody would ever release.
ProcessTurns::ProcessTurns(int maxRunning)
    : m_max(std::max(1, maxRunning))
{
}

// The queue holds a bare pointer, so the waiter must stay alive until it is granted or withdrawn.
bool ProcessTurns::tryTake(Race &waiter)
{
    if (m_running.load() >= m_max) {
        m_queue.append(&waiter);
        return false;
    }
    const int now = ++m_running;
    // A separate load and store will do because one thread alone changes the counts.
    if (now > m_peak.load())
        m_peak.store(now);
    return true;
}

void ProcessTurns::withdraw(Race &waiter)
{
    m_queue.removeOne(&waiter);
}

void ProcessTurns::release()
{
    // With 16 running and one waiting the count stays at 16; with an empty queue it falls to 15.
    if (!m_queue.isEmpty())
        m_queue.takeFirst()->finish(granted);
    else
        --m_running;
}

ProcessRunner::ProcessRunner(ProcessRunnerOptions options)
    : ProcessRunner(options, std::make_shared<ProcessTurns>(options.maxRunning))
{
}

ProcessRunner::ProcessRunner(ProcessRunnerOptions options, std::shared_ptr<ProcessTurns> turns)
    : m_options(std::move(options))
    , m_turns(std::move(turns))
{
}

ProcessRunner::~ProcessRunner() = default;

QCoro::Task<bool> ProcessRunner::takeTurn()
{
    if (m_aborted)
        co_return false;
    Race turn;
    if (m_turns->tryTake(turn))
        co_return true;
    m_waiting.append(&turn);
    const int outcome = co_await turn;
    // The race lives in this coroutine's frame, so its pointer must leave the list before the
    // frame goes.
    m_waiting.removeOne(&turn);
    if (outcome != ProcessTurns::granted)
        co_return false;
    if (m_aborted) {
        // Given the turn just before the abort: it goes on to the next in line.
        m_turns->release();
        co_return false;
    }
    co_return true;
}

QCoro::Task<ProgramRun> ProcessRunner::run(ToolCommand command)
{
    ProgramRun result;
    if (command.standIn && !m_options.launcher) {
        qInfo().noquote() << u"kestrava: %1 is not available on this system; nothing was run."_s.arg(command.program);
        co_return result;
    }
    if (!co_await takeTurn())
        co_return result;
    {
        QString program = command.program;
        QStringList arguments = command.arguments;
        if (m_options.launcher) {
            // A launcher "sim -x" turns the command "ping -n 1" into "sim -x ping -n 1".
            arguments = m_options.launcher->arguments + QStringList { command.program } + command.arguments;
            program = m_options.launcher->program;
        }
        QProcess process;
        process.setProgram(program);
        process.setArguments(arguments);
        process.setProcessEnvironment(childProcessEnvironment());
        process.setStandardInputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        Race race;
        m_live.append(&race);
        // Read as it comes, so that what is held never grows past the limit; one byte more tells
        // a flood from an output that just fits.
        const qsizetype limit = std::max<qsizetype>(0, m_options.outputLimit);
        QByteArray output;
        bool overflowed = false;
        const auto take = [&] {
            while (!overflowed && process.bytesAvailable() > 0) {
                // With a limit of 10 and 8 bytes held, at most 3 more are read. A total of 11 is
                // cut to 10 and counts as a flood, while exactly 10 does not.
                output += process.read(std::min<qint64>(process.bytesAvailable(), limit + 1 - output.size()));
                if (output.size() > limit) {
                    output.truncate(limit);
                    overflowed = true;
                }
            }
        };
        QObject::connect(&process, &QProcess::readyReadStandardOutput, &race, [&] {
            take();
            if (overflowed)
                race.finish(flooded);
        });
        QObject::connect(&process, &QProcess::finished, &race, [&race] { race.finish(finished); });
        QObject::connect(&process, &QProcess::errorOccurred, &race, [&race](QProcess::ProcessError error) {
            // Other errors, such as the crash a kill is reported as, do not end the wait; the
            // finished signal does. A program that failed to start sends none.
            if (error == QProcess::FailedToStart)
                race.finish(failedToStart);
        });
        QTimer limitTimer;
        limitTimer.setSingleShot(true);
        QObject::connect(&limitTimer, &QTimer::timeout, &process, [&process] { process.kill(); });
        QElapsedTimer clock;
        clock.start();
        // Started after the connections are made, as a failure may be reported before start()
        // returns.
        process.start();
        limitTimer.start(m_options.runLimit);
        const int outcome = co_await race;
        m_live.removeOne(&race);
        result.elapsedMs = clock.elapsed();
        if (outcome == finished || outcome == flooded) {
            // Collects what is still buffered. This can itself reveal a flood after a normal end,
            // so the exit code depends on `overflowed` and not on the outcome.
            take();
            result.started = true;
            result.exitCode = !overflowed && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
            result.standardOutput = std::move(output);
            if (overflowed) {
                qInfo().noquote() << u"kestrava: %1 wrote more than %2 bytes; it was stopped and its answer not used."_s.arg(
                    command.program, QString::number(limit));
            }
        }
        if (process.state() != QProcess::NotRunning) {
            // Stopped early (aborted, or flooding): killed and reaped here.
            process.kill();
            process.waitForFinished(int(reapLimit.count()));
        }
    }
    // Released after the block above has destroyed the process, so the next program does not get
    // the turn while this run still owns one.
    m_turns->release();
    co_return result;
}

void ProcessRunner::abort()
{
    // Set first, so that a run resuming later with a turn already granted sees it and passes the
    // turn on. Both loops need finish() not to resume a run on the spot, because a resumed run
    // removes itself from the list being walked.
    m_aborted = true;
    for (Race *waiting : std::as_const(m_waiting)) {
        // Withdrawn before it is finished, or release() could later hand a turn to a waiter that
        // has given up.
        m_turns->withdraw(*waiting);
        waiting->finish(aborted);
    }
    for (Race *running : std::as_const(m_live))
        running->finish(aborted);
}

} // namespace platform
