#pragma once

#include <QObject>

#include <memory>

namespace core {
class Providers;
}

namespace automation {

class OscServerNotifier;
class Scheduler;

// The stores of the automation services, made when first read on top of the core container.
// It must be destroyed before that container; the shell owns both.
class AutomationProviders : public QObject {
    Q_OBJECT
public:
    explicit AutomationProviders(core::Providers &core, QObject *parent = nullptr);
    ~AutomationProviders() override;

    // The OSC server's running state: started at launch when stored on, then by the settings.
    OscServerNotifier &oscProvider();
    // The minute timer of the scheduled tasks; read it at start so the tasks run.
    Scheduler &scheduler();

private:
    core::Providers &m_core;
    std::unique_ptr<OscServerNotifier> m_osc;
    std::unique_ptr<Scheduler> m_scheduler;
};

} // namespace automation
