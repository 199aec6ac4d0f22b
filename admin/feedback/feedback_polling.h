#pragma once

#include "admin/feedback/site_api_client.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace core {
class AppSettingsNotifier;
class WindowActiveNotifier;
}

namespace admin {

class InstallationId;

// The wait between two passes of a poll; tests hand in one they fire themselves.
class PassTimer {
public:
    virtual ~PassTimer() = default;
    // Replaces a pending wait.
    virtual void start(std::chrono::milliseconds delay, std::function<void()> fire) = 0;
    virtual void stop() = 0;
};
using PassTimerFactory = std::function<std::unique_ptr<PassTimer>()>;
std::unique_ptr<PassTimer> makePassTimer();

// The feedback client for the current settings. A change of the service's address makes a new
// client, which the polls below take as a reason to ask again at once; other settings leave it.
class SiteApiNotifier : public QObject {
    Q_OBJECT
public:
    SiteApiNotifier(core::AppSettingsNotifier &settings, FeedbackService service,
        std::shared_ptr<InstallationId> installation, QObject *parent = nullptr);

    std::shared_ptr<const SiteApiClient> state() const { return m_client; }

Q_SIGNALS:
    void changed();

private:
    // True when the client changed.
    bool rebuild();

    core::AppSettingsNotifier &m_settings;
    FeedbackService m_service;
    std::shared_ptr<InstallationId> m_installation;
    std::shared_ptr<const SiteApiClient> m_client;
};

// A question asked of the feedback service at once and then every period, only while the
// program's window is active. Any change of its inputs starts it afresh: a request still under
// way is cancelled and its answer dropped, and the new run asks once that one has ended, so
// never two of its requests are under way at once.
class FeedbackPoll : public QObject {
    Q_OBJECT
public:
    ~FeedbackPoll() override;

Q_SIGNALS:
    void changed();

protected:
    FeedbackPoll(SiteApiNotifier &siteApi, const core::WindowActiveNotifier &windowActive,
        std::chrono::milliseconds period, std::unique_ptr<PassTimer> timer, QObject *parent);

    // Changes in one turn of the loop start one new run.
    void scheduleRestart();
    bool isCurrent(quint64 run) const { return run == m_run; }
    // One request, ended early through `cancel`; publishes its result only while `run` is current.
    virtual QCoro::Task<void> pass(quint64 run, TransferCancelPtr cancel) = 0;

    SiteApiNotifier &m_siteApi;

private:
    void restart();
    void startTurn(quint64 run);
    QCoro::Task<void> turn(quint64 run);

    const core::WindowActiveNotifier &m_windowActive;
    std::chrono::milliseconds m_period;
    std::unique_ptr<PassTimer> m_timer;
    quint64 m_run = 0;
    bool m_restartPending = false;
    // The request under way, if any.
    TransferCancelPtr m_inFlight;
};

// How many staff replies the operator has not seen; none until the first answer.
class FeedbackUnreadRepliesNotifier : public FeedbackPoll {
    Q_OBJECT
public:
    FeedbackUnreadRepliesNotifier(SiteApiNotifier &siteApi, core::AppSettingsNotifier &settings,
        const core::WindowActiveNotifier &windowActive, std::chrono::milliseconds period,
        std::unique_ptr<PassTimer> timer, QObject *parent = nullptr);

    std::optional<int> state() const { return m_count; }

protected:
    QCoro::Task<void> pass(quint64 run, TransferCancelPtr cancel) override;

private:
    core::AppSettingsNotifier &m_settings;
    qint64 m_lastSeen = 0;
    std::optional<int> m_count;
};

// Whether the feedback service answers its ping; none until the first answer.
class FeedbackServiceAvailableNotifier : public FeedbackPoll {
    Q_OBJECT
public:
    FeedbackServiceAvailableNotifier(SiteApiNotifier &siteApi, const core::WindowActiveNotifier &windowActive,
        std::chrono::milliseconds period, std::unique_ptr<PassTimer> timer, QObject *parent = nullptr);

    std::optional<bool> state() const { return m_available; }

protected:
    QCoro::Task<void> pass(quint64 run, TransferCancelPtr cancel) override;

private:
    std::optional<bool> m_available;
};

} // namespace admin
