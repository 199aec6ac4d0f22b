#pragma once

#include "admin/update/update_notifier.h"

#include <QObject>

#include <memory>

namespace core {
class Providers;
}

namespace admin {

// The stores of the administration services, made when first read on top of the core container.
// It must be destroyed before that container.
class AdminProviders : public QObject {
    Q_OBJECT
public:
    AdminProviders(core::Providers &core, UpdateNotifier::Services updateServices, QObject *parent = nullptr);
    ~AdminProviders() override;

    core::Providers &core() const { return m_core; }
    // The software-update state; lives for the whole run and starts idle.
    UpdateNotifier &updateProvider();
    const UpdateTimings &updateTimings() const { return m_updateServices.installer.timings; }

private:
    core::Providers &m_core;
    UpdateNotifier::Services m_updateServices;
    std::unique_ptr<UpdateNotifier> m_update;
};

// The update services of the real program: the configured service, the system's installer start
// and the end of the process after it.
UpdateNotifier::Services systemUpdateServices(const platform::Folders &folders);

} // namespace admin
