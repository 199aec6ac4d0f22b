#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace widgets {
class ToggleSwitch;
}

namespace admin {

class AppLockNotifier;

// The App lock tab of the preferences. While the lock is off it offers to switch it on;
// while on it shows and changes the idle time, the hotkey, the administrator address and the
// PIN, and switches the lock off. Each change applies at once; notices appear at the bottom
// of the window.
class AppLockSettingsPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int fallbackIdleMinutes = 10;

    explicit AppLockSettingsPanel(AppLockNotifier &lock, QWidget *parent = nullptr);

    // The operations behind the panel's buttons, with the dialogs' results.
    void applyIdleSwitch(bool on);
    // Enter in the minutes field. False when the lock did not store them (the notice says so).
    bool applyMinutesField();
    // Save beside the panel: minutes typed without Enter are taken too, when they change the idle
    // time. False when the lock did not store them.
    bool applyTypedMinutes();
    void applyHotkey(const QString &letter);
    void applyAdminEmail(const QString &typed);
    void applyPin(const QString &result);
    void switchOff();

protected:
    void changeEvent(QEvent *event) override;

private:
    QWidget *buildOffPage();
    QWidget *buildOnPage();
    void sync();
    void retranslate();
    void notify(const QString &text);
    void notifyStored(bool stored, const QString &success);
    // Why the lock's last change was not stored.
    void notifyNotSaved();
    void openEnableDialog();
    void openHotkeyDialog();
    void openEmailDialog();
    void openPinDialog();

    AppLockNotifier &m_lock;
    QStackedWidget *m_pages = nullptr;
    QList<QLabel *> m_titles;
    QList<QLabel *> m_captions;
    QLabel *m_offLine = nullptr;
    QPushButton *m_enable = nullptr;
    QLabel *m_statusLabel = nullptr;
    QLabel *m_statusValue = nullptr;
    QLabel *m_idleLabel = nullptr;
    widgets::ToggleSwitch *m_idleSwitch = nullptr;
    QWidget *m_timeoutRow = nullptr;
    QLabel *m_timeoutLabel = nullptr;
    QLineEdit *m_minutes = nullptr;
    QLabel *m_minutesWord = nullptr;
    QLabel *m_rangeHint = nullptr;
    QLabel *m_hotkeyLabel = nullptr;
    QLabel *m_hotkeyValue = nullptr;
    QPushButton *m_hotkeyChange = nullptr;
    QLabel *m_emailLabel = nullptr;
    QLabel *m_emailValue = nullptr;
    QPushButton *m_emailChange = nullptr;
    QLabel *m_emailCaption = nullptr;
    QLabel *m_pinLabel = nullptr;
    QPushButton *m_pinChange = nullptr;
    QLabel *m_dangerTitle = nullptr;
    QLabel *m_dangerLine = nullptr;
    QPushButton *m_disable = nullptr;
};

} // namespace admin
