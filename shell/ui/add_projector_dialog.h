#pragma once

#include "shell/ui/add_projector_parts.h"
#include "shell/ui/projector_scan_tab.h"

#include <QDialog>
#include <QSet>
#include <QString>

#include <memory>

class QTabWidget;

namespace core {
class Clock;
class ProjectorService;
}

namespace shell {

class ManualAddForm;
class ProjectorScanTab;

// Adds projectors by hand or from a LAN scan; hands the entries to `onAdd` and closes.
class AddProjectorDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int width = 620;
    static constexpr int height = 500;

    AddProjectorDialog(QSet<QString> existingIps, EntriesCallback onAdd, ScanSetup setup, QWidget *parent = nullptr);

    ManualAddForm *manualTab() const { return m_manual; }
    ProjectorScanTab *scanTab() const { return m_scanTab; }
    QTabWidget *tabs() const { return m_tabs; }

    // The toolbar's Add button: opens the dialog modally and imports what it hands over into
    // `projectors`; the scan logs in through `link`.
    static void open(QWidget *parent, core::ProjectorService &projectors, core::ProjectorLink link,
        std::shared_ptr<const core::Clock> clock);

private:
    QTabWidget *m_tabs;
    ManualAddForm *m_manual;
    ProjectorScanTab *m_scanTab;
};

} // namespace shell
