#pragma once

#include "platform/child_processes.h"
#include "platform/program_runner.h"
#include "platform/tool_commands.h"

#include <QCoro/QCoroTask>
#include <QMap>
#include <QString>

#include <memory>
#include <optional>

namespace platform {

// Ping, the neighbour (ARP) table and the remote shut-down, each through this system's program
// (or the one a test points the runner at). Nothing here fails: a program that is missing,
// fails or says nothing useful is "no answer".
class HostTools {
public:
    HostTools(ToolFlavour flavour, std::unique_ptr<ProgramRunner> runner);

    ToolFlavour flavour() const { return m_flavour; }
    ProgramRunner &runner() { return *m_runner; }

    // Milliseconds of the target's own echo reply (the run time of ping when the output gives
    // none), or -1.
    QCoro::Task<int> pingLatency(quint32 address, int timeoutMs);
    // The MAC address the neighbour table holds for the address.
    QCoro::Task<std::optional<QString>> arpLookupMac(quint32 address);
    QCoro::Task<QMap<QString, QString>> readArpTable();
    // Needs administrator rights; callers ignore a false.
    QCoro::Task<bool> clearArpCache();
    // True when the shut-down command was accepted (exit code 0).
    QCoro::Task<bool> shutdownRemote(quint32 address);

    // See ProgramRunner::abort.
    void abort() { m_runner->abort(); }

private:
    ToolFlavour m_flavour;
    std::unique_ptr<ProgramRunner> m_runner;
};

// For trying the window without computers: ping, the neighbour table and the shut-down answered
// by the computer simulator whose program KESTRAVA_COMPUTER_SIM names and whose control address
// (host:port) KESTRAVA_COMPUTER_SIM_CONTROL gives; none unless both are set.
std::optional<ToolCommand> simulatorLauncherFromEnvironment();

// This system's programs (or the simulator's, see above), run by the program's child processes.
std::unique_ptr<HostTools> systemHostTools(ChildProcesses &processes);

} // namespace platform
