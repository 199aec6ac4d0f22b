#include "computers/computer_scan.h"

#include "computers/scan_addresses.h"
#include "core/computer_probe.h"
#include "computers/scan_tools.h"

#include <chrono>
#include <vector>

using namespace Qt::StringLiterals;

namespace computers {

namespace {

QCoro::Task<std::optional<ComputerScanResult>> probeHost(
    QString ip, ComputerScanOptions options, std::shared_ptr<ScanTools> tools, const core::ProbeStop &stop)
{
    // Only a dotted IPv4 address reaches a socket or the ping program.
    const auto address = dottedToInt(ip);
    if (!address)
        co_return std::nullopt;
    for (const quint16 port : std::as_const(options.ports)) {
        const int ms = co_await core::probeTcpPort(*address, port, options.connectTimeout, stop);
        if (ms >= 0)
            co_return ComputerScanResult { ip, std::nullopt, ms };
    }
    if (!tools)
        co_return std::nullopt;
    const int ms = co_await tools->pingLatency(*address, int(options.connectTimeout.count()));
    if (ms >= 0)
        co_return ComputerScanResult { ip, std::nullopt, ms };
    co_return std::nullopt;
}

} // namespace

QCoro::Task<std::optional<ComputerScanResult>> probeComputerScanHost(
    QString ip, ComputerScanOptions options, std::shared_ptr<ScanTools> tools)
{
    const core::ProbeStop never;
    co_return co_await probeHost(std::move(ip), std::move(options), std::move(tools), never);
}

QCoro::Task<QList<ComputerScanResult>> scanComputers(ComputerScanOptions options, QStringList ips,
    std::shared_ptr<ScanTools> tools, std::function<void(int done, int total)> onProgress,
    std::shared_ptr<const ScanCancel> cancel)
{
    const int total = int(ips.size());
    const int batchSize = std::max(1, options.batchSize);
    const core::ProbeStop never; // lives in this frame, beyond every probe of every batch
    QList<ComputerScanResult> found;
    int done = 0;
    while (done < total) {
        if (cancel && cancel->isCancelled())
            co_return {};
        const int end = std::min(total, done + batchSize);
        // Every probe of the batch starts now; their answers are taken in address order.
        std::vector<QCoro::Task<std::optional<ComputerScanResult>>> batch;
        batch.reserve(std::size_t(end - done));
        for (int i = done; i < end; ++i)
            batch.push_back(probeHost(ips.at(i), options, tools, never));
        for (auto &probe : batch) {
            if (auto result = co_await std::move(probe))
                found.append(std::move(*result));
        }
        done = end;
        if (cancel && cancel->isCancelled())
            co_return {};
        if (onProgress)
            onProgress(done, total);
    }
    if (cancel && cancel->isCancelled())
        co_return {};
    // One read after all probes, which have filled the table.
    QMap<QString, QString> table;
    if (tools && !found.isEmpty())
        table = co_await tools->readArpTable();
    for (ComputerScanResult &result : found) {
        const auto mac = table.constFind(result.ip);
        if (mac != table.constEnd())
            result.mac = *mac;
    }
    co_return found;
}

core::ComputerNode computerFromScanResult(const ComputerScanResult &result, qint64 idMicros)
{
    core::ComputerNode node;
    node.id = QString::number(idMicros) + u'_' + QString(result.ip).replace(u'.', u'_');
    node.name = result.ip;
    node.ipAddress = result.ip;
    node.macAddress = result.mac.value_or(QString());
    node.powerStatus = core::ComputerPowerStatus::on;
    node.connectionStatus = core::ComputerConnectionStatus::online;
    node.latencyMs = result.latencyMs;
    return node;
}

qint64 computerIdMicros()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

} // namespace computers
