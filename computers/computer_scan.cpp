/*
 * Finds the addresses that answer and turns a result into a computer for the list. scanComputers
 * gives the tools one batch at a time, keeps the hits in input order, tests the cancel flag around
 * its waits and adds the MACs at the end. The coroutines take their arguments by value, which
 * keeps options and tools alive while they are suspended.
 */
#include "computers/computer_scan.h"

#include "computers/scan_addresses.h"
#include "computers/scan_tools.h"

#include <chrono>

using namespace Qt::StringLiterals;

namespace computers {

namespace {

// Without tools the probing still runs off the caller's loop, with only the ports to try.
std::shared_ptr<ScanTools> orPortsOnly(std::shared_ptr<ScanTools> tools)
{
    return tools ? std::move(tools) : std::make_shared<ScanTools>(ScanTools::MakeTools {});
}

} // namespace

QCoro::Task<std::optional<ComputerScanResult>> probeComputerScanHost(
    QString ip, ComputerScanOptions options, std::shared_ptr<ScanTools> tools)
{
    tools = orPortsOnly(std::move(tools));
    QStringList one(std::move(ip));
    const QList<std::optional<ComputerScanResult>> answers = co_await tools->probeHosts(std::move(one), std::move(options));
    co_return answers.isEmpty() ? std::nullopt : answers.first();
}

QCoro::Task<QList<ComputerScanResult>> scanComputers(ComputerScanOptions options, QStringList ips,
    std::shared_ptr<ScanTools> tools, std::function<void(int done, int total)> onProgress,
    std::shared_ptr<const ScanCancel> cancel)
{
    const int total = int(ips.size());
    // A batch size of zero or less would never advance the loop, so at least one address is taken.
    const int batchSize = std::max(1, options.batchSize);
    tools = orPortsOnly(std::move(tools));
    QList<ComputerScanResult> found;
    int done = 0;
    while (done < total) {
        if (cancel && cancel->isCancelled())
            co_return {};
        // With 120 addresses and batches of 50, end is 50, 100 and then 120, which are also the
        // progress values reported.
        const int end = std::min(total, done + batchSize);
        // The whole batch is probed in the tools' thread; this loop only waits for its answers.
        const auto answers = co_await tools->probeHosts(ips.mid(done, end - done), options);
        for (const auto &answer : answers) {
            if (answer)
                found.append(*answer);
        }
        done = end;
        // Tested before the report, so a scan cancelled during the batch makes no further progress
        // call.
        if (cancel && cancel->isCancelled())
            co_return {};
        if (onProgress)
            onProgress(done, total);
    }
    // Catches a cancel made from within the last onProgress call.
    if (cancel && cancel->isCancelled())
        co_return {};
    // One read after all probes, which have filled the table.
    QMap<QString, QString> table;
    if (!found.isEmpty())
        table = co_await tools->readArpTable();
    for (ComputerScanResult &result : found) {
        // The lookup compares text, so the table's keys must be written like the input address;
        // without a match the MAC stays unset.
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
