#include "admin/admin_providers.h"

#include "admin/update/update_endpoint.h"
#include "admin/update/update_manifest.h"
#include "core/providers.h"

#include <QCoreApplication>

namespace admin {

AdminProviders::AdminProviders(core::Providers &core, UpdateNotifier::Services updateServices, QObject *parent)
    : QObject(parent)
    , m_core(core)
    , m_updateServices(std::move(updateServices))
{
}

AdminProviders::~AdminProviders() = default;

UpdateNotifier &AdminProviders::updateProvider()
{
    if (!m_update)
        m_update = std::make_unique<UpdateNotifier>(m_updateServices);
    return *m_update;
}

UpdateNotifier::Services systemUpdateServices(const platform::Folders &folders)
{
    const UpdateEndpoint endpoint = updateEndpointFromEnvironment();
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
