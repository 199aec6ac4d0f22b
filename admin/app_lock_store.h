#pragma once

#include "admin/app_lock_config.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace core {
class Clock;
class SecureStore;
} // namespace core

namespace admin {

// The lock record under "app_lock" in the secure store, and the append-only alerts file. It
// keeps no copy: every operation reads the record afresh, and each write replaces it whole.
// A write reports whether any copy landed, and why not; nothing here throws.
class AppLockStore {
public:
    static inline const QString recordKey = QStringLiteral("app_lock");
    static inline const QString alertsFileName = QStringLiteral("app_lock_alerts.log");

    static inline const QString markerFileName = QStringLiteral("app_lock_on");

    // alertsFolder: the application-support folder beside the secure store's files. markerFolder:
    // another folder (the per-user one), where a file says that the lock was last known to be on;
    // empty: no such file.
    AppLockStore(const core::SecureStore &secure, QString alertsFolder, const core::Clock &clock,
        QString markerFolder = {});

    // The newer of the two readable copies (the registry copy on a tie), or none. A copy that is
    // there but cannot be used is said in `problems` (when given).
    std::optional<AppLockConfig> load(QStringList *problems = nullptr) const;
    bool saveRecord(const AppLockConfig &record) const;
    // Why the last write that returned false failed.
    const QString &lastWriteError() const { return m_lastWriteError; }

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

    // One line, "<local ISO time>  <event>"; false on any failure, with the reason in `error`
    // when given.
    bool appendLockAlert(const QString &event, QString *error = nullptr) const;
    QString alertsFilePath() const;

    // Whether the lock was last known to be on, even when its record has gone since. Kept apart
    // from the record, so that a record deleted with the lock on can be told from one never made.
    bool markedOn() const;
    // Best effort: without the file, a lost record cannot be told from a fresh installation.
    void markOn(bool on) const;
    QString markerFilePath() const;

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
    bool write(const QJsonObject &json) const;

    const core::SecureStore &m_secure;
    QString m_alertsFolder;
    const core::Clock &m_clock;
    QString m_markerFolder;
    mutable QString m_lastWriteError;
    // Tasks still hashing when the store goes see it expire and end without touching it.
    std::shared_ptr<int> m_lifetime = std::make_shared<int>(0);
};

} // namespace admin
