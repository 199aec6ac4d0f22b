/*
 * Drives the OSC server and the scheduler end to end on a test rig, from a sent message or a due
 * task to the commands the projectors record, the event log and the status messages sent back.
 * Each test builds its own rig, so stores, log and projectors start fresh and nothing carries over
 * between tests. Messages pass through the event loop, so results of a send are awaited with
 * polling checks, while start, stop and direct notifications are checked at once.
 */
#include "automation/custom_command_operations.h"
#include "automation/scheduler.h"
#include "core/custom_commands_notifier.h"
#include "core/scheduled_tasks_notifier.h"
#include "tests/automation/automation_rig.h"
#include "tests/support/message_capture.h"

#include <QSignalSpy>
#include <QtEndian>

using namespace Qt::StringLiterals;

class TestOscWorkspace : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Storing the switch as on must not start the server by itself; that takes startIfSwitchedOn()
    // or startOscServer().
    void serverIsOffUntilStarted()
    {
        testing::AutomationRig rig;
        rig.settings().setOscActive(true);
        QVERIFY(!rig.osc().state());
        QVERIFY(!rig.osc().server().running());
    }

    // At launch the stored switch is the operator's intent; a start that cannot bind says why
    // where the operator looks.
    void launchFollowsTheStoredSwitch_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<bool>("portTaken");
        QTest::addColumn<bool>("listening");
        QTest::newRow("stored off") << false << false << false;
        QTest::newRow("stored on") << true << false << true;
        // The only row where the stored switch and the listening state differ, so it alone expects
        // a start failure.
        QTest::newRow("stored on, port taken") << true << true << false;
    }

    void launchFollowsTheStoredSwitch()
    {
        QFETCH(bool, stored);
        QFETCH(bool, portTaken);
        QFETCH(bool, listening);
        testing::AutomationRig rig;
        // Declared outside the if so that the socket keeps the port bound until the test ends;
        // inside it, the port would be free again before the start.
        QUdpSocket occupant;
        if (portTaken)
            QVERIFY(occupant.bind(QHostAddress::LocalHost, rig.oscPort));
        rig.settings().setOscActive(stored);

        rig.osc().startIfSwitchedOn();
        QCOMPARE(rig.osc().state(), listening);
        QCOMPARE(rig.osc().isRunning(), listening);
        // A failed bind must leave the stored switch on, and launching with it off must not turn
        // it on.
        QCOMPARE(rig.settings().state().oscActive, stored);
        QStringList logged;
        for (const core::LogEntry &entry : rig.core->eventLogProvider().state()) {
            if (entry.message.key == u"logOscStartFailed")
                logged << entry.message.params.value(u"error"_s).text();
        }
        // With the port taken, stored is true and listening false, so failed is true; with the
        // switch off it is false, because not listening is then the expected result.
        const bool failed = stored && !listening;
        QCOMPARE(rig.osc().startFailure().isEmpty(), !failed);
        // Comparing whole lists also pins the count: one log entry carrying the same text as
        // startFailure(), or none at all.
        QCOMPARE(logged, failed ? QStringList { rig.osc().startFailure() } : QStringList());
        if (listening) {
            rig.sendOsc("/brixo/all/shutter/close");
            QTRY_COMPARE(rig.fleet.at(0).commands(), QList<QString> { u"OSH:1"_s });
        }
    }

    void groupAndCustomCommandsReachTheProjectors()
    {
        testing::AutomationRig rig;
        rig.osc().startOscServer();
        QVERIFY(rig.osc().state());
        QVERIFY(rig.settings().state().oscActive);

        rig.sendOsc("/brixo/group/stage/shutter/close");
        QTRY_COMPARE(rig.fleet.at(0).commands(), QList<QString> { u"OSH:1"_s });
        // Checked without waiting, which tells something only because the first projector already
        // has its command from the same message.
        QCOMPARE(rig.fleet.at(1).commands(), QList<QString>());
        // The projector has the command before its answer is read and logged.
        QTRY_COMPARE(rig.logKeys(), (QStringList { u"logOscSent"_s, u"logCommandSent"_s }));

        // The stored name has capitals and spaces, while the message below addresses it as
        // warm-up-sequence.
        QVERIFY(automation::addCustomCommand(
            rig.core->customCommandsProvider(), *rig.clock, u"Warm Up Sequence"_s, u"VXX:LNSI1=+00001"_s));
        rig.sendOsc("/brixo/all/custom/warm-up-sequence");
        QTRY_COMPARE(rig.fleet.at(1).commands(), QList<QString> { u"VXX:LNSI1=+00001"_s });
        // Two commands: the earlier shutter close and the custom one.
        QTRY_COMPARE(rig.fleet.at(0).commands().size(), 2);
        // The log is cumulative: two entries from the group message, then one for the second
        // message and one for each of the two projectors it reached.
        QTRY_COMPARE(rig.logKeys(),
            (QStringList {
                u"logOscSent"_s, u"logCommandSent"_s, u"logOscSent"_s, u"logCommandSent"_s, u"logCommandSent"_s }));
    }

    void statusFollowsTheWorkspace()
    {
        testing::AutomationRig rig;
        rig.osc().startOscServer();
        QStringList received;

        // The first change after a start sends all three, even at zero warnings.
        rig.sendOsc("/brixo/all/shutter/open");
        // The messages may arrive over several polls, so each poll appends to received until three
        // are there; the comparison below then fixes their order as well.
        QVERIFY(QTest::qWaitFor([&] { return (received += rig.statusMessages()).size() >= 3; }));
        QCOMPARE(received,
            (QStringList { u"/brixo/status/online=2"_s, u"/brixo/status/offline=0"_s, u"/brixo/status/warning=0"_s }));

        // A state change that moves no count sends nothing; a request sends all three.
        received.clear();
        rig.workspace().notifyStateChanged({ u"p1"_s });
        rig.sendOsc("/brixo/status");
        // Relies on received having been cleared, since the three earlier messages would otherwise
        // end the wait at once.
        QVERIFY(QTest::qWaitFor([&] { return (received += rig.statusMessages()).size() >= 3; }));
        QCOMPARE(received,
            (QStringList { u"/brixo/status/online=2"_s, u"/brixo/status/offline=0"_s, u"/brixo/status/warning=0"_s }));
    }

    void stopAndDestroyReleaseTheWorkspace()
    {
        QStringList heard; // outlives the rig
        testing::AutomationRig rig;
        // Connected without a context object, so the lambda stays attached until the workspace is
        // destroyed and may write to heard up to then.
        QObject::connect(&rig.workspace(), &core::WorkspaceNotifier::stateChanged,
            [&heard](const QStringList &ids) { heard += ids; });
        rig.osc().startOscServer();
        rig.osc().stopOscServer();
        QVERIFY(!rig.osc().state());
        QVERIFY(!rig.settings().state().oscActive);
        // The server lets go of its own listener only.
        rig.workspace().notifyStateChanged({ u"p2"_s });
        QCOMPARE(heard, QStringList { u"p2"_s });

        // Started again, then destroyed with the automation stores while the workspace lives on:
        // a later state change reaches nothing that is gone.
        rig.osc().startOscServer();
        QVERIFY(rig.osc().state());
        // From here on the test uses only the workspace and the rig's own message helpers, not
        // rig.osc().
        rig.automation.reset();
        rig.workspace().notifyStateChanged({ u"p1"_s });
        rig.sendOsc("/brixo/all/power/on");
        QVERIFY(rig.statusMessages().isEmpty());
        QCOMPARE(heard, (QStringList { u"p2"_s, u"p1"_s }));
    }

    void failedStartStillStoresTheSwitch()
    {
        testing::AutomationRig rig;
        testing::MessageCapture capture;
        rig.settings().setOscReceivePort(70000);
        // Created after the port is set, so it counts only what the start emits.
        QSignalSpy changed(&rig.osc(), &automation::OscServerNotifier::changed);
        rig.osc().startOscServer();
        QVERIFY(!rig.osc().state());
        QVERIFY(rig.settings().state().oscActive);
        QCOMPARE(changed.count(), 1); // the state stays off, but now there is a reason
        QCOMPARE(rig.osc().startFailure(), u"receive port 70000 is outside 1 to 65535"_s);
        QCOMPARE(capture.linesStartingWith(u"OSC: "_s),
            QStringList { u"OSC: Failed to start — receive port 70000 is outside 1 to 65535"_s });
    }

    void scheduledTaskRunsThroughTheWorkspace()
    {
        testing::AutomationRig rig;
        // 50 ms past 08:00, so the task is due although the clock is not exactly on its time.
        rig.clock->setNow(QDateTime(QDate(2026, 3, 2), QTime(8, 0, 0, 50)));
        automation::Scheduler &scheduler = rig.automation->scheduler();
        automation::addScheduledTask(rig.core->scheduledTasksProvider(),
            core::ScheduledTask {}
                .withId(u"t1"_s)
                .withName(u"Doors"_s)
                .withCommand(u"PON"_s)
                .withTarget(core::ScheduleTarget::group)
                .withTargetGroupId(u"g-stage"_s)
                .withTimeOfDay(u"08:00"_s));
        // Blocks until the coroutine finishes, so the checks below need no polling.
        QCoro::waitFor(scheduler.runDueTasks());
        QCOMPARE(rig.fleet.at(0).commands(), QList<QString> { u"PON"_s });
        QCOMPARE(rig.fleet.at(1).commands(), QList<QString>());
        // No logOscSent here: the task reaches the projector without an OSC message, and the
        // command is logged before the run.
        QCOMPARE(rig.logKeys(), (QStringList { u"logCommandSent"_s, u"logSchedulerRan"_s }));
        QVERIFY(rig.core->scheduledTasksProvider().state().first().lastRunAt);
    }
};

// Supplies a main() with a QCoreApplication, enough for sockets and the event loop without a
// display.
QTEST_GUILESS_MAIN(TestOscWorkspace)
#include "tst_osc_workspace.moc"
