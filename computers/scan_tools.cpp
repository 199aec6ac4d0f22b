#include "computers/scan_tools.h"

#include "computers/computer_probe.h"
#include "computers/scan_addresses.h"
#include "core/detached_task.h"
#include "platform/host_tools.h"

#include <QCoro/QCoroFuture>
#include <QFuture>
#include <QPromise>

#include <vector>

namespace computers {

namespace {

// Runs in the scan's thread, as do the sockets and programs it starts.
QCoro::Task<std::optional<ComputerScanResult>> probeHost(
    QString ip, ComputerScanOptions options, platform::HostTools *tools, const computers::ProbeStop &stop)
{
    // Only a dotted IPv4 address reaches a socket or the ping program.
    const auto address = dottedToInt(ip);
    if (!address)
        co_return std::nullopt;
    for (const quint16 port : std::as_const(options.ports)) {
        const int ms = co_await computers::probeTcpPort(*address, port, options.connectTimeout, stop);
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

QCoro::Task<QList<std::optional<ComputerScanResult>>> probeAll(
    QStringList ips, ComputerScanOptions options, platform::HostTools *tools, const computers::ProbeStop &stop)
{
    // Every probe starts now; their answers are taken in address order.
    std::vector<QCoro::Task<std::optional<ComputerScanResult>>> probes;
    probes.reserve(std::size_t(ips.size()));
    for (const QString &ip : std::as_const(ips))
        probes.push_back(probeHost(ip, options, tools, stop));
    QList<std::optional<ComputerScanResult>> answers;
    answers.reserve(ips.size());
    for (auto &probe : probes)
        answers.append(co_await std::move(probe));
    co_return answers;
}

QCoro::Task<QMap<QString, QString>> arpTableOf(platform::HostTools *tools)
{
    if (!tools)
        co_return {};
    co_return co_await tools->readArpTable();
}

QCoro::Task<bool> clearArpCacheOf(platform::HostTools *tools)
{
    if (!tools)
        co_return false;
    co_return co_await tools->clearArpCache();
}

} // namespace

ScanTools::ScanTools(MakeTools make)
    : m_context(std::make_unique<QObject>())
    , m_never(new computers::ProbeStop(m_context.get()))
{
    m_thread.setObjectName(QStringLiteral("PC scan"));
    m_context->moveToThread(&m_thread);
    m_thread.start();
    QMetaObject::invokeMethod(m_context.get(), [this, make = std::move(make)] {
        if (make)
            m_tools = make();
    });
}

ScanTools::~ScanTools()
{
    // The runner ends what still runs and reaps it in its own thread.
    QMetaObject::invokeMethod(m_context.get(), [this] { m_tools.reset(); }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

template<typename T>
QCoro::Task<T> ScanTools::call(std::function<QCoro::Task<T>(platform::HostTools *)> work, T fallback)
{
    // The answer is written in the thread before the promise finishes, which orders it before
    // this side reads it.
    struct Exchange {
        QPromise<void> promise;
        T answer;
    };
    auto exchange = std::make_shared<Exchange>();
    exchange->answer = fallback;
    QFuture<void> done = exchange->promise.future();
    exchange->promise.start();
    const bool queued = QMetaObject::invokeMethod(m_context.get(), [this, exchange, work = std::move(work)] {
        core::startDetached(
            [this, exchange, work]() -> QCoro::Task<void> {
                exchange->answer = co_await work(m_tools.get());
                exchange->promise.finish();
            },
            QStringLiteral("Probing in a PC scan"));
    });
    if (!queued)
        exchange->promise.finish();
    co_await done;
    co_return exchange->answer;
}

QCoro::Task<QList<std::optional<ComputerScanResult>>> ScanTools::probeHosts(QStringList ips, ComputerScanOptions options)
{
    // Not a coroutine itself: the lists are copied into the work, which crosses to the thread.
    QList<std::optional<ComputerScanResult>> none(ips.size());
    computers::ProbeStop *never = m_never;
    return call<QList<std::optional<ComputerScanResult>>>(
        [ips, options, never](platform::HostTools *tools) { return probeAll(ips, options, tools, *never); },
        std::move(none));
}

QCoro::Task<QMap<QString, QString>> ScanTools::readArpTable()
{
    return call<QMap<QString, QString>>([](platform::HostTools *tools) { return arpTableOf(tools); }, {});
}

QCoro::Task<bool> ScanTools::clearArpCache()
{
    return call<bool>([](platform::HostTools *tools) { return clearArpCacheOf(tools); }, false);
}

} // namespace computers
