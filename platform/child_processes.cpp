#include "platform/child_processes.h"

#include <QCoro/QCoroFuture>
#include <QFuture>
#include <QPromise>

namespace platform {

namespace detail {

// One user's runner as it lives in the processes' thread.
struct ProcessLane {
    std::optional<ToolCommand> launcher;
    std::unique_ptr<ProgramRunner> runner;
    int inFlight = 0;
    // Made on its first run, in the processes' thread.
    bool made = false;
    // Its user has gone: it goes once its last run has ended.
    bool orphaned = false;
};

struct RunExchange {
    QPromise<void> promise;
    ProgramRun answer;
};

class ChildProcessRunner final : public ProgramRunner {
public:
    ChildProcessRunner(std::shared_ptr<ChildProcesses> owner, std::optional<ToolCommand> launcher)
        : m_owner(std::move(owner))
        , m_lane(new ProcessLane { std::move(launcher), nullptr, 0, false, false })
    {
    }

    ~ChildProcessRunner() override
    {
        // A lane never used never reached the processes' thread (which may not even run).
        if (!m_used) {
            delete m_lane;
            return;
        }
        QMetaObject::invokeMethod(m_owner->context(), [owner = m_owner.get(), lane = m_lane] {
            lane->orphaned = true;
            if (lane->runner)
                lane->runner->abort();
            owner->dropWhenIdle(lane);
        });
    }

    QCoro::Task<ProgramRun> run(ToolCommand command) override
    {
        if (m_aborted)
            co_return ProgramRun {};
        m_used = true;
        auto exchange = std::make_shared<RunExchange>();
        QFuture<void> done = exchange->promise.future();
        exchange->promise.start();
        // Nothing of this object is touched after the wait: it may be gone by then.
        QMetaObject::invokeMethod(
            m_owner->context(), [owner = m_owner.get(), lane = m_lane, exchange, command = std::move(command)]() mutable {
                serve(owner, lane, std::move(command), std::move(exchange));
            });
        co_await done;
        co_return exchange->answer;
    }

    void abort() override
    {
        m_aborted = true;
        if (!m_used)
            return;
        QMetaObject::invokeMethod(m_owner->context(), [lane = m_lane] {
            if (lane->runner)
                lane->runner->abort();
        });
    }

private:
    // In the processes' thread. The answer is written before the promise finishes, which orders
    // it before the user's side reads it.
    static QCoro::Task<void> serve(
        ChildProcesses *owner, ProcessLane *lane, ToolCommand command, std::shared_ptr<RunExchange> exchange)
    {
        if (!lane->made) {
            lane->made = true;
            lane->runner = owner->m_make(laneOptions(*owner, *lane), owner->m_turns);
            ++owner->m_lanes;
        }
        ++lane->inFlight;
        if (lane->runner)
            exchange->answer = co_await lane->runner->run(std::move(command));
        exchange->promise.finish();
        --lane->inFlight;
        owner->dropWhenIdle(lane);
    }

    static ProcessRunnerOptions laneOptions(const ChildProcesses &owner, const ProcessLane &lane)
    {
        ProcessRunnerOptions options = owner.m_options;
        if (lane.launcher)
            options.launcher = lane.launcher;
        return options;
    }

    std::shared_ptr<ChildProcesses> m_owner;
    ProcessLane *m_lane; // lives in the processes' thread once used
    bool m_used = false;
    bool m_aborted = false;
};

} // namespace detail

ChildProcesses::ChildProcesses(ProcessRunnerOptions options, MakeRunner make)
    : m_options(std::move(options))
    , m_make(std::move(make))
    , m_turns(std::make_shared<ProcessTurns>(m_options.maxRunning))
    , m_context(std::make_unique<QObject>())
{
    if (!m_make) {
        m_make = [](const ProcessRunnerOptions &options, std::shared_ptr<ProcessTurns> turns) {
            return std::make_unique<ProcessRunner>(options, std::move(turns));
        };
    }
    m_thread.setObjectName(QStringLiteral("child processes"));
    m_context->moveToThread(&m_thread);
}

ChildProcesses::~ChildProcesses()
{
    if (m_started.load()) {
        // Every runner has gone (each held this object); the thread ends once their last
        // programs have been killed and reaped.
        QMetaObject::invokeMethod(m_context.get(), [this] {
            m_closing = true;
            if (m_lanes == 0)
                m_thread.quit();
        });
        m_thread.wait();
    }
}

std::unique_ptr<ProgramRunner> ChildProcesses::runner(std::optional<ToolCommand> launcher)
{
    return std::make_unique<detail::ChildProcessRunner>(shared_from_this(), std::move(launcher));
}

QObject *ChildProcesses::context()
{
    std::call_once(m_startOnce, [this] {
        m_thread.start();
        m_started.store(true);
    });
    return m_context.get();
}

void ChildProcesses::dropWhenIdle(detail::ProcessLane *lane)
{
    if (!lane->orphaned || lane->inFlight > 0)
        return;
    if (lane->made)
        --m_lanes;
    delete lane;
    if (m_closing && m_lanes == 0)
        m_thread.quit();
}

} // namespace platform
