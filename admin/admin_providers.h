#pragma once

#include "admin/app_lock_notifier.h"
#include "admin/feedback/feedback_polling.h"
#include "admin/update/update_notifier.h"

#include <QObject>

#include <functional>
#include <memory>

namespace core {
class Providers;
}
namespace platform {
class GlobalHotkeys;
}

namespace admin {

// The stores of the administration services, made when first read on top of the core
// container. It must be destroyed before that container.
class AdminProviders : public QObject {
    Q_OBJECT
public:
    struct Services {
        // The system's hotkeys; a test hands in a fake.
        std::function<std::unique_ptr<platform::GlobalHotkeys>()> makeHotkeys;
        AppLockTimings lockTimings;
        UpdateNotifier::Services update;
        FeedbackService feedback;
        PassTimerFactory passTimers = &makePassTimer;
    };

    explicit AdminProviders(core::Providers &core, QObject *parent = nullptr);
    AdminProviders(core::Providers &core, Services services, QObject *parent = nullptr);
    ~AdminProviders() override;

    // The application lock; reading it the first time loads the record and, when the lock is
    // on, registers the hotkey and locks.
    AppLockNotifier &appLockProvider();
    // The software-update state; lives for the whole run and starts idle.
    UpdateNotifier &updateProvider();
    const UpdateTimings &updateTimings() const { return m_services.update.installer.timings; }
    // The feedback service's client for the current settings, and the two questions the Help
    // menu asks of it while the window is active.
    SiteApiNotifier &siteApiProvider();
    FeedbackUnreadRepliesNotifier &feedbackUnreadRepliesProvider();
    FeedbackServiceAvailableNotifier &feedbackServiceAvailableProvider();
    const FeedbackTimings &feedbackTimings() const { return m_services.feedback.timings; }

private:
    core::Providers &m_core;
    Services m_services;
    std::unique_ptr<platform::GlobalHotkeys> m_hotkeys;
    // After the hotkeys, so it goes first and releases what it registered.
    std::unique_ptr<AppLockNotifier> m_appLock;
    std::unique_ptr<UpdateNotifier> m_update;
    std::unique_ptr<SiteApiNotifier> m_siteApi;
    std::unique_ptr<FeedbackUnreadRepliesNotifier> m_feedbackUnread;
    std::unique_ptr<FeedbackServiceAvailableNotifier> m_feedbackAvailable;
};

// The update services of the real program: the configured service, the system's installer start
// and the end of the process after it.
UpdateNotifier::Services systemUpdateServices(const platform::Folders &folders);

} // namespace admin
