// The loop the program runs on Linux: Qt's own Unix dispatcher unless the environment chose. Run
// through the program's own main and a stand-in application library, linked as the two are.
#include <QCoreApplication>
#include <QProcess>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestEventDispatcher : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void loopFollowsTheEnvironment_data();
    void loopFollowsTheEnvironment();
};

void TestEventDispatcher::loopFollowsTheEnvironment_data()
{
    QTest::addColumn<std::optional<QByteArray>>("noGlib");
    QTest::addColumn<bool>("glibLoop");
    QTest::addColumn<QString>("dialogs");
    // The programs it starts (ping, ip, shutdown) get the variable as the caller set it, never
    // the program's own choice of loop. A GTK file dialog needs the glib loop turning; it is only
    // offered where that loop runs.
    QTest::addColumn<QString>("child");
    // glib's loop wakes itself once more for every socket watched or dropped.
    QTest::newRow("not set: Unix loop, own dialogs")
        << std::optional<QByteArray>() << false << u"own dialogs"_s << u"child: unset"_s;
    // Qt reads an empty variable as unset: the program chooses, and its children get the empty one.
    QTest::newRow("set empty: Unix loop, own dialogs")
        << std::optional<QByteArray>("") << false << u"own dialogs"_s << u"child: \"\""_s;
    QTest::newRow("set to 1 by the caller: Unix loop")
        << std::optional<QByteArray>("1") << false << u"native dialogs"_s << u"child: \"1\""_s;
}

void TestEventDispatcher::loopFollowsTheEnvironment()
{
#if !defined(Q_OS_LINUX)
    QSKIP("The dispatcher is chosen on Linux only");
#endif
    QFETCH(std::optional<QByteArray>, noGlib);
    QFETCH(bool, glibLoop);
    QFETCH(QString, dialogs);
    QFETCH(QString, child);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(u"QT_NO_GLIB"_s);
    if (noGlib)
        environment.insert(u"QT_NO_GLIB"_s, QString::fromLatin1(*noGlib));
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QCoreApplication::applicationDirPath() + u"/dispatcher_echo"_s, {});
    QVERIFY(program.waitForFinished(10000));
    QCOMPARE(program.exitCode(), 0);
    const QStringList lines = QString::fromLatin1(program.readAllStandardOutput()).split(u'\n');
    QCOMPARE(lines.size(), 4);
    QVERIFY2(lines[0].contains(u"Glib"_s) == glibLoop, qPrintable(lines[0]));
    QCOMPARE(lines[1], dialogs);
    QCOMPARE(lines[2], child);
}

QTEST_GUILESS_MAIN(TestEventDispatcher)
#include "tst_event_dispatcher.moc"
