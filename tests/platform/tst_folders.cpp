/*
 * Checks that the folder paths come from the variables APPDATA and LOCALAPPDATA: each data row
 * puts a pair of values into the process environment, has the folders worked out from it and
 * compares them with the paths in the row.
 */
#include "platform/folders.h"

#include <QDir>
#include <QtTest>

class TestFolders : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void environmentWins_data();
    void environmentWins();
};

void TestFolders::environmentWins_data()
{
    QTest::addColumn<QByteArray>("appData");
    QTest::addColumn<QByteArray>("localAppData");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("updates");
    QTest::newRow("both set") << QByteArray("/srv/roam") << QByteArray("/srv/local")
                              << QStringLiteral("/srv/roam/kestrava") << QStringLiteral("/srv/local/kestrava/updates");
    // A slash at the end of a variable must not be doubled: /srv/roam/ still gives
    // /srv/roam/kestrava.
    QTest::newRow("trailing slash") << QByteArray("/srv/roam/") << QByteArray("/srv/local/")
                                    << QStringLiteral("/srv/roam/kestrava") << QStringLiteral("/srv/local/kestrava/updates");
    QTest::newRow("non-ascii") << QByteArray("/home/李/漫游") << QByteArray("/home/李/本地")
                               << QStringLiteral("/home/李/漫游/kestrava") << QStringLiteral("/home/李/本地/kestrava/updates");
}

void TestFolders::environmentWins()
{
    QFETCH(QByteArray, appData);
    QFETCH(QByteArray, localAppData);
    QFETCH(QString, user);
    QFETCH(QString, updates);
    // Both must be set before fromEnvironment() runs. Nothing restores them afterwards, so each
    // row sets the pair anew.
    qputenv("APPDATA", appData);
    qputenv("LOCALAPPDATA", localAppData);
    const auto folders = platform::Folders::fromEnvironment();
    QCOMPARE(folders.user, user);
    QCOMPARE(folders.appSupport, user);
    QCOMPARE(folders.updatesFolder(), updates);
}

QTEST_GUILESS_MAIN(TestFolders)
#include "tst_folders.moc"
