#include "computers/computer_list_notifier.h"
#include "core/clock.h"
#include "platform/race.h"

#include <QPointer>
#include <QSet>

#include <vector>

using namespace Qt::StringLiterals;

namespace computers {

namespace {

core::ComputerConnectionStatus connectionStatusFor(core::ProbeConnectionStatus status)
{
    switch (status) {
    case core::ProbeConnectionStatus::online:
        return core::ComputerConnectionStatus::online;
    case core::ProbeConnectionStatus::booting:
        return core::ComputerConnectionStatus::booting;
    case core::ProbeConnectionStatus::offline:
        break;
    }
    return core::ComputerConnectionStatus::offline;
}

int millisecondsOf(std::chrono::milliseconds duration)
{
    return int(duration.count());
}

// Requests started in one turn of the loop: a few milliseconds of the window's time.
constexpr qsizetype probeSlice = 1024;

} // namespace

QCoro::Task<bool> ComputerListNotifier::probeComputer(core::ComputerNode computer)
{
    if (closing() || !m_services.prober)
        co_return false;
    const ProbeSettings &probe = m_services.probe;
    const qint64 requestId = ++m_requestCounter;
    ComputerProbeRequest request { requestId, computer.ipAddress, probe.ports, millisecondsOf(probe.pingTimeout),
        millisecondsOf(probe.tcpTimeout), millisecondsOf(probe.arpDelay), probe.useArp };
    QPointer self = this;
    const auto reply = co_await m_services.prober->requestProbe(std::move(request));
    if (!self || !reply)
        co_return false;
    // Probes of one computer overlap (tick, follow-up, wait, refresh) and under load the one asked
    // later may have looked earlier: of the probes in flight when an answer is applied, none may
    // overturn it. Only a probe asked after it can (online, booting, online again would log twice).
    qint64 &lastApplied = m_askedWhenApplied[computer.id];
    if (requestId <= lastApplied)
        co_return true;
    lastApplied = m_requestCounter;
    if (!closing())
        applyProbeResult(computer, connectionStatusFor(reply->status), reply->latencyMs);
    co_return true;
}

void ComputerListNotifier::applyProbeResult(const core::ComputerNode &computer, core::ComputerConnectionStatus status, int latencyMs)
{
    using Status = core::ComputerConnectionStatus;
    const Status old = computer.connectionStatus;
    // A shut-down was accepted: only its completion counts until then.
    if (old == Status::shuttingDown && status != Status::offline)
        return;
    // Probes of one computer overlap (tick, follow-up, wait, refresh): the one that finds the
    // change says so, the others find it already made.
    const auto listed = this->computer(computer.id);
    const bool listedAs = listed && listed->connectionStatus == status;
    if (status == Status::online && old != Status::online && !listedAs)
        log(core::LogSeverity::success, core::LogEventType::connectivity, { u"logDeviceOnline"_s, {} }, &computer);
    else if (status == Status::offline && (old == Status::online || old == Status::shuttingDown) && !listedAs)
        log(core::LogSeverity::warning, core::LogEventType::connectivity, { u"logDeviceOffline"_s, {} }, &computer);

    const QDateTime now = m_services.clock ? m_services.clock->now() : QDateTime::currentDateTime();
    updateWhere(computer.id, [&](const core::ComputerNode &node) {
        switch (status) {
        case Status::online:
            return node.withConnectionStatus(Status::online)
                .withPowerStatus(core::ComputerPowerStatus::on)
                .withLatencyMs(latencyMs)
                .withLastOnlineAt(now);
        case Status::booting:
            return node.withConnectionStatus(Status::booting).withPowerStatus(core::ComputerPowerStatus::unknown).withLatencyMs(0);
        case Status::shuttingDown:
        case Status::offline:
            break;
        }
        return node.withConnectionStatus(Status::offline).withPowerStatus(core::ComputerPowerStatus::off).withLatencyMs(0);
    });

    if (status == Status::booting && old != Status::booting)
        followBootingComputer(computer);
}

QCoro::Task<void> ComputerListNotifier::followBootingComputer(core::ComputerNode computer)
{
    QPointer self = this;
    const qint64 started = monotonicMs();
    while (monotonicMs() - started < m_services.timings.bootFollowLimit.count() && !closing()) {
        co_await sleep(m_services.timings.bootFollowPause);
        if (!self)
            co_return;
        const auto current = this->computer(computer.id);
        if (!current || current->connectionStatus != core::ComputerConnectionStatus::booting)
            co_return;
        co_await probeComputer(*current);
        if (!self)
            co_return;
    }
}

QCoro::Task<bool> ComputerListNotifier::probeEach(QStringList ids)
{
    QPointer self = this;
    std::vector<QCoro::Task<bool>> probes;
    probes.reserve(std::size_t(ids.size()));
    // A result lands on every computer listed under its id: one probe per id.
    QSet<QString> asked;
    asked.reserve(ids.size());
    for (qsizetype i = 0; i < ids.size(); ++i) {
        if (i > 0 && i % probeSlice == 0) {
            co_await platform::pauseFor(std::chrono::milliseconds(0));
            if (!self)
                co_return false;
        }
        if (asked.contains(ids.at(i)))
            continue;
        asked.insert(ids.at(i));
        if (const auto current = computer(ids.at(i)))
            probes.push_back(probeComputer(*current));
    }
    bool probed = true;
    for (auto &probe : probes)
        probed = co_await std::move(probe) && probed;
    co_return probed;
}

QCoro::Task<void> ComputerListNotifier::probeAllComputers()
{
    // A slow round (many silent computers) must not pile up behind itself.
    if (closing() || m_computers.isEmpty() || m_probingAll)
        co_return;
    m_probingAll = true;
    QPointer self = this;
    co_await probeEach(listedIds());
    if (self)
        m_probingAll = false;
}

QCoro::Task<bool> ComputerListNotifier::refreshAllComputers()
{
    if (closing())
        co_return true;
    QPointer self = this;
    m_refreshing.setRefreshing(true);
    bool probed = co_await probeEach(listedIds());
    if (!self)
        co_return false;
    // A closing window skips the probes; it is not a failure.
    probed = probed || closing();
    if (probed && !m_computers.isEmpty()) {
        const qint64 online = m_counts.online;
        const qint64 booting = m_counts.booting;
        log(core::LogSeverity::info, core::LogEventType::command,
            { u"logRefreshDone"_s,
                { { u"online"_s, core::LogValue(online) }, { u"booting"_s, core::LogValue(booting) },
                    { u"offline"_s, core::LogValue(qint64(m_computers.size()) - online - booting) } } });
    }
    m_refreshing.setRefreshing(false);
    co_return probed;
}

} // namespace computers
