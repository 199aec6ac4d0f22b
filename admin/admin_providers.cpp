/*
 * Makes the administration notifiers one by one, each at the first call of its accessor, and hands
 * out references that stay valid as long as this object lives. Their dependencies come from the
 * core container and from the Services bundle, which the shorter constructor fills with the real
 * system's. The two feedback notifiers reach the site client through its accessor, so asking for
 * either one also makes the client. There is no locking, so the accessors must be called from one
 * thread.
 */
#include "admin/admin_providers.h"

#include "admin/feedback/installation_id.h"
#include "admin/update/update_endpoint.h"
#include "admin/update/update_manifest.h"
#include "core/providers.h"
#include "platform/global_hotkeys.h"

#include <QCoreApplication>

namespace admin {

// The empty braces keep the default lock timings, and passTimers, not named here, keeps its
// default factory.
AdminProviders::AdminProviders(core::Providers &core, QObject *parent)
    : AdminProviders(
        core,
        Services { &platform::createGlobalHotkeys, {}, systemUpdateServices(core.environment().folders),
            feedbackServiceFromEnvironment() },
        parent)
{
}

AdminProviders::AdminProviders(core::Providers &core, Services services, QObject *parent)
    : QObject(parent)
    , m_core(core)
    , m_services(std::move(services))
{
}

AdminProviders::~AdminProviders() = default;

AppLockNotifier &AdminProviders::appLockProvider()
{
    if (!m_appLock) {
        // Without a factory the pointer stays null; the lock then registers no hotkey and relies
        // on its idle watch and lockNow().
        if (m_services.makeHotkeys)
            m_hotkeys = m_services.makeHotkeys();
        const platform::Folders &folders = m_core.environment().folders;
        m_appLock = std::make_unique<AppLockNotifier>(AppLockNotifier::Services { m_core.secureStore(),
            folders.appSupport, *m_core.environment().clock, m_hotkeys.get(), m_services.lockTimings,
            &m_core.eventLogProvider(), folders.user, &m_core.userFileReports() });
        // The task can be dropped: the coroutine starts at once and never suspends, so the lock
        // state is published before the reference is returned.
        m_appLock->loadAppLockState();
    }
    return *m_appLock;
}

UpdateNotifier &AdminProviders::updateProvider()
{
    if (!m_update) {
        // A copy, because updateTimings() goes on reading m_services.update after the move below.
        UpdateNotifier::Services services = m_services.update;
        if (!services.log)
            services.log = &m_core.eventLogProvider();
        m_update = std::make_unique<UpdateNotifier>(std::move(services));
    }
    return *m_update;
}

SiteApiNotifier &AdminProviders::siteApiProvider()
{
    if (!m_siteApi) {
        m_siteApi = std::make_unique<SiteApiNotifier>(m_core.appSettingsProvider(), m_services.feedback,
            std::make_shared<InstallationId>(m_core.environment().folders.user, &m_core.userFileReports()));
    }
    return *m_siteApi;
}

FeedbackUnreadRepliesNotifier &AdminProviders::feedbackUnreadRepliesProvider()
{
    if (!m_feedbackUnread) {
        m_feedbackUnread = std::make_unique<FeedbackUnreadRepliesNotifier>(siteApiProvider(),
            m_core.appSettingsProvider(), m_core.windowActiveProvider(), m_services.feedback.timings.unreadPeriod,
            m_services.passTimers());
    }
    return *m_feedbackUnread;
}

FeedbackServiceAvailableNotifier &AdminProviders::feedbackServiceAvailableProvider()
{
    if (!m_feedbackAvailable) {
        m_feedbackAvailable = std::make_unique<FeedbackServiceAvailableNotifier>(siteApiProvider(),
            m_core.windowActiveProvider(), m_services.feedback.timings.pingPeriod, m_services.passTimers());
    }
    return *m_feedbackAvailable;
}

UpdateNotifier::Services systemUpdateServices(const platform::Folders &folders)
{
    const UpdateEndpoint endpoint = updateEndpointFromEnvironment();
    // The log is left for updateProvider() to fill in, as no core container is at hand here.
    UpdateNotifier::Services services;
    services.baseUrl = endpoint.baseUrl;
    services.installer.folders = folders;
    services.installer.trust = endpoint.trust;
    services.installer.launcher
        = std::make_shared<const platform::InstallerLauncher>(platform::systemInstallerPlatform());
    services.currentVersion = currentAppVersion;
    // Leaving the event loop ends the program with code 0, without the unsaved-changes question.
    services.endProcess = [] { QCoreApplication::exit(0); };
    return services;
}

} // namespace admin
