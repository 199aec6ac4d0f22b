#pragma once

#include "computers/computer_scan.h"
#include "core/computer_node.h"
#include "core/network_adapters.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QList>
#include <QSet>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QLayout;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QVBoxLayout;

namespace widgets {
class BusySpinner;
class FormField;
}

namespace computers {

// What the scan dialog takes from outside: the programs it runs, the machine's adapters and
// the probe settings (tests point these at a simulator).
struct ComputerScanSetup {
    std::function<std::shared_ptr<ScanTools>()> scanTools;
    // The addresses of the machine's adapters, each apart (see core::listAdapterAddresses).
    core::NetworkAdapterLister adapterAddresses;
    ComputerScanOptions options;
};

// Finds the computers of a LAN segment, from a start..end range or an adapter's subnet, and
// adds the ones ticked. Closing the dialog stops the scan after the batch that is running.
class ComputerScanDialog : public QDialog {
    Q_OBJECT
public:
    using AddCallback = std::function<void(const QList<core::ComputerNode> &)>;

    static constexpr int contentWidth = 620;
    static constexpr int contentHeight = 520;

    ComputerScanDialog(ComputerScanSetup setup, AddCallback onAdd, QWidget *parent = nullptr);
    ~ComputerScanDialog() override;

    bool isScanning() const { return m_scanning; }
    bool isLoadingInterfaces() const { return m_loadingInterfaces; }
    const QList<core::NetworkAdapter> &interfaces() const { return m_interfaces; }
    const std::optional<core::NetworkAdapter> &selectedInterface() const { return m_selectedInterface; }
    const QList<ComputerScanResult> &results() const { return m_results; }
    const QSet<QString> &selectedIps() const { return m_selectedIps; }
    int progressDone() const { return m_progressDone; }
    int progressTotal() const { return m_progressTotal; }

    void runComputerScan();
    void toggleAllScanResults();
    void addSelectedComputers();
    void setResultTicked(const QString &ip, bool ticked);

    void done(int result) override;

Q_SIGNALS:
    void interfacesLoaded();
    // After a scan's end has been shown (also after a failure).
    void scanEnded();

protected:
    void changeEvent(QEvent *event) override;

private:
    // The building steps, top to bottom.
    QLayout *buildTitle();
    void buildPages(QVBoxLayout *contentColumn);
    QWidget *buildRangePage();
    QWidget *buildAdapterPage();
    void buildProgress(QVBoxLayout *contentColumn);
    void buildResults(QVBoxLayout *contentColumn);
    QLayout *buildButtons();

    QCoro::Task<void> loadScanInterfaces();
    QCoro::Task<void> scan();
    void fillAdapters();
    void selectInterface(int index);
    void showRangeError(int tab, const QString &text);
    void rebuild();
    void rebuildRows();
    void retranslate();
    void showNoDevices(const QString &scanLabel);

    ComputerScanSetup m_setup;
    AddCallback m_onAdd;
    std::shared_ptr<ScanCancel> m_cancel;
    bool m_closed = false;

    QList<core::NetworkAdapter> m_interfaces; // one address each
    std::optional<core::NetworkAdapter> m_selectedInterface;
    bool m_loadingInterfaces = true;
    QList<ComputerScanResult> m_results;
    QSet<QString> m_selectedIps;
    bool m_scanning = false;
    int m_progressDone = 0;
    int m_progressTotal = 0;

    QLabel *m_title;
    QTabBar *m_tabs;
    QStackedWidget *m_pages;
    QLabel *m_rangeInfo;
    widgets::FormField *m_startIp;
    widgets::FormField *m_endIp;
    QLabel *m_autoInfo;
    QStackedWidget *m_adapterState;
    QLabel *m_detecting;
    QLabel *m_noAdapter;
    QLabel *m_adapterLabel;
    QComboBox *m_adapters;
    QLabel *m_scanRange;
    std::array<QLabel *, 2> m_rangeErrors {};
    QWidget *m_progressBlock;
    QProgressBar *m_progress;
    QLabel *m_progressText;
    QWidget *m_foundBlock;
    QLabel *m_foundText;
    QStackedWidget *m_resultBox;
    QLabel *m_emptyIcon;
    QLabel *m_emptyText;
    QVBoxLayout *m_rows;
    QPushButton *m_toggleAll;
    QPushButton *m_cancelButton;
    QPushButton *m_scanButton;
    QPushButton *m_addButton;
};

} // namespace computers
