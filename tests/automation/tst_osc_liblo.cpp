// An independent OSC implementation on both ends: oscsend drives the server, oscdump receives
// its status messages.
#include "tests/automation/automation_rig.h"

#include <QProcess>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {

// Runs oscsend to its end and reports whether it exited normally with code 0 within ten seconds.
// Success says that the message was sent; UDP gives no word of its arrival, so callers wait for
// the effect separately.
bool runOscSend(quint16 port, const QStringList &message)
{
    QProcess oscsend;
    oscsend.start(
        QStandardPaths::findExecutable(u"oscsend"_s), QStringList { u"127.0.0.1"_s, QString::number(port) } + message);
    return oscsend.waitForFinished(10000) && oscsend.exitStatus() == QProcess::NormalExit && oscsend.exitCode() == 0;
}

} // namespace

class TestOscLiblo : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A failure here makes Qt Test skip the test functions, so a machine without the tools gets
    // this one message.
    void initTestCase()
    {
        QVERIFY2(!QStandardPaths::findExecutable(u"oscsend"_s).isEmpty(), "liblo-tools is not installed");
        QVERIFY2(!QStandardPaths::findExecutable(u"oscdump"_s).isEmpty(), "liblo-tools is not installed");
    }

    void independentPeerOnBothEnds()
    {
        testing::AutomationRig rig;
        // oscdump takes the status target's place.
        const quint16 dumpPort = testing::freeUdpPort();
        // The port has to be changed before startOscServer, so that the server starts with oscdump
        // as its target.
        rig.settings().setOscSendPort(dumpPort);
        QProcess oscdump;
        oscdump.start(QStandardPaths::findExecutable(u"oscdump"_s), { u"-L"_s, QString::number(dumpPort) });
        QVERIFY(oscdump.waitForStarted());
        QString dumped;
        const auto dumpedLines = [&] {
            // Reading takes the output out of the process, so it is added to what came before and
            // the whole text is split anew on each call. A line still incomplete is completed by a
            // later call.
            dumped += QString::fromUtf8(oscdump.readAllStandardOutput());
            QStringList lines;
            // Each line is "<timetag> <address> <types> <values>"; the time tag varies.
            for (const QString &line : dumped.split(u'\n', Qt::SkipEmptyParts))
                lines << line.section(u' ', 1);
            return lines;
        };

        rig.osc().startOscServer();
        QVERIFY(rig.osc().state());
        // Ask for the counts until oscdump is listening and shows them.
        QVERIFY(QTest::qWaitFor(
            [&] {
                // A started process need not have bound its port yet, and a datagram sent before
                // that is lost. Hence the request is repeated on each poll.
                rig.osc().server().replyOscStatus();
                return dumpedLines().contains(u"/brixo/status/warning i 0"_s);
            },
            10000));

        QVERIFY(runOscSend(rig.oscPort, { u"/brixo/group/stage/power/on"_s }));
        // The group holds the first projector alone. The second one's list below has the shutter
        // command and no "PON", which shows that the group cue passed it by.
        QTRY_COMPARE(rig.fleet.at(0).commands(), QList<QString> { u"PON"_s });
        // Arguments of every kind make no difference.
        QVERIFY(runOscSend(rig.oscPort, { u"/brixo/all/shutter/close"_s, u"ifs"_s, u"1"_s, u"0.5"_s, u"x"_s }));
        QTRY_COMPARE(rig.fleet.at(1).commands(), QList<QString> { u"OSH:1"_s });

        dumped.clear();
        QVERIFY(runOscSend(rig.oscPort, { u"/brixo/status"_s }));
        // At least three lines are awaited and the first three compared, so further status
        // messages behind them do no harm.
        QTRY_VERIFY(dumpedLines().size() >= 3);
        QCOMPARE(dumpedLines().mid(0, 3),
            (QStringList {
                u"/brixo/status/online i 2"_s, u"/brixo/status/offline i 0"_s, u"/brixo/status/warning i 0"_s }));

        // oscdump goes on listening until it is stopped. Waiting for its end keeps QProcess from
        // being destroyed while the process still runs.
        oscdump.kill();
        oscdump.waitForFinished();
    }
};

QTEST_GUILESS_MAIN(TestOscLiblo)
#include "tst_osc_liblo.moc"
