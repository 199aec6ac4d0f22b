#pragma once

#include "computers/computer_scan.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QThread>

#include <functional>
#include <memory>
#include <optional>

namespace platform {
class HostTools;
}

namespace computers {

class ProbeStop;

// The probing of a PC scan (the connections, ping, the neighbour table, the cache clear), run
// in a thread of its own: a batch opens a hundred sockets, which on the UI loop froze the
// window. Its programs start in the child processes' thread (see platform::ChildProcesses), so
// this thread only times connections. The caller's loop sends the addresses of a batch and gets
// the answers back once, copied both ways. Nothing here fails: a program that cannot run is
// "no answer".
class ScanTools {
public:
    using MakeTools = std::function<std::unique_ptr<platform::HostTools>()>;

    // `make` runs once, inside the thread; it may give nothing (then only the ports are tried
    // and no program runs).
    explicit ScanTools(MakeTools make);
    // Waits for the thread; whoever holds the tools outlives every call it awaits.
    ~ScanTools();

    ScanTools(const ScanTools &) = delete;
    ScanTools &operator=(const ScanTools &) = delete;

    // Every address at once: for each, the ports one after another, then ping; the first that
    // answers gives the latency. One answer per address, in input order; none for an address
    // that did not answer or does not read. No MAC is filled in.
    QCoro::Task<QList<std::optional<ComputerScanResult>>> probeHosts(QStringList ips, ComputerScanOptions options);
    QCoro::Task<QMap<QString, QString>> readArpTable();
    QCoro::Task<bool> clearArpCache();

private:
    template<typename T> QCoro::Task<T> call(std::function<QCoro::Task<T>(platform::HostTools *)> work, T fallback);

    QThread m_thread;
    std::unique_ptr<QObject> m_context; // lives in m_thread
    // Never set (a scan stops between batches); a child of m_context.
    computers::ProbeStop *m_never = nullptr;
    std::unique_ptr<platform::HostTools> m_tools; // made, used and destroyed in m_thread
};

} // namespace computers
