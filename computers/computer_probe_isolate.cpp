/*
 * Runs probes in a worker thread and hands each reply to the caller that waits for it.
 * requestProbe makes sure the worker is up, files a PendingProbe under the request id, posts the
 * request and suspends until route() or disposeProbeIsolate() settles it. Client and worker talk
 * through queued calls and signals, so neither reads the other's members while both threads run.
 * To stop, the worker ends its probes, moves itself back to the client's thread and quits its own,
 * after which the client may delete it.
 */
#include "computers/computer_probe_isolate.h"

#include "platform/host_tools.h"
#include "platform/race.h"

#include <QDeadlineTimer>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <optional>

using namespace Qt::StringLiterals;

namespace computers {

namespace {

const auto disposedText = u"Isolate disposed"_s;
// A stopping worker kills its programs; it ends within moments.
constexpr auto stopLimit = std::chrono::milliseconds(5000);

enum Outcome { readyNow = 1, gone, timedOut };

} // namespace

namespace detail {

// Held by both the waiting coroutine and the client's table, so it outlives its removal from the
// table while the caller resumes.
struct PendingProbe {
    platform::Race settled;
    std::optional<core::Expected<ComputerProbeReply>> result;

    void settle(core::Expected<ComputerProbeReply> value)
    {
        // The first result stands; later ones are dropped.
        if (result)
            return;
        // The result must be stored before the race finishes, because the waiter reads it as soon
        // as it resumes.
        result = std::move(value);
        settled.finish(1);
    }
};

ComputerProbeWorker::ComputerProbeWorker(ComputerProbeIsolate::HostToolsFactory makeTools, QThread *home)
    : m_makeTools(std::move(makeTools))
    , m_home(home)
{
}

ComputerProbeWorker::~ComputerProbeWorker() = default;

void ComputerProbeWorker::start()
{
    // The constructor runs in the client's thread, so the tools are made here, in the thread that
    // will use them.
    if (!m_tools && !m_stopping)
        m_tools = m_makeTools ? m_makeTools() : nullptr;
    // Sent even when there are no tools, so that callers get offline replies instead of a start-up
    // timeout.
    Q_EMIT ready();
}

void ComputerProbeWorker::handle(ComputerProbeRequest request)
{
    if (m_stopping)
        return; // the client has failed its requests already
    if (!m_tools) {
        // No way to probe: every request still gets its answer.
        Q_EMIT replied({ request.id, core::ProbeConnectionStatus::offline, 0 });
        return;
    }
    // The task is not awaited. It runs on by itself, so several requests can be in progress
    // together.
    serve(std::move(request));
}

QCoro::Task<void> ComputerProbeWorker::serve(ComputerProbeRequest request)
{
    // The count keeps m_tools and m_stop alive for running probes. With two running at the stop,
    // quitWhenIdle() does nothing at 2 and at 1, and ends the thread at 0.
    ++m_inFlight;
    const ComputerProbeReply reply = co_await probeHost(std::move(request), *m_tools, m_stop);
    --m_inFlight;
    if (!m_stopping)
        Q_EMIT replied(reply);
    quitWhenIdle();
}

void ComputerProbeWorker::stop()
{
    // Set first, so that a probe ended by the next lines sends no reply. If the last probe
    // finishes inside set(), the tools are already gone, hence the null check below.
    m_stopping = true;
    m_stop.set();
    if (m_tools)
        m_tools->abort();
    quitWhenIdle();
}

void ComputerProbeWorker::quitWhenIdle()
{
    // Being in the home thread already means an earlier call has done the work.
    if (!m_stopping || m_inFlight > 0 || thread() == m_home)
        return;
    // The tools' processes and sockets belong to this thread: they go before it ends.
    m_tools.reset();
    // Remembered before the move, after which thread() names the home thread. Only the thread an
    // object lives in may push it to another, so the worker has to do this itself before its loop
    // ends.
    QThread *worker = thread();
    moveToThread(m_home);
    worker->quit();
}

} // namespace detail

ComputerProbeIsolate::ComputerProbeIsolate(HostToolsFactory makeTools, std::chrono::milliseconds readyLimit, QObject *parent)
    : QObject(parent)
    , m_makeTools(std::move(makeTools))
    , m_readyLimit(readyLimit)
{
}

ComputerProbeIsolate::~ComputerProbeIsolate()
{
    disposeProbeIsolate();
}

void ComputerProbeIsolate::start()
{
    ensureProbeIsolate();
}

bool ComputerProbeIsolate::launch()
{
    m_thread = std::make_unique<QThread>();
    m_thread->setObjectName(QString::fromLatin1(threadName));
    // The current thread becomes the worker's home, so launch() must run in the client's thread.
    // The worker has no parent, since an object with a parent cannot change threads.
    m_worker = new detail::ComputerProbeWorker(m_makeTools, QThread::currentThread());
    m_worker->moveToThread(m_thread.get());
    connect(m_worker, &detail::ComputerProbeWorker::ready, this, [this, worker = m_worker] {
        if (worker != m_worker)
            return; // a worker already disposed of
        m_ready = true;
        Q_EMIT workerReady();
    });
    connect(m_worker, &detail::ComputerProbeWorker::replied, this, &ComputerProbeIsolate::route);
    m_thread->start();
    if (!m_thread->isRunning()) {
        delete m_worker;
        m_worker = nullptr;
        m_thread.reset();
        return false;
    }
    QMetaObject::invokeMethod(m_worker, &detail::ComputerProbeWorker::start, Qt::QueuedConnection);
    return true;
}

QCoro::Task<core::Expected<bool>> ComputerProbeIsolate::ensureProbeIsolate()
{
    if (m_ready)
        co_return true;
    // Callers that arrive during the start skip the launch and wait for the same signal.
    if (!m_starting) {
        m_starting = true;
        // A worker that was slow to report is still the one: never a second one.
        if (!m_thread && !launch()) {
            m_starting = false;
            co_return core::Expected<bool>::failure(u"The computer probe worker could not be started"_s);
        }
    }
    QPointer self = this;
    platform::Race race;
    connect(this, &ComputerProbeIsolate::workerReady, &race, [&race] { race.finish(readyNow); });
    connect(this, &ComputerProbeIsolate::disposed, &race, [&race] { race.finish(gone); });
    QTimer::singleShot(m_readyLimit, &race, [&race] { race.finish(timedOut); });
    const int outcome = co_await race;
    if (!self)
        co_return core::Expected<bool>::failure(disposedText);
    // Looked at before the outcome: a worker that became ready counts as started even if the timer
    // won.
    if (m_ready)
        co_return true;
    if (outcome == timedOut) {
        m_starting = false;
        co_return core::Expected<bool>::failure(u"ComputerProbeIsolate did not become ready in time"_s);
    }
    co_return core::Expected<bool>::failure(disposedText);
}

QCoro::Task<core::Expected<ComputerProbeReply>> ComputerProbeIsolate::requestProbe(ComputerProbeRequest request)
{
    QPointer self = this;
    if (!m_ready || !m_worker) {
        // Requests made while the worker starts wait for it rather than fail.
        const auto started = co_await ensureProbeIsolate();
        if (!started)
            co_return core::Expected<ComputerProbeReply>::failure(started.error());
        if (!self || !m_worker)
            co_return core::Expected<ComputerProbeReply>::failure(disposedText);
    }
    auto pending = std::make_shared<detail::PendingProbe>();
    // Merely overwriting the entry would leave the earlier caller waiting forever.
    if (const auto earlier = m_pending.take(request.id))
        earlier->settle(core::Expected<ComputerProbeReply>::failure(u"Request id used twice"_s));
    m_pending.insert(request.id, pending);
    // Posted after the entry is filed, so that the reply finds it. The lambda carries its own copy
    // of the request.
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, request] { worker->handle(request); }, Qt::QueuedConnection);
    co_await pending->settled;
    // Uses only the local share, so it works even when the client has been destroyed during the
    // wait.
    co_return *pending->result;
}

void ComputerProbeIsolate::route(const ComputerProbeReply &reply)
{
    if (const auto pending = m_pending.take(reply.id))
        pending->settle(reply);
}

void ComputerProbeIsolate::disposeProbeIsolate()
{
    // Cleared before the signal, so that callers waiting for the start see a failure and not a
    // ready worker.
    m_ready = false;
    m_starting = false;
    Q_EMIT disposed();
    // The table is emptied before the loop, so a resumed caller that sends a new request does not
    // change the container being walked.
    for (const auto &pending : std::exchange(m_pending, {}))
        pending->settle(core::Expected<ComputerProbeReply>::failure(disposedText));
    if (!m_thread)
        return;
    disconnect(m_worker, nullptr, this, nullptr);
    QMetaObject::invokeMethod(m_worker, &detail::ComputerProbeWorker::stop, Qt::QueuedConnection);
    // Blocks the calling thread for up to 5 seconds. On success the worker has moved back to this
    // thread and can be deleted here.
    if (m_thread->wait(QDeadlineTimer(stopLimit))) {
        delete m_worker;
        m_thread.reset();
    } else {
        // Never destroy a running thread; what is left ends with the process.
        qWarning("kestrava: the computer probe worker did not stop in time");
        (void)m_thread.release();
    }
    // Both branches leave m_thread empty, so a later request can launch a fresh worker.
    m_worker = nullptr;
}

} // namespace computers
