/*
 * Passes each row's arguments to the args_echo program in the test's own folder, parses the JSON
 * array it prints and compares the two lists. Count, order and text must all match, and the
 * program's own name must not appear among them.
 */
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QtTest>

class TestCommandLine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void argumentsReachTheAppUnchanged_data();
    void argumentsReachTheAppUnchanged();
};

void TestCommandLine::argumentsReachTheAppUnchanged_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("none") << QStringList{};
    QTest::newRow("a and quoted b c") << QStringList{QStringLiteral("a"), QStringLiteral("b c")};
    QTest::newRow("chinese path") << QStringList{QStringLiteral("C:\\演出\\项目.brixo")};
    // The null string comes back as an empty one, which Qt compares as equal; the row would fail
    // if the argument were dropped.
    QTest::newRow("empty and quotes") << QStringList{QString(), QStringLiteral("say \"hi\""), QStringLiteral("%1 {name}")};
}

void TestCommandLine::argumentsReachTheAppUnchanged()
{
    QFETCH(QStringList, arguments);
    QProcess host;
    host.start(QCoreApplication::applicationDirPath() + QStringLiteral("/args_echo"), arguments);
    QVERIFY(host.waitForFinished(10000));
    QCOMPARE(host.exitCode(), 0);
    const QJsonArray received = QJsonDocument::fromJson(host.readAllStandardOutput()).array();
    QStringList texts;
    for (const auto &value : received)
        texts.append(value.toString());
    QCOMPARE(texts, arguments);
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_command_line.moc"
