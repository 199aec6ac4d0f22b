/*
 * Wakes or shuts down the selected computers, then watches until they reach the expected
 * connection state. Both commands walk a copy of the selection, send to one computer at a time,
 * log the result, mark the accepted ones in the list and hand just those to waitForComputerState.
 * That method probes them in rounds until they match or the time limit runs out. The object may be
 * destroyed while a coroutine is suspended, so code that goes on using members first checks a
 * QPointer after the wait.
 */
#include "computers/computer_list_notifier.h"
#include "core/clock.h"
#include "core/ipv4_number.h"
#include "platform/host_tools.h"

#include <QPointer>

#include <vector>

using namespace Qt::StringLiterals;

namespace computers {

QCoro::Task<void> ComputerListNotifier::wakeSelectedComputers()
{
    QPointer self = this;
    // The loop suspends while it sends, so it needs its own copy: a change of the selection
    // meanwhile neither disturbs the iteration nor adds computers to this command.
    const QList<core::ComputerNode> selected = selectedComputers();
    QList<core::ComputerNode> waiting;
    for (const core::ComputerNode &node : selected) {
        if (node.connectionStatus == core::ComputerConnectionStatus::online) {
            log(core::LogSeverity::info, core::LogEventType::command, { u"logWakeSkipOnline"_s, {} }, &node);
            continue;
        }
        WakeSendResult outcome;
        if (m_services.network)
            outcome = co_await m_services.network->sendWakeOnLan(node.macAddress, node.ipAddress);
        if (!self)
            co_return;
        // A failed target is only a warning. Whether the computer counts as woken is decided by
        // outcome.sent alone.
        for (const WakeTargetFailure &failure : std::as_const(outcome.failedTargets)) {
            log(core::LogSeverity::warning, core::LogEventType::command,
                { u"logWakeTargetFailed"_s, { { u"target"_s, failure.target }, { u"error"_s, failure.error } } }, &node);
        }
        const bool sent = outcome.sent;
        log(sent ? core::LogSeverity::info : core::LogSeverity::error, core::LogEventType::command,
            { sent ? u"logWakeSent"_s : u"logWakeFailed"_s, {} }, &node);
        if (!sent)
            continue;
        // The change is applied to the entry as it stands now, not to the copy taken before the
        // send, so edits made during the wait are kept.
        updateWhere(node.id, [](const core::ComputerNode &current) {
            return current.withConnectionStatus(core::ComputerConnectionStatus::booting)
                .withPowerStatus(core::ComputerPowerStatus::unknown);
        });
        // The copy still carries the old status. That does no harm, because waitForComputerState
        // uses its id to look up the current entry.
        waiting.append(node);
    }
    if (waiting.isEmpty())
        co_return;
    co_await waitForComputerState(
        waiting, [](const core::ComputerNode &node) { return node.connectionStatus == core::ComputerConnectionStatus::online; },
        m_services.timings.wakeWaitPause, m_services.timings.wakeWaitLimit, u"logWakeTimeout"_s);
}

QCoro::Task<void> ComputerListNotifier::shutdownSelectedComputers()
{
    QPointer self = this;
    const QList<core::ComputerNode> selected = selectedComputers();
    QList<core::ComputerNode> waiting;
    for (const core::ComputerNode &node : selected) {
        // Computers that are not online are passed over without a log entry, unlike the ones a
        // wake skips.
        if (node.connectionStatus != core::ComputerConnectionStatus::online)
            continue;
        const bool accepted = co_await shutdownRemote(node.ipAddress);
        if (!self)
            co_return;
        log(accepted ? core::LogSeverity::info : core::LogSeverity::error, core::LogEventType::command,
            { accepted ? u"logShutdownSent"_s : u"logShutdownFailed"_s, {} }, &node);
        if (!accepted)
            continue;
        updateWhere(node.id, [](const core::ComputerNode &current) {
            return current.withConnectionStatus(core::ComputerConnectionStatus::shuttingDown)
                .withPowerStatus(core::ComputerPowerStatus::unknown);
        });
        waiting.append(node);
    }
    if (waiting.isEmpty())
        co_return;
    co_await waitForComputerState(
        waiting, [](const core::ComputerNode &node) { return node.connectionStatus == core::ComputerConnectionStatus::offline; },
        m_services.timings.shutdownWaitPause, m_services.timings.shutdownWaitLimit, u"logShutdownTimeout"_s);
}

QCoro::Task<bool> ComputerListNotifier::shutdownRemote(QString ipAddress)
{
    // The address becomes an argument of a system program: only a dotted IPv4 address goes.
    const auto address = core::parseIpv4ToInt(ipAddress);
    // A local share of the tools keeps them alive until the remote call returns, even if this
    // object goes first. A missing tool set or an unreadable address gives false, which the caller
    // logs as a failed shutdown.
    std::shared_ptr<platform::HostTools> tools = m_services.hostTools;
    if (!address || !tools)
        co_return false;
    co_return co_await tools->shutdownRemote(*address);
}

QCoro::Task<void> ComputerListNotifier::waitForComputerState(QList<core::ComputerNode> computers,
    std::function<bool(const core::ComputerNode &)> wanted, std::chrono::milliseconds pause, std::chrono::milliseconds limit,
    QString timeoutKey)
{
    QPointer self = this;
    // The limit is checked between rounds only. With a limit of 10 s, a pause of 4 s and instant
    // probes, rounds start at 0, 4 and 8 s, and the check at 12 s ends the wait.
    const qint64 started = monotonicMs();
    QList<core::ComputerNode> waiting = computers;
    while (!waiting.isEmpty() && monotonicMs() - started < limit.count()) {
        if (closing())
            co_return;
        // A task starts running when it is created, so the whole round is probed side by side and
        // lasts as long as its slowest probe.
        std::vector<QCoro::Task<bool>> probes;
        for (const core::ComputerNode &node : std::as_const(waiting))
            probes.push_back(probeComputer(node));
        for (auto &probe : probes)
            co_await std::move(probe);
        if (!self)
            co_return;
        // The probes' own return values are ignored; the list entry decides. A computer no longer
        // in the list never matches and stays until the limit.
        waiting.removeIf([&](const core::ComputerNode &node) {
            const auto current = computer(node.id);
            return current && wanted(*current);
        });
        if (!waiting.isEmpty()) {
            co_await sleep(pause);
            if (!self)
                co_return;
        }
    }
    // Closing may begin during the last pause; the computers left over are then not reported as
    // timed out.
    if (closing())
        co_return;
    for (const core::ComputerNode &node : std::as_const(waiting)) {
        // A computer removed meanwhile gets no entry, and a renamed one is logged under its
        // current name.
        if (const auto current = computer(node.id)) {
            log(core::LogSeverity::warning, core::LogEventType::connectivity, { timeoutKey, { { u"name"_s, current->name } } },
                &*current);
        }
    }
}

} // namespace computers
