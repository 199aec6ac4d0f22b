/*
 * Converts the lock record and its hotkey to and from JSON, and masks, normalizes and checks
 * e-mail addresses. The hotkey travels as JSON text inside a string field of the record, so it is
 * parsed separately and more leniently: a bad hotkey becomes the default one, while a field of the
 * wrong type rejects the whole record.
 */
#include "admin/app_lock_config.h"

#include "core/json_text.h"

#include <QCborValue>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUuid>

#include <array>

using namespace Qt::StringLiterals;

namespace admin {

namespace {

struct LetterKey {
    QChar letter;
    qint64 usage;
};

// A usage code missing from this table has no letter: its label shows "?" and the notifier does
// not register it. A new letter also needs a branch in forLetter().
constexpr std::array<LetterKey, 3> lockLetters { { { u'L', LockHotkey::usageL }, { u'K', LockHotkey::usageK },
    { u'J', LockHotkey::usageJ } } };

QString newIdentifier()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

} // namespace

// The comparison is exact, so a lower-case "k" gives L. Two calls with the same letter differ
// under ==, because the identifier is new each time.
LockHotkey LockHotkey::forLetter(QStringView letter)
{
    LockHotkey hotkey;
    hotkey.identifier = newIdentifier();
    if (letter == u"K")
        hotkey.usageCode = usageK;
    else if (letter == u"J")
        hotkey.usageCode = usageJ;
    return hotkey;
}

QChar LockHotkey::letter() const
{
    for (const LetterKey &key : lockLetters)
        if (key.usage == usageCode)
            return key.letter;
    return {};
}

QString LockHotkey::toJsonText() const
{
    const QJsonObject json { { u"identifier"_s, identifier }, { u"key"_s, QJsonObject { { u"usageCode"_s, usageCode } } },
        { u"modifiers"_s, QJsonArray::fromStringList(modifiers) }, { u"scope"_s, scope } };
    return QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact));
}

LockHotkey defaultLockHotkey()
{
    return LockHotkey::forLetter(u"L");
}

LockHotkey parseLockHotkey(const QString &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    // The record's initial text "Ctrl+Alt+L" is not JSON and ends here, as does the empty text
    // passed when there is no record.
    if (text.isEmpty() || error.error != QJsonParseError::NoError || !document.isObject())
        return defaultLockHotkey();
    const QJsonObject json = document.object();
    const QJsonValue usage = json.value(u"key"_s).toObject().value(u"usageCode"_s);
    const QJsonValue modifiers = json.value(u"modifiers"_s);
    // toInteger() gives 0 for a number that is not whole, so 458767.5 compares unequal and is
    // refused, while 458767 (0x7000F, the L key) passes.
    if (!usage.isDouble() || usage.toDouble() != double(usage.toInteger()) || !modifiers.isArray())
        return defaultLockHotkey();
    LockHotkey hotkey;
    hotkey.usageCode = usage.toInteger();
    // Drops the preset control and alt; otherwise a record with an empty list would still get
    // both.
    hotkey.modifiers.clear();
    for (const QJsonValue &modifier : modifiers.toArray()) {
        if (!modifier.isString())
            return defaultLockHotkey();
        hotkey.modifiers.append(modifier.toString());
    }
    hotkey.identifier = json.value(u"identifier"_s).toString();
    // Parsing the same text twice gives unequal hotkeys when it holds no identifier.
    if (hotkey.identifier.isEmpty())
        hotkey.identifier = newIdentifier();
    hotkey.scope = json.value(u"scope"_s).toString(u"system"_s);
    return hotkey;
}

QString hotkeyLabel(const LockHotkey &hotkey)
{
    // The order here decides the label, not the order in the record: alt, control and L still read
    // "Ctrl + Alt + L". Other modifier names are left out of the label.
    static constexpr std::array<std::pair<QStringView, QStringView>, 4> words { {
        { u"control", u"Ctrl" },
        { u"alt", u"Alt" },
        { u"shift", u"Shift" },
        { u"meta", u"Win" },
    } };
    QStringList parts;
    for (const auto &[name, word] : words)
        if (hotkey.modifiers.contains(name))
            parts.append(word.toString());
    const QChar letter = hotkey.letter();
    parts.append(letter.isNull() ? u"?"_s : QString(letter));
    return parts.join(u" + "_s);
}

QJsonObject AppLockConfig::toJson() const
{
    // legacyLockedUntil has no entry, so whatever remains of such a lockout must be in
    // lockoutLeftMs before the record is written.
    return {
        { u"enabled"_s, enabled },
        { u"pinSalt"_s, pinSalt },
        { u"pinHash"_s, pinHash },
        { u"emailSalt"_s, emailSalt },
        { u"emailHash"_s, emailHash },
        { u"emailMasked"_s, emailMasked },
        { u"idleMinutes"_s, idleMinutes },
        { u"hotkey"_s, hotkey },
        { u"pinIterations"_s, pinIterations },
        { u"emailIterations"_s, emailIterations },
        { u"updatedAt"_s, updatedAt },
        { u"failedAttempts"_s, failedAttempts },
        { u"lockoutLeftMs"_s, lockoutLeftMs },
    };
}

std::optional<AppLockConfig> AppLockConfig::fromJson(const QJsonObject &json)
{
    core::json::ObjectReader read(QCborValue::fromJsonValue(json), u"app_lock"_s);
    AppLockConfig config;
    // An absent key leaves the member's default, so a record without pinIterations is checked with
    // the legacy count.
    const auto text = [&](QLatin1StringView key, QString &into) {
        if (auto value = read.optionalString(key))
            into = std::move(*value);
    };
    const auto number = [&](QLatin1StringView key, int &into) {
        if (const auto value = read.optionalInteger(key)) {
            // Checked before the cast, so 3000000000 is reported as a failure instead of wrapping
            // to a negative int.
            if (*value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max())
                read.fail(key, "a 32-bit integer"_L1);
            into = int(*value);
        }
    };
    config.enabled = read.optionalBool("enabled"_L1).value_or(false);
    text("pinSalt"_L1, config.pinSalt);
    text("pinHash"_L1, config.pinHash);
    text("emailSalt"_L1, config.emailSalt);
    text("emailHash"_L1, config.emailHash);
    text("emailMasked"_L1, config.emailMasked);
    number("idleMinutes"_L1, config.idleMinutes);
    text("hotkey"_L1, config.hotkey);
    number("pinIterations"_L1, config.pinIterations);
    number("emailIterations"_L1, config.emailIterations);
    config.updatedAt = read.optionalInteger("updatedAt"_L1).value_or(0);
    number("failedAttempts"_L1, config.failedAttempts);
    // Only the lower bound is applied here; loadAppLockState() caps the time by the lockout that
    // belongs to the failure count.
    config.lockoutLeftMs = std::max<qint64>(read.optionalInteger("lockoutLeftMs"_L1).value_or(0), 0);
    config.legacyLockedUntil = read.optionalInteger("lockedUntil"_L1);
    if (!read.ok())
        return std::nullopt;
    // A negative count would otherwise grant extra attempts before the first lockout.
    config.failedAttempts = std::max(config.failedAttempts, 0);
    return config;
}

QJsonObject AppLockConfig::disabledJson(const QString &hotkey, qint64 updatedAt)
{
    // The salts and hashes are left out, so fromJson() reads them back as empty texts.
    return { { u"enabled"_s, false }, { u"idleMinutes"_s, defaultIdleMinutes }, { u"hotkey"_s, hotkey },
        { u"updatedAt"_s, updatedAt } };
}

QString maskEmail(const QString &address)
{
    const qsizetype at = address.indexOf(u'@');
    if (at <= 0)
        return u"***"_s;
    return address.first(1) + u"***"_s + address.sliced(at);
}

QString normalizeEmail(const QString &address)
{
    return address.trimmed().toLower();
}

bool looksLikeEmail(const QString &trimmed)
{
    static const QRegularExpression pattern(u"^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"_s);
    return pattern.match(trimmed).hasMatch();
}

} // namespace admin
