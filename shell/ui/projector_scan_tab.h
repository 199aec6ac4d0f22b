#pragma once

#include "core/projector_link.h"
#include "core/projector_scan.h"
#include "core/network_adapters.h"
#include "shell/ui/add_projector_parts.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTimer;
class QVBoxLayout;

namespace widgets {
class FormField;
}

namespace shell {

using FormField = widgets::FormField;

// What the scan tab needs from outside: the link (its time-outs and the answer case each projector
// takes, shared with the poll) and the machine's adapters.
struct ScanSetup {
    core::ProjectorLink link;
    // The machine's adapters that can reach a LAN (see core::listLanAdapters); a failure counts
    // as none.
    core::NetworkAdapterLister listAdapters;
};

// The second tab: scans the /24 of one adapter and lists the projectors that answered.
class ProjectorScanTab : public QWidget {
    Q_OBJECT
public:
    ProjectorScanTab(QSet<QString> existingIps, EntriesCallback onAdd, std::function<void()> onCancel, ScanSetup setup,
        QWidget *parent = nullptr);
    ~ProjectorScanTab() override;

    bool isScanning() const { return m_scan != nullptr; }
    const QList<core::ScanResult> &results() const { return m_results; }
    const QSet<QString> &selectedIps() const { return m_selectedIps; }
    const QList<core::NetworkAdapter> &interfaces() const { return m_interfaces; }
    std::optional<QString> selectedAddress() const { return m_selectedAddress; }

    void startProjectorScan();
    void stopProjectorScan();
    void addSelectedScanResults();
    void setSelected(const QString &ip, bool selected);

private:
    void loadScanNetworkInterfaces();
    void selectAddress(const QString &address);
    void receive(const QList<core::ScanResult> &results);
    void scanEnded();
    void appendRow(const core::ScanResult &result);
    void clearRows();
    void refresh();
    void paintSpinnerFrame();
    int portValue() const;

    QSet<QString> m_existingIps;
    EntriesCallback m_onAdd;
    ScanSetup m_setup;
    QList<core::NetworkAdapter> m_interfaces;
    std::optional<core::NetworkAdapter> m_selectedInterface;
    std::optional<QString> m_selectedAddress;
    std::unique_ptr<core::ProjectorScan> m_scan;
    QList<core::ScanResult> m_results;
    QSet<QString> m_selectedIps;

    QComboBox *m_adapters = nullptr;
    FormField *m_port = nullptr;
    FormField *m_login;
    FormField *m_password;
    QPushButton *m_scanButton;
    QTimer *m_spinner;
    int m_spinnerStep = 0;
    QStackedWidget *m_resultBox;
    QLabel *m_emptyText;
    QVBoxLayout *m_rows;
    QPushButton *m_addSelected;
};

} // namespace shell
