#include "platform/program_runner.h"

#include "platform/race.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace platform {

namespace {

enum Outcome { finished = 1, failedToStart, aborted, granted };

} // namespace

ProcessRunner::ProcessRunner(ProcessRunnerOptions options)
    : m_options(std::move(options))
{
}

ProcessRunner::~ProcessRunner() = default;

QCoro::Task<bool> ProcessRunner::takeTurn()
{
    if (m_aborted)
        co_return false;
    if (m_running < m_options.maxRunning) {
        ++m_running;
    } else {
        Race turn;
        m_queue.append(&turn);
        const int outcome = co_await turn;
        if (outcome != granted)
            co_return false;
    }
    if (m_running > m_peak.load())
        m_peak.store(m_running);
    co_return true;
}

void ProcessRunner::endTurn()
{
    // The turn passes straight to the next in line, so the count never dips between them.
    if (!m_queue.isEmpty())
        m_queue.takeFirst()->finish(granted);
    else
        --m_running;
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
            arguments = m_options.launcher->arguments + QStringList { command.program } + command.arguments;
            program = m_options.launcher->program;
        }
        QProcess process;
        process.setProgram(program);
        process.setArguments(arguments);
        process.setStandardInputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        Race race;
        m_live.append(&race);
        QObject::connect(&process, &QProcess::finished, &race, [&race] { race.finish(finished); });
        QObject::connect(&process, &QProcess::errorOccurred, &race, [&race](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                race.finish(failedToStart);
        });
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &process, [&process] { process.kill(); });
        QElapsedTimer clock;
        clock.start();
        process.start();
        limit.start(m_options.runLimit);
        const int outcome = co_await race;
        m_live.removeOne(&race);
        result.elapsedMs = clock.elapsed();
        if (outcome == finished) {
            result.started = true;
            result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
            result.standardOutput = process.readAllStandardOutput();
        }
        // Leaving the scope kills a program still running and reaps it.
    }
    endTurn();
    co_return result;
}

void ProcessRunner::abort()
{
    m_aborted = true;
    for (Race *waiting : std::exchange(m_queue, {}))
        waiting->finish(aborted);
    for (Race *running : std::as_const(m_live))
        running->finish(aborted);
}

} // namespace platform
