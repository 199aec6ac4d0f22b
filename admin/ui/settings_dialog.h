#pragma once

#include "core/network_adapters.h"

#include <QCoro/QCoroTask>
#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace core {
class AppSettingsNotifier;
class OscServerSwitch;
class ProjectorService;
} // namespace core

namespace widgets {
class ToggleSwitch;
}

namespace admin {

class AppLockNotifier;
class AppLockSettingsPanel;

// The preferences: status-poll interval, language and the OSC server. Edits a working copy taken
// when the dialog opens; nothing reaches the settings before Save. The App lock tab applies its
// own changes as they are made; idle minutes typed there without Enter are applied by Save.
class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    struct Stores {
        core::AppSettingsNotifier &settings;
        core::ProjectorService &projectors;
        core::OscServerSwitch &osc;
        // The addresses of the machine's adapters, each apart (see core::listAdapterAddresses),
        // listed beside the UI loop.
        core::NetworkAdapterLister listAdapters;
        // The App lock tab; none leaves the tab out.
        AppLockNotifier *appLock = nullptr;
    };

    static constexpr int dialogSide = 560;
    static constexpr int intervalFieldWidth = 120;
    static constexpr int minPort = 1;
    static constexpr int maxPort = 65535;

    explicit SettingsDialog(Stores stores, QWidget *parent = nullptr);

    // The menu bar's Edit > Preferences entry.
    static void openPreferences(QWidget *parent, core::AppSettingsNotifier &settings, core::ProjectorService &projectors,
        core::OscServerSwitch &osc, AppLockNotifier &appLock);

    // The language choices in their order: "system", then the catalogue's languages.
    static QStringList languageCodes();

    // Applies the working copy and closes; false (dialog stays open) while a port field is out of
    // range, when the settings file could not be written (nothing is applied then), or when the
    // OSC server that the switch turns on cannot listen.
    bool save();
    // The reason shown when the settings file did not take the last Save; empty after a Save that did.
    QString saveFailure() const { return m_saveFailure; }

protected:
    void changeEvent(QEvent *event) override;

private:
    QWidget *buildGeneralPage();
    QWidget *buildOscPage();
    void retranslate();
    void rebuildDeviceChoices();
    bool checkPortField(QLineEdit *field, QLabel *error);
    void showOscFailure(const QString &reason);
    void showSaveFailure(const QString &reason);
    QCoro::Task<void> loadNetworkAdapters();

    core::AppSettingsNotifier &m_settings;
    core::ProjectorService &m_projectors;
    core::OscServerSwitch &m_osc;
    core::NetworkAdapterLister m_listAdapters;

    QString m_languageCode;
    QString m_networkDevice;
    QList<core::NetworkAdapter> m_adapters; // one address each

    QLabel *m_title = nullptr;
    QTabWidget *m_tabs = nullptr;
    AppLockSettingsPanel *m_appLockPanel = nullptr;
    QLabel *m_intervalLabel = nullptr;
    QLineEdit *m_interval = nullptr;
    QLabel *m_intervalUnit = nullptr;
    QLabel *m_intervalRange = nullptr;
    QLabel *m_languageLabel = nullptr;
    QComboBox *m_language = nullptr;
    QLabel *m_oscLabel = nullptr;
    widgets::ToggleSwitch *m_oscSwitch = nullptr;
    QLabel *m_oscError = nullptr;
    QString m_oscFailure;
    QLabel *m_deviceLabel = nullptr;
    QComboBox *m_device = nullptr;
    QLabel *m_receivePortLabel = nullptr;
    QLineEdit *m_receivePort = nullptr;
    QLabel *m_receivePortError = nullptr;
    QLabel *m_sendIpLabel = nullptr;
    QLineEdit *m_sendIp = nullptr;
    QLabel *m_sendPortLabel = nullptr;
    QLineEdit *m_sendPort = nullptr;
    QLabel *m_sendPortError = nullptr;
    QLabel *m_saveError = nullptr;
    QString m_saveFailure;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_save = nullptr;
};

} // namespace admin
