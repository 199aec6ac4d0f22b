#include "admin/app_lock_notifier.h"

#include "core/clock.h"
#include "core/event_log_notifier.h"
#include "core/user_file.h"
#include "platform/global_hotkeys.h"

#include <QDir>
#include <QPointer>
#include <QRegularExpression>

#include <limits>

using namespace Qt::StringLiterals;

namespace admin {

namespace {

constexpr qint64 msPerMinute = 60000;

// How far `deadline` lies ahead of `now`, 0 when it does not, without overflowing for any pair.
qint64 msAhead(qint64 deadline, qint64 now)
{
    if (deadline <= now)
        return 0;
    if (now < 0 && deadline > std::numeric_limits<qint64>::max() + now)
        return std::numeric_limits<qint64>::max();
    return deadline - now;
}

bool isThreeDigits(const QString &text)
{
    static const QRegularExpression pattern(u"^\\d{3}$"_s);
    return pattern.match(text).hasMatch();
}

platform::HotkeyCombination combinationOf(const LockHotkey &hotkey)
{
    Qt::KeyboardModifiers modifiers;
    if (hotkey.modifiers.contains(u"control"_s))
        modifiers |= Qt::ControlModifier;
    if (hotkey.modifiers.contains(u"alt"_s))
        modifiers |= Qt::AltModifier;
    if (hotkey.modifiers.contains(u"shift"_s))
        modifiers |= Qt::ShiftModifier;
    if (hotkey.modifiers.contains(u"meta"_s))
        modifiers |= Qt::MetaModifier;
    return { hotkey.letter(), modifiers };
}

} // namespace

AppLockNotifier::AppLockNotifier(Services services, QObject *parent)
    : QObject(parent)
    , m_store(services.secure, std::move(services.alertsFolder), services.clock, std::move(services.markerFolder))
    , m_clock(services.clock)
    , m_hotkeys(services.hotkeys)
    , m_timings(services.timings)
    , m_lastActivity(m_clock.monotonicMs())
    , m_log(services.log)
    , m_reports(services.reports)
{
    m_idleTimer.setInterval(m_timings.idleCheck);
    connect(&m_idleTimer, &QTimer::timeout, this, &AppLockNotifier::checkIdle);
    m_lockoutTimer.setInterval(m_timings.lockoutCheckpoint);
    connect(&m_lockoutTimer, &QTimer::timeout, this, &AppLockNotifier::checkpointLockout);
}

AppLockNotifier::~AppLockNotifier()
{
    // What was served until now counts at the next start.
    if (m_lockoutTimer.isActive())
        checkpointLockout();
    stopLockWatch();
}

qint64 AppLockNotifier::monotonicNow() const
{
    return m_clock.monotonicMs();
}

void AppLockNotifier::publish(AppLockState next)
{
    if (m_state && *m_state == next)
        return;
    m_state = std::move(next);
    Q_EMIT changed();
}

void AppLockNotifier::logError(const QString &key, QMap<QString, QString> values) const
{
    if (!m_log)
        return;
    core::LogMessage message { key, {} };
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        message.params.insert(it.key(), core::LogValue(it.value()));
    m_log->log(core::LogSeverity::error, core::LogEventType::command, std::move(message));
}

void AppLockNotifier::alert(const QString &event) const
{
    QString error;
    // The event log keeps what the alerts file could not.
    if (!m_store.appendLockAlert(event, &error))
        logError(u"logLockAlertNotWritten"_s,
            { { u"event"_s, event }, { u"file"_s, QDir::toNativeSeparators(m_store.alertsFilePath()) },
                { u"error"_s, error } });
}

bool AppLockNotifier::settingsStored(bool stored)
{
    m_lastSaveError = stored ? QString() : m_store.lastWriteError();
    if (!stored)
        logError(u"logLockSettingsNotSaved"_s, { { u"error"_s, m_lastSaveError } });
    return stored;
}

QCoro::Task<void> AppLockNotifier::loadAppLockState()
{
    QStringList problems;
    const std::optional<AppLockConfig> record = m_store.load(&problems);
    // No readable copy means no lock. When there was one to read, or the lock was known to be on,
    // whoever set it learns that it is off; nothing at all on disk is a lock never set up.
    if (!record && (!problems.isEmpty() || m_store.markedOn())) {
        if (problems.isEmpty())
            problems << u"no copy of it is left"_s;
        const QString key = u"logLockRecordUnreadable"_s;
        // Said where the owner looks at start, as the window opens unlocked.
        if (m_reports)
            m_reports->unusable({ key, { { u"error"_s, core::LogValue(problems.join(u"; "_s)) } } });
        else
            logError(key, { { u"error"_s, problems.join(u"; "_s) } });
    }
    if (record)
        m_store.markOn(record->enabled);
    const bool enabled = record && record->enabled;
    const LockHotkey hotkey = parseLockHotkey(record ? record->hotkey : QString());
    if (enabled) {
        registerLockHotkey(hotkey);
        restartIdleWatch();
    }
    AppLockState first;
    first.enabled = enabled;
    first.locked = enabled;
    first.idleMinutes = record ? record->idleMinutes : AppLockConfig::defaultIdleMinutes;
    first.hotkeyLabel = hotkeyLabel(hotkey);
    first.emailMasked = record ? record->emailMasked : QString();
    // What the record should say now; it is rewritten when it says something else.
    bool rewrite = false;
    if (enabled) {
        first.failedAttempts = std::min(record->failedAttempts, mostCountedFailures);
        // Never more than the full lockout of that count, whatever the record says.
        qint64 left = record->lockoutLeftMs;
        // A record of an earlier version holds the end of the lockout on the wall clock; the
        // part of it still ahead is what is left.
        if (record->legacyLockedUntil)
            left = std::max(left, msAhead(*record->legacyLockedUntil, m_clock.now().toMSecsSinceEpoch()));
        left = std::clamp<qint64>(left, 0, lockoutFor(first.failedAttempts).count());
        if (left > 0)
            first.lockedUntil = monotonicNow() + left;
        rewrite = left > 0 || left != record->lockoutLeftMs || record->legacyLockedUntil
            || first.failedAttempts != record->failedAttempts;
    }
    publish(first);
    // A running lockout also starts storing what it has served.
    if (rewrite)
        persistLockout();
    co_return;
}

std::chrono::milliseconds AppLockNotifier::lockoutFor(int failures) const
{
    if (failures < failuresBeforeLockout)
        return std::chrono::milliseconds(0);
    const int doublings = failures - failuresBeforeLockout;
    const qint64 first = m_timings.firstLockout.count();
    const qint64 longest = m_timings.longestLockout.count();
    // Past the longest, without ever shifting into overflow.
    if (doublings >= 40 || first > (longest >> doublings))
        return m_timings.longestLockout;
    return std::chrono::milliseconds(first << doublings);
}

int AppLockNotifier::lockoutSecondsLeft() const
{
    if (!m_state || !m_state->lockedUntil)
        return 0;
    return int(lockoutLeftMs() / 1000);
}

qint64 AppLockNotifier::lockoutLeftMs() const
{
    if (!m_state || !m_state->lockedUntil)
        return 0;
    return std::max<qint64>(*m_state->lockedUntil - monotonicNow(), 0);
}

void AppLockNotifier::persistLockout()
{
    const qint64 left = lockoutLeftMs();
    const bool saved = m_store.saveLockout(m_state->failedAttempts, left);
    if (!saved && !m_lockoutUnsaved)
        logError(u"logLockoutNotSaved"_s, { { u"error"_s, m_store.lastWriteError() } });
    m_lockoutUnsaved = !saved;
    // While a lockout runs, what it has served is stored now and then; a count that could not be
    // stored is tried again at the same pace until it lands.
    if (left > 0 || !saved)
        m_lockoutTimer.start();
    else
        m_lockoutTimer.stop();
}

void AppLockNotifier::checkpointLockout()
{
    if (m_state)
        persistLockout();
}

QCoro::Task<UnlockOutcome> AppLockNotifier::unlock(QString input, std::optional<bool> preVerified)
{
    if (!m_state || !m_state->enabled)
        co_return UnlockOutcome::disabled;
    if (isLockedOut())
        co_return UnlockOutcome::lockedOut;
    const QString text = input.trimmed();
    if (text.isEmpty())
        co_return UnlockOutcome::wrongPin;

    QPointer self = this;
    if (text.contains(u'@')) {
        const bool match = co_await m_store.verifyEmail(text);
        if (!self || !m_state->enabled)
            co_return UnlockOutcome::disabled;
        if (match) {
            m_addressVerified = true;
            alert(u"EMAIL_UNLOCK_VERIFIED"_s);
            co_return UnlockOutcome::emailVerified;
        }
        alert(u"EMAIL_UNLOCK_FAILED"_s);
        co_return countFailure(UnlockOutcome::wrongEmail);
    }

    bool match = false;
    if (isThreeDigits(text)) {
        match = preVerified ? *preVerified : co_await m_store.verifyPin(text);
        if (!self || !m_state->enabled)
            co_return UnlockOutcome::disabled;
    }
    if (match) {
        const bool hadFailures = m_state->failedAttempts > 0 || m_state->lockedUntil;
        AppLockState next = *m_state;
        next.locked = false;
        next.failedAttempts = 0;
        next.lockedUntil.reset();
        m_lastActivity = monotonicNow();
        m_addressVerified = false;
        publish(next);
        if (hadFailures)
            persistLockout();
        co_return UnlockOutcome::success;
    }
    const UnlockOutcome outcome = countFailure(UnlockOutcome::wrongPin);
    alert(u"PIN_UNLOCK_FAILED (%1)"_s.arg(m_state->failedAttempts));
    co_return outcome;
}

// PIN and address failures count alike, so neither path allows endless guesses. The count
// reaches disk before the answer is shown, so quitting does not reset it.
UnlockOutcome AppLockNotifier::countFailure(UnlockOutcome outcome)
{
    AppLockState next = *m_state;
    next.failedAttempts = std::min(next.failedAttempts + 1, mostCountedFailures);
    const bool lockout = next.failedAttempts >= failuresBeforeLockout;
    if (lockout)
        next.lockedUntil = monotonicNow() + lockoutFor(next.failedAttempts).count();
    publish(next);
    persistLockout();
    return lockout ? UnlockOutcome::lockedOut : outcome;
}

void AppLockNotifier::lockNow()
{
    if (!m_state || !m_state->enabled || m_state->locked)
        return;
    AppLockState next = *m_state;
    next.locked = true;
    m_addressVerified = false;
    publish(next);
    alert(u"LOCKED (manual/idle)"_s);
}

void AppLockNotifier::unlockForSession()
{
    if (!m_state || !m_addressVerified)
        return;
    AppLockState next = *m_state;
    next.locked = false;
    next.failedAttempts = 0;
    next.lockedUntil.reset();
    m_lastActivity = monotonicNow();
    m_addressVerified = false;
    publish(next);
    // The lock stays on for the next start, without the failures that led here.
    persistLockout();
    alert(u"EMAIL_UNLOCK_THIS_SESSION"_s);
}

void AppLockNotifier::disableLockByEmail()
{
    if (!m_state || !m_addressVerified)
        return;
    if (settingsStored(m_store.writeDisabled()))
        m_store.markOn(false);
    stopLockWatch();
    AppLockState next = *m_state;
    next.enabled = false;
    next.locked = false;
    next.emailMasked.clear();
    next.failedAttempts = 0;
    next.lockedUntil.reset();
    m_addressVerified = false;
    publish(next);
    alert(u"LOCK_DISABLED_BY_EMAIL"_s);
}

bool AppLockNotifier::disableLock()
{
    const bool stored = settingsStored(m_store.writeDisabled());
    if (stored)
        m_store.markOn(false);
    stopLockWatch();
    AppLockState next = m_state.value_or(AppLockState {});
    next.enabled = false;
    next.locked = false;
    next.emailMasked.clear();
    next.lockedUntil.reset();
    m_addressVerified = false;
    publish(next);
    alert(u"LOCK_DISABLED"_s);
    return stored;
}

QCoro::Task<bool> AppLockNotifier::enableLock(QString pin)
{
    // Nothing is registered while the lock is off, so this is the default: switching on
    // always restores Ctrl+Alt+L.
    const LockHotkey hotkey = lockHotkey();
    QPointer self = this;
    const bool stored = co_await m_store.writeNewPin(hotkey.toJsonText(), pin);
    if (!self || !settingsStored(stored))
        co_return false;
    m_store.markOn(true);
    m_lockoutUnsaved = false; // a new record, without failures
    unregisterLockHotkey();
    registerLockHotkey(hotkey);
    restartIdleWatch();
    AppLockState next;
    next.enabled = true;
    next.hotkeyLabel = hotkeyLabel(hotkey);
    m_addressVerified = false;
    publish(next);
    co_return true;
}

QCoro::Task<bool> AppLockNotifier::changePin(QString pin)
{
    QPointer self = this;
    const bool stored = co_await m_store.rehashPin(pin);
    if (!self)
        co_return false;
    // The audit line says what happened: a PIN that was not stored was not changed.
    if (settingsStored(stored))
        alert(u"PIN_CHANGED"_s);
    co_return stored;
}

QCoro::Task<bool> AppLockNotifier::changeAdminEmail(QString address)
{
    QPointer self = this;
    const bool stored = co_await m_store.rehashEmail(address);
    if (!self)
        co_return false;
    if (!settingsStored(stored))
        co_return false;
    // The row shows the address only when the record holds it.
    if (m_state) {
        AppLockState next = *m_state;
        next.emailMasked = maskEmail(normalizeEmail(address));
        publish(next);
    }
    alert(u"EMAIL_CHANGED"_s);
    co_return true;
}

bool AppLockNotifier::setLockHotkey(QStringView letter)
{
    const LockHotkey hotkey = LockHotkey::forLetter(letter);
    unregisterLockHotkey();
    const bool stored = settingsStored(m_store.updateIdleAndHotkey(std::nullopt, hotkey.toJsonText()));
    registerLockHotkey(hotkey);
    if (m_state) {
        AppLockState next = *m_state;
        next.hotkeyLabel = hotkeyLabel(hotkey);
        publish(next);
    }
    return stored;
}

bool AppLockNotifier::setIdleMinutes(int minutes)
{
    minutes = std::clamp(minutes, 0, longestIdleMinutes);
    const bool stored = settingsStored(m_store.updateIdleAndHotkey(minutes, std::nullopt));
    if (m_state) {
        AppLockState next = *m_state;
        next.idleMinutes = minutes;
        publish(next);
    }
    restartIdleWatch();
    return stored;
}

void AppLockNotifier::recordActivity()
{
    m_lastActivity = monotonicNow();
}

LockHotkey AppLockNotifier::lockHotkey() const
{
    return m_registeredHotkey.value_or(defaultLockHotkey());
}

void AppLockNotifier::checkIdle()
{
    if (!m_state || !m_state->enabled || m_state->locked || m_state->idleMinutes <= 0)
        return;
    if ((monotonicNow() - m_lastActivity) / msPerMinute >= m_state->idleMinutes)
        lockNow();
}

void AppLockNotifier::registerLockHotkey(const LockHotkey &hotkey)
{
    const platform::HotkeyCombination combination = combinationOf(hotkey);
    if (!m_hotkeys || combination.letter.isNull())
        return;
    // A failure leaves the lock to the menu button and the idle watch.
    m_registeredId = m_hotkeys->registerHotkey(combination, [this] { lockNow(); });
    if (m_registeredId != 0)
        m_registeredHotkey = hotkey;
}

void AppLockNotifier::unregisterLockHotkey()
{
    if (m_registeredId != 0 && m_hotkeys)
        m_hotkeys->unregisterHotkey(m_registeredId);
    m_registeredId = 0;
    m_registeredHotkey.reset();
}

void AppLockNotifier::restartIdleWatch()
{
    m_lastActivity = monotonicNow();
    m_idleTimer.start();
}

void AppLockNotifier::stopLockWatch()
{
    m_idleTimer.stop();
    m_lockoutTimer.stop();
    unregisterLockHotkey();
}

} // namespace admin
