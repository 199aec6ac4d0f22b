/*
 * Exercises the application lock from its hashing and record format up to the notifier that locks,
 * counts failures and comes back after a restart. LockRig keeps the folders, both stored copies,
 * the clock and the hotkeys while restart() replaces the notifier, so what a test sees afterwards
 * had to come through the stored record. Lock time moves through the fake clock, while Qt timers
 * run in real time and need the event loop. Checks compare the notifier's state, the stored record
 * and the lines in the alerts file or event log.
 */
#include "admin/app_lock_config.h"
#include "admin/app_lock_hashing.h"
#include "admin/app_lock_notifier.h"
#include "admin/app_lock_store.h"
#include "core/event_log_notifier.h"
#include "core/secure_store.h"
#include "platform/global_hotkeys.h"
#include "platform/registry_store.h"
#include "tests/support/fake_clock.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/named_pipe.h"
#include "tests/support/temporary_folders.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QUuid>
#include <QtTest>

#include <limits>
#include <map>
#include <memory>

using namespace Qt::StringLiterals;
using admin::AppLockConfig;
using admin::AppLockNotifier;
using admin::UnlockOutcome;

namespace admin {
// QCOMPARE finds this overload through the namespace of its argument, so it has to stay in admin;
// elsewhere a failed comparison would not print the outcome's name.
char *toString(UnlockOutcome outcome)
{
    // The enumerator's value is the index, so the names must follow the enum's order and cover
    // each of its values.
    static const char *const names[]
        = { "success", "disabled", "wrongPin", "lockedOut", "emailVerified", "wrongEmail" };
    // Qt Test releases the text with delete[], which is why it is a qstrdup() copy and not a
    // pointer into the temporary QByteArray.
    return qstrdup(QByteArray("UnlockOutcome.").append(names[int(outcome)]).constData());
}
} // namespace admin

namespace {

const QByteArray testKey = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");

// The platform's hotkeys as a test sees them: what is registered, and a key press by letter.
class FakeHotkeys final : public platform::GlobalHotkeys {
public:
    // While set, each registration fails with id 0, as when the system does not grant the
    // combination.
    bool refuse = false;

    int registerHotkey(const platform::HotkeyCombination &combination, std::function<void()> onKeyDown) override
    {
        if (refuse)
            return 0;
        // The counter goes up before use, so ids start at 1 and are not reused; 0 stays free to
        // mean a refusal.
        m_registered.emplace(++m_lastId, std::make_pair(combination, std::move(onKeyDown)));
        return m_lastId;
    }
    // An id that is unknown or already released erases nothing and gives false.
    bool unregisterHotkey(int id) override { return m_registered.erase(id) == 1; }

    QString registeredLetters() const
    {
        // The map is ordered by id, so the letters come out in the order of registration. A hotkey
        // left behind by a change would show as a second letter, "LJ" instead of "J".
        QString letters;
        // A registration without exactly Ctrl+Alt shows as "!".
        for (const auto &entry : m_registered)
            letters += entry.second.first.modifiers == (Qt::ControlModifier | Qt::AltModifier)
                ? entry.second.first.letter
                : u'!';
        return letters;
    }
    // True when a registration heard it.
    bool press(QChar letter) const
    {
        // The first registration with this letter is called and the search ends. Modifiers are not
        // compared here; registeredLetters() is where a wrong set shows.
        for (const auto &entry : m_registered)
            if (entry.second.first.letter == letter) {
                entry.second.second();
                return true;
            }
        return false;
    }

private:
    std::map<int, std::pair<platform::HotkeyCombination, std::function<void()>>> m_registered;
    int m_lastId = 0;
};

// One installation: its folders, the secure store, a clock the test moves and the lock on top.
// restart() is quitting and starting the program again.
struct LockRig {
    // The order of these members matters: registry needs the folders, secure needs both. The lock
    // comes last and so is destroyed first, while the hotkeys and the log it was given pointers to
    // still exist.
    testing::TemporaryFolders temp;
    testing::FakeClock clock;
    std::shared_ptr<platform::RegistryBlobStore> registry = platform::createRegistryBlobStore(temp.folders());
    core::SecureStore secure { temp.folders(), registry, testKey };
    FakeHotkeys hotkeys;
    // A test that changes these calls restart() afterwards, so that a notifier is built with the
    // new values.
    admin::AppLockTimings timings;
    core::EventLogNotifier log { clock };
    std::unique_ptr<AppLockNotifier> lock;

    LockRig() { restart(); }

    AppLockNotifier &restart()
    {
        // The old notifier has to be gone first. Assigning over it would build the new one while
        // the old still lived, and two locks would share the same hotkeys and store for a moment.
        lock.reset();
        // Cleared between the two notifiers, so that the entries found after restart() belong to
        // the new start.
        log.clearEventLog();
        lock = std::make_unique<AppLockNotifier>(AppLockNotifier::Services {
            secure, temp.folders().appSupport, clock, &hotkeys, timings, &log, temp.folders().user });
        // The record is loaded by a coroutine and not by the constructor; waiting for it here
        // means that state() already shows the stored lock when restart() returns.
        QCoro::waitFor(lock->loadAppLockState());
        return *lock;
    }
    const admin::AppLockState &state() const { return *lock->state(); }
    UnlockOutcome unlock(const QString &input) { return QCoro::waitFor(lock->unlock(input)); }
    admin::AppLockStore &store() { return lock->store(); }

    // Switched on with PIN 123 and locked; optionally with an administrator address.
    void lockedWithPin(const QString &address = {})
    {
        // On failure QVERIFY returns from the function it stands in, which is this helper and not
        // the test; for that the helper must return void.
        QVERIFY(QCoro::waitFor(lock->enableLock(u"123"_s)));
        if (!address.isEmpty())
            QVERIFY(QCoro::waitFor(lock->changeAdminEmail(address)));
        // Switching the lock on leaves it open, so it is engaged here. This writes an alert line,
        // which is why tests that look for new alerts first remember the ones already there.
        lock->lockNow();
        QVERIFY(state().locked);
    }

    // The event log's keys, oldest first.
    QStringList logKeys() const
    {
        QStringList keys;
        // The log keeps its newest entry first; prepending turns that round.
        for (const core::LogEntry &entry : log.state())
            keys.prepend(entry.message.key);
        return keys;
    }
    QString newestLogValue(const QString &name) const
    {
        // An empty log has no first entry to ask, so it gives an empty text, and the comparison in
        // the test fails instead of the program.
        return log.state().isEmpty() ? QString() : log.state().first().message.params.value(name).text();
    }
    QString registryFile() const { return registry->valueFilePath(admin::AppLockStore::recordKey); }
    QString secureFile() const { return secure.secureStoreFilePath(admin::AppLockStore::recordKey); }

    QStringList alerts() const
    {
        QFile file(QDir(temp.folders().appSupport).filePath(u"app_lock_alerts.log"_s));
        // Before the first alert there is no file, and that reads as an empty list.
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList events;
        // A line is the time, two blanks and the event. Cutting at the first pair of blanks turns
        // "2026-03-01T21:05:07.042  LOCK_DISABLED" into "LOCK_DISABLED"; the empty piece after the
        // last line break is skipped.
        for (const QByteArray &line : file.readAll().split('\n'))
            if (!line.isEmpty())
                events.append(QString::fromUtf8(line).section(u"  "_s, 1));
        return events;
    }
};

} // namespace

// A slot ending in _data fills the table for the test of the same name without the ending, and Qt
// Test runs that test once for each row. Rigs are local to a run, so no row sees the record or the
// failure count of another.
class TestAppLock : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pbkdf2MatchesKnownVectors_data();
    void pbkdf2MatchesKnownVectors();
    void saltsAreFreshSixteenBytes();
    void comparisonNeedsEveryCharacter_data();
    void comparisonNeedsEveryCharacter();
    void recordReadsStrictly_data();
    void recordReadsStrictly();
    void recordRoundTrips();
    void maskShowsFirstCharacterAndDomain_data();
    void maskShowsFirstCharacterAndDomain();
    void hotkeyTextGivesLabel_data();
    void hotkeyTextGivesLabel();
    void loadTakesTheNewerCopy_data();
    void loadTakesTheNewerCopy();
    void oldIterationCountIsUpgradedOnFirstMatch();
    void addressIsNormalisedAndMasked();
    void switchingOffForgetsTheCredentials();
    void alertLinesAreAppended();

    void startsLockedOnlyWhenSwitchedOn();
    void singleEntriesAreClassified_data();
    void singleEntriesAreClassified();
    void failuresLeadToDoublingLockouts();
    void lockoutSurvivesRestart_data();
    void lockoutSurvivesRestart();
    void runningLockoutStoresWhatIsLeft();
    void storedLockoutIsReadWithinBounds_data();
    void storedLockoutIsReadWithinBounds();
    void addressFailuresCountTowardTheLockout();
    void verifiedAddressOffersTwoWaysOut();
    void idleLockFollowsActivity();
    void idleTimerEngagesTheLock();
    void idleMinutesAreClamped_data();
    void idleMinutesAreClamped();
    void hotkeyFollowsTheSetting();
    void refusedHotkeyLeavesTheRestWorking();
    void changingPinReplacesIt();
    void switchingOffAndOnStartsAfresh();
    void unwritableStoreIsReported();
    void unreadableRecordIsSaidAtStart_data();
    void unreadableRecordIsSaidAtStart();
    void fullDiskIsSaidAndNothingIsLost();
    void alertsFileThatIsNotAFileHoldsNothing();
};

void TestAppLock::pbkdf2MatchesKnownVectors_data()
{
    QTest::addColumn<QString>("secret");
    QTest::addColumn<QByteArray>("salt");
    QTest::addColumn<int>("iterations");
    QTest::addColumn<QByteArray>("keyHex");
    // RFC 7914 section 11 (first 32 bytes) and the common 4096-round vector.
    QTest::newRow("passwd/salt/1") << u"passwd"_s << QByteArray("salt") << 1
                                   << QByteArray("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc");
    QTest::newRow("password/salt/4096")
        << u"password"_s << QByteArray("salt") << 4096
        << QByteArray("c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a");
}

void TestAppLock::pbkdf2MatchesKnownVectors()
{
    QFETCH(QString, secret);
    QFETCH(QByteArray, salt);
    QFETCH(int, iterations);
    QFETCH(QByteArray, keyHex);
    // The hashing functions take the salt and give the key as Base64 text, while the vectors are
    // raw bytes and hex, so both are converted first: the salt "salt" becomes "c2FsdA==".
    const QString saltText = QString::fromLatin1(salt.toBase64());
    const QString expected = QString::fromLatin1(QByteArray::fromHex(keyHex).toBase64());
    QCOMPARE(admin::lockhash::pbkdf2Sha256(secret, saltText, iterations), expected);
    // A key of 32 bytes fills ten groups of three and leaves two bytes, so Base64 needs 11 groups
    // of four characters: 44, the last one a "=".
    QCOMPARE(expected.size(), 44);
    // The worker gives the same.
    QCOMPARE(QCoro::waitFor(admin::lockhash::hashSecret(secret, saltText, iterations)), expected);
    // An iteration count of 0 gives no key at all, not a weakly derived one.
    QVERIFY(admin::lockhash::pbkdf2Sha256(secret, saltText, 0).isEmpty());
}

void TestAppLock::saltsAreFreshSixteenBytes()
{
    const QString first = *admin::lockhash::newSalt();
    const QString second = *admin::lockhash::newSalt();
    // 16 bytes are five groups of three and one byte over: six groups of four characters, the last
    // padded with "==".
    QCOMPARE(first.size(), 24);
    QVERIFY(first.endsWith(u"=="_s));
    QCOMPARE(QByteArray::fromBase64(first.toLatin1()).size(), 16);
    QVERIFY(first != second);
}

void TestAppLock::comparisonNeedsEveryCharacter_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("equal");
    // As long as a real hash, 44 characters ending in "=". So "last differs" changes the final
    // character at equal length, while "prefix" differs in nothing but its length.
    const QString hash = u"VGhpcyBpcyBhIDMyLWJ5dGUga2V5IGZvciB0ZXN0cyE="_s;
    QTest::newRow("same") << hash << hash << true;
    QTest::newRow("first differs") << hash << u"W"_s + hash.sliced(1) << false;
    QTest::newRow("last differs") << hash << hash.first(43) + u"A"_s << false;
    QTest::newRow("prefix") << hash << hash.first(43) << false;
    // Two empty texts count as equal, so this comparison alone cannot tell that no hash is stored.
    QTest::newRow("both empty") << QString() << QString() << true;
}

void TestAppLock::comparisonNeedsEveryCharacter()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, equal);
    QCOMPARE(admin::lockhash::constantTimeEquals(a, b), equal);
}

void TestAppLock::recordReadsStrictly_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<int>("idleMinutes");
    QTest::newRow("empty object: defaults") << QByteArray("{}") << true << 10;
    QTest::newRow("null counts as absent") << QByteArray(R"({"enabled":null,"idleMinutes":null})") << true << 10;
    // One value of the wrong type makes the whole record unreadable; it is not replaced by its
    // default. The 0 in the last column of such rows is never compared.
    QTest::newRow("enabled as a string") << QByteArray(R"({"enabled":"true"})") << false << 0;
    QTest::newRow("idle as a fraction") << QByteArray(R"({"idleMinutes":2.5})") << false << 0;
    QTest::newRow("idle as a string") << QByteArray(R"({"idleMinutes":"5"})") << false << 0;
    QTest::newRow("hash as a number") << QByteArray(R"({"pinHash":12})") << false << 0;
    QTest::newRow("lockout as a string") << QByteArray(R"({"lockedUntil":"soon"})") << false << 0;
    QTest::newRow("time left as a string") << QByteArray(R"({"lockoutLeftMs":"1 min"})") << false << 0;
    QTest::newRow("unknown keys are ignored") << QByteArray(R"({"idleMinutes":3,"other":[1]})") << true << 3;
}

void TestAppLock::recordReadsStrictly()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, readable);
    QFETCH(int, idleMinutes);
    // Text that does not parse would arrive here as an empty object and read as all defaults, so
    // the rows must be valid JSON to test what they name.
    const auto record = AppLockConfig::fromJson(QJsonDocument::fromJson(json).object());
    QCOMPARE(record.has_value(), readable);
    if (!record)
        return;
    QCOMPARE(record->idleMinutes, idleMinutes);
    // No readable row sets anything besides idleMinutes, so the other fields must hold their
    // defaults, "enabled":null included.
    QCOMPARE(record->enabled, false);
    QCOMPARE(record->hotkey, u"Ctrl+Alt+L"_s);
    // A record that names no iteration count was hashed with the older one. Defaulting to the
    // current count would refuse a correct PIN.
    QCOMPARE(record->pinIterations, admin::lockhash::legacyIterations);
    QCOMPARE(record->failedAttempts, 0);
    QCOMPARE(record->lockoutLeftMs, 0);
    QVERIFY(!record->legacyLockedUntil);
}

void TestAppLock::recordRoundTrips()
{
    AppLockConfig record;
    record.enabled = true;
    record.pinSalt = u"c2FsdA=="_s;
    record.pinHash = u"hash"_s;
    record.emailMasked = u"t***@venue.example"_s;
    // 0 is a real setting and differs from the default of 10; if it were treated as absent, the
    // comparison below would fail.
    record.idleMinutes = 0;
    record.pinIterations = 30000;
    // Too large for 32 bits, so a narrower type anywhere on the way would change it.
    record.updatedAt = 1767225600123;
    record.failedAttempts = 6;
    record.lockoutLeftMs = 120000;
    const QJsonObject json = record.toJson();
    QCOMPARE(AppLockConfig::fromJson(json), record);
    // These keys must be written even for fields left at their defaults, as emailSalt and
    // emailHash are here.
    for (const char *key : { "enabled", "pinSalt", "pinHash", "emailSalt", "emailHash", "emailMasked", "idleMinutes",
             "hotkey", "pinIterations", "emailIterations", "updatedAt" })
        QVERIFY2(json.contains(QLatin1StringView(key)), key);
}

void TestAppLock::maskShowsFirstCharacterAndDomain_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("mask");
    QTest::newRow("usual") << u"tech@venue.example"_s << u"t***@venue.example"_s;
    // Three asterisks whatever the length, so the mask does not give away how long the name is.
    QTest::newRow("one character") << u"t@venue.example"_s << u"t***@venue.example"_s;
    // Without an "@", or with nothing before it, there is no first character to show, and the
    // domain is held back too.
    QTest::newRow("no at sign") << u"venue.example"_s << u"***"_s;
    QTest::newRow("starts with at") << u"@venue.example"_s << u"***"_s;
    QTest::newRow("first at counts") << u"a@b@c.d"_s << u"a***@b@c.d"_s;
}

void TestAppLock::maskShowsFirstCharacterAndDomain()
{
    QFETCH(QString, address);
    QFETCH(QString, mask);
    QCOMPARE(admin::maskEmail(address), mask);
}

void TestAppLock::hotkeyTextGivesLabel_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("label");
    // This text is not JSON, yet it is what a new record holds. Like the three rows after it, it
    // falls back to the default combination.
    QTest::newRow("the record's first text") << u"Ctrl+Alt+L"_s << u"Ctrl + Alt + L"_s;
    QTest::newRow("empty") << QString() << u"Ctrl + Alt + L"_s;
    QTest::newRow("not an object") << u"[1,2]"_s << u"Ctrl + Alt + L"_s;
    QTest::newRow("no key") << uR"({"modifiers":["control","alt"]})"_s << u"Ctrl + Alt + L"_s;
    QTest::newRow("K") << admin::LockHotkey::forLetter(u"K").toJsonText() << u"Ctrl + Alt + K"_s;
    QTest::newRow("J") << admin::LockHotkey::forLetter(u"J").toJsonText() << u"Ctrl + Alt + J"_s;
    // The label lists modifiers in a fixed order, not in that of the text, and a key it has no
    // letter for shows as "?".
    QTest::newRow("other key, modifiers in order")
        << uR"({"key":{"usageCode":458756},"modifiers":["meta","shift","alt","control"],"scope":"system"})"_s
        << u"Ctrl + Alt + Shift + Win + ?"_s;
}

void TestAppLock::hotkeyTextGivesLabel()
{
    QFETCH(QString, text);
    QFETCH(QString, label);
    const admin::LockHotkey hotkey = admin::parseLockHotkey(text);
    QCOMPARE(admin::hotkeyLabel(hotkey), label);
    // Texts without an identifier, the unparsable ones among them, still have to give a hotkey
    // with a valid one.
    QVERIFY(!QUuid::fromString(hotkey.identifier).isNull());
}

void TestAppLock::loadTakesTheNewerCopy_data()
{
    QTest::addColumn<int>("fileUpdatedAt");
    QTest::addColumn<int>("registryUpdatedAt");
    QTest::addColumn<int>("expectedIdle");
    // The file copy has idle 1, the registry copy idle 2.
    QTest::newRow("tie: registry") << 100 << 100 << 2;
    QTest::newRow("newer file") << 200 << 100 << 1;
    QTest::newRow("newer registry") << 100 << 200 << 2;
}

void TestAppLock::loadTakesTheNewerCopy()
{
    QFETCH(int, fileUpdatedAt);
    QFETCH(int, registryUpdatedAt);
    QFETCH(int, expectedIdle);
    LockRig rig;
    // A new installation has no copy to load, which is told apart from a record of defaults.
    QVERIFY(!rig.store().load());
    AppLockConfig record;
    record.idleMinutes = 1;
    record.updatedAt = fileUpdatedAt;
    QVERIFY(rig.store().saveRecord(record));
    // The store has put idle 1 into the file copy. Now the registry copy alone is replaced, sealed
    // as the store would seal it, so the two differ in idle minutes and age: 200 in the file
    // against 100 in the registry gives idle 1.
    record.idleMinutes = 2;
    record.updatedAt = registryUpdatedAt;
    QVERIFY(rig.registry->writeBinary(u"app_lock"_s, rig.secure.encodeSecureBlob(record.toJson())));
    QCOMPARE(rig.store().load()->idleMinutes, expectedIdle);

    // An unreadable registry copy leaves the file's.
    QVERIFY(rig.registry->writeBinary(
        u"app_lock"_s, rig.secure.encodeSecureBlob(QJsonObject { { u"enabled"_s, u"true"_s } })));
    // The blob unseals well but holds a value of the wrong type. The copy has to drop out for that
    // as well, even in the rows where the registry had the newer time.
    QCOMPARE(rig.store().load()->idleMinutes, 1);
}

void TestAppLock::oldIterationCountIsUpgradedOnFirstMatch()
{
    LockRig rig;
    // A record from before iteration counts were kept: hashed with the older count.
    AppLockConfig old;
    old.enabled = true;
    old.pinSalt = *admin::lockhash::newSalt();
    old.pinHash = admin::lockhash::pbkdf2Sha256(u"123"_s, old.pinSalt, admin::lockhash::legacyIterations);
    QJsonObject json = old.toJson();
    // toJson() writes the count, so it is taken out again to give the older form. The record then
    // goes through secureWrite(), as the store's own saving would put the count back.
    json.remove(u"pinIterations"_s);
    QVERIFY(rig.secure.secureWrite(u"app_lock"_s, json));

    // A wrong PIN must leave the old count alone: only a match supplies the text that can be
    // hashed anew.
    QVERIFY(!QCoro::waitFor(rig.store().verifyPin(u"124"_s)));
    QCOMPARE(rig.store().load()->pinIterations, admin::lockhash::legacyIterations);
    QVERIFY(QCoro::waitFor(rig.store().verifyPin(u"123"_s)));
    // The re-hash runs on without the caller.
    QTRY_COMPARE(rig.store().load()->pinIterations, admin::lockhash::currentIterations);
    // The upgrade takes a fresh salt along with the higher count, and the two checks below show
    // that it still stands for the same PIN.
    QVERIFY(rig.store().load()->pinSalt != old.pinSalt);
    QVERIFY(QCoro::waitFor(rig.store().verifyPin(u"123"_s)));
    QVERIFY(!QCoro::waitFor(rig.store().verifyPin(u"321"_s)));
}

void TestAppLock::addressIsNormalisedAndMasked()
{
    LockRig rig;
    // With no record at all, an address is refused and not treated as an error.
    QVERIFY(!QCoro::waitFor(rig.store().verifyEmail(u"tech@venue.example"_s)));
    // An address is bound to an existing record, so a PIN has to be written first.
    QVERIFY(QCoro::waitFor(rig.store().writeNewPin(admin::defaultLockHotkey().toJsonText(), u"123"_s)));
    QVERIFY(!QCoro::waitFor(rig.store().verifyEmail(u"tech@venue.example"_s))); // none bound yet
    QVERIFY(QCoro::waitFor(rig.store().rehashEmail(u"  Tech@Venue.Example "_s)));
    const AppLockConfig record = *rig.store().load();
    QCOMPARE(record.emailMasked, u"t***@venue.example"_s);
    QCOMPARE(record.emailIterations, admin::lockhash::currentIterations);
    QVERIFY(!record.emailHash.contains(u"venue"_s));
    QVERIFY(QCoro::waitFor(rig.store().verifyEmail(u"TECH@venue.example\t"_s)));
    QVERIFY(!QCoro::waitFor(rig.store().verifyEmail(u"tech@venue.exampl"_s)));
    // A stored hash of another length never matches.
    AppLockConfig shortened = record;
    // One character off makes 43 instead of 44, so even the right address must fail against it.
    shortened.emailHash.chop(1);
    shortened.updatedAt += 1;
    QVERIFY(rig.store().saveRecord(shortened));
    QVERIFY(!QCoro::waitFor(rig.store().verifyEmail(u"tech@venue.example"_s)));
}

void TestAppLock::switchingOffForgetsTheCredentials()
{
    LockRig rig;
    // Not the default letter, so that a hotkey that was kept can be told from one that was reset.
    const QString hotkey = admin::LockHotkey::forLetter(u"K").toJsonText();
    QVERIFY(QCoro::waitFor(rig.store().writeNewPin(hotkey, u"123"_s)));
    QVERIFY(QCoro::waitFor(rig.store().verifyPin(u"123"_s)));
    QVERIFY(rig.store().writeDisabled());
    // Each stored copy is checked, since a hash left in either one could be loaded again. The
    // exact set of keys shows that salts, hashes, the masked address and the failure count are
    // gone while the two preferences stay.
    for (const QJsonObject &copy : rig.secure.secureRead(u"app_lock"_s)) {
        const QStringList keys = copy.keys();
        QCOMPARE(QSet<QString>(keys.begin(), keys.end()),
            (QSet<QString> { u"enabled"_s, u"idleMinutes"_s, u"hotkey"_s, u"updatedAt"_s }));
        QCOMPARE(copy.value(u"hotkey"_s).toString(), hotkey);
    }
    QVERIFY(!QCoro::waitFor(rig.store().verifyPin(u"123"_s)));
}

void TestAppLock::alertLinesAreAppended()
{
    LockRig rig;
    // The 42 milliseconds show that the fraction is padded to three digits, as ".042".
    rig.clock.setNow(QDateTime(QDate(2026, 3, 1), QTime(21, 5, 7, 42)));
    rig.store().appendLockAlert(u"LOCKED (manual/idle)"_s);
    rig.clock.advance(1000);
    rig.store().appendLockAlert(u"LOCK_DISABLED"_s);
    QFile file(rig.store().alertsFilePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The whole file is compared, so a second alert that replaced the first or lost its line break
    // would fail.
    QCOMPARE(file.readAll(),
        QByteArray("2026-03-01T21:05:07.042  LOCKED (manual/idle)\n2026-03-01T21:05:08.042  LOCK_DISABLED\n"));
}

void TestAppLock::startsLockedOnlyWhenSwitchedOn()
{
    LockRig rig;
    QCOMPARE(rig.state(), admin::AppLockState {});
    QVERIFY(rig.hotkeys.registeredLetters().isEmpty());
    QVERIFY(QCoro::waitFor(rig.lock->enableLock(u"123"_s)));
    // Switching on does not lock at once; the restart below is what engages it.
    QVERIFY(rig.state().enabled && !rig.state().locked);
    rig.restart();
    QVERIFY(rig.state().enabled);
    QVERIFY(rig.state().locked);
    QCOMPARE(rig.state().failedAttempts, 0);
    QCOMPARE(rig.state().idleMinutes, 10);
    QCOMPARE(rig.hotkeys.registeredLetters(), u"L"_s);
    // Already locked: nothing more is written.
    rig.lock->lockNow();
    // Neither switching on nor starting locked writes an alert, so the file is still empty after a
    // second lockNow().
    QCOMPARE(rig.alerts(), QStringList());
}

void TestAppLock::singleEntriesAreClassified_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<UnlockOutcome>("outcome");
    QTest::addColumn<int>("failedAttempts");
    QTest::addColumn<QString>("alert");
    QTest::newRow("right PIN") << u"123"_s << UnlockOutcome::success << 0 << QString();
    QTest::newRow("right PIN with blanks") << u" 123\t"_s << UnlockOutcome::success << 0 << QString();
    QTest::newRow("wrong PIN") << u"124"_s << UnlockOutcome::wrongPin << 1 << u"PIN_UNLOCK_FAILED (1)"_s;
    // An entry of blanks is answered as a wrong PIN but not counted, so an accidental Enter does
    // not bring a lockout closer.
    QTest::newRow("blanks only") << u"   "_s << UnlockOutcome::wrongPin << 0 << QString();
    // An entry that is not exactly three digits cannot match, yet it counts as a failure like any
    // wrong PIN.
    QTest::newRow("two digits") << u"12"_s << UnlockOutcome::wrongPin << 1 << u"PIN_UNLOCK_FAILED (1)"_s;
    QTest::newRow("four digits") << u"1234"_s << UnlockOutcome::wrongPin << 1 << u"PIN_UNLOCK_FAILED (1)"_s;
    QTest::newRow("not all digits") << u"12a"_s << UnlockOutcome::wrongPin << 1 << u"PIN_UNLOCK_FAILED (1)"_s;
    // Unicode counts these full-width characters as digits; the lock accepts 0 to 9 and nothing
    // else.
    QTest::newRow("wide digits") << u"１２３"_s << UnlockOutcome::wrongPin << 1 << u"PIN_UNLOCK_FAILED (1)"_s;
    // An entry with an "@" is compared with the bound address, not the PIN. A match is reported
    // but unlocks nothing yet.
    QTest::newRow("bound address") << u"Tech@Venue.example"_s << UnlockOutcome::emailVerified << 0
                                   << u"EMAIL_UNLOCK_VERIFIED"_s;
    QTest::newRow("other address") << u"boss@venue.example"_s << UnlockOutcome::wrongEmail << 1
                                   << u"EMAIL_UNLOCK_FAILED"_s;
}

void TestAppLock::singleEntriesAreClassified()
{
    QFETCH(QString, input);
    QFETCH(UnlockOutcome, outcome);
    QFETCH(int, failedAttempts);
    QFETCH(QString, alert);
    LockRig rig;
    QCOMPARE(rig.unlock(u"123"_s), UnlockOutcome::disabled);
    rig.lockedWithPin(u"tech@venue.example"_s);
    // Setting up has already written alert lines; the comparison below takes what comes after
    // them.
    const QStringList before = rig.alerts();
    QCOMPARE(rig.unlock(input), outcome);
    QCOMPARE(rig.state().failedAttempts, failedAttempts);
    QCOMPARE(rig.state().locked, outcome != UnlockOutcome::success);
    QCOMPARE(rig.alerts().mid(before.size()), alert.isEmpty() ? QStringList() : QStringList { alert });
    // The count is in the stored record as soon as unlock() is done, so quitting does not win new
    // attempts.
    QCOMPARE(rig.store().load()->failedAttempts, failedAttempts);
}

void TestAppLock::failuresLeadToDoublingLockouts()
{
    LockRig rig;
    rig.lockedWithPin();
    for (int n = 1; n <= 4; ++n) {
        QCOMPARE(rig.unlock(u"999"_s), UnlockOutcome::wrongPin);
        QCOMPARE(rig.state().failedAttempts, n);
        QVERIFY(!rig.lock->isLockedOut());
    }
    // The fifth failure itself answers lockedOut, not wrongPin, and starts the first wait of one
    // minute.
    QCOMPARE(rig.unlock(u"999"_s), UnlockOutcome::lockedOut);
    QCOMPARE(rig.lock->lockoutSecondsLeft(), 60);
    rig.clock.advance(500);
    QCOMPARE(rig.lock->lockoutSecondsLeft(), 59); // whole seconds, truncated

    // During the lockout every entry is refused and nothing is counted, the right PIN too.
    const QStringList alertsBefore = rig.alerts();
    for (const QString &input : { u"123"_s, u"999"_s, u"tech@venue.example"_s })
        QCOMPARE(rig.unlock(input), UnlockOutcome::lockedOut);
    // Four wrong PINs and the fifth that began the lockout; the three refused entries added
    // nothing.
    QCOMPARE(rig.state().failedAttempts, 5);
    QCOMPARE(rig.alerts(), alertsBefore);

    // Each further failure doubles the wait.
    for (const int minutes : { 2, 4, 8 }) {
        // The seconds left are truncated, so one more second makes sure the end is passed.
        // Failures six, seven and eight then give 2, 4 and 8 minutes: one minute doubled once for
        // each failure after the fifth.
        rig.clock.advance(rig.lock->lockoutSecondsLeft() * 1000 + 1000);
        QVERIFY(!rig.lock->isLockedOut());
        QCOMPARE(rig.unlock(u"999"_s), UnlockOutcome::lockedOut);
        QCOMPARE(rig.lock->lockoutSecondsLeft(), minutes * 60);
    }
    QCOMPARE(rig.alerts().last(), u"PIN_UNLOCK_FAILED (8)"_s);

    // The right PIN afterwards clears it all.
    rig.clock.advance(8 * 60 * 1000);
    // Exactly eight minutes have passed: the lockout is over the moment nothing is left of it.
    QCOMPARE(rig.unlock(u"123"_s), UnlockOutcome::success);
    QCOMPARE(rig.state().failedAttempts, 0);
    QVERIFY(!rig.state().lockedUntil);
    QCOMPARE(rig.store().load()->failedAttempts, 0);
    QCOMPARE(rig.store().load()->lockoutLeftMs, 0);

    // The doubling stops at a day, however many failures.
    rig.lock->lockNow();
    // Counting starts at zero again. The 15th failure gives 1024 minutes and the 16th would give
    // 2048, more than the 1440 of a day, so the limit holds from there. Doubling on to the 60th
    // would overflow 64-bit milliseconds if nothing capped it.
    for (int n = 1; n <= 60; ++n) {
        rig.clock.advance(qint64(rig.lock->lockoutSecondsLeft()) * 1000 + 1000);
        rig.unlock(u"0000"_s); // four digits: a failure without hashing
    }
    QCOMPARE(rig.lock->lockoutSecondsLeft(), 24 * 60 * 60);
}

void TestAppLock::lockoutSurvivesRestart_data()
{
    QTest::addColumn<qint64>("servedMs"); // how long the program ran with the lockout before quitting
    QTest::addColumn<qint64>("wallShiftMs"); // how the wall clock was set, while running and again while off
    QTest::addColumn<int>("secondsLeft");
    // Time with the program off does not count: ten seconds later the full 60 are still to be
    // served.
    QTest::newRow("quit at once, 10 s later") << qint64(0) << qint64(10000) << 60;
    QTest::newRow("quit at once, clock set a day ahead") << qint64(0) << qint64(86400000) << 60;
    QTest::newRow("quit at once, clock set back a day") << qint64(0) << qint64(-86400000) << 60;
    // Time with the program running does count, and has to be in the record when it quits.
    QTest::newRow("10 s served") << qint64(10000) << qint64(0) << 50;
    QTest::newRow("10 s served, clock set an hour ahead") << qint64(10000) << qint64(3600000) << 50;
    QTest::newRow("served to its end") << qint64(61000) << qint64(0) << 0;
}

void TestAppLock::lockoutSurvivesRestart()
{
    QFETCH(qint64, servedMs);
    QFETCH(qint64, wallShiftMs);
    QFETCH(int, secondsLeft);
    LockRig rig;
    rig.lockedWithPin();
    for (int n = 0; n < 5; ++n)
        rig.unlock(u"999"_s);
    QVERIFY(rig.lock->isLockedOut());

    rig.clock.advance(servedMs);
    // Setting the clock does nothing to a lockout that is running...
    rig.clock.setNow(rig.clock.now().addMSecs(wallShiftMs));
    QCOMPARE(rig.lock->lockoutSecondsLeft(), int(std::max<qint64>(60000 - servedMs, 0) / 1000));
    // ...nor to one that waits for the program to start again.
    rig.lock.reset();
    rig.clock.setNow(rig.clock.now().addMSecs(wallShiftMs));
    rig.restart();
    QVERIFY(rig.state().locked);
    QCOMPARE(rig.state().failedAttempts, 5);
    QCOMPARE(rig.lock->lockoutSecondsLeft(), secondsLeft);
    if (secondsLeft > 0) {
        QCOMPARE(rig.unlock(u"123"_s), UnlockOutcome::lockedOut);
        rig.clock.advance(secondsLeft * 1000);
    }
    // The next failure goes on doubling from where it was.
    QCOMPARE(rig.unlock(u"999"_s), UnlockOutcome::lockedOut);
    // This is the sixth failure, so it gives two minutes in every row, even where the first
    // lockout had been served to its end.
    QCOMPARE(rig.lock->lockoutSecondsLeft(), 120);
}

void TestAppLock::runningLockoutStoresWhatIsLeft()
{
    LockRig rig;
    rig.lockedWithPin();
    for (int n = 0; n < 5; ++n)
        rig.unlock(u"999"_s);
    // The record holds a duration and not an end time, which is what makes it independent of the
    // wall clock.
    QCOMPARE(rig.store().load()->lockoutLeftMs, 60000);
    rig.clock.advance(25000);
    // The periodic checkpoint: a program killed now serves only the 35 s left.
    rig.lock->checkpointLockout();
    QCOMPARE(rig.store().load()->lockoutLeftMs, 35000);
    rig.clock.advance(40000);
    rig.lock->checkpointLockout();
    // 65 s have passed of 60. What is stored stops at 0 and does not go negative.
    QCOMPARE(rig.store().load()->lockoutLeftMs, 0);
    // Serving a lockout does not clear the count; the next failure goes on from five.
    QCOMPARE(rig.store().load()->failedAttempts, 5);
}

void TestAppLock::storedLockoutIsReadWithinBounds_data()
{
    QTest::addColumn<QJsonObject>("record"); // on top of a switched-on lock with PIN 123
    QTest::addColumn<int>("failedAttempts");
    QTest::addColumn<int>("secondsLeft");
    constexpr qint64 most = std::numeric_limits<qint64>::max();
    constexpr qint64 least = std::numeric_limits<qint64>::min();
    // The rows are reckoned from this moment, so it has to be the time at which the rig's clock
    // starts: an end 30000 ms later then leaves 30 s.
    const qint64 wallNow = QDateTime(QDate(2026, 3, 1), QTime(12, 0)).toMSecsSinceEpoch();
    QTest::newRow("earlier version: end still ahead")
        << QJsonObject { { u"failedAttempts"_s, 5 }, { u"lockedUntil"_s, wallNow + 30000 } } << 5 << 30;
    QTest::newRow("earlier version: end passed")
        << QJsonObject { { u"failedAttempts"_s, 5 }, { u"lockedUntil"_s, wallNow - 30000 } } << 5 << 0;
    // Subtracting the present time from this value would leave the range of qint64; it has to come
    // out as an end long passed.
    QTest::newRow("end near the smallest integer")
        << QJsonObject { { u"failedAttempts"_s, 5 }, { u"lockedUntil"_s, least + 1 } } << 5 << 0;
    // However far off the stored end lies, the wait is cut to the one that five failures earn, 60
    // s.
    QTest::newRow("end at the largest integer: one full lockout")
        << QJsonObject { { u"failedAttempts"_s, 5 }, { u"lockedUntil"_s, most } } << 5 << 60;
    // Six failures earn two minutes, so the stored rest is cut to 120 s.
    QTest::newRow("more left than the lockout of its count")
        << QJsonObject { { u"failedAttempts"_s, 6 }, { u"lockoutLeftMs"_s, most } } << 6 << 120;
    // Four failures earn no lockout, so the 50 s beside them are dropped.
    QTest::newRow("time left without failures enough") << QJsonObject { { u"failedAttempts"_s, 4 },
        { u"lockoutLeftMs"_s, 50000 } } << 4 << 0;
    QTest::newRow("negative time left") << QJsonObject { { u"failedAttempts"_s, 9 }, { u"lockoutLeftMs"_s, -5 } }
                                        << 9 << 0;
    // The count is cut as well as the time, which keeps one more failure from overflowing an int.
    QTest::newRow("largest count") << QJsonObject { { u"failedAttempts"_s, std::numeric_limits<int>::max() },
        { u"lockoutLeftMs"_s, most } } << AppLockNotifier::mostCountedFailures << 24 * 3600;
}

void TestAppLock::storedLockoutIsReadWithinBounds()
{
    QFETCH(QJsonObject, record);
    QFETCH(int, failedAttempts);
    QFETCH(int, secondsLeft);
    LockRig rig;
    QVERIFY(QCoro::waitFor(rig.lock->enableLock(u"123"_s)));
    QJsonObject json = rig.store().load()->toJson();
    // Removed so that the row alone decides whether the record has the older end time or the newer
    // time left.
    json.remove(u"lockoutLeftMs"_s);
    for (auto it = record.constBegin(); it != record.constEnd(); ++it)
        json.insert(it.key(), it.value());
    // Written past the store and the running notifier, so that the values reach the disk unchecked
    // and the bounds are applied on loading.
    QVERIFY(rig.secure.secureWrite(u"app_lock"_s, json));

    rig.restart();
    QVERIFY(rig.state().locked);
    QCOMPARE(rig.state().failedAttempts, failedAttempts);
    QCOMPARE(rig.lock->lockoutSecondsLeft(), secondsLeft);
    // The record is now in the form this version writes.
    QCOMPARE(rig.store().load()->lockoutLeftMs, qint64(secondsLeft) * 1000);
    QVERIFY(!rig.store().load()->legacyLockedUntil);

    // Counting on from there stays in range too.
    rig.clock.advance(qint64(secondsLeft) * 1000);
    // The lowest count in the table is 4, and 4 + 1 = 5 begins a lockout.
    QCOMPARE(rig.unlock(u"999"_s), failedAttempts + 1 >= 5 ? UnlockOutcome::lockedOut : UnlockOutcome::wrongPin);
    QVERIFY(rig.state().failedAttempts <= AppLockNotifier::mostCountedFailures);
    QVERIFY(rig.lock->lockoutSecondsLeft() >= 0 && rig.lock->lockoutSecondsLeft() <= 24 * 3600);
}

void TestAppLock::addressFailuresCountTowardTheLockout()
{
    LockRig rig;
    rig.lockedWithPin(u"tech@venue.example"_s);
    QCOMPARE(rig.unlock(u"999"_s), UnlockOutcome::wrongPin);
    // Failures of both kinds share one count: one PIN and three addresses make four, and the
    // fifth, again an address, locks out.
    for (int n = 2; n <= 4; ++n)
        QCOMPARE(rig.unlock(u"guess%1@venue.example"_s.arg(n)), UnlockOutcome::wrongEmail);
    QCOMPARE(rig.state().failedAttempts, 4);
    QCOMPARE(rig.unlock(u"guess5@venue.example"_s), UnlockOutcome::lockedOut);
    QCOMPARE(rig.lock->lockoutSecondsLeft(), 60);
    // The address path is refused during the lockout, the right address too.
    QCOMPARE(rig.unlock(u"tech@venue.example"_s), UnlockOutcome::lockedOut);
    // Guesses two to five wrote a line each. The right address during the lockout was refused
    // before it was compared, so it left neither a failure nor a verification.
    QCOMPARE(rig.alerts().count(u"EMAIL_UNLOCK_FAILED"_s), 4);
    QVERIFY(!rig.alerts().contains(u"EMAIL_UNLOCK_VERIFIED"_s));

    rig.restart();
    QCOMPARE(rig.state().failedAttempts, 5);
    QVERIFY(rig.lock->isLockedOut());
}

void TestAppLock::verifiedAddressOffersTwoWaysOut()
{
    LockRig rig;
    rig.lockedWithPin(u"tech@venue.example"_s);
    // One failure on the count, so that the 0 after unlockForSession() shows it was cleared.
    rig.unlock(u"999"_s);
    // Without a verified address neither way out does anything.
    rig.lock->unlockForSession();
    rig.lock->disableLockByEmail();
    QVERIFY(rig.state().enabled && rig.state().locked);

    QCOMPARE(rig.unlock(u"tech@venue.example"_s), UnlockOutcome::emailVerified);
    QVERIFY(rig.state().locked); // a verified address does not unlock by itself
    rig.lock->unlockForSession();
    QVERIFY(!rig.state().locked);
    QCOMPARE(rig.state().failedAttempts, 0);
    QCOMPARE(rig.alerts().last(), u"EMAIL_UNLOCK_THIS_SESSION"_s);
    rig.restart();
    QVERIFY(rig.state().enabled && rig.state().locked); // on again at the next start
    QCOMPARE(rig.state().failedAttempts, 0);

    QCOMPARE(rig.unlock(u"tech@venue.example"_s), UnlockOutcome::emailVerified);
    rig.lock->disableLockByEmail();
    QVERIFY(!rig.state().enabled && !rig.state().locked);
    QVERIFY(rig.state().emailMasked.isEmpty());
    QVERIFY(rig.hotkeys.registeredLetters().isEmpty());
    QCOMPARE(rig.alerts().last(), u"LOCK_DISABLED_BY_EMAIL"_s);
    rig.restart();
    // Unlike the way out for one session, this one is stored, so the next start finds the lock
    // off.
    QVERIFY(!rig.state().enabled && !rig.state().locked);
}

void TestAppLock::idleLockFollowsActivity()
{
    LockRig rig;
    QVERIFY(QCoro::waitFor(rig.lock->enableLock(u"123"_s)));
    rig.lock->setIdleMinutes(2);
    // Two minutes are 120 s. 119 s are too few, and after recordActivity() the count starts over,
    // so another 119 s are too few again; the one second more makes 120, and reaching the limit is
    // enough.
    rig.clock.advance(119000);
    rig.lock->checkIdle();
    QVERIFY(!rig.state().locked);
    rig.lock->recordActivity();
    rig.clock.advance(119000);
    rig.lock->checkIdle();
    QVERIFY(!rig.state().locked);
    rig.clock.advance(1000);
    rig.lock->checkIdle();
    QVERIFY(rig.state().locked);
    QCOMPARE(rig.alerts().last(), u"LOCKED (manual/idle)"_s);

    QCOMPARE(rig.unlock(u"123"_s), UnlockOutcome::success);
    // 0 switches the idle lock off; it does not mean to lock at once. A whole day without activity
    // changes nothing.
    rig.lock->setIdleMinutes(0);
    rig.clock.advance(24 * 3600 * 1000);
    rig.lock->checkIdle();
    QVERIFY(!rig.state().locked);
}

void TestAppLock::idleTimerEngagesTheLock()
{
    LockRig rig;
    rig.timings.idleCheck = std::chrono::milliseconds(5);
    // The interval is taken up by a newly built notifier, not by the one the rig started with.
    rig.restart();
    QVERIFY(QCoro::waitFor(rig.lock->enableLock(u"123"_s)));
    rig.lock->setIdleMinutes(1);
    // The idle minute passes at once on the fake clock, and the real timer, every 5 ms, notices
    // it. Here nothing calls checkIdle() by hand.
    rig.clock.advance(60000);
    QTRY_VERIFY(rig.state().locked);
}

void TestAppLock::idleMinutesAreClamped_data()
{
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("stored");
    QTest::newRow("75") << 75 << 60;
    // Below the range is cut to 0, which means no idle lock; above it to 60.
    QTest::newRow("-3") << -3 << 0;
    QTest::newRow("25") << 25 << 25;
}

void TestAppLock::idleMinutesAreClamped()
{
    QFETCH(int, minutes);
    QFETCH(int, stored);
    LockRig rig;
    QVERIFY(QCoro::waitFor(rig.lock->enableLock(u"123"_s)));
    // A value that had to be cut is still a successful save.
    QVERIFY(rig.lock->setIdleMinutes(minutes));
    QCOMPARE(rig.state().idleMinutes, stored);
    QCOMPARE(rig.store().load()->idleMinutes, stored);
    QCOMPARE(rig.restart().state()->idleMinutes, stored);
}

void TestAppLock::hotkeyFollowsTheSetting()
{
    LockRig rig;
    // With the lock off there is no registration, so the key does nothing.
    QVERIFY(!rig.hotkeys.press(u'L'));
    QVERIFY(QCoro::waitFor(rig.lock->enableLock(u"123"_s)));
    QCOMPARE(rig.hotkeys.registeredLetters(), u"L"_s);
    QVERIFY(rig.lock->setLockHotkey(u"J"));
    // "J" alone shows that the old combination was released when the new one was registered.
    QCOMPARE(rig.hotkeys.registeredLetters(), u"J"_s);
    QCOMPARE(rig.state().hotkeyLabel, u"Ctrl + Alt + J"_s);
    QVERIFY(!rig.hotkeys.press(u'L'));
    QVERIFY(rig.hotkeys.press(u'J'));
    QVERIFY(rig.state().locked);
    QCOMPARE(rig.alerts(), QStringList { u"LOCKED (manual/idle)"_s });

    rig.restart();
    QCOMPARE(rig.state().hotkeyLabel, u"Ctrl + Alt + J"_s);
    QCOMPARE(rig.hotkeys.registeredLetters(), u"J"_s);
    // A choice that is not on offer falls back to L and is not refused.
    rig.lock->setLockHotkey(u"anything");
    QCOMPARE(rig.state().hotkeyLabel, u"Ctrl + Alt + L"_s);
}

void TestAppLock::refusedHotkeyLeavesTheRestWorking()
{
    LockRig rig;
    rig.hotkeys.refuse = true;
    QVERIFY(QCoro::waitFor(rig.lock->enableLock(u"123"_s)));
    // The label tells the setting and not whether the system granted it, so it follows changes
    // even while registration fails.
    QCOMPARE(rig.state().hotkeyLabel, u"Ctrl + Alt + L"_s);
    QVERIFY(rig.lock->setLockHotkey(u"K"));
    QCOMPARE(rig.state().hotkeyLabel, u"Ctrl + Alt + K"_s);
    rig.lock->lockNow();
    QVERIFY(rig.state().locked);
    QCOMPARE(rig.unlock(u"123"_s), UnlockOutcome::success);
}

void TestAppLock::changingPinReplacesIt()
{
    LockRig rig;
    rig.lockedWithPin();
    QVERIFY(QCoro::waitFor(rig.lock->changePin(u"456"_s)));
    QCOMPARE(rig.alerts().last(), u"PIN_CHANGED"_s);
    QCOMPARE(rig.unlock(u"123"_s), UnlockOutcome::wrongPin);
    QCOMPARE(rig.unlock(u"456"_s), UnlockOutcome::success);

    // With no record left to change, the audit line does not claim a change, nor does the address.
    QVERIFY(QFile::remove(rig.secureFile()));
    QVERIFY(QFile::remove(rig.registryFile()));
    const QStringList before = rig.alerts();
    QVERIFY(!QCoro::waitFor(rig.lock->changePin(u"789"_s)));
    QVERIFY(!QCoro::waitFor(rig.lock->changeAdminEmail(u"tech@venue.example"_s)));
    // No PIN_CHANGED line was added for the change that did not happen.
    QCOMPARE(rig.alerts(), before);
    QCOMPARE(rig.lock->lastSaveError(), u"the lock record could not be read"_s);
}

void TestAppLock::switchingOffAndOnStartsAfresh()
{
    LockRig rig;
    rig.lockedWithPin(u"tech@venue.example"_s);
    QCOMPARE(rig.unlock(u"123"_s), UnlockOutcome::success);
    rig.lock->setLockHotkey(u"K");
    rig.lock->setIdleMinutes(30);
    QVERIFY(rig.lock->disableLock());
    QVERIFY(!rig.state().enabled);
    QVERIFY(rig.hotkeys.registeredLetters().isEmpty());
    QCOMPARE(rig.alerts().last(), u"LOCK_DISABLED"_s);
    // The record of a lock that is off keeps its hotkey and idle minutes, but switching on again
    // does not take them up: K and 30 become L and 10, and the address is unbound.
    QVERIFY(QCoro::waitFor(rig.lock->enableLock(u"777"_s)));
    QCOMPARE(rig.state().hotkeyLabel, u"Ctrl + Alt + L"_s);
    QCOMPARE(rig.state().idleMinutes, 10);
    QVERIFY(rig.state().emailMasked.isEmpty());
    QCOMPARE(rig.hotkeys.registeredLetters(), u"L"_s);
    rig.lock->lockNow();
    // With no address bound, an address entry is a wrong one and not a special case.
    QCOMPARE(rig.unlock(u"tech@venue.example"_s), UnlockOutcome::wrongEmail);
    QCOMPARE(rig.unlock(u"777"_s), UnlockOutcome::success);
}

void TestAppLock::unwritableStoreIsReported()
{
    LockRig rig;
    // A file where the folder of the secure store should be: no copy can be written.
    QFile blocker(rig.temp.folders().appSupport);
    // The parent folder is needed to create the file; the folder itself must not exist, or the
    // open below would fail.
    QVERIFY(QDir().mkpath(QFileInfo(blocker).absolutePath()));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QVERIFY(!QCoro::waitFor(rig.lock->enableLock(u"123"_s)));
    // The state follows a successful save, so a failed one leaves the lock shown as off. Shown as
    // on, it would be gone at the next start.
    QVERIFY(!rig.state().enabled);
    QVERIFY(!QCoro::waitFor(rig.lock->changePin(u"456"_s)));
    QVERIFY(!QCoro::waitFor(rig.lock->changeAdminEmail(u"tech@venue.example"_s)));
    QVERIFY(rig.state().emailMasked.isEmpty());
}

namespace {

void overwrite(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // Truncating first leaves no tail of the sealed record behind the new bytes.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// What is on disk before the program starts again.
enum class Disk { fresh, garbageInBoth, wrongTypeSealed, bothDeletedWhileOn, bothDeletedAfterOff, oversizedFile };

} // namespace

// The data table keeps Disk in a QVariant. The macro specialises a Qt template, so it has to stand
// outside the unnamed namespace.
Q_DECLARE_METATYPE(Disk)

void TestAppLock::unreadableRecordIsSaidAtStart_data()
{
    QTest::addColumn<Disk>("disk");
    QTest::addColumn<QString>("said"); // part of the reason the event log gives; empty: nothing said
    QTest::newRow("fresh installation") << Disk::fresh << QString();
    QTest::newRow("garbage in both copies") << Disk::garbageInBoth << u"not sealed with this installation's key"_s;
    QTest::newRow("sealed record, value of the wrong type") << Disk::wrongTypeSealed << u"wrong type"_s;
    QTest::newRow("both copies deleted during a lockout") << Disk::bothDeletedWhileOn << u"no copy of it is left"_s;
    // Switched off first: nothing the operator relies on is lost.
    QTest::newRow("both copies deleted after switching off") << Disk::bothDeletedAfterOff << QString();
    QTest::newRow("file copy too large, no registry copy") << Disk::oversizedFile << u"larger than 1024 KiB"_s;
}

// No readable copy gives no lock; when a lock was set up, its owner is told at start.
void TestAppLock::unreadableRecordIsSaidAtStart()
{
    QFETCH(Disk, disk);
    QFETCH(QString, said);
    LockRig rig;
    if (disk != Disk::fresh) {
        rig.lockedWithPin();
        // Five failures put a running lockout into the record, so these rows also show what losing
        // it at that point leads to.
        for (int n = 0; n < 5; ++n)
            rig.unlock(u"999"_s);
        QVERIFY(rig.lock->isLockedOut());
    }
    switch (disk) {
    case Disk::fresh:
        break;
    case Disk::garbageInBoth:
        overwrite(rig.secureFile(), "bm90IGEgcmVjb3Jk");
        overwrite(rig.registryFile(), QByteArray(64, '\x5a'));
        break;
    case Disk::wrongTypeSealed:
        // Sealed with the right key, so unsealing succeeds and the reason given must come from
        // reading the values.
        QVERIFY(rig.secure.secureWrite(u"app_lock"_s, QJsonObject { { u"enabled"_s, u"true"_s } }));
        break;
    case Disk::bothDeletedAfterOff:
        // The lockout lasts 60 s and would refuse the right PIN; it has to be served before the
        // lock can be opened and switched off.
        rig.clock.advance(60000);
        QCOMPARE(rig.unlock(u"123"_s), UnlockOutcome::success);
        QVERIFY(rig.lock->disableLock());
        // From here both rows do the same; they differ in whether the lock was on when the copies
        // vanished.
        [[fallthrough]];
    case Disk::bothDeletedWhileOn:
        QVERIFY(QFile::remove(rig.secureFile()));
        QVERIFY(QFile::remove(rig.registryFile()));
        break;
    case Disk::oversizedFile:
        // Without this the registry copy would be loaded and the size of the file would not
        // matter.
        QVERIFY(QFile::remove(rig.registryFile()));
        QVERIFY(QFile::resize(rig.secureFile(), 300 * 1024 * 1024)); // sparse: nothing of it is on disk
        break;
    }
    rig.restart();
    QVERIFY(!rig.state().enabled);
    QVERIFY(!rig.state().locked);
    if (said.isEmpty()) {
        QVERIFY2(rig.log.state().isEmpty(), qPrintable(rig.logKeys().join(u' ')));
        return;
    }
    QCOMPARE(rig.logKeys(), QStringList { u"logLockRecordUnreadable"_s });
    QCOMPARE(rig.log.state().first().severity, core::LogSeverity::error);
    QVERIFY2(rig.newestLogValue(u"error"_s).contains(said), qPrintable(rig.newestLogValue(u"error"_s)));
    // Said at every start until the lock is set up again.
    rig.restart();
    // restart() empties the log, so this is a new entry and not the one from before.
    QCOMPARE(rig.logKeys(), QStringList { u"logLockRecordUnreadable"_s });
    // An unreadable record does not stand in the way of setting up again, which replaces it and
    // ends the message.
    QVERIFY(QCoro::waitFor(rig.lock->enableLock(u"456"_s)));
    rig.restart();
    QVERIFY(rig.state().locked);
    QVERIFY(rig.log.state().isEmpty());
}

// A full disk: every write of the record and of the alerts fails, reads still work.
void TestAppLock::fullDiskIsSaidAndNothingIsLost()
{
#ifdef Q_OS_UNIX
    LockRig rig;
    // Short, so that the retry awaited at the end of the test comes within milliseconds.
    rig.timings.lockoutCheckpoint = std::chrono::milliseconds(20);
    rig.restart();
    rig.lockedWithPin();
    const QStringList alertsBefore = rig.alerts();
    {
        // The limit holds to the end of this block. It stops writing and not reading, so PINs can
        // still be checked against the stored record.
        const testing::FileSizeLimit full(16);
        QCOMPARE(rig.unlock(u"998"_s), UnlockOutcome::wrongPin);
        QCOMPARE(rig.unlock(u"999"_s), UnlockOutcome::wrongPin);
        // The count holds in memory; the failed save is said once, with its reason, and so is each
        // alert line that could not be written.
        QCOMPARE(rig.state().failedAttempts, 2);
        // Oldest first: the save that failed, then one entry for each of the two lost alert lines.
        // The second failed save adds none, which keeps a full disk from flooding the log.
        QCOMPARE(rig.logKeys(),
            (QStringList { u"logLockoutNotSaved"_s, u"logLockAlertNotWritten"_s, u"logLockAlertNotWritten"_s }));
        QCOMPARE(rig.newestLogValue(u"event"_s), u"PIN_UNLOCK_FAILED (2)"_s);
        // The log has its newest entry first, so last() is the oldest: the failed save.
        const QString reason = rig.log.state().last().message.params.value(u"error"_s).text();
        QVERIFY2(reason.contains(QDir::toNativeSeparators(rig.secureFile())), qPrintable(reason));
        // The stored count is still the earlier 0, so the failed writes left the old record whole
        // and readable.
        QCOMPARE(rig.store().load()->failedAttempts, 0);

        // A setting that cannot be stored says why, and a PIN that was not stored was not changed.
        rig.log.clearEventLog();
        QVERIFY(!rig.lock->setIdleMinutes(20));
        QVERIFY(!QCoro::waitFor(rig.lock->changePin(u"456"_s)));
        QCOMPARE(rig.logKeys(), (QStringList { u"logLockSettingsNotSaved"_s, u"logLockSettingsNotSaved"_s }));
        QVERIFY(rig.lock->lastSaveError().contains(QDir::toNativeSeparators(rig.secureFile())));
        QCOMPARE(rig.newestLogValue(u"error"_s), rig.lock->lastSaveError());
    }
    // No part of a line was left in the alerts file either.
    QCOMPARE(rig.alerts(), alertsBefore);
    // Once the disk takes it again, the count is stored without another failure.
    QTRY_COMPARE(rig.store().load()->failedAttempts, 2);
    rig.restart();
    QCOMPARE(rig.state().failedAttempts, 2);
    // The refused change left PIN 123 in force, so 456 is a failure, the third, and still short of
    // a lockout.
    QCOMPARE(rig.unlock(u"456"_s), UnlockOutcome::wrongPin);
    QCOMPARE(rig.unlock(u"123"_s), UnlockOutcome::success);
    QVERIFY(!rig.alerts().contains(u"PIN_CHANGED"_s));
#else
    QSKIP("no file size limit on this system");
#endif
}

// A named pipe where the alerts go: locking must not wait for a reader that never comes.
void TestAppLock::alertsFileThatIsNotAFileHoldsNothing()
{
    LockRig rig;
    rig.restart();
    const testing::NamedPipeInPlace pipe(rig.store().alertsFilePath());
    // Where no pipe can be made there is nothing to test, so the run is skipped and not failed.
    if (!pipe.made())
        QSKIP("named pipes are a POSIX thing");
    QVERIFY(QCoro::waitFor(rig.lock->enableLock(u"123"_s)));
    rig.log.clearEventLog();
    // Opening a named pipe for writing waits until someone reads from it. If the alert were
    // written without looking at what is there, this call would not return.
    rig.lock->lockNow();
    QVERIFY(rig.state().locked);
    QCOMPARE(rig.logKeys(), QStringList { u"logLockAlertNotWritten"_s });
    QVERIFY2(rig.newestLogValue(u"error"_s).contains(u"a named pipe"_s), qPrintable(rig.newestLogValue(u"error"_s)));
    // The pipe was recognised and left alone, not opened and then given up.
    QVERIFY(!pipe.heldAWriter());
}

// Gives the tests a QCoreApplication, whose event loop the timers and coroutines need, without a
// display.
QTEST_GUILESS_MAIN(TestAppLock)
#include "tst_app_lock.moc"
