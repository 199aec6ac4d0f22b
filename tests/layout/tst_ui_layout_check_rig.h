#pragma once

// The program for the layout check, as its start-up builds it, on simulated projectors and a
// simulated web service, filled with what an operator's evening leaves in it: long names,
// groups, tasks of every kind, custom commands, computers, log entries of every type and
// feedback tickets with replies.

#include "sim/projector/fake_projector.h"
#include "sim/projector/simulated_projector.h"
#include "sim/service/service_simulator.h"
#include "tests/support/temporary_folders.h"

#include "sim/projector/fake_subnet.h"
#include "tests/computers/scan_rig.h"
#include "tests/support/own_network.h"

#include <QDialog>
#include <QDir>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace admin {
class AdminProviders;
}
namespace automation {
class AutomationProviders;
}
namespace computers {
class ComputerProviders;
}
namespace core {
class Providers;
}

namespace layoutcheck {

// Names as long as an operator types them: they must be cut with an ellipsis or wrap, never
// widen what holds them.
struct LongNames {
    static inline const QString projector = QStringLiteral("Stage right wide angle projector above the orchestra pit");
    static inline const QString group = QStringLiteral("Balcony and side stages, upper and lower tiers");
    static inline const QString customCommand
        = QStringLiteral("Picture mode dynamic for the late evening show with the house lights down");
    static inline const QString computer = QStringLiteral("Lighting desk PC in the control room behind the balcony");
    static inline const QString task = QStringLiteral("Shutter closed after the show on weekdays and weekend matinees");
};

class Rig {
public:
    Rig();
    ~Rig();

    QMainWindow &window() { return m_window; }
    core::Providers &providers();
    admin::AdminProviders &admin();
    automation::AutomationProviders &automation();
    computers::ComputerProviders &computerStores();
    servicesim::ServiceSimulator &service() { return m_service; }

    // The projectors, groups, tasks, commands, computers, log entries and tickets.
    void fill();
    // A setting of simulated projector `index` (0 to 2), as its own command would set it.
    void setOnProjector(int index, const QString &command);

    // The two scan dialogs with what a scan of the rig's own loopback ranges found, scanned
    // once and kept hidden: the adapters and ranges of this machine are never scanned.
    void scan();
    QDialog *projectorScan() const { return m_projectorScan; }
    QDialog *computerScan() const { return m_computerScan; }

private:
    testing::TemporaryFolders m_folders;
    // Where the file dialogs open (the working folder): a short path of the test's own, wherever
    // the build lies.
    QTemporaryDir m_venueFolder { QDir::temp().filePath(QStringLiteral("venue-XXXXXX")) };
    servicesim::ServiceSimulator m_service;
    QList<std::shared_ptr<testing::SimulatedProjector>> m_simulated;
    QList<testing::FakeProjector *> m_projectors;
    QMainWindow m_window;
    testing::FakeSubnet m_subnet { testing::OwnNetwork::get().subnet(44) };
    testing::ScanRig m_computers;
    QPointer<QDialog> m_projectorScan;
    QPointer<QDialog> m_computerScan;
};

} // namespace layoutcheck
