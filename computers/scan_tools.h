#pragma once

#include <QCoro/QCoroTask>
#include <QMap>
#include <QString>
#include <QThread>

#include <functional>
#include <memory>

namespace platform {
class HostTools;
}

namespace computers {

// The programs of a PC scan (ping, the neighbour table, the cache clear), run from a thread of
// their own. Starting a program holds the starting thread for the fork and exec, some 10 to
// 100 ms on a busy machine, and a batch starts fifty: on the UI loop that froze the window for
// up to a second. Answers come back to the caller's loop. Nothing here fails: a program that
// cannot run is "no answer".
class ScanTools {
public:
    using MakeTools = std::function<std::unique_ptr<platform::HostTools>()>;

    // `make` runs once, inside the thread; it may give nothing (then nothing answers).
    explicit ScanTools(MakeTools make);
    // Waits for the thread; whoever holds the tools outlives every call it awaits.
    ~ScanTools();

    ScanTools(const ScanTools &) = delete;
    ScanTools &operator=(const ScanTools &) = delete;

    QCoro::Task<int> pingLatency(quint32 address, int timeoutMs);
    QCoro::Task<QMap<QString, QString>> readArpTable();
    QCoro::Task<bool> clearArpCache();

private:
    template<typename T> QCoro::Task<T> call(std::function<QCoro::Task<T>(platform::HostTools &)> work, T fallback);

    QThread m_thread;
    std::unique_ptr<QObject> m_context; // lives in m_thread
    std::unique_ptr<platform::HostTools> m_tools; // made, used and destroyed in m_thread
};

} // namespace computers
