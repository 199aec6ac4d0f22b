#include "core/app_settings_notifier.h"
#include "core/custom_commands_notifier.h"
#include "core/json_text.h"
#include "tests/support/core_printers.h"
#include "tests/support/temporary_folders.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace core;

namespace {

void writeText(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

QByteArray readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList names(const QList<CustomCommand> &commands)
{
    QStringList result;
    for (const CustomCommand &command : commands)
        result << command.name;
    return result;
}

} // namespace

class TestSettingsFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void missingSettingsGiveDefaultsAndWriteNothing();
    void damagedSettingsGiveDefaults_data();
    void damagedSettingsGiveDefaults();
    void storedValuesAreRead_data();
    void storedValuesAreRead();
    void outOfRangeValuesAreClamped_data();
    void outOfRangeValuesAreClamped();
    void setterWritesThroughAndNotifies();
    void unchangedReplyIdWritesNothing();
    void otherVersionsKeysSurviveRewrites();
    void failedWriteKeepsValuesInMemory();

    void customCommandsLoad_data();
    void customCommandsLoad();
    void reorderMovesOneCommand_data();
    void reorderMovesOneCommand();
    void customCommandsSurviveRestart();
};

void TestSettingsFiles::missingSettingsGiveDefaultsAndWriteNothing()
{
    testing::TemporaryFolders temp;
    AppSettingsNotifier store(temp.folders());
    QCOMPARE(store.state(), AppSettings());
    QVERIFY(!QFile::exists(appSettingsFilePath(temp.folders())));
}

void TestSettingsFiles::damagedSettingsGiveDefaults_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("not JSON") << "{pollingIntervalSeconds: 5"_ba;
    QTest::newRow("array") << "[]"_ba;
    QTest::newRow("empty") << ""_ba;
    QTest::newRow("text port") << R"({"showLogs":true,"oscSendPort":"9000"})"_ba;
    QTest::newRow("real interval") << R"({"showLogs":true,"pollingIntervalSeconds":30.0})"_ba;
    QTest::newRow("number locale") << R"({"showLogs":true,"localeCode":7})"_ba;
    QTest::newRow("text boolean") << R"({"showLogs":"true"})"_ba;
    QTest::newRow("boolean view") << R"({"showLogs":true,"workspaceView":true})"_ba;
    QTest::newRow("text older view") << R"({"showLogs":true,"isMonitoringView":"yes"})"_ba;
}

void TestSettingsFiles::damagedSettingsGiveDefaults()
{
    QFETCH(QByteArray, text);
    testing::TemporaryFolders temp;
    writeText(appSettingsFilePath(temp.folders()), text);
    QCOMPARE(loadAppSettings(temp.folders()), AppSettings());
}

void TestSettingsFiles::storedValuesAreRead_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<AppSettings>("expected");
    const AppSettings d;
    QTest::newRow("older monitoring key")
        << R"({"isMonitoringView":true})"_ba << d.withWorkspaceView(WorkspaceView::monitoring);
    QTest::newRow("view wins over older key") << R"({"workspaceView":"computerManager","isMonitoringView":true})"_ba
                                              << d.withWorkspaceView(WorkspaceView::computerManager);
    QTest::newRow("unknown view") << R"({"workspaceView":"gallery"})"_ba << d;
    QTest::newRow("unknown theme keeps the rest")
        << R"({"themeVariant":"purple","showLogs":true})"_ba << d.withShowLogs(true);
    QTest::newRow("theme of wrong type") << R"({"themeVariant":3,"oscActive":true})"_ba << d.withOscActive(true);
    QTest::newRow("nulls and unknown keys")
        << R"({"localeCode":null,"feedbackServiceAddress":"https://example.invalid","themeVariant":"teal"})"_ba
        << d.withThemeVariant(AppThemeVariant::teal);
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

void TestSettingsFiles::outOfRangeValuesAreClamped_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<AppSettings>("expected");
    const AppSettings d;
    QTest::newRow("zero interval") << R"({"pollingIntervalSeconds":0})"_ba << d.withPollingIntervalSeconds(1);
    QTest::newRow("negative interval") << R"({"pollingIntervalSeconds":-30})"_ba << d.withPollingIntervalSeconds(1);
    QTest::newRow("zero receive port") << R"({"oscReceivePort":0})"_ba << d.withOscReceivePort(1);
    QTest::newRow("huge send port") << R"({"oscSendPort":70000})"_ba << d.withOscSendPort(65535);
    QTest::newRow("beyond 32 bits") << R"({"oscReceivePort":-9000000000})"_ba << d.withOscReceivePort(1);
}

void TestSettingsFiles::outOfRangeValuesAreClamped()
{
    QFETCH(QByteArray, text);
    QFETCH(AppSettings, expected);
    QCOMPARE(appSettingsFromJson(*json::parse(text)), expected);
}

void TestSettingsFiles::setterWritesThroughAndNotifies()
{
    testing::TemporaryFolders temp;
    AppSettingsNotifier store(temp.folders());
    QSignalSpy changed(&store, &AppSettingsNotifier::changed);
    QSignalSpy themeChanged(&store, &AppSettingsNotifier::themeVariantChanged);

    store.setShowLogs(true);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(themeChanged.size(), 0);
    QCOMPARE(readText(appSettingsFilePath(temp.folders())),
        R"({"pollingIntervalSeconds":60,"themeVariant":"blue","oscActive":false,"oscNetworkDevice":"",)"
        R"("oscReceivePort":8000,"oscSendIp":"127.0.0.1","oscSendPort":9000,"showLogs":true,)"
        R"("workspaceView":"controls","localeCode":"system","feedbackLastSeenReplyId":0,"autoUpdateCheck":true,)"
        R"("feedbackServiceUrl":""})"_ba);

    store.setThemeVariant(AppThemeVariant::champagne);
    store.setThemeVariant(AppThemeVariant::champagne);
    QCOMPARE(changed.size(), 2);
    QCOMPARE(themeChanged.size(), 1);

    AppSettingsNotifier reopened(temp.folders());
    QCOMPARE(reopened.state(), store.state());
}

void TestSettingsFiles::unchangedReplyIdWritesNothing()
{
    testing::TemporaryFolders temp;
    AppSettingsNotifier store(temp.folders());
    store.setFeedbackLastSeenReplyId(0);
    QVERIFY(!QFile::exists(appSettingsFilePath(temp.folders())));
    store.setFeedbackLastSeenReplyId(17);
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
    QCOMPARE(readText(path), written);

    store.setShowLogs(true);
    store.setFeedbackLastSeenReplyId(13);
    QByteArray expected = written;
    expected.replace(R"("showLogs":false)", R"("showLogs":true)");
    expected.replace(R"("feedbackLastSeenReplyId":12)", R"("feedbackLastSeenReplyId":13)");
    QCOMPARE(readText(path), expected);
    QCOMPARE(AppSettingsNotifier(temp.folders()).state(), store.state());
}

void TestSettingsFiles::failedWriteKeepsValuesInMemory()
{
    testing::TemporaryFolders temp;
    // A plain file where the folder should be makes every write fail.
    writeText(QFileInfo(temp.folders().user).absolutePath() + u"/kestrava"_s, "in the way");
    AppSettingsNotifier store(temp.folders());
    store.setLocaleCode(u"de"_s);
    QCOMPARE(store.state().localeCode, u"de"_s);

    CustomCommandsNotifier commands(temp.folders());
    commands.setCommands({ { u"c1"_s, u"Blank"_s, u"OSH:1"_s } });
    QCOMPARE(commands.state().size(), 1);
}

void TestSettingsFiles::customCommandsLoad_data()
{
    QTest::addColumn<QByteArray>("text"); // empty = no file
    QTest::addColumn<QStringList>("names");
    QTest::newRow("no file") << ""_ba << QStringList();
    QTest::newRow("two commands") << R"([{"id":"1","name":"A","command":"PON"},{"id":"2","name":"B","command":"x"}])"_ba
                                  << QStringList { u"A"_s, u"B"_s };
    QTest::newRow("not JSON") << "[{"_ba << QStringList();
    QTest::newRow("object") << R"({"id":"1","name":"A","command":"PON"})"_ba << QStringList();
    QTest::newRow("one element broken") << R"([{"id":"1","name":"A","command":"PON"},{"id":"2","name":"B"}])"_ba
                                        << QStringList();
    QTest::newRow("number as id") << R"([{"id":1,"name":"A","command":"PON"}])"_ba << QStringList();
}

void TestSettingsFiles::customCommandsLoad()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, names);
    testing::TemporaryFolders temp;
    if (!text.isEmpty())
        writeText(customCommandsFilePath(temp.folders()), text);
    QCOMPARE(::names(CustomCommandsNotifier(temp.folders()).state()), names);
}

void TestSettingsFiles::reorderMovesOneCommand_data()
{
    QTest::addColumn<int>("oldIndex");
    QTest::addColumn<int>("newIndex");
    QTest::addColumn<QStringList>("expected"); // empty = nothing changes or is written
    QTest::newRow("A below B") << 0 << 2 << QStringList { u"B"_s, u"A"_s, u"C"_s };
    QTest::newRow("A to the end") << 0 << 3 << QStringList { u"B"_s, u"C"_s, u"A"_s };
    QTest::newRow("C to the top") << 2 << 0 << QStringList { u"C"_s, u"A"_s, u"B"_s };
    QTest::newRow("A where it was") << 0 << 0 << QStringList();
    QTest::newRow("A just below itself") << 0 << 1 << QStringList();
    QTest::newRow("stale old index") << 3 << 0 << QStringList();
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
    QSignalSpy changed(&store, &CustomCommandsNotifier::changed);
    store.reorderCustomCommands(oldIndex, newIndex);

    if (expected.isEmpty()) {
        QCOMPARE(store.state(), start);
        QCOMPARE(changed.size(), 0);
        QVERIFY(!QFile::exists(customCommandsFilePath(temp.folders())));
    } else {
        QCOMPARE(names(store.state()), expected);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(names(loadCustomCommands(temp.folders())), expected);
    }
}

void TestSettingsFiles::customCommandsSurviveRestart()
{
    testing::TemporaryFolders temp;
    const QList<CustomCommand> commands { { u"c1"_s, u"Blank \"all\""_s, u"OSH:1"_s },
        { u"c2"_s, u"Bühne"_s, u"PON"_s } };
    CustomCommandsNotifier(temp.folders()).setCommands(commands);
    QCOMPARE(readText(customCommandsFilePath(temp.folders())),
        R"([{"id":"c1","name":"Blank \"all\"","command":"OSH:1"},{"id":"c2","name":"Bühne","command":"PON"}])"_ba);
    QCOMPARE(CustomCommandsNotifier(temp.folders()).state(), commands);
}

QTEST_GUILESS_MAIN(TestSettingsFiles)
#include "tst_settings_files.moc"
