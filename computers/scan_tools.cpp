#include "computers/scan_tools.h"

#include "core/detached_task.h"
#include "platform/host_tools.h"

#include <QCoro/QCoroFuture>
#include <QFuture>
#include <QPromise>

namespace computers {

ScanTools::ScanTools(MakeTools make)
    : m_context(std::make_unique<QObject>())
{
    m_thread.setObjectName(QStringLiteral("PC scan programs"));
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
QCoro::Task<T> ScanTools::call(std::function<QCoro::Task<T>(platform::HostTools &)> work, T fallback)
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
                if (m_tools)
                    exchange->answer = co_await work(*m_tools);
                exchange->promise.finish();
            },
            QStringLiteral("Running a PC scan program"));
    });
    if (!queued)
        exchange->promise.finish();
    co_await done;
    co_return exchange->answer;
}

QCoro::Task<int> ScanTools::pingLatency(quint32 address, int timeoutMs)
{
    co_return co_await call<int>(
        [address, timeoutMs](platform::HostTools &tools) { return tools.pingLatency(address, timeoutMs); }, -1);
}

QCoro::Task<QMap<QString, QString>> ScanTools::readArpTable()
{
    co_return co_await call<QMap<QString, QString>>(
        [](platform::HostTools &tools) { return tools.readArpTable(); }, {});
}

QCoro::Task<bool> ScanTools::clearArpCache()
{
    co_return co_await call<bool>([](platform::HostTools &tools) { return tools.clearArpCache(); }, false);
}

} // namespace computers
