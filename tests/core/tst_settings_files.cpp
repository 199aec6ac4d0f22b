/*
 * Tests how the stores for settings and custom commands load, keep and write their per-user JSON
 * files, using real files in temporary folders. A store reads its file when constructed, holds the
 * value in memory, and its setters write back and emit signals. What goes wrong with a file is
 * passed to UserFileReports and on to an event log, which the tests read through Reports. A
 * settings setter can return before its write is done, so tests call waitForUserFileWrites before
 * they look at the file or block the folder.
 */
#include "core/app_settings_notifier.h"
#include "core/custom_commands_notifier.h"
#include "core/event_log_notifier.h"
#include "core/json_text.h"
#include "core/user_file.h"
#include "tests/support/core_printers.h"
#include "tests/support/fake_clock.h"
#include "tests/support/named_pipe.h"
#include "tests/support/temporary_folders.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace core;
using namespace std::chrono_literals;

namespace {

// Makes the parent folders first, since opening a file does not create them. The file closes when
// the helper returns, so a store built next reads the full text.
void writeText(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// A missing file and an empty one both give an empty array; tests that must tell them apart ask
// QFile::exists.
QByteArray readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Keeps the list's order, so comparing names shows which commands remain and where, but says
// nothing of their ids or command texts.
QStringList names(const QList<CustomCommand> &commands)
{
    QStringList result;
    for (const CustomCommand &command : commands)
        result << command.name;
    return result;
}

// The folder's files apart from the one a store owns: the copies it kept aside.
QStringList copiesBeside(const QString &path)
{
    // completeBaseName drops just the last suffix: app_settings.json is searched for as
    // app_settings.damaged-*. The names come back without their folder, so callers must add it
    // before they read a copy.
    const QFileInfo file(path);
    return file.dir().entryList({ file.completeBaseName() + u".damaged-*"_s }, QDir::Files);
}

// The reports of the per-user files, as the event log got them.
struct Reports {
    // The order of these three matters: log is built on clock, and reports takes the address of
    // log. A store given reports must in turn be declared after this struct, so that it is
    // destroyed first.
    testing::FakeClock clock;
    EventLogNotifier log { clock };
    UserFileReports reports { &log };

    // The log holds its newest entry first; prepending turns that round, so the keys come out in
    // the order in which things were said. After A and then B, the state is B, A and the result is
    // A, B.
    QStringList keys() const
    {
        QStringList result;
        for (const LogEntry &entry : log.state())
            result.prepend(entry.message.key);
        return result;
    }
    // Index 0 is the latest entry. The index must exist in the log, so tests compare keys() before
    // they ask for a parameter.
    QString param(qsizetype newest, const QString &name) const
    {
        return log.state().at(newest).message.params.value(name).text();
    }
};

// A plain file where the per-user folder should be makes every write there fail, as a full disk does.
void blockUserFolder(const testing::TemporaryFolders &temp)
{
    // The folder has to go first, because a file cannot take a name that a folder holds. The files
    // stored in it go too, so a test must load its store before it calls this.
    QDir(temp.folders().user).removeRecursively();
    writeText(temp.folders().user, "in the way");
}

} // namespace

class TestSettingsFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void missingSettingsGiveDefaultsAndWriteNothing();
    void damagedSettingsKeepWhatCanBeRead_data();
    void damagedSettingsKeepWhatCanBeRead();
    void oversizedSettingsAreSetAside();
    void sizeLimitIsExact_data();
    void sizeLimitIsExact();
    void storedValuesAreRead_data();
    void storedValuesAreRead();
    void outOfRangeValuesAreClamped_data();
    void outOfRangeValuesAreClamped();
    void setterWritesThroughAndNotifies();
    void unchangedReplyIdWritesNothing();
    void otherVersionsKeysSurviveRewrites();
    void failedWriteIsSaidAndKeepsValuesInMemory();
    void failedSaveLeavesTheSettingsAsTheyWere();

    void customCommandsLoad_data();
    void customCommandsLoad();
    void reorderMovesOneCommand_data();
    void reorderMovesOneCommand();
    void customCommandsSurviveRestart();
    void damagedCommandCostsOnlyItself();
    void failedCommandWriteChangesNothing();
    void copyThatCannotBeMadeKeepsTheFile();
    void unreadableFileIsLeftAsItIs();
    void namedPipeIsRefusedAtOnce_data();
    void namedPipeIsRefusedAtOnce();
    void staleSaveTemporariesAreRemoved();
};

void TestSettingsFiles::missingSettingsGiveDefaultsAndWriteNothing()
{
    testing::TemporaryFolders temp;
    // The reports are optional; a store can be built from the folders alone.
    AppSettingsNotifier store(temp.folders());
    QCOMPARE(store.state(), AppSettings());
    // Loading must not create the file; the defaults stay in memory until a setter writes.
    QVERIFY(!QFile::exists(appSettingsFilePath(temp.folders())));
}

void TestSettingsFiles::damagedSettingsKeepWhatCanBeRead_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<AppSettings>("expected");
    QTest::addColumn<QString>("dropped"); // what the report names; empty: nothing to say
    const AppSettings d;
    // Two good keys, both set away from their defaults, stand beside one bad key in the rows that
    // expect this value. If they survive, just the bad key was dropped.
    const AppSettings logs = d.withShowLogs(true).withOscActive(true);
    QTest::newRow("not JSON") << "{pollingIntervalSeconds: 5"_ba << d << u"Invalid JSON"_s;
    QTest::newRow("array") << "[]"_ba << d << u"must be an object"_s;
    QTest::newRow("empty") << ""_ba << d << QString(); // nothing in it to keep
    QTest::newRow("text port") << R"({"showLogs":true,"oscActive":true,"oscSendPort":"9000"})"_ba << logs
                               << u"oscSendPort"_s;
    // 30.0 is a whole number in value but is written as a real, and the key takes integers alone,
    // so the default interval stays.
    QTest::newRow("real interval") << R"({"showLogs":true,"pollingIntervalSeconds":30.0,"oscActive":true})"_ba << logs
                                   << u"pollingIntervalSeconds"_s;
    QTest::newRow("number locale") << R"({"showLogs":true,"oscActive":true,"localeCode":7})"_ba << logs
                                   << u"localeCode"_s;
    // The text "true" is not converted to a boolean: showLogs goes back to its default while
    // oscActive is kept.
    QTest::newRow("text boolean") << R"({"showLogs":"true","oscActive":true})"_ba << d.withOscActive(true)
                                  << u"showLogs"_s;
    QTest::newRow("boolean view") << R"({"showLogs":true,"oscActive":true,"workspaceView":true})"_ba << logs
                                  << u"workspaceView"_s;
    // The older key is checked for its type too, even when workspaceView is absent.
    QTest::newRow("text older view") << R"({"showLogs":true,"oscActive":true,"isMonitoringView":"yes"})"_ba << logs
                                     << u"isMonitoringView"_s;
    // This row and the next fail in different ways: 3 has the wrong type, so the report names the
    // key, while "purple" is text but no known theme, so the report names the value.
    QTest::newRow("theme of wrong type") << R"({"themeVariant":3,"oscActive":true,"showLogs":true})"_ba << logs
                                         << u"themeVariant"_s;
    QTest::newRow("unknown theme name") << R"({"themeVariant":"purple","showLogs":true,"oscActive":true})"_ba << logs
                                        << u"purple"_s;
}

// Follows one damaged file through a first start, a setter and a second start. The report expected
// depends on what was saved: "not JSON" yields pure defaults and so logFileSetAside, while "text
// port" still yields two values and so logFileKeptAside.
void TestSettingsFiles::damagedSettingsKeepWhatCanBeRead()
{
    QFETCH(QByteArray, text);
    QFETCH(AppSettings, expected);
    QFETCH(QString, dropped);
    testing::TemporaryFolders temp;
    const QString path = appSettingsFilePath(temp.folders());
    writeText(path, text);
    // Declared before the store, which reads the file and reports on it inside its constructor.
    Reports said;
    AppSettingsNotifier store(temp.folders(), &said.reports);
    QCOMPARE(store.state(), expected);
    // The file itself is left alone until a setter writes.
    QCOMPARE(readText(path), text);
    // An empty file loses nothing, so there is neither a report nor a copy, and the rest of the
    // test does not apply.
    if (dropped.isEmpty()) {
        QVERIFY(said.keys().isEmpty());
        QVERIFY(copiesBeside(path).isEmpty());
        return;
    }

    // Said once, naming what was dropped, with the whole file kept beside it before anything writes;
    // a file of which nothing could be used does not claim that part of it was.
    QCOMPARE(said.keys(), QStringList { expected == AppSettings() ? u"logFileSetAside"_s : u"logFileKeptAside"_s });
    QVERIFY2(said.param(0, u"error"_s).contains(dropped), qPrintable(said.param(0, u"error"_s)));
    const QStringList copies = copiesBeside(path);
    QCOMPARE(copies.size(), 1);
    // The report shows the path with the platform's separators; they are turned back to slashes
    // before comparing with a Qt path.
    QCOMPARE(QDir::fromNativeSeparators(said.param(0, u"copy"_s)), QFileInfo(path).dir().filePath(copies.first()));
    QCOMPARE(readText(QFileInfo(path).dir().filePath(copies.first())), text);

    // A setter writes the readable values back; the copy stays, and a second start finds nothing to say.
    store.setLocaleCode(u"fr"_s);
    // The second store below reads this file, so the write must have landed first.
    QVERIFY(waitForUserFileWrites(5s));
    Reports again;
    // The setter replaced the dropped value with a usable one, so the file now loads whole.
    QCOMPARE(AppSettingsNotifier(temp.folders(), &again.reports).state(), expected.withLocaleCode(u"fr"_s));
    QVERIFY(again.keys().isEmpty());
    // The second start must not add another copy.
    QCOMPARE(copiesBeside(path).size(), 1);
}

void TestSettingsFiles::oversizedSettingsAreSetAside()
{
    testing::TemporaryFolders temp;
    const QString path = appSettingsFilePath(temp.folders());
    // Valid JSON, one unknown key holding two megabytes.
    const QByteArray huge = R"({"showLogs":true,"padding":")" + QByteArray(2 * 1024 * 1024, 'x') + R"("})";
    writeText(path, huge);
    Reports said;
    AppSettingsNotifier store(temp.folders(), &said.reports);
    // showLogs is true in the file, yet the defaults come back: a file over the limit is not
    // parsed, not even in part.
    QCOMPARE(store.state(), AppSettings());
    QCOMPARE(said.keys(), QStringList { u"logFileSetAside"_s });
    // Moved, not copied: the file is gone from its place and whole in the other.
    QVERIFY(!QFile::exists(path));
    QCOMPARE(readText(QDir::fromNativeSeparators(said.param(0, u"copy"_s))), huge);

    // The next write is of the settings' own size.
    QVERIFY(store.setShowLogs(true));
    QVERIFY(QFileInfo(path).size() < 1024);
}

// A file of the limit's size is read; one byte more is moved aside whole, beside any earlier file
// moved aside under the same name.
void TestSettingsFiles::sizeLimitIsExact_data()
{
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<bool>("asideNameTaken");
    QTest::newRow("at the limit") << qsizetype(maxUserFileBytes) << false;
    QTest::newRow("one byte over") << qsizetype(maxUserFileBytes + 1) << false;
    QTest::newRow("over, its aside name taken") << qsizetype(maxUserFileBytes + 1) << true;
}

void TestSettingsFiles::sizeLimitIsExact()
{
    QFETCH(qsizetype, size);
    QFETCH(bool, asideNameTaken);
    testing::TemporaryFolders temp;
    const QString path = customCommandsFilePath(temp.folders());
    // Plain x bytes are enough, because UserFile hands back bytes without parsing them.
    const QByteArray bytes(size, 'x');
    writeText(path, bytes);
    // The name follows from the path and the content, so the test can work it out before the store
    // does and occupy that very name.
    const QString firstAside = UserFile::asidePath(path, bytes);
    if (asideNameTaken)
        writeText(firstAside, "an earlier file set aside");
    Reports said;
    UserFile file(path, &said.reports);
    // The result holds the bytes of an accepted file and is empty for one that was moved aside.
    const auto read = file.readBytes();

    if (size <= maxUserFileBytes) {
        QCOMPARE(read, std::optional<QByteArray>(bytes));
        QVERIFY(said.keys().isEmpty());
        QVERIFY(copiesBeside(path).isEmpty());
        return;
    }
    QVERIFY(!read);
    QCOMPARE(said.keys(), QStringList { u"logFileSetAside"_s });
    // Taken from the report and not from firstAside, since the file goes elsewhere when that name
    // is in use.
    const QString aside = QDir::fromNativeSeparators(said.param(0, u"copy"_s));
    QCOMPARE(readText(aside), bytes);
    QVERIFY(!QFile::exists(path));
    // Nothing is written over: the earlier file keeps its name and its content.
    QCOMPARE(aside == firstAside, !asideNameTaken);
    if (asideNameTaken)
        QCOMPARE(readText(firstAside), "an earlier file set aside"_ba);
    // The place is free again for what the store writes next.
    QVERIFY(file.writeBytes("[]"));
}

void TestSettingsFiles::storedValuesAreRead_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<AppSettings>("expected");
    const AppSettings d;
    QTest::newRow("older monitoring key")
        << R"({"isMonitoringView":true})"_ba << d.withWorkspaceView(WorkspaceView::monitoring);
    // With both keys present the newer one decides: the older key alone would give monitoring, but
    // computerManager is expected.
    QTest::newRow("view wins over older key") << R"({"workspaceView":"computerManager","isMonitoringView":true})"_ba
                                              << d.withWorkspaceView(WorkspaceView::computerManager);
    // An unknown view name falls back to the default view.
    QTest::newRow("unknown view") << R"({"workspaceView":"gallery"})"_ba << d;
    QTest::newRow("unknown theme keeps the rest")
        << R"({"themeVariant":"purple","showLogs":true})"_ba << d.withShowLogs(true);
    QTest::newRow("theme of wrong type") << R"({"themeVariant":3,"oscActive":true})"_ba << d.withOscActive(true);
    // A null counts as an absent key, so localeCode keeps its default, and an unknown key is
    // passed over. The theme after them is still read.
    QTest::newRow("nulls and unknown keys")
        << R"({"localeCode":null,"feedbackServiceAddress":"https://example.invalid","themeVariant":"teal"})"_ba
        << d.withThemeVariant(AppThemeVariant::teal);
    // Each value differs from its default, so a key that is not read shows up in the comparison.
    // The AppSettings on the right is filled by position, in the same order as the keys.
    QTest::newRow("every key")
        << R"({"pollingIntervalSeconds":15,"themeVariant":"black","oscActive":true,"oscNetworkDevice":"127.0.0.1",)"
           R"("oscReceivePort":8100,"oscSendIp":"127.0.0.9","oscSendPort":9100,"showLogs":true,)"
           R"("workspaceView":"monitoring","localeCode":"zh-Hant","feedbackLastSeenReplyId":42,)"
           R"("autoUpdateCheck":false,"feedbackServiceUrl":"https://feedback.example"})"_ba
        << AppSettings { 15, AppThemeVariant::black, true, u"127.0.0.1"_s, 8100, u"127.0.0.9"_s, 9100, true,
               WorkspaceView::monitoring, u"zh-Hant"_s, 42, false, u"https://feedback.example"_s };
}

void TestSettingsFiles::storedValuesAreRead()
{
    QFETCH(QByteArray, text);
    QFETCH(AppSettings, expected);
    testing::TemporaryFolders temp;
    writeText(appSettingsFilePath(temp.folders()), text);
    QCOMPARE(loadAppSettings(temp.folders()), expected);
}

// Out-of-range numbers are moved to the nearest allowed value and not replaced by the default: an
// interval of 0 becomes 1, not 60, and a port of 70000 becomes 65535.
void TestSettingsFiles::outOfRangeValuesAreClamped_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<AppSettings>("expected");
    const AppSettings d;
    QTest::newRow("zero interval") << R"({"pollingIntervalSeconds":0})"_ba << d.withPollingIntervalSeconds(1);
    QTest::newRow("negative interval") << R"({"pollingIntervalSeconds":-30})"_ba << d.withPollingIntervalSeconds(1);
    QTest::newRow("zero receive port") << R"({"oscReceivePort":0})"_ba << d.withOscReceivePort(1);
    QTest::newRow("huge send port") << R"({"oscSendPort":70000})"_ba << d.withOscSendPort(65535);
    // Below the smallest 32-bit integer, -2147483648, yet treated like any other number under the
    // range: raised to 1.
    QTest::newRow("beyond 32 bits") << R"({"oscReceivePort":-9000000000})"_ba << d.withOscReceivePort(1);
}

void TestSettingsFiles::outOfRangeValuesAreClamped()
{
    QFETCH(QByteArray, text);
    QFETCH(AppSettings, expected);
    // The clamping belongs to the conversion from JSON, so no file is needed. Dereferencing the
    // parse result requires valid JSON, which the rows supply.
    QCOMPARE(appSettingsFromJson(*json::parse(text)), expected);
}

void TestSettingsFiles::setterWritesThroughAndNotifies()
{
    testing::TemporaryFolders temp;
    AppSettingsNotifier store(temp.folders());
    // The spies count from the moment they are attached, so both come before the first setter.
    QSignalSpy changed(&store, &AppSettingsNotifier::changed);
    QSignalSpy themeChanged(&store, &AppSettingsNotifier::themeVariantChanged);

    store.setShowLogs(true);
    QCOMPARE(changed.size(), 1);
    // themeVariantChanged stays silent here, because another setting changed.
    QCOMPARE(themeChanged.size(), 0);
    QVERIFY(waitForUserFileWrites(5s));
    // The exact text is compared: compact JSON, a fixed key order, and each setting written even
    // when it has its default value.
    QCOMPARE(readText(appSettingsFilePath(temp.folders())),
        R"({"pollingIntervalSeconds":60,"themeVariant":"blue","oscActive":false,"oscNetworkDevice":"",)"
        R"("oscReceivePort":8000,"oscSendIp":"127.0.0.1","oscSendPort":9000,"showLogs":true,)"
        R"("workspaceView":"controls","localeCode":"system","feedbackLastSeenReplyId":0,"autoUpdateCheck":true,)"
        R"("feedbackServiceUrl":""})"_ba);

    store.setThemeVariant(AppThemeVariant::champagne);
    // Repeating the value emits nothing. Of the two changed signals counted below, one comes from
    // setShowLogs and one from the first theme call.
    store.setThemeVariant(AppThemeVariant::champagne);
    QCOMPARE(changed.size(), 2);
    QCOMPARE(themeChanged.size(), 1);

    QVERIFY(waitForUserFileWrites(5s));
    AppSettingsNotifier reopened(temp.folders());
    QCOMPARE(reopened.state(), store.state());
}

void TestSettingsFiles::unchangedReplyIdWritesNothing()
{
    testing::TemporaryFolders temp;
    AppSettingsNotifier store(temp.folders());
    // Zero is already the default, so nothing changes and no file may appear. The wait gives a
    // write that was wrongly started time to show itself.
    store.setFeedbackLastSeenReplyId(0);
    QVERIFY(waitForUserFileWrites(5s));
    QVERIFY(!QFile::exists(appSettingsFilePath(temp.folders())));
    // A different id does get written, which shows that the setter works and that the missing file
    // above came from the unchanged value.
    store.setFeedbackLastSeenReplyId(17);
    QVERIFY(waitForUserFileWrites(5s));
    QCOMPARE(AppSettingsNotifier(temp.folders()).state().feedbackLastSeenReplyId, 17);
}

void TestSettingsFiles::otherVersionsKeysSurviveRewrites()
{
    testing::TemporaryFolders temp;
    const QString path = appSettingsFilePath(temp.folders());
    // Written by another version: every key of ours, then keys of its own, nested ones too.
    const QByteArray written
        = R"({"pollingIntervalSeconds":30,"themeVariant":"teal","oscActive":false,"oscNetworkDevice":"",)"
          R"("oscReceivePort":8000,"oscSendIp":"127.0.0.1","oscSendPort":9000,"showLogs":false,)"
          R"("workspaceView":"monitoring","localeCode":"de","feedbackLastSeenReplyId":12,"autoUpdateCheck":true,)"
          R"("feedbackServiceUrl":"https://feedback.example/site","canvasZoom":1.25,)"
          R"("windowPlacement":{"x":10,"y":-4,"screens":["DP-1","HDMI-2"]},"betaChannel":null})"_ba;
    writeText(path, written);

    AppSettingsNotifier store(temp.folders());
    QCOMPARE(store.state().feedbackServiceUrl, u"https://feedback.example/site"_s);
    store.setShowLogs(false); // the same value: the file is rewritten as it was
    QVERIFY(waitForUserFileWrites(5s));
    // Compared byte for byte: key order, the number 1.25, the nested object, the null and the
    // slashes in the address must all come through a load and a save unaltered.
    QCOMPARE(readText(path), written);

    store.setShowLogs(true);
    // Two changes in a row with a single wait after them; the file must end up with both.
    store.setFeedbackLastSeenReplyId(13);
    QVERIFY(waitForUserFileWrites(5s));
    // Built by patching the original text in two places, so a change anywhere else in the file
    // fails the comparison.
    QByteArray expected = written;
    expected.replace(R"("showLogs":false)", R"("showLogs":true)");
    expected.replace(R"("feedbackLastSeenReplyId":12)", R"("feedbackLastSeenReplyId":13)");
    QCOMPARE(readText(path), expected);
    QCOMPARE(AppSettingsNotifier(temp.folders()).state(), store.state());
}

void TestSettingsFiles::failedWriteIsSaidAndKeepsValuesInMemory()
{
    testing::TemporaryFolders temp;
    writeText(appSettingsFilePath(temp.folders()), R"({"pollingIntervalSeconds":7})");
    Reports said;
    AppSettingsNotifier store(temp.folders(), &said.reports);
    // Blocked after the store has loaded, so it is the write that fails and not the read.
    blockUserFolder(temp);
    QSignalSpy reported(&said.reports, &UserFileReports::reported);

    // A switch of the moment holds for this run, and the operator is told it was not kept.
    store.setWorkspaceView(WorkspaceView::monitoring);
    // The new value counts at once, although it never reaches the disk.
    QCOMPARE(store.state().workspaceView, WorkspaceView::monitoring);
    // The failure arrives after the setter has returned, so this keeps the event loop running
    // until the report comes or the time is up.
    QTRY_COMPARE(reported.size(), 1);
    QCOMPARE(said.keys(), QStringList { u"logFileNotSaved"_s });
    QCOMPARE(said.log.state().first().severity, LogSeverity::error);
    QCOMPARE(QDir::fromNativeSeparators(said.param(0, u"file"_s)), appSettingsFilePath(temp.folders()));
    QVERIFY(!said.param(0, u"error"_s).isEmpty());
}

// The counterpart of failedWriteIsSaidAndKeepsValuesInMemory: saveSettings takes a whole set of
// values and must keep all or none of them, where a single setter keeps its value in memory even
// if the write fails.
void TestSettingsFiles::failedSaveLeavesTheSettingsAsTheyWere()
{
    testing::TemporaryFolders temp;
    Reports said;
    AppSettingsNotifier store(temp.folders(), &said.reports);
    QVERIFY(store.setPollingIntervalSeconds(7));
    // A write still pending when the folder is blocked would fail as well and add a report of its
    // own to the one expected below.
    QVERIFY(waitForUserFileWrites(5s));
    blockUserFolder(temp);
    QSignalSpy changed(&store, &AppSettingsNotifier::changed);

    // Two fields change in one call, so the checks below show that neither was taken over when the
    // write failed.
    QVERIFY(!store.saveSettings(store.state().withPollingIntervalSeconds(30).withLocaleCode(u"de"_s)));
    QCOMPARE(store.state().pollingIntervalSeconds, 7);
    QCOMPARE(store.state().localeCode, u"system"_s);
    QCOMPARE(changed.size(), 0);
    QCOMPARE(said.keys(), QStringList { u"logFileNotSaved"_s });

    // The blocker is a plain file, so removing it leaves no user folder at all; the next save has
    // to create it again.
    QDir().remove(temp.folders().user);
    QVERIFY(store.saveSettings(store.state().withPollingIntervalSeconds(30)));
    // The failed save emitted nothing, so the one signal belongs to the save that worked.
    QCOMPARE(changed.size(), 1);
    // No wait is needed: when saveSettings returns true, the file is already written.
    QCOMPARE(loadAppSettings(temp.folders()).pollingIntervalSeconds, 30);
}

void TestSettingsFiles::customCommandsLoad_data()
{
    QTest::addColumn<QByteArray>("text"); // empty = no file
    QTest::addColumn<QStringList>("names");
    QTest::newRow("no file") << ""_ba << QStringList();
    QTest::newRow("two commands") << R"([{"id":"1","name":"A","command":"PON"},{"id":"2","name":"B","command":"x"}])"_ba
                                  << QStringList { u"A"_s, u"B"_s };
    QTest::newRow("not JSON") << "[{"_ba << QStringList();
    // The top level must be an array; a lone command object is not taken as a list of one.
    QTest::newRow("object") << R"({"id":"1","name":"A","command":"PON"})"_ba << QStringList();
    // The second element has no command text and is dropped; the first is still loaded.
    QTest::newRow("one element broken") << R"([{"id":"1","name":"A","command":"PON"},{"id":"2","name":"B"}])"_ba
                                        << QStringList { u"A"_s };
    // The id must be text. The number 1 is not converted, so the command is dropped.
    QTest::newRow("number as id") << R"([{"id":1,"name":"A","command":"PON"}])"_ba << QStringList();
    // A bare text among the objects is skipped, and the command after it is still read.
    QTest::newRow("not an object") << R"(["PON",{"id":"2","name":"B","command":"x"}])"_ba << QStringList { u"B"_s };
}

void TestSettingsFiles::customCommandsLoad()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, names);
    testing::TemporaryFolders temp;
    if (!text.isEmpty())
        writeText(customCommandsFilePath(temp.folders()), text);
    // The leading :: is needed because the fetched variable names hides the helper function of the
    // same name.
    QCOMPARE(::names(CustomCommandsNotifier(temp.folders()).state()), names);
}

void TestSettingsFiles::reorderMovesOneCommand_data()
{
    QTest::addColumn<int>("oldIndex");
    // A gap in the list as it stood before the move, not a final index. With A, B, C, moving 0 to
    // 2 means the gap before C; once A is taken out that gap is at 1, which gives B, A, C. Three
    // commands have gaps 0 to 3.
    QTest::addColumn<int>("newIndex");
    QTest::addColumn<QStringList>("expected"); // empty = nothing changes or is written
    QTest::newRow("A below B") << 0 << 2 << QStringList { u"B"_s, u"A"_s, u"C"_s };
    QTest::newRow("A to the end") << 0 << 3 << QStringList { u"B"_s, u"C"_s, u"A"_s };
    QTest::newRow("C to the top") << 2 << 0 << QStringList { u"C"_s, u"A"_s, u"B"_s };
    QTest::newRow("A where it was") << 0 << 0 << QStringList();
    // Gaps 0 and 1 both touch A, so either leaves the order as it is, and neither may write or
    // emit a signal.
    QTest::newRow("A just below itself") << 0 << 1 << QStringList();
    QTest::newRow("stale old index") << 3 << 0 << QStringList();
    // Gap 4 lies past the end of three commands, so the request is ignored and not cut down to 3.
    QTest::newRow("stale new index") << 0 << 4 << QStringList();
    QTest::newRow("negative") << -1 << 0 << QStringList();
}

void TestSettingsFiles::reorderMovesOneCommand()
{
    QFETCH(int, oldIndex);
    QFETCH(int, newIndex);
    QFETCH(QStringList, expected);
    testing::TemporaryFolders temp;
    const QList<CustomCommand> start { { u"1"_s, u"A"_s, u"PON"_s }, { u"2"_s, u"B"_s, u"POF"_s },
        { u"3"_s, u"C"_s, u"OSH:1"_s } };
    CustomCommandsNotifier store(temp.folders());
    store.setCommands(start);
    QFile::remove(customCommandsFilePath(temp.folders())); // shows whether the move writes
    // Attached after setCommands, so the count covers the move alone.
    QSignalSpy changed(&store, &CustomCommandsNotifier::changed);
    store.reorderCustomCommands(oldIndex, newIndex);

    if (expected.isEmpty()) {
        QCOMPARE(store.state(), start);
        QCOMPARE(changed.size(), 0);
        QVERIFY(!QFile::exists(customCommandsFilePath(temp.folders())));
    } else {
        QCOMPARE(names(store.state()), expected);
        QCOMPARE(changed.size(), 1);
        // Loaded from disk straight after the call, so the move must have been written by the time
        // it returns.
        QCOMPARE(names(loadCustomCommands(temp.folders())), expected);
    }
}

void TestSettingsFiles::customCommandsSurviveRestart()
{
    testing::TemporaryFolders temp;
    // Quotation marks and a letter outside ASCII, the two things in a name that JSON text can
    // alter.
    const QList<CustomCommand> commands { { u"c1"_s, u"Blank \"all\""_s, u"OSH:1"_s },
        { u"c2"_s, u"Bühne"_s, u"PON"_s } };
    CustomCommandsNotifier(temp.folders()).setCommands(commands);
    // The quotation marks are escaped, while the ü is stored as plain UTF-8 and not as an escape
    // sequence.
    QCOMPARE(readText(customCommandsFilePath(temp.folders())),
        R"([{"id":"c1","name":"Blank \"all\"","command":"OSH:1"},{"id":"c2","name":"Bühne","command":"PON"}])"_ba);
    QCOMPARE(CustomCommandsNotifier(temp.folders()).state(), commands);
}

void TestSettingsFiles::damagedCommandCostsOnlyItself()
{
    testing::TemporaryFolders temp;
    const QString path = customCommandsFilePath(temp.folders());
    // The damaged element stands in the middle, so one good command must load before it and one
    // after it.
    const QByteArray text = R"([{"id":"1","name":"Warm up","command":"PON"},)"
                            R"({"id":"2","name":"Blank","command":null},)"
                            R"({"id":"3","name":"Dark","command":"POF"}])"_ba;
    writeText(path, text);
    Reports said;
    CustomCommandsNotifier store(temp.folders(), &said.reports);
    QCOMPARE(names(store.state()), (QStringList { u"Warm up"_s, u"Dark"_s }));
    QCOMPARE(said.keys(), QStringList { u"logFileKeptAside"_s });
    // Elements are counted from 1 in the report: the one at index 1 is called command 2.
    QVERIFY2(said.param(0, u"error"_s).contains(u"command 2"_s), qPrintable(said.param(0, u"error"_s)));

    // The next edit writes what could be read; the damaged element lives on in the copy.
    QList<CustomCommand> next = store.state();
    next.append({ u"4"_s, u"Test"_s, u"OTS:01"_s });
    QVERIFY(store.setCommands(next));
    QCOMPARE(names(loadCustomCommands(temp.folders())), (QStringList { u"Warm up"_s, u"Dark"_s, u"Test"_s }));
    const QStringList copies = copiesBeside(path);
    QCOMPARE(copies.size(), 1);
    // The copy dates from loading, so it still holds the original text after the file itself was
    // rewritten.
    QCOMPARE(readText(QFileInfo(path).dir().filePath(copies.first())), text);
}

void TestSettingsFiles::failedCommandWriteChangesNothing()
{
    testing::TemporaryFolders temp;
    Reports said;
    CustomCommandsNotifier store(temp.folders(), &said.reports);
    const QList<CustomCommand> two { { u"1"_s, u"A"_s, u"PON"_s }, { u"2"_s, u"B"_s, u"POF"_s } };
    QVERIFY(store.setCommands(two));
    blockUserFolder(temp);
    QSignalSpy changed(&store, &CustomCommandsNotifier::changed);

    // The list shown stays the list on disk.
    QVERIFY(!store.setCommands({ two.first() }));
    // With two commands, moving 0 to 2 is a real move to the end, so it gets as far as the write.
    // A move that changes nothing would be ignored without a second report.
    QVERIFY(!store.reorderCustomCommands(0, 2));
    QCOMPARE(store.state(), two);
    QCOMPARE(changed.size(), 0);
    QCOMPARE(said.keys(), (QStringList { u"logFileNotSaved"_s, u"logFileNotSaved"_s }));
    QVERIFY(!store.lastWriteError().isEmpty());
}

void TestSettingsFiles::copyThatCannotBeMadeKeepsTheFile()
{
    testing::TemporaryFolders temp;
    const QString path = customCommandsFilePath(temp.folders());
    // The null command makes the file one that must be copied before it may be rewritten.
    const QByteArray text = R"([{"id":"1","name":"A","command":"PON"},{"id":"2","name":"B","command":null}])"_ba;
    writeText(path, text);
    // The copy's name is taken by a folder, so the copy cannot be written.
    QVERIFY(QDir().mkpath(UserFile::asidePath(path, text)));
    Reports said;
    CustomCommandsNotifier store(temp.folders(), &said.reports);
    // The failed copy does not cost the readable command; it is loaded as usual.
    QCOMPARE(names(store.state()), QStringList { u"A"_s });
    QCOMPARE(said.keys(), QStringList { u"logFileLeftAsItIs"_s });

    // Without a copy, the file the program could not read whole is not written over.
    QVERIFY(!store.setCommands({}));
    QCOMPARE(readText(path), text);
    // The first report came from loading; the refused save adds this one after it.
    QCOMPARE(said.keys().last(), u"logFileNotSaved"_s);
}

void TestSettingsFiles::unreadableFileIsLeftAsItIs()
{
    testing::TemporaryFolders temp;
    // Something stands at the file's place that cannot be read (the tests run with every permission,
    // so a folder stands in for a file without read access).
    const QString path = customCommandsFilePath(temp.folders());
    // Creates a folder under the file's own name.
    QVERIFY(QDir().mkpath(path));
    Reports said;
    CustomCommandsNotifier store(temp.folders(), &said.reports);
    QVERIFY(store.state().isEmpty());
    // A file that could not be read is reported at start, so an empty list is not mistaken for a
    // file without commands.
    QCOMPARE(said.keys(), QStringList { u"logFileLeftAsItIs"_s });
    QVERIFY(!store.setCommands({ { u"1"_s, u"A"_s, u"PON"_s } }));
    // The store remembers that its file was not read and refuses to save over it; the message
    // gives that as the reason.
    QVERIFY(store.lastWriteError().contains(u"not written over"_s));
}

void TestSettingsFiles::namedPipeIsRefusedAtOnce_data()
{
    QTest::addColumn<QString>("store");
    QTest::newRow("settings") << u"settings"_s;
    QTest::newRow("custom commands") << u"commands"_s;
}

// A named pipe in place of a store's file would hold the start until something wrote to it: it is
// refused without waiting, said, and not written over.
void TestSettingsFiles::namedPipeIsRefusedAtOnce()
{
    QFETCH(QString, store);
    testing::TemporaryFolders temp;
    const bool settings = store == u"settings";
    const QString path = settings ? appSettingsFilePath(temp.folders()) : customCommandsFilePath(temp.folders());
    testing::NamedPipeInPlace pipe(path);
    if (!pipe.made())
        QSKIP("named pipes are a POSIX thing");
    Reports said;
    // Starts as true, so the final check passes only if the setter itself returned false.
    bool written = true;
    if (settings) {
        AppSettingsNotifier notifier(temp.folders(), &said.reports);
        QCOMPARE(notifier.state(), AppSettings());
        written = notifier.setShowLogs(true);
    } else {
        CustomCommandsNotifier notifier(temp.folders(), &said.reports);
        QVERIFY(notifier.state().isEmpty());
        written = notifier.setCommands({ { u"1"_s, u"A"_s, u"PON"_s } });
    }
    QVERIFY(!pipe.heldAReader());
    // The first report comes from loading; the refused write can add more after it.
    QCOMPARE(said.keys().first(), u"logFileLeftAsItIs"_s);
    // The log is newest first, so the last index is the oldest entry, the one from loading.
    QVERIFY2(said.param(said.log.state().size() - 1, u"error"_s).contains(u"named pipe, not a regular file"_s),
        qPrintable(said.param(said.log.state().size() - 1, u"error"_s)));
    QVERIFY(!written);
    // Something still stands at the path and it is not a regular file, so the refused write did
    // not replace the pipe.
    QVERIFY(QFileInfo(path).exists() && !QFileInfo(path).isFile());
}

void TestSettingsFiles::staleSaveTemporariesAreRemoved()
{
    testing::TemporaryFolders temp;
    const QString settings = appSettingsFilePath(temp.folders());
    const QString commands = customCommandsFilePath(temp.folders());
    const QDir folder(temp.folders().user);
    // Writes the file first and sets its time afterwards, since writing would move the time to
    // now. The second opening uses ReadWrite, which keeps the content, because setFileTime needs
    // an open file.
    const auto touch = [&](const QString &name, const QDateTime &when) {
        writeText(folder.filePath(name), "x");
        QFile file(folder.filePath(name));
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
    };
    // Stands for the moment the program started: leftovers older than this are stale, while newer
    // ones may belong to a save in progress.
    const QDateTime start = QDateTime::currentDateTime();
    const QDateTime before = start.addSecs(-120);
    touch(u"app_settings.json.DdcyGd"_s, before); // left by a save that was cut short
    touch(u"custom_commands.json.a1B2c3"_s, before);
    touch(u"app_settings.json.Xy12Zq"_s, start.addSecs(5)); // a save under way now
    touch(u"app_settings.json.bak"_s, before); // not a save's temporary
    // Six characters after the dot, as in the names that are removed, but the hyphen rules it out.
    touch(u"app_settings.json.abc-12"_s, before);
    // The ending fits, but notes.txt is not among the paths passed in, so the file is left alone.
    touch(u"notes.txt.AbCdEf"_s, before); // not a file of ours
    touch(u"app_settings.json"_s, before);

    const QStringList removed = removeStaleSaveTemporaries({ settings, commands }, start);
    QCOMPARE(removed.size(), 2);
    // The settings file itself is as old as the leftovers and must stay. In this sorting capital
    // letters come before small ones, which puts Xy12Zq ahead of abc-12.
    QCOMPARE(folder.entryList(QDir::Files, QDir::Name),
        (QStringList { u"app_settings.json"_s, u"app_settings.json.Xy12Zq"_s, u"app_settings.json.abc-12"_s,
            u"app_settings.json.bak"_s, u"notes.txt.AbCdEf"_s }));
}

// This main runs a core application without a display; its event loop is what lets a late report
// arrive during QTRY_COMPARE.
QTEST_GUILESS_MAIN(TestSettingsFiles)
#include "tst_settings_files.moc"
