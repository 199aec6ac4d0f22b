#pragma once

#include "computers/computer_settings.h"

#include <QObject>

#include <memory>

namespace core {
class Providers;
}

namespace computers {

class ComputerListNotifier;
class ComputersRefreshingNotifier;

// The stores of show-computer management, made when first read on top of the core container,
// which gives them the clock, the event log, the closing flag and the host tools. Once made, it
// hands the core container the computer store as what the project file keeps of the computers:
// make it before the project store is first read. It must be destroyed before that container.
class ComputerProviders : public QObject {
    Q_OBJECT
public:
    // The periods, time limits and ports; tests shorten them.
    struct Services {
        Timings timings;
        ProbeSettings probe;
        WakeSettings wakeOnLan;
    };

    explicit ComputerProviders(core::Providers &core, QObject *parent = nullptr);
    ComputerProviders(core::Providers &core, Services services, QObject *parent = nullptr);
    ~ComputerProviders() override;

    // The show computers and their groups, kept in the project file. Starts the probe worker
    // and the periodic probe when first read.
    ComputerListNotifier &computerListProvider();
    // True while the operator's refresh of the computers runs.
    ComputersRefreshingNotifier &computersRefreshingProvider();

private:
    core::Providers &m_core;
    Services m_services;
    std::unique_ptr<ComputerListNotifier> m_computerList;
};

} // namespace computers
