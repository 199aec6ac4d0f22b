#pragma once

#include "admin/app_lock_config.h"
#include "admin/app_lock_store.h"

#include <QCoro/QCoroTask>
#include <QMap>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>

namespace core {
class Clock;
class EventLogNotifier;
class SecureStore;
class UserFileReports;
} // namespace core

namespace platform {
class GlobalHotkeys;
}

namespace admin {

// What the lock screen, the gate, the menu bar and the settings show of the lock.
struct AppLockState {
    bool enabled = false;
    bool locked = false;
    int idleMinutes = AppLockConfig::defaultIdleMinutes; // 0: no idle lock
    QString hotkeyLabel = QStringLiteral("Ctrl + Alt + L");
    QString emailMasked; // empty: no address bound
    int failedAttempts = 0; // consecutive failed attempts since the last unlock
    std::optional<qint64> lockedUntil; // end of the running lockout, on the monotonic clock

    bool operator==(const AppLockState &) const = default;
};

enum class UnlockOutcome { success, disabled, wrongPin, lockedOut, emailVerified, wrongEmail };

struct AppLockTimings {
    std::chrono::milliseconds idleCheck { 15000 };
    std::chrono::milliseconds firstLockout { 60000 };
    // The lockout doubles with each further failure up to this.
    std::chrono::milliseconds longestLockout { std::chrono::hours(24) };
    // How often a running lockout stores the time it still has to serve: a program killed
    // meanwhile serves at most this much again after its restart.
    std::chrono::milliseconds lockoutCheckpoint { 5000 };
};

// The application lock: starts locked when the lock is on, checks the PIN and the
// administrator address, imposes growing lockouts after failures (kept across restarts, and
// counted down only while the program runs),
// locks from the menu button, the hotkey and after idle time, and carries out the settings.
// Only the screens are locked: polling, the scheduler and OSC go on.
class AppLockNotifier : public QObject {
    Q_OBJECT
public:
    static constexpr int failuresBeforeLockout = 5;
    // Far past the longest lockout; a record cannot make the count overflow.
    static constexpr int mostCountedFailures = 100000;
    static constexpr int longestIdleMinutes = 60;

    struct Services {
        const core::SecureStore &secure;
        QString alertsFolder;
        const core::Clock &clock;
        platform::GlobalHotkeys *hotkeys = nullptr; // none: the hotkey is never heard
        AppLockTimings timings;
        // Where failures to store the lock and its alerts are said; none: nowhere.
        core::EventLogNotifier *log = nullptr;
        // The per-user folder, which keeps the mark of a lock that is on apart from its record.
        QString markerFolder;
        // Where a lock record that cannot be read is said at start (the main window's message bar
        // and the event log); none: the event log alone.
        core::UserFileReports *reports = nullptr;
    };

    explicit AppLockNotifier(Services services, QObject *parent = nullptr);
    ~AppLockNotifier() override;

    // None until loadAppLockState has read the record.
    const std::optional<AppLockState> &state() const { return m_state; }
    AppLockStore &store() { return m_store; }

    // Reads the record: a lock that is on starts locked, with the lockout it had still to serve.
    QCoro::Task<void> loadAppLockState();

    // A text with an at sign takes the address path, three digits the PIN path; anything else
    // is a failed attempt. preVerified: the result of a PIN check made ahead of time.
    QCoro::Task<UnlockOutcome> unlock(QString input, std::optional<bool> preVerified = std::nullopt);
    int lockoutSecondsLeft() const;
    bool isLockedOut() const { return lockoutSecondsLeft() > 0; }

    void lockNow();
    // The two ways out after a verified address; nothing happens without one.
    void unlockForSession();
    void disableLockByEmail();

    // Each returns false when the change could not be stored: the lock on disk is as before
    // (disableLock still switches off for this session). The failure is said in the event log,
    // and lastSaveError() says why.
    QCoro::Task<bool> enableLock(QString pin);
    bool disableLock();
    QCoro::Task<bool> changePin(QString pin);
    QCoro::Task<bool> changeAdminEmail(QString address);
    bool setLockHotkey(QStringView letter);
    bool setIdleMinutes(int minutes);
    const QString &lastSaveError() const { return m_lastSaveError; }

    void recordActivity();
    // The registered hotkey, or the default when none is.
    LockHotkey lockHotkey() const;

    // One tick of the idle watch: locks when the idle time has passed without activity.
    void checkIdle();
    // Stores the time the running lockout still has to serve (none once it is over).
    void checkpointLockout();

Q_SIGNALS:
    void changed();

private:
    void publish(AppLockState next);
    UnlockOutcome countFailure(UnlockOutcome outcome);
    std::chrono::milliseconds lockoutFor(int failures) const;
    qint64 lockoutLeftMs() const;
    void persistLockout();
    void registerLockHotkey(const LockHotkey &hotkey);
    void unregisterLockHotkey();
    void restartIdleWatch();
    void stopLockWatch();
    void alert(const QString &event) const;
    // The outcome of a settings write: a failure is said in the event log and kept for the screens.
    bool settingsStored(bool stored);
    void logError(const QString &key, QMap<QString, QString> values) const;
    qint64 monotonicNow() const;

    AppLockStore m_store;
    const core::Clock &m_clock;
    platform::GlobalHotkeys *m_hotkeys;
    AppLockTimings m_timings;
    std::optional<AppLockState> m_state;
    QTimer m_idleTimer;
    QTimer m_lockoutTimer;
    qint64 m_lastActivity = 0;
    std::optional<LockHotkey> m_registeredHotkey;
    int m_registeredId = 0;
    // Set by a matching address while locked; the two ways out need it.
    bool m_addressVerified = false;
    core::EventLogNotifier *m_log = nullptr;
    core::UserFileReports *m_reports = nullptr;
    QString m_lastSaveError;
    // The last save of the failed attempts failed: said once, and tried again until one lands.
    bool m_lockoutUnsaved = false;
};

} // namespace admin
