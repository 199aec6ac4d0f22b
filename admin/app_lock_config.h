#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace admin {

namespace lockhash {
// Every hash this program makes uses this count; records without a count were made with the
// older one.
inline constexpr int currentIterations = 30000;
inline constexpr int legacyIterations = 120000;
} // namespace lockhash

// The lock hotkey: a physical key (USB HID usage) with modifiers, acting system-wide.
struct LockHotkey {
    static constexpr qint64 usageL = 0x7000F;
    static constexpr qint64 usageK = 0x7000E;
    static constexpr qint64 usageJ = 0x7000D;

    QString identifier; // a random UUID, made with the value
    qint64 usageCode = usageL;
    QStringList modifiers { QStringLiteral("control"), QStringLiteral("alt") };
    QString scope = QStringLiteral("system");

    // Ctrl+Alt and the letter: K, J, or L for anything else; a new identifier.
    static LockHotkey forLetter(QStringView letter);
    // 'L', 'K' or 'J'; a null character for any other key.
    QChar letter() const;
    // The JSON text kept in the lock record.
    QString toJsonText() const;

    bool operator==(const LockHotkey &) const = default;
};

LockHotkey defaultLockHotkey();
// The hotkey a record's text describes; the default for anything that is not one.
LockHotkey parseLockHotkey(const QString &text);
// "Ctrl + Alt + L": the modifiers in a fixed order, then the letter ("?" for another key).
QString hotkeyLabel(const LockHotkey &hotkey);

// The lock's record in the secure store. Neither the PIN nor the address is kept in clear:
// only salts, PBKDF2 hashes and the masked address.
struct AppLockConfig {
    // The record's text before the first hotkey was chosen; not JSON.
    static inline const QString defaultHotkeyText = QStringLiteral("Ctrl+Alt+L");
    static constexpr int defaultIdleMinutes = 10;

    bool enabled = false;
    QString pinSalt;
    QString pinHash;
    QString emailSalt;
    QString emailHash;
    QString emailMasked;
    int idleMinutes = defaultIdleMinutes;
    QString hotkey = defaultHotkeyText;
    int pinIterations = lockhash::legacyIterations;
    int emailIterations = lockhash::legacyIterations;
    qint64 updatedAt = 0; // ms since the epoch
    // The running count of failed unlock attempts and the time of the lockout still to serve:
    // kept so that quitting and restarting does not reset the lockout. The time counts down only
    // while the program runs, so setting the clock either way neither shortens nor lengthens it.
    int failedAttempts = 0;
    qint64 lockoutLeftMs = 0;
    // Written by earlier versions instead: the end of the lockout in ms since the epoch. Read,
    // never written.
    std::optional<qint64> legacyLockedUntil;

    QJsonObject toJson() const;
    // None when a present key holds the wrong type (null counts as absent).
    static std::optional<AppLockConfig> fromJson(const QJsonObject &json);
    // What switching the lock off leaves: no PIN, no address, no lockout.
    static QJsonObject disabledJson(const QString &hotkey, qint64 updatedAt);

    bool operator==(const AppLockConfig &) const = default;
};

// "a***@venue.example": the first character, three stars, then the at sign and the domain.
QString maskEmail(const QString &address);
// Trimmed and lower-cased, as addresses are hashed and masked.
QString normalizeEmail(const QString &address);
// Something@something.something, without blanks or a second at sign.
bool looksLikeEmail(const QString &trimmed);

} // namespace admin
