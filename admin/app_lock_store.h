#pragma once

#include "admin/app_lock_config.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace core {
class Clock;
class SecureStore;
} // namespace core

namespace admin {

// The lock record under "app_lock" in the secure store, and the append-only alerts file. It
// keeps no copy: every operation reads the record afresh, and each write replaces it whole.
// A write reports whether any copy landed; nothing here throws.
class AppLockStore {
public:
    static inline const QString recordKey = QStringLiteral("app_lock");
    static inline const QString alertsFileName = QStringLiteral("app_lock_alerts.log");

    // alertsFolder: the application-support folder beside the secure store's files.
    AppLockStore(const core::SecureStore &secure, QString alertsFolder, const core::Clock &clock);

    // The newer of the two readable copies (the registry copy on a tie), or none.
    std::optional<AppLockConfig> load() const;
    bool saveRecord(const AppLockConfig &record) const;

    // Switches the lock on with a new PIN; no address bound, idle 10 minutes, no lockout.
    QCoro::Task<bool> writeNewPin(QString hotkeyJson, QString pin) const;
    // Keeps only the switch (off), the idle default and the hotkey.
    bool writeDisabled() const;
    // New salt and hash for one credential; false when no record is readable or nothing landed.
    QCoro::Task<bool> rehashPin(QString pin) const;
    QCoro::Task<bool> rehashEmail(QString address) const;
    // A value left out keeps the stored one; false when no record is readable.
    bool updateIdleAndHotkey(std::optional<int> idleMinutes, std::optional<QString> hotkeyJson) const;
    bool saveLockout(int failedAttempts, qint64 lockoutLeftMs) const;

    // A match re-hashes a credential made with an older iteration count, without waiting.
    QCoro::Task<bool> verifyPin(QString pin) const;
    QCoro::Task<bool> verifyEmail(QString address) const;

    // One line, "<local ISO time>  <event>"; failures are ignored.
    void appendLockAlert(const QString &event) const;
    QString alertsFilePath() const;

private:
    struct SaltedHash {
        QString salt;
        QString hash;
    };
    // A new salt and the secret's hash with it at the current count; none when the random
    // source or the hash fails, or the store went meanwhile.
    QCoro::Task<std::optional<SaltedHash>> saltedHash(QString secret) const;
    qint64 nowMs() const;
    // The record as read with the fields changed by `change`, stamped now.
    template<typename Change> bool update(Change change) const;

    const core::SecureStore &m_secure;
    QString m_alertsFolder;
    const core::Clock &m_clock;
    // Tasks still hashing when the store goes see it expire and end without touching it.
    std::shared_ptr<int> m_lifetime = std::make_shared<int>(0);
};

} // namespace admin
