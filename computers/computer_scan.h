#pragma once

#include "core/computer_node.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace computers {
class ScanTools;
}

// The PC scan: which of a list of addresses answer, batch after batch. The caller's loop only
// hands each batch to the tools' thread and takes its answers back at once.
namespace computers {

struct ComputerScanOptions {
    // Hosts probed at once; bounds the sockets and ping processes open together.
    int batchSize = 50;
    // The TCP connect time-out and the ping wait.
    std::chrono::milliseconds connectTimeout { 800 };
    // Tried in this order (SMB, then the RPC endpoint mapper), then ping.
    QList<quint16> ports { 445, 135 };
};

struct ComputerScanResult {
    // As it stood in the input list.
    QString ip;
    // Six upper-case pairs joined by ":", when the neighbour table knows the address.
    std::optional<QString> mac;
    int latencyMs = 0;

    bool operator==(const ComputerScanResult &) const = default;
};

// The listener's way to stop a scan: no batch starts after cancel(), and nothing is read or
// reported after the running one.
class ScanCancel {
public:
    void cancel() { m_cancelled = true; }
    bool isCancelled() const { return m_cancelled; }

private:
    bool m_cancelled = false;
};

// Without tools only the ports are tried and no MAC is read.

// One host: the ports one after another, then ping; the first that answers gives the latency.
// None when nothing answered or the address does not read.
QCoro::Task<std::optional<ComputerScanResult>> probeComputerScanHost(
    QString ip, ComputerScanOptions options, std::shared_ptr<ScanTools> tools);

// Probes the addresses in batches, calling onProgress(done, total) after each, then reads the
// neighbour table once and returns the hosts that answered, in input order, with their MACs.
// Holds only what it is given, so it may outlive whoever started it; a cancelled scan returns
// nothing.
QCoro::Task<QList<ComputerScanResult>> scanComputers(ComputerScanOptions options, QStringList ips,
    std::shared_ptr<ScanTools> tools, std::function<void(int done, int total)> onProgress,
    std::shared_ptr<const ScanCancel> cancel);

// The computer a scan result becomes: named after its address, online and on. `idMicros` is the
// time of the addition in microseconds since the epoch.
core::ComputerNode computerFromScanResult(const ComputerScanResult &result, qint64 idMicros);

// The current time in microseconds since the epoch, which new computers take as their id.
qint64 computerIdMicros();

} // namespace computers
