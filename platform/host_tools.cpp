/*
 * Runs network tools through one ProgramRunner and turns their output into values. Each query
 * builds its command for m_flavour, waits for the run, and parses the output only if succeeded()
 * agrees. A failed run gives -1, nothing, an empty map or false, so callers cannot tell a failed
 * program from an empty answer.
 */
#include "platform/host_tools.h"

namespace platform {

namespace {

QString outputText(const ProgramRun &run)
{
    // Windows' console programs write in the OEM code page; for the wordings read here (English,
    // Chinese) it is the same as the local 8-bit one.
    return QString::fromLocal8Bit(run.standardOutput);
}

// The exit code means nothing for a program that never started, hence both checks.
bool succeeded(const ProgramRun &run)
{
    return run.started && run.exitCode == 0;
}

} // namespace

std::optional<ToolCommand> simulatorLauncherFromEnvironment()
{
    const QString program = qEnvironmentVariable("KESTRAVA_COMPUTER_SIM");
    const QString control = qEnvironmentVariable("KESTRAVA_COMPUTER_SIM_CONTROL").trimmed();
    // Both variables are needed; a control value of blanks counts as missing.
    if (program.isEmpty() || control.isEmpty())
        return std::nullopt;
    return ToolCommand { program, { QStringLiteral("tool"), QStringLiteral("--control"), control } };
}

HostTools::HostTools(ToolFlavour flavour, std::unique_ptr<ProgramRunner> runner)
    : m_flavour(flavour)
    , m_runner(std::move(runner))
{
}

QCoro::Task<int> HostTools::pingLatency(quint32 address, int timeoutMs)
{
    const ProgramRun run = co_await m_runner->run(pingCommand(m_flavour, address, timeoutMs));
    if (!succeeded(run))
        co_return -1;
    // Exit code 0 is not enough: the output must also hold an answer for this address. m_flavour
    // is read after the wait, so this object must outlive the run.
    const auto answer = pingAnswer(m_flavour, outputText(run), address);
    if (!answer)
        co_return -1;
    // An answer without a time falls back to the duration of the whole run: 12 ms elapsed gives
    // 12.
    co_return answer->latencyMs.value_or(int(run.elapsedMs));
}

QCoro::Task<std::optional<QString>> HostTools::arpLookupMac(quint32 address)
{
    const ProgramRun run = co_await m_runner->run(arpLookupCommand(m_flavour, address));
    if (!succeeded(run))
        co_return std::nullopt;
    co_return firstMacAddress(outputText(run));
}

QCoro::Task<QMap<QString, QString>> HostTools::readArpTable()
{
    const ProgramRun run = co_await m_runner->run(arpTableCommand(m_flavour));
    if (!succeeded(run))
        co_return QMap<QString, QString> {};
    co_return parseArpTable(m_flavour, outputText(run));
}

QCoro::Task<bool> HostTools::clearArpCache()
{
    co_return succeeded(co_await m_runner->run(clearArpCacheCommand(m_flavour)));
}

// True means that the command exited with 0, not that the computer is already off.
QCoro::Task<bool> HostTools::shutdownRemote(quint32 address)
{
    co_return succeeded(co_await m_runner->run(remoteShutdownCommand(m_flavour, address)));
}

std::unique_ptr<HostTools> systemHostTools(ChildProcesses &processes)
{
    return std::make_unique<HostTools>(systemToolFlavour(), processes.runner(simulatorLauncherFromEnvironment()));
}

} // namespace platform
