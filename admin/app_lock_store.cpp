/*
 * Keeps the lock's record, with its PIN and address as salted hashes, plus two plain files: an
 * alerts log and a marker that says something by merely existing. Changes to single fields go
 * through update(), which loads the newest readable copy, alters it, stamps it and writes it back
 * whole. New hashes are made first and the record is read afterwards, so no suspension falls
 * between a read and its write. A task that waited for a hash checks the weak pointer to
 * m_lifetime before it touches a member again.
 */
#include "admin/app_lock_store.h"

#include "admin/app_lock_hashing.h"
#include "core/clock.h"
#include "core/secure_store.h"
#include "platform/regular_file.h"
#include "platform/whole_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace admin {

AppLockStore::AppLockStore(
    const core::SecureStore &secure, QString alertsFolder, const core::Clock &clock, QString markerFolder)
    : m_secure(secure)
    , m_alertsFolder(std::move(alertsFolder))
    , m_clock(clock)
    , m_markerFolder(std::move(markerFolder))
{
}

qint64 AppLockStore::nowMs() const
{
    return m_clock.now().toMSecsSinceEpoch();
}

std::optional<AppLockConfig> AppLockStore::load(QStringList *problems) const
{
    std::optional<AppLockConfig> newest;
    // Only updatedAt decides between the copies: stamps 100 and 200 give the second in whichever
    // order they come. A copy that fromJson rejects does not compete.
    for (const QJsonObject &copy : m_secure.secureRead(recordKey, problems)) {
        const auto record = AppLockConfig::fromJson(copy);
        if (!record && problems)
            problems->append(u"a copy holds a value of the wrong type"_s);
        // ">=": on a tie the later copy, the registry's, wins.
        if (record && (!newest || record->updatedAt >= newest->updatedAt))
            newest = record;
    }
    return newest;
}

bool AppLockStore::write(const QJsonObject &json) const
{
    QString error;
    const bool written = m_secure.secureWrite(recordKey, json, &error);
    // Cleared on success, so that an old failure is not reported after a write that landed.
    m_lastWriteError = written ? QString() : error;
    return written;
}

bool AppLockStore::saveRecord(const AppLockConfig &record) const
{
    return write(record.toJson());
}

template<typename Change> bool AppLockStore::update(Change change) const
{
    auto record = load();
    // Nothing is written without a record to start from: defaults with one changed field would
    // replace whatever is stored.
    if (!record) {
        m_lastWriteError = u"the lock record could not be read"_s;
        return false;
    }
    change(*record);
    // The new stamp lets load() prefer this write to a copy that an earlier one left behind.
    record->updatedAt = nowMs();
    return saveRecord(*record);
}

QCoro::Task<std::optional<AppLockStore::SaltedHash>> AppLockStore::saltedHash(QString secret) const
{
    const auto salt = lockhash::newSalt();
    if (!salt) {
        m_lastWriteError = u"no random salt could be drawn"_s;
        co_return std::nullopt;
    }
    // Taken before suspending and held in the coroutine's own frame, so it can still be asked once
    // the store is gone.
    const std::weak_ptr<int> alive = m_lifetime;
    QString hash = co_await lockhash::hashSecret(secret, *salt, lockhash::currentIterations);
    if (alive.expired())
        co_return std::nullopt;
    // An empty hash means failure. Stored, it would make verifyPin refuse every PIN, since that
    // reads an empty hash as none set.
    if (hash.isEmpty()) {
        m_lastWriteError = u"the secret could not be hashed"_s;
        co_return std::nullopt;
    }
    co_return SaltedHash { *salt, std::move(hash) };
}

QCoro::Task<bool> AppLockStore::writeNewPin(QString hotkeyJson, QString pin) const
{
    const auto pinHash = co_await saltedHash(pin);
    if (!pinHash)
        co_return false;
    // A fresh record, not an update: the fields left alone here take their defaults, and an
    // unreadable old record does not stand in the way.
    AppLockConfig record;
    record.enabled = true;
    record.pinSalt = pinHash->salt;
    record.pinHash = pinHash->hash;
    record.hotkey = std::move(hotkeyJson);
    record.pinIterations = lockhash::currentIterations;
    record.emailIterations = lockhash::currentIterations;
    record.updatedAt = nowMs();
    co_return saveRecord(record);
}

bool AppLockStore::writeDisabled() const
{
    // Only the hotkey is carried over. The lock can be switched off without a readable record too,
    // with the default hotkey in its place.
    const auto record = load();
    const QString hotkey = record ? record->hotkey : AppLockConfig::defaultHotkeyText;
    return write(AppLockConfig::disabledJson(hotkey, nowMs()));
}

// The hash is made before the record is read, so that what was written meanwhile (a
// lockout) is not overwritten with an older copy.
QCoro::Task<bool> AppLockStore::rehashPin(QString pin) const
{
    const auto pinHash = co_await saltedHash(pin);
    if (!pinHash)
        co_return false;
    co_return update([&](AppLockConfig &record) {
        record.pinSalt = pinHash->salt;
        record.pinHash = pinHash->hash;
        record.pinIterations = lockhash::currentIterations;
    });
}

QCoro::Task<bool> AppLockStore::rehashEmail(QString address) const
{
    // Hash and mask both come from the normalized address, the form verifyEmail hashes as well, so
    // spellings that normalize alike match.
    const QString normalized = normalizeEmail(address);
    const auto emailHash = co_await saltedHash(normalized);
    if (!emailHash)
        co_return false;
    co_return update([&](AppLockConfig &record) {
        record.emailSalt = emailHash->salt;
        record.emailHash = emailHash->hash;
        record.emailMasked = maskEmail(normalized);
        record.emailIterations = lockhash::currentIterations;
    });
}

bool AppLockStore::updateIdleAndHotkey(std::optional<int> idleMinutes, std::optional<QString> hotkeyJson) const
{
    // An absent value differs from zero: 0 and no hotkey stores 0, which means no idle lock, and
    // keeps the hotkey. With both absent the record is still rewritten with a new stamp.
    return update([&](AppLockConfig &record) {
        if (idleMinutes)
            record.idleMinutes = *idleMinutes;
        if (hotkeyJson)
            record.hotkey = *hotkeyJson;
    });
}

bool AppLockStore::saveLockout(int failedAttempts, qint64 lockoutLeftMs) const
{
    return update([&](AppLockConfig &record) {
        record.failedAttempts = failedAttempts;
        record.lockoutLeftMs = lockoutLeftMs;
        // Cleared so that the record holds the lockout in one form only, the time left to serve.
        record.legacyLockedUntil.reset();
    });
}

QCoro::Task<bool> AppLockStore::verifyPin(QString pin) const
{
    // The record's own salt and count are used below, so a PIN stored under another count still
    // matches. A missing record, a lock that is off and an empty hash answer false, just as a
    // wrong PIN does.
    const auto record = load();
    if (!record || !record->enabled || record->pinHash.isEmpty())
        co_return false;
    const std::weak_ptr<int> alive = m_lifetime;
    const QString hash = co_await lockhash::hashSecret(pin, record->pinSalt, record->pinIterations);
    if (alive.expired())
        co_return false;
    const bool match = lockhash::constantTimeEquals(hash, record->pinHash);
    // A QCoro task starts at once and runs on after its handle is dropped; it holds its own copy
    // of the PIN.
    if (match && record->pinIterations != lockhash::currentIterations)
        rehashPin(pin); // not awaited: the answer stands either way
    co_return match;
}

QCoro::Task<bool> AppLockStore::verifyEmail(QString address) const
{
    const QString normalized = normalizeEmail(address);
    const auto record = load();
    if (!record || !record->enabled || record->emailHash.isEmpty())
        co_return false;
    const std::weak_ptr<int> alive = m_lifetime;
    const QString hash = co_await lockhash::hashSecret(normalized, record->emailSalt, record->emailIterations);
    if (alive.expired())
        co_return false;
    const bool match = lockhash::constantTimeEquals(hash, record->emailHash);
    if (match && record->emailIterations != lockhash::currentIterations)
        rehashEmail(normalized);
    co_return match;
}

QString AppLockStore::alertsFilePath() const
{
    return QDir(m_alertsFolder).filePath(alertsFileName);
}

bool AppLockStore::appendLockAlert(const QString &event, QString *error) const
{
    const auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (m_alertsFolder.isEmpty())
        return fail(u"no folder for it"_s);
    // mkpath also succeeds when the folder is already there.
    if (!QDir().mkpath(m_alertsFolder))
        return fail(u"cannot create the folder %1"_s.arg(QDir::toNativeSeparators(m_alertsFolder)));
    QFile file(alertsFilePath());
    // Unbuffered, so that a short write (a full disk) shows here.
    QString openError;
    if (!platform::openRegularFileToAppend(file, &openError))
        return fail(openError);
    // Local time without a zone; the clock has no finer unit than the millisecond.
    const QString line = m_clock.now().toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s) + u"  "_s + event + u'\n';
    // Compared in bytes, as write() counts: text outside ASCII has more bytes than characters.
    const QByteArray bytes = line.toUtf8();
    if (file.write(bytes) != bytes.size())
        return fail(file.errorString());
    return true;
}

QString AppLockStore::markerFilePath() const
{
    return m_markerFolder.isEmpty() ? QString() : QDir(m_markerFolder).filePath(markerFileName);
}

bool AppLockStore::markedOn() const
{
    const QString path = markerFilePath();
    return !path.isEmpty() && QFileInfo::exists(path);
}

void AppLockStore::markOn(bool on) const
{
    const QString path = markerFilePath();
    // A file that already agrees with `on` is left alone, so repeated calls do not write to the
    // disk.
    if (path.isEmpty() || on == QFileInfo::exists(path))
        return;
    if (on)
        platform::writeWholeFile(path, {});
    else
        QFile::remove(path);
}

} // namespace admin
