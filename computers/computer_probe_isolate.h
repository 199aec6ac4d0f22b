#pragma once

#include "computers/computer_probe.h"
#include "core/expected.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

class QThread;

namespace platform {
class HostTools;
}

namespace computers {

// Where the computer list sends its probes. The store owns one; tests give it a fake.
class ComputerProber {
public:
    virtual ~ComputerProber() = default;
    // Starts the worker without waiting for it.
    virtual void start() = 0;
    // The reply to this request, or why there is none (the worker could not start, or stopped).
    virtual QCoro::Task<core::Expected<ComputerProbeReply>> requestProbe(ComputerProbeRequest request) = 0;
};

namespace detail {
class ComputerProbeWorker;
struct PendingProbe;
}

// The client of the probe worker, a thread of its own with its own loop, so that connection
// attempts and child processes never hold up the screens. Requests and replies are copied
// across; replies are matched to requests by id only and may come in any order.
class ComputerProbeIsolate final : public QObject, public ComputerProber {
    Q_OBJECT
public:
    // Made inside the worker's thread, which then owns the tools; none (or no factory) answers
    // every request offline without probing.
    using HostToolsFactory = std::function<std::unique_ptr<platform::HostTools>()>;

    static constexpr const char *threadName = "computer_probe_isolate";

    explicit ComputerProbeIsolate(HostToolsFactory makeTools,
        std::chrono::milliseconds readyLimit = std::chrono::milliseconds(5000), QObject *parent = nullptr);
    ~ComputerProbeIsolate() override;

    void start() override;
    // Starts the worker unless it runs or is starting, and waits until it can take requests.
    QCoro::Task<core::Expected<bool>> ensureProbeIsolate();
    QCoro::Task<core::Expected<ComputerProbeReply>> requestProbe(ComputerProbeRequest request) override;
    // Stops the worker at once; every request still waiting fails with "Isolate disposed".
    void disposeProbeIsolate();

    bool isReady() const { return m_ready; }
    int pendingCount() const { return int(m_pending.size()); }

Q_SIGNALS:
    void workerReady();
    void disposed();

private:
    bool launch();
    void route(const computers::ComputerProbeReply &reply);

    HostToolsFactory m_makeTools;
    std::chrono::milliseconds m_readyLimit;
    std::unique_ptr<QThread> m_thread;
    detail::ComputerProbeWorker *m_worker = nullptr;
    bool m_ready = false;
    bool m_starting = false;
    QHash<qint64, std::shared_ptr<detail::PendingProbe>> m_pending;
};

namespace detail {

// The worker's side; lives in the worker's thread.
class ComputerProbeWorker final : public QObject {
    Q_OBJECT
public:
    ComputerProbeWorker(ComputerProbeIsolate::HostToolsFactory makeTools, QThread *home);
    ~ComputerProbeWorker() override;

    void start();
    void handle(computers::ComputerProbeRequest request);
    // Ends every running probe at once (programs are killed), then ends the thread.
    void stop();

Q_SIGNALS:
    void ready();
    void replied(computers::ComputerProbeReply reply);

private:
    QCoro::Task<void> serve(ComputerProbeRequest request);
    void quitWhenIdle();

    ComputerProbeIsolate::HostToolsFactory m_makeTools;
    QThread *m_home;
    std::unique_ptr<platform::HostTools> m_tools;
    ProbeStop m_stop { this };
    int m_inFlight = 0;
    bool m_stopping = false;
};

} // namespace detail

} // namespace computers
