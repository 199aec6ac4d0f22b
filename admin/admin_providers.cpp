#include "admin/admin_providers.h"

#include "core/providers.h"
#include "platform/global_hotkeys.h"

namespace admin {

AdminProviders::AdminProviders(core::Providers &core, QObject *parent)
    : AdminProviders(core, Services { &platform::createGlobalHotkeys, {} }, parent)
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
        if (m_services.makeHotkeys)
            m_hotkeys = m_services.makeHotkeys();
        m_appLock = std::make_unique<AppLockNotifier>(AppLockNotifier::Services {
            m_core.secureStore(), m_core.environment().folders.appSupport, *m_core.environment().clock,
            m_hotkeys.get(), m_services.lockTimings });
        m_appLock->loadAppLockState();
    }
    return *m_appLock;
}

} // namespace admin
