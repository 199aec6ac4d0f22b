#pragma once

#include "admin/app_lock_notifier.h"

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
    };

    explicit AdminProviders(core::Providers &core, QObject *parent = nullptr);
    AdminProviders(core::Providers &core, Services services, QObject *parent = nullptr);
    ~AdminProviders() override;

    // The application lock; reading it the first time loads the record and, when the lock is
    // on, registers the hotkey and locks.
    AppLockNotifier &appLockProvider();

private:
    core::Providers &m_core;
    Services m_services;
    std::unique_ptr<platform::GlobalHotkeys> m_hotkeys;
    // After the hotkeys, so it goes first and releases what it registered.
    std::unique_ptr<AppLockNotifier> m_appLock;
};

} // namespace admin
