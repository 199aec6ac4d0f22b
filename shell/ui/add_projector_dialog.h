#pragma once

#include "core/projector_link.h"
#include "core/projector_scan.h"
#include "l10n/app_localizations.h"
#include "platform/network_interfaces.h"

#include <QDialog>
#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QButtonGroup;
class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTimer;
class QVBoxLayout;

namespace core {
class Providers;
}

namespace shell {

class FormField;

using EntriesCallback = std::function<void(const QList<core::ProjectorEntry> &)>;

// What the scan tab needs from outside: the NTCONTROL time-outs and the machine's adapters.
struct ScanSetup {
    core::ntcontrol::Timeouts linkTimeouts;
    std::shared_ptr<const platform::NetworkInterfaces> interfaces;
};

// Empty when the text is an address, else the message to show under the field.
QString validateProjectorIp(const QString &text, const l10n::AppLocalizations &texts);
QString validateProjectorPort(const QString &text, const l10n::AppLocalizations &texts);

// The first tab: one address, or a range of last octets in one /24.
class ManualAddForm : public QWidget {
    Q_OBJECT
public:
    ManualAddForm(QSet<QString> existingIps, std::function<void(const core::ProjectorEntry &)> onAddOne,
        EntriesCallback onAddMany, std::function<void()> onCancel, QWidget *parent = nullptr);

    bool isRange() const { return m_isRange; }
    void setRange(bool range);
    void submitManualAdd();

private:
    QSet<QString> m_existingIps;
    std::function<void(const core::ProjectorEntry &)> m_onAddOne;
    EntriesCallback m_onAddMany;
    bool m_isRange = false;
    QButtonGroup *m_mode;
    FormField *m_single;
    QWidget *m_rangeRow;
    FormField *m_start;
    FormField *m_end;
    FormField *m_port;
    FormField *m_login;
    FormField *m_password;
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
    const QList<platform::NetworkInterfaceInfo> &interfaces() const { return m_interfaces; }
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
    core::ProjectorLink m_link;
    QList<platform::NetworkInterfaceInfo> m_interfaces;
    std::optional<platform::NetworkInterfaceInfo> m_selectedInterface;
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

    // The toolbar's Add button: opens the dialog modally and imports what it hands over.
    static void open(QWidget *parent, core::Providers &providers);

private:
    QTabWidget *m_tabs;
    ManualAddForm *m_manual;
    ProjectorScanTab *m_scanTab;
};

} // namespace shell
