/*
 * Keeps two facts about the feedback service up to date by asking again after a fixed wait: how
 * many replies are unread and whether the service responds. A new client from SiteApiNotifier or a
 * change in the window's activity goes through scheduleRestart to a new run number and a new turn.
 * A turn awaits the subclass's pass and then arms the timer for the next turn. The run number ties
 * these steps together: a pass or turn that resumes under an older number publishes nothing and
 * arms no timer.
 */
#include "admin/feedback/feedback_polling.h"

#include "admin/feedback/feedback_tickets.h"
#include "admin/feedback/installation_id.h"
#include "core/app_settings_notifier.h"
#include "core/detached_task.h"
#include "core/window_active_notifier.h"

#include <QPointer>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace admin {
namespace {

class QtPassTimer final : public PassTimer {
public:
    // Fires once, because the next wait begins only after the next turn has ended, however long
    // its request takes.
    QtPassTimer() { m_timer.setSingleShot(true); }

    void start(std::chrono::milliseconds delay, std::function<void()> fire) override
    {
        // Drops the callback of the previous wait; otherwise each start would add one more, and a
        // single timeout would begin several turns.
        m_timer.disconnect();
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, std::move(fire));
        m_timer.start(delay);
    }
    void stop() override { m_timer.stop(); }

private:
    QTimer m_timer;
};

} // namespace

std::unique_ptr<PassTimer> makePassTimer()
{
    return std::make_unique<QtPassTimer>();
}

SiteApiNotifier::SiteApiNotifier(core::AppSettingsNotifier &settings, FeedbackService service,
    std::shared_ptr<InstallationId> installation, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_service(std::move(service))
    , m_installation(std::move(installation))
{
    // Comes before the connection, so state() has a client from construction on and the first one
    // emits no changed().
    rebuild();
    connect(&m_settings, &core::AppSettingsNotifier::changed, this, [this] {
        if (rebuild())
            Q_EMIT changed();
    });
}

bool SiteApiNotifier::rebuild()
{
    // Both addresses are compared in the form feedbackEndpointAddress gives for an empty path, so
    // one that only gained a final slash counts as the same.
    const QString base = feedbackBaseAddress(m_settings.state().feedbackServiceUrl, m_service.builtInUrl);
    // The same endpoints need no new client: a view switch or a new theme asks nothing again.
    if (m_client && feedbackEndpointAddress(m_client->baseUrl(), {}) == feedbackEndpointAddress(base, {}))
        return false;
    m_client = std::make_shared<const SiteApiClient>(base, m_installation, m_service.trust, m_service.timings);
    return true;
}

FeedbackPoll::FeedbackPoll(SiteApiNotifier &siteApi, const core::WindowActiveNotifier &windowActive,
    std::chrono::milliseconds period, std::unique_ptr<PassTimer> timer, QObject *parent)
    : QObject(parent)
    , m_siteApi(siteApi)
    , m_windowActive(windowActive)
    , m_period(period)
    , m_timer(std::move(timer))
{
    connect(&m_siteApi, &SiteApiNotifier::changed, this, &FeedbackPoll::scheduleRestart);
    connect(&m_windowActive, &core::WindowActiveNotifier::changed, this, &FeedbackPoll::scheduleRestart);
    // Queued, not run here: a turn calls the pure virtual pass, which is not available until the
    // subclass is constructed.
    scheduleRestart();
}

FeedbackPoll::~FeedbackPoll()
{
    m_timer->stop();
    if (m_inFlight)
        m_inFlight->cancel();
}

void FeedbackPoll::scheduleRestart()
{
    if (m_restartPending)
        return;
    m_restartPending = true;
    // Bound to this object, so Qt drops the queued call if the object is destroyed first.
    QMetaObject::invokeMethod(this, &FeedbackPoll::restart, Qt::QueuedConnection);
}

void FeedbackPoll::restart()
{
    m_restartPending = false;
    // Raised before the cancel, so the pass that ends because of it already finds its run outdated
    // and does not publish the cancelled request as an unread count of 0.
    ++m_run;
    m_timer->stop();
    // The request under way is of no use now; the new run starts when it has ended.
    if (m_inFlight) {
        m_inFlight->cancel();
        return;
    }
    // While the window is inactive nothing is asked; the last answer stays.
    if (m_windowActive.state())
        startTurn(m_run);
}

void FeedbackPoll::startTurn(quint64 run)
{
    core::startDetached([this, run] { return turn(run); }, u"feedback poll"_s);
}

QCoro::Task<void> FeedbackPoll::turn(quint64 run)
{
    // The object may be destroyed while the coroutine is suspended, so members are touched after
    // the await only once this pointer has been checked.
    QPointer self = this;
    auto cancel = std::make_shared<TransferCancel>();
    m_inFlight = cancel;
    co_await pass(run, cancel);
    if (!self)
        co_return;
    // Must precede a new turn: restart takes a set m_inFlight for a request under way and would
    // only cancel it and return.
    m_inFlight.reset();
    // Say run 1 awaits its answer when the window's state changes: restart makes m_run 2 and
    // cancels. Turn 1 then resumes, finds 1 outdated and starts turn 2. If another restart is
    // already queued, the start is left to that one.
    if (!isCurrent(run)) {
        // A restart came while this request was under way: its first request goes now.
        if (m_windowActive.state() && !m_restartPending)
            startTurn(m_run);
        co_return;
    }
    // The period counts from the end of the request. A restart stops this timer, so the captured
    // run is still current when it fires.
    m_timer->start(m_period, [this, run] { startTurn(run); });
}

FeedbackUnreadRepliesNotifier::FeedbackUnreadRepliesNotifier(SiteApiNotifier &siteApi,
    core::AppSettingsNotifier &settings, const core::WindowActiveNotifier &windowActive,
    std::chrono::milliseconds period, std::unique_ptr<PassTimer> timer, QObject *parent)
    : FeedbackPoll(siteApi, windowActive, period, std::move(timer), parent)
    , m_settings(settings)
    , m_lastSeen(settings.state().feedbackLastSeenReplyId)
{
    connect(&m_settings, &core::AppSettingsNotifier::changed, this, [this] {
        // The signal comes for other settings too; only a different last seen id makes the count
        // outdated.
        if (m_settings.state().feedbackLastSeenReplyId == m_lastSeen)
            return;
        m_lastSeen = m_settings.state().feedbackLastSeenReplyId;
        scheduleRestart();
    });
}

QCoro::Task<void> FeedbackUnreadRepliesNotifier::pass(quint64 run, TransferCancelPtr cancel)
{
    QPointer self = this;
    // Holding the client here keeps it alive through the await, even when a settings change
    // replaces it meanwhile.
    const std::shared_ptr<const SiteApiClient> client = m_siteApi.state();
    const qint64 lastSeen = m_lastSeen;
    const QString machineCode = client->installationId();
    const std::optional<int> unread = co_await client->countUnreadReplies(machineCode, lastSeen, std::move(cancel));
    if (!self || !isCurrent(run))
        co_return;
    const int count = unread.value_or(0);
    // An empty m_count equals no number, so the first answer is announced even when it is 0.
    if (m_count == count)
        co_return;
    m_count = count;
    Q_EMIT changed();
}

FeedbackServiceAvailableNotifier::FeedbackServiceAvailableNotifier(SiteApiNotifier &siteApi,
    const core::WindowActiveNotifier &windowActive, std::chrono::milliseconds period,
    std::unique_ptr<PassTimer> timer, QObject *parent)
    : FeedbackPoll(siteApi, windowActive, period, std::move(timer), parent)
{
}

QCoro::Task<void> FeedbackServiceAvailableNotifier::pass(quint64 run, TransferCancelPtr cancel)
{
    QPointer self = this;
    const std::shared_ptr<const SiteApiClient> client = m_siteApi.state();
    const bool available = co_await client->pingFeedbackService(std::move(cancel));
    if (!self || !isCurrent(run))
        co_return;
    // Here too an empty m_available differs from false, so a first ping that fails is announced.
    if (m_available == available)
        co_return;
    m_available = available;
    Q_EMIT changed();
}

} // namespace admin
