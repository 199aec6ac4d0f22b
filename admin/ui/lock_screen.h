#pragma once

#include "platform/app_event_hub.h"

#include <QCoro/QCoroTask>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace admin {

class AppLockNotifier;

// The lock screen: its own window over the main window, modal for the whole application, so
// that neither the window behind it nor any dialog open in it can be reached by mouse or
// keyboard. It takes the 3-digit PIN, or the administrator address as the way back when the
// PIN is lost, and then offers the two ways out.
class LockScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int panelWidth = 420;
    static constexpr qreal backdropOpacity = 0.86;
    static constexpr std::chrono::milliseconds countdownPeriod { 1000 };

    // Covers `cover` (the main window) and follows it; shown by its owner.
    LockScreen(AppLockNotifier &lock, QWidget *cover);
    ~LockScreen() override;

    enum class Mode { pin, address, choice };
    Mode mode() const;
    QString errorText() const;
    QString lockoutText() const;
    bool isBusy() const { return m_busy; }

    // Enter in the PIN field and the Verify button; Enter in the address field and its button.
    QCoro::Task<void> submitPin();
    QCoro::Task<void> submitEmail();

Q_SIGNALS:
    void shown();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QWidget *buildPinPage();
    QWidget *buildAddressPage();
    QWidget *buildChoicePage();
    void retranslate();
    void showMode(Mode mode);
    void setError(const QString &text);
    void setBusy(bool busy);
    void refreshLockout();
    void followCover();
    void pinEdited(const QString &text);
    void takeFocus();
    void comeBackOnTop();
    void windowShown(QObject *watched);

    AppLockNotifier &m_lock;
    QPointer<QWidget> m_cover;
    QPixmap m_backdrop;
    QTimer m_countdown;

    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QStackedWidget *m_pages = nullptr;
    QLineEdit *m_pin = nullptr;
    QAction *m_eye = nullptr;
    QPushButton *m_verify = nullptr;
    QPushButton *m_toAddress = nullptr;
    QLabel *m_addressLabel = nullptr;
    QLineEdit *m_address = nullptr;
    QPushButton *m_verifyUnlock = nullptr;
    QPushButton *m_toPin = nullptr;
    // The message and lockout lines, one pair in each entry page.
    QList<QLabel *> m_errors;
    QList<QLabel *> m_lockouts;
    QLabel *m_verified = nullptr;
    QLabel *m_choose = nullptr;
    QPushButton *m_sessionCard = nullptr;
    QPushButton *m_disableCard = nullptr;
    QPushButton *m_cancel = nullptr;

    bool m_busy = false;
    bool m_hideDigits = true;
    // The PIN whose check started as its third digit was typed, and that check.
    QString m_precheckText;
    std::optional<QCoro::Task<bool>> m_precheck;
    bool m_reassertQueued = false;
    platform::AppEventSubscription m_shows;
};

} // namespace admin
