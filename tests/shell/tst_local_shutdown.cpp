// The command that shuts this PC down; tests never run the real one.
#include "shell/local_shutdown.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class TestLocalShutdown : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void commandOfEachSystem_data()
    {
        QTest::addColumn<QString>("system");
        QTest::addColumn<QStringList>("arguments");
        // At once and forcing programs closed, so no dialog of another program holds it up.
        QTest::newRow("windows") << u"windows"_s << QStringList { u"/s"_s, u"/t"_s, u"0"_s, u"/f"_s };
        QTest::newRow("linux") << u"linux"_s << QStringList { u"-h"_s, u"now"_s };
    }

    void commandOfEachSystem()
    {
        QFETCH(QString, system);
        QFETCH(QStringList, arguments);
        const shell::ShutdownCommand command
            = system == u"windows"_s ? shell::windowsShutdownCommand() : shell::linuxShutdownCommand();
        QCOMPARE(command.program, u"shutdown"_s);
        QCOMPARE(command.arguments, arguments);
    }

    // The computer simply stays on: nothing is thrown and the wait ends.
    void failureIsSwallowed() { QCoro::waitFor(shell::shutdownThisPc({ u"false"_s, {} })); }
};

QTEST_GUILESS_MAIN(TestLocalShutdown)
#include "tst_local_shutdown.moc"
