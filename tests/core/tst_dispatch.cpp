/*
 * Sends commands through the workspace service to fake projectors and compares what came of it:
 * the lines that arrived, the log entries and the projector state. A test gives its fakes canned
 * replies, hands matching nodes to the harness and runs the sending coroutine to its end. Power
 * commands leave a delayed shutter read behind, so their tests go on waiting after the send is
 * done. Other tests start two or more tasks before waiting for one, to see how they queue at a
 * shared projector. Two tables cover the plain text functions for labels and slugs.
 */
#include "core/command_label.h"
#include "core/custom_command_slug.h"
#include "core/workspace_notifier.h"
#include "sim/projector/fake_projector.h"
#include "sim/projector/simulated_projector.h"
#include "tests/support/workspace_harness.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using core::ConnectionStatus;
using core::LogEntry;
using core::LogSeverity;
using core::PowerStatus;
using core::ProjectorNode;
using core::ShutterStatus;
using testing::FakeProjector;
using testing::WorkspaceHarness;

namespace {

ProjectorNode nodeFor(const FakeProjector &fake, const QString &id, ConnectionStatus status, bool selected = true)
{
    return testing::projectorNodeFor(fake, id, status, selected);
}

// Projectors that take "PON", "POF" and the shutter commands and answer the shutter query.
std::unique_ptr<FakeProjector> acceptingFake(const QByteArray &shutterReply = "001")
{
    auto fake = std::make_unique<FakeProjector>();
    fake->listen();
    // Acceptance is "00" followed by the command itself, so "PON" is answered with "00PON". A test
    // that wants a refusal calls setReply again for the same command, which replaces this answer.
    for (const char *command : { "PON", "POF", "OSH:0", "OSH:1" })
        fake->setReply(QString::fromLatin1(command), "00" + QByteArray(command));
    fake->setReply(u"QSH"_s, shutterReply);
    return fake;
}

// The label is a message nested in the entry's parameters, so the tests compare its key and not a
// translated text.
QString labelKey(const LogEntry &entry)
{
    return entry.message.params.value(u"label"_s, QString()).message().key;
}

// Spins an event loop until the task is done, so timers and sockets on this thread keep working
// meanwhile. Other pending events are handled too, so state may change in ways the task did not
// cause.
void run(QCoro::Task<void> task)
{
    QCoro::waitFor(std::move(task));
}

} // namespace

class TestDispatch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void commandLabels_data();
    void commandLabels();
    void customCommandSlugs_data();
    void customCommandSlugs();
    void findCustomCommandTakesTheFirstMatch();

    void sendsOneAfterAnotherAndSkipsUnreachable();
    void targetsAreFixedWhenTheCallBegins();
    void groupAndAllTargets();
    void failedCommandChangesNothing_data();
    void failedCommandChangesNothing();
    void shutterCommandsSetStateAtOnce();
    void oscRequestIsLoggedFirst_data();
    void oscRequestIsLoggedFirst();

    void shutterIsReadAfterPowerCommands_data();
    void shutterIsReadAfterPowerCommands();
    void failedShutterReadKeepsTheState();
    void removedProjectorIsNotReRead();
    void disposalCancelsPendingReRead();

    void cuesReachEveryProjectorInTheirOrder_data();
    void cuesReachEveryProjectorInTheirOrder();
    void laterCueFollowsTheEarlierOneDownTheList();
    void projectorFoundDeadMeanwhileIsSkipped_data();
    void projectorFoundDeadMeanwhileIsSkipped();
};

void TestDispatch::commandLabels_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("parameter");
    QTest::addColumn<QString>("value");

    QTest::newRow("power on") << u"PON"_s << u"cmdLabelPowerOn"_s << QString() << QString();
    QTest::newRow("shutter close") << u"OSH:1"_s << u"cmdLabelShutterClose"_s << QString() << QString();
    QTest::newRow("known input") << u"IIS:DL1"_s << u"cmdLabelInput"_s << u"name"_s << u"Digital Link"_s;
    QTest::newRow("display port") << u"IIS:DP1"_s << u"cmdLabelInput"_s << u"name"_s << u"DisplayPort"_s;
    // An input code without a known name gets another key and carries the bare code as its
    // parameter: "IIS:NWP" gives "NWP".
    QTest::newRow("other input code") << u"IIS:NWP"_s << u"cmdLabelInputRaw"_s << u"code"_s << u"NWP"_s;
    QTest::newRow("test pattern white") << u"OTS:01"_s << u"cmdLabelTestPatternWhite"_s << QString() << QString();
    QTest::newRow("other test pattern") << u"OTS:23"_s << u"cmdLabelTestPattern"_s << QString() << QString();
    QTest::newRow("lens home") << u"VXX:LNSI1=+00001"_s << u"cmdLabelLensHome"_s << QString() << QString();
    QTest::newRow("lens shift v") << u"VXX:LNSI3=+00100"_s << u"cmdLabelLensShiftV"_s << QString() << QString();
    QTest::newRow("zoom") << u"VXX:LNSI5=-00010"_s << u"cmdLabelZoomAdjust"_s << QString() << QString();
    // The value counts as well as the name before it: LNSI1 with +00001 is lens home, while +00002
    // falls back to the raw text.
    QTest::newRow("lens value off the list") << u"VXX:LNSI1=+00002"_s << u"raw"_s << u"text"_s << u"VXX:LNSI1=+00002"_s;
    QTest::newRow("picture mode") << u"VPM:DYN"_s << u"cmdLabelPictureMode"_s << QString() << QString();
    QTest::newRow("picture mode, extended")
        << u"VXX:PMDI0=+00001"_s << u"cmdLabelPictureMode"_s << QString() << QString();
    QTest::newRow("fade out") << u"VXX:SEFS2=+00005"_s << u"cmdLabelShutterFadeOut"_s << QString() << QString();
    QTest::newRow("lens type") << u"VXX:LNEI1=+00003"_s << u"cmdLabelLensType"_s << QString() << QString();
    QTest::newRow("query stays raw") << u"QPW"_s << u"raw"_s << u"text"_s << u"QPW"_s;
    // Matching is case-sensitive, so "pon" is not taken for power on.
    QTest::newRow("lower case is raw") << u"pon"_s << u"raw"_s << u"text"_s << u"pon"_s;
}

void TestDispatch::commandLabels()
{
    QFETCH(QString, command);
    QFETCH(QString, key);
    QFETCH(QString, parameter);
    QFETCH(QString, value);

    const core::LogMessage label = core::commandLabel(command);
    QCOMPARE(label.key, key);
    // An empty parameter name in the table stands for a label without parameters, so the size
    // check also catches a stray one.
    QCOMPARE(label.params.size(), parameter.isEmpty() ? 0 : 1);
    if (!parameter.isEmpty())
        QCOMPARE(label.params.value(parameter, QString()).text(), value);
}

void TestDispatch::customCommandSlugs_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("slug");

    QTest::newRow("plain") << u"Intro"_s << u"intro"_s;
    // Leading and trailing symbols vanish and a run inside becomes one dash: the " -- " between
    // the words ends as the single dash of "show-start".
    QTest::newRow("runs of symbols") << u"  Show -- Start!! "_s << u"show-start"_s;
    // The letter ü is not transliterated but treated like a symbol, which gives "b-hne-1".
    QTest::newRow("letters outside a-z") << u"Bühne 1"_s << u"b-hne-1"_s;
    // With no letter or digit left the slug is empty, without even a dash.
    QTest::newRow("symbols only") << u"***"_s << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TestDispatch::customCommandSlugs()
{
    QFETCH(QString, name);
    QFETCH(QString, slug);
    QCOMPARE(core::customCommandSlug(name), slug);
}

void TestDispatch::findCustomCommandTakesTheFirstMatch()
{
    WorkspaceHarness ws;
    // The second and third names both reduce to "show-start", so the lookup has to settle on the
    // earlier one and return "PON", not "POF".
    ws.customCommands = { { u"1"_s, u"Blackout"_s, u"OSH:1"_s }, { u"2"_s, u"Show Start"_s, u"PON"_s },
        { u"3"_s, u"show start!"_s, u"POF"_s } };
    QCOMPARE(ws.service().findCustomCommand(u"show-start"), std::optional(u"PON"_s));
    QCOMPARE(ws.service().findCustomCommand(u"blackout"), std::optional(u"OSH:1"_s));
    // The argument has to be a slug already: it is compared as given, so the capital B finds
    // nothing although the name matches exactly.
    QCOMPARE(ws.service().findCustomCommand(u"Blackout"), std::nullopt);
    QCOMPARE(ws.service().findCustomCommand(u"missing"), std::nullopt);
}

void TestDispatch::sendsOneAfterAnotherAndSkipsUnreachable()
{
    auto first = acceptingFake();
    auto offline = acceptingFake();
    auto refused = acceptingFake();
    auto last = acceptingFake();
    // Refuses the command, so one run yields both a success and a failure, and shows that they are
    // logged and applied separately.
    last->setReply(u"PON"_s, "ER401");
    first->setDelay(FakeProjector::Step::reply, 150ms);

    QStringList events;
    connect(first.get(), &FakeProjector::lineReceived, this, [&] { events << u"first line"_s; });
    // Watches for the connection and not the line. Were both projectors contacted at once, this
    // one would accept its connection before the first had received its line, and the order of
    // events would be reversed.
    connect(last.get(), &FakeProjector::connectionAccepted, this, [&] { events << u"last accepted"_s; });

    WorkspaceHarness ws;
    ws->setProjectors({
        nodeFor(*first, u"a"_s, ConnectionStatus::connected),
        nodeFor(*offline, u"b"_s, ConnectionStatus::offline),
        nodeFor(*refused, u"c"_s, ConnectionStatus::unauthorized),
        nodeFor(*last, u"d"_s, ConnectionStatus::unprotected),
        nodeFor(*first, u"e"_s, ConnectionStatus::connected, false),
    });
    run(ws.service().sendToSelected(u"PON"_s));

    QCOMPARE(events, QStringList({ u"first line"_s, u"last accepted"_s }));
    QCOMPARE(offline->connectionCount(), 0);
    QCOMPARE(refused->connectionCount(), 0);
    // Node "e" points at this same fake but is not selected, so a single "PON" shows that it was
    // left out.
    QCOMPARE(first->commands(), QList<QString>({ u"PON"_s }));

    // The two skipped projectors leave no entry, not even a failure. The harness log runs oldest
    // first.
    QCOMPARE(ws.logKeys(), QStringList({ u"logCommandSent"_s, u"logCommandFailed"_s }));
    const LogEntry &sent = ws.log().at(0);
    QCOMPARE(sent.severity, LogSeverity::info);
    QCOMPARE(sent.type, core::LogEventType::command);
    QCOMPARE(sent.deviceAddress, std::optional(first->ip()));
    QCOMPARE(sent.deviceName, std::optional(u"a"_s));
    QCOMPARE(labelKey(sent), u"cmdLabelPowerOn"_s);
    QCOMPARE(ws.log().at(1).severity, LogSeverity::error);
    QCOMPARE(labelKey(ws.log().at(1)), u"cmdLabelPowerOn"_s);

    QCOMPARE(ws->state().at(0).powerStatus, PowerStatus::on);
    // The refused command leaves the power state as it was.
    QCOMPARE(ws->state().at(3).powerStatus, PowerStatus::standby);
    // Only the accepted "PON" schedules a shutter read; the refused one does not, so the count is
    // 1 and not 2.
    QCOMPARE(ws.service().pendingShutterReads(), 1);
    QCOMPARE(ws.stateChanges(), 1);
}

void TestDispatch::targetsAreFixedWhenTheCallBegins()
{
    auto first = acceptingFake();
    auto second = acceptingFake();
    first->setDelay(FakeProjector::Step::reply, 100ms);
    WorkspaceHarness ws;
    ws->setProjectors({ nodeFor(*first, u"a"_s, ConnectionStatus::connected),
        nodeFor(*second, u"b"_s, ConnectionStatus::connected) });
    // The task runs up to its first wait inside this call, so the targets are already collected
    // when the edits below are made.
    auto sending = ws.service().sendToSelected(u"OSH:1"_s);
    // Edits made while the first projector answers do not change who is contacted.
    ws->deselectAll();
    // Moves node "b" to another address and login. The command must still reach the fake behind
    // the old address, which shows that the connection data was fixed too and not just the list of
    // ids.
    ws->updateProjectorConnection(u"b"_s, u"127.0.0.2"_s, u"someone"_s, u"else"_s);
    run(std::move(sending));
    QCOMPARE(second->commands(), QList<QString>({ u"OSH:1"_s }));
    QCOMPARE(ws.logKeys(), QStringList({ u"logCommandSent"_s, u"logCommandSent"_s }));
}

void TestDispatch::groupAndAllTargets()
{
    auto a = acceptingFake();
    auto b = acceptingFake();
    auto c = acceptingFake();
    WorkspaceHarness ws;
    // None of the three nodes is selected, so whatever arrives below got there through the group
    // or the "all" target.
    ProjectorNode na = nodeFor(*a, u"a"_s, ConnectionStatus::connected, false);
    ProjectorNode nb = nodeFor(*b, u"b"_s, ConnectionStatus::connected, false);
    ProjectorNode nc = nodeFor(*c, u"c"_s, ConnectionStatus::unprotected, false);
    na.groupId = u"g1"_s;
    nc.groupId = u"g1"_s;
    ws->setProjectors({ na, nb, nc });

    run(ws.service().sendToGroup(u"g1"_s, u"OSH:0"_s));
    QCOMPARE(a->commands().size(), 1);
    QCOMPARE(b->commands().size(), 0);
    QCOMPARE(c->commands().size(), 1);

    // A group without members is no error: nothing is sent and nothing is logged.
    run(ws.service().sendToGroup(u"nobody"_s, u"OSH:0"_s));
    run(ws.service().sendToAll(u"OSH:1"_s));
    QCOMPARE(a->commands().size(), 2);
    QCOMPARE(b->commands().size(), 1);
    QCOMPARE(c->commands().size(), 2);
    // Two entries from the group send, none from the empty group and three from the send to all.
    QCOMPARE(ws.log().size(), 5);
}

void TestDispatch::failedCommandChangesNothing_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("standby, login refused") << u"POF"_s << QByteArray("ERRA");
    // Some firmware puts a code in front of the refusal.
    QTest::newRow("power on, 20ERRA") << u"PON"_s << QByteArray("20ERRA");
    QTest::newRow("shutter close, 20ERRA") << u"OSH:1"_s << QByteArray("20ERRA");
    QTest::newRow("shutter close, ERR5") << u"OSH:1"_s << QByteArray("ERR5");
}

void TestDispatch::failedCommandChangesNothing()
{
    QFETCH(QString, command);
    QFETCH(QByteArray, reply);
    auto fake = acceptingFake();
    fake->setReply(command, reply);
    WorkspaceHarness ws;
    ProjectorNode node = nodeFor(*fake, u"a"_s, ConnectionStatus::connected);
    // Starts powered on, so a "POF" applied in spite of its refusal would show in the node
    // comparison. A "PON" would leave the power state the same, and there the pending shutter read
    // would give it away.
    node.powerStatus = PowerStatus::on;
    ws->setProjectors({ node });
    run(ws.service().sendToSelected(command));
    QCOMPARE(ws.logKeys(), QStringList({ u"logCommandFailed"_s }));
    // Compares the whole node, so a change to a field other than power or shutter fails as well.
    QCOMPARE(ws->state().constFirst(), node);
    QCOMPARE(ws.service().pendingShutterReads(), 0);
    QCOMPARE(ws.stateChanges(), 0);
}

void TestDispatch::shutterCommandsSetStateAtOnce()
{
    auto fake = acceptingFake();
    WorkspaceHarness ws;
    ProjectorNode node = nodeFor(*fake, u"a"_s, ConnectionStatus::connected);
    // Starts open so that closing is a real change. Together with the opening that follows, this
    // makes the two state changes counted below.
    node.shutterStatus = ShutterStatus::open;
    ws->setProjectors({ node });
    run(ws.service().sendToSelected(u"OSH:1"_s));
    QCOMPARE(ws->state().constFirst().shutterStatus, ShutterStatus::closed);
    run(ws.service().sendToSelected(u"OSH:0"_s));
    QCOMPARE(ws->state().constFirst().shutterStatus, ShutterStatus::open);
    // An accepted shutter command is taken at its word: no later read is scheduled, and the fake
    // sees no "QSH".
    QCOMPARE(ws.service().pendingShutterReads(), 0);
    QCOMPARE(ws.stateChanges(), 2);
    QCOMPARE(fake->commands(), QList<QString>({ u"OSH:1"_s, u"OSH:0"_s }));
}

void TestDispatch::oscRequestIsLoggedFirst_data()
{
    QTest::addColumn<bool>("all");
    QTest::addColumn<QString>("groupId");
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("sent");

    QTest::newRow("all") << true << QString() << u"all projectors"_s << 2;
    QTest::newRow("known group") << false << u"g1"_s << u"group: /group/stage"_s << 1;
    // Node "b" still carries the id "g2", but no such group is defined. The send goes to it all
    // the same, and the log can name just "group" without a path.
    QTest::newRow("group gone, members left") << false << u"g2"_s << u"group"_s << 1;
    // A request that reaches nobody is still logged, with no send entry after it.
    QTest::newRow("no target") << false << QString() << u"unknown"_s << 0;
}

void TestDispatch::oscRequestIsLoggedFirst()
{
    QFETCH(bool, all);
    QFETCH(QString, groupId);
    QFETCH(QString, target);
    QFETCH(int, sent);

    auto a = acceptingFake();
    auto b = acceptingFake();
    WorkspaceHarness ws;
    ProjectorNode na = nodeFor(*a, u"a"_s, ConnectionStatus::connected, false);
    ProjectorNode nb = nodeFor(*b, u"b"_s, ConnectionStatus::connected, false);
    na.groupId = u"g1"_s;
    nb.groupId = u"g2"_s;
    ws->setProjectors({ na, nb });
    ws->setGroups({ { u"g1"_s, u"Stage"_s, 0xFF2196F3u, u"/group/stage"_s } });

    // An empty id in the table means that the request named no group, which is passed as nullopt
    // and not as an empty string.
    const std::optional<QString> group = groupId.isEmpty() ? std::nullopt : std::optional(groupId);
    run(ws.service().sendFromOsc(u"OSH:1"_s, group, all));

    QVERIFY(!ws.log().isEmpty());
    // The request has to be logged before the commands it causes, so it is the oldest entry.
    const LogEntry &osc = ws.log().constFirst();
    QCOMPARE(osc.message.key, u"logOscSent"_s);
    QCOMPARE(osc.type, core::LogEventType::osc);
    QCOMPARE(osc.message.params.value(u"target"_s, QString()).text(), target);
    QCOMPARE(labelKey(osc), u"cmdLabelShutterClose"_s);
    // The request as a whole belongs to no single projector; the address and name belong to the
    // entries of the sends.
    QCOMPARE(osc.deviceAddress, std::nullopt);
    QCOMPARE(osc.deviceName, std::nullopt);
    // One entry for the request plus one per projector reached, so "all" gives 1 + 2 = 3.
    QCOMPARE(ws.log().size(), 1 + sent);
    QCOMPARE(a->commands().size() + b->commands().size(), sent);
}

void TestDispatch::shutterIsReadAfterPowerCommands_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("shutterReply");
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<ShutterStatus>("expected");

    // The expected delays come from the timings the harness runs with, so the rows follow when
    // those are changed.
    const auto timings = testing::quickWorkspaceTimings();
    // "001" is read as closed and "000" as open.
    QTest::newRow("PON, closed") << u"PON"_s << QByteArray("001") << int(timings.shutterReadAfterPowerOn.count())
                                 << ShutterStatus::closed;
    QTest::newRow("POF, open") << u"POF"_s << QByteArray("000") << int(timings.shutterReadAfterPowerOff.count())
                               << ShutterStatus::open;
}

void TestDispatch::shutterIsReadAfterPowerCommands()
{
    QFETCH(QString, command);
    QFETCH(QByteArray, shutterReply);
    QFETCH(int, delayMs);
    QFETCH(ShutterStatus, expected);

    auto fake = acceptingFake(shutterReply);
    WorkspaceHarness ws;
    ProjectorNode node = nodeFor(*fake, u"a"_s, ConnectionStatus::connected);
    // Starts from the opposite of the expected state, so the final check cannot pass unless the
    // read took place and was applied.
    node.shutterStatus = expected == ShutterStatus::open ? ShutterStatus::closed : ShutterStatus::open;
    ws->setProjectors({ node });

    run(ws.service().sendToSelected(command));
    // Started once the send has returned, a little after the acceptance, so the measured time can
    // come out slightly shorter than the real delay.
    QElapsedTimer sinceAccepted;
    sinceAccepted.start();
    QCOMPARE(ws.service().pendingShutterReads(), 1);
    QVERIFY(!fake->commands().contains(u"QSH"_s));
    const int changesAfterCommand = ws.stateChanges();

    // Set up after the command has gone through, so the next line it sees has to be the shutter
    // query.
    QSignalSpy lines(fake.get(), &FakeProjector::lineReceived);
    QVERIFY(lines.wait(delayMs * 10));
    // Timers may fire a little early, never much.
    QVERIFY2(sinceAccepted.elapsed() >= delayMs * 9 / 10, qPrintable(QString::number(sinceAccepted.elapsed())));
    QCOMPARE(fake->commands().constLast(), u"QSH"_s);
    QTRY_COMPARE(ws->state().constFirst().shutterStatus, expected);
    QCOMPARE(ws.service().pendingShutterReads(), 0);
    // The read changed the shutter state without raising this count, unlike the accepted commands,
    // which add one apiece.
    QCOMPARE(ws.stateChanges(), changesAfterCommand);
}

void TestDispatch::failedShutterReadKeepsTheState()
{
    // Every shutter query to this fake is answered with an error, while the commands themselves
    // are still accepted.
    auto fake = acceptingFake("ER401");
    WorkspaceHarness ws;
    ws->setProjectors({ nodeFor(*fake, u"a"_s, ConnectionStatus::connected) });
    // Puts a known state in place first. The failed read after "POF" has to leave it open and not
    // reset it.
    run(ws.service().sendToSelected(u"OSH:0"_s));
    run(ws.service().sendToSelected(u"POF"_s));
    QSignalSpy lines(fake.get(), &FakeProjector::lineReceived);
    QVERIFY(lines.wait(5000));
    // A failed read also has to leave the pending count, or it would stay above zero for good.
    QTRY_COMPARE(ws.service().pendingShutterReads(), 0);
    // Waits until the query's connection is closed, so the error reply has had its effect before
    // the state is checked.
    QTRY_COMPARE(fake->openConnectionCount(), 0);
    QCOMPARE(ws->state().constFirst().shutterStatus, ShutterStatus::open);
}

void TestDispatch::removedProjectorIsNotReRead()
{
    auto fake = acceptingFake();
    WorkspaceHarness ws;
    ws->setProjectors({ nodeFor(*fake, u"a"_s, ConnectionStatus::connected) });
    run(ws.service().sendToSelected(u"PON"_s));
    // The read is already scheduled but not yet due. When its time comes it has to notice that the
    // node is gone.
    ws->removeProjector(u"a"_s);
    QTRY_COMPARE(ws.service().pendingShutterReads(), 0);
    // The one connection is that of "PON"; the dropped read must not open a second.
    QCOMPARE(fake->connectionCount(), 1);
}

void TestDispatch::disposalCancelsPendingReRead()
{
    auto fake = acceptingFake();
    WorkspaceHarness ws;
    ws->setProjectors({ nodeFor(*fake, u"a"_s, ConnectionStatus::connected) });
    run(ws.service().sendToSelected(u"POF"_s));
    ws.dispose();
    QSignalSpy accepted(fake.get(), &FakeProjector::connectionAccepted);
    // Waits four times the delay, long enough for a read that had survived the disposal to
    // connect.
    QVERIFY(!accepted.wait(int(testing::quickWorkspaceTimings().shutterReadAfterPowerOff.count()) * 4));
    QCOMPARE(fake->connectionCount(), 1);
}

void TestDispatch::cuesReachEveryProjectorInTheirOrder_data()
{
    QTest::addColumn<int>("gapMs");
    QTest::newRow("all at once") << 0;
    QTest::newRow("5 ms apart") << 5;
}

void TestDispatch::cuesReachEveryProjectorInTheirOrder()
{
    QFETCH(int, gapMs);
    // Neighbouring cues differ, so a swapped pair shows up in the received commands. The last one
    // opens, which makes open the only correct final state.
    const QStringList cues { u"OSH:1"_s, u"OSH:0"_s, u"OSH:1"_s, u"OSH:0"_s };
    std::vector<std::unique_ptr<FakeProjector>> fakes;
    std::vector<std::unique_ptr<testing::SimulatedProjector>> projectors;
    QList<ProjectorNode> nodes;
    for (int i = 0; i < 4; ++i) {
        auto fake = std::make_unique<FakeProjector>();
        QVERIFY(fake->listen());
        auto simulated = std::make_unique<testing::SimulatedProjector>(i);
        // The raw pointer stays valid when the unique_ptr is moved into the vector below, since
        // the simulated projector itself does not move.
        fake->setResponder([s = simulated.get()](const QString &command) { return s->reply(command); });
        // Every exchange takes a time of its own, as real firmware does.
        fake->setDelay(FakeProjector::Step::reply, 1ms, 40ms);
        nodes << nodeFor(*fake, u"p%1"_s.arg(i), ConnectionStatus::unprotected, false);
        fakes.push_back(std::move(fake));
        projectors.push_back(std::move(simulated));
    }
    WorkspaceHarness ws;
    ws->setProjectors(nodes);

    std::vector<QCoro::Task<void>> sending;
    for (int i = 0; i < cues.size(); ++i) {
        // `i` is captured by value because the loop is over when the timers fire. With a gap of 5
        // they fire after about 0, 5, 10 and 15 ms, so a cue can start while earlier ones are
        // still under way.
        QTimer::singleShot(i * gapMs, this, [&, i] { sending.push_back(ws.service().sendFromOsc(cues.at(i), {}, true)); });
    }
    // All four sends must have started before the loop below. run() spins the event loop, and a
    // timer firing there would grow the vector while it is being iterated.
    QTRY_COMPARE(sending.size(), std::size_t(cues.size()));
    for (auto &cue : sending)
        run(std::move(cue));

    for (std::size_t i = 0; i < fakes.size(); ++i) {
        QCOMPARE(fakes[i]->commands(), cues);
        // Cues for the same projector must not overlap: at no time may a fake have had two
        // exchanges open.
        QCOMPARE(fakes[i]->mostAnsweringAtOnce(), 1);
        // The device and the workspace have to agree on the result of the last cue.
        QVERIFY(!projectors[i]->isShutterClosed());
        QCOMPARE(ws->state().at(qsizetype(i)).shutterStatus, ShutterStatus::open);
    }
}

void TestDispatch::laterCueFollowsTheEarlierOneDownTheList()
{
    // The second cue waits at a projector only while the first is there: it leaves the first
    // projector as soon as the first cue has, not once the first cue has reached the last one.
    auto first = acceptingFake();
    auto slow = acceptingFake();
    auto last = acceptingFake();
    // Holds the first cue in the middle of the list, which gives the second time to pass the first
    // projector long before the last one is reached.
    slow->setDelay(FakeProjector::Step::reply, 300ms);
    QStringList arrivals;
    // The line as it arrives: "00" and the command.
    connect(first.get(), &FakeProjector::lineReceived, this,
        [&](const QByteArray &line) { arrivals << u"first "_s + QString::fromLatin1(line.mid(2)); });
    connect(last.get(), &FakeProjector::lineReceived, this,
        [&](const QByteArray &line) { arrivals << u"last "_s + QString::fromLatin1(line.mid(2)); });
    WorkspaceHarness ws;
    ws->setProjectors({ nodeFor(*first, u"a"_s, ConnectionStatus::unprotected),
        nodeFor(*slow, u"b"_s, ConnectionStatus::unprotected), nodeFor(*last, u"c"_s, ConnectionStatus::unprotected) });
    auto closing = ws.service().sendToAll(u"OSH:1"_s);
    // Started before the first task is awaited, so both are under way together. The order of these
    // two calls decides the order at each projector.
    auto opening = ws.service().sendToAll(u"OSH:0"_s);
    run(std::move(closing));
    run(std::move(opening));
    // The second entry is the point: "first OSH:0" comes before "last OSH:1". Sending the cues
    // strictly one after the other would swap these two.
    QCOMPARE(arrivals, QStringList({ u"first OSH:1"_s, u"first OSH:0"_s, u"last OSH:1"_s, u"last OSH:0"_s }));
    QCOMPARE(slow->commands(), QList<QString>({ u"OSH:1"_s, u"OSH:0"_s }));
}

void TestDispatch::projectorFoundDeadMeanwhileIsSkipped_data()
{
    QTest::addColumn<bool>("mute");
    // A pass found it while the cue was on its way to it.
    QTest::newRow("found offline before the cue came") << false;
    // The cue waited behind the very probe that found it mute.
    QTest::newRow("mute, found by the probe ahead of the cue") << true;
}

void TestDispatch::projectorFoundDeadMeanwhileIsSkipped()
{
    QFETCH(bool, mute);
    auto first = acceptingFake();
    auto dead = acceptingFake();
    // Keeps the cue at the first projector long enough for the second to be found dead before its
    // turn.
    first->setDelay(FakeProjector::Step::reply, 200ms);
    dead->setSilent(mute);
    WorkspaceHarness ws;
    const ProjectorNode deadNode = nodeFor(*dead, u"b"_s, ConnectionStatus::connected);
    ws->setProjectors({ nodeFor(*first, u"a"_s, ConnectionStatus::connected), deadNode });

    std::optional<QCoro::Task<void>> probing;
    // Has to start before the send, so that the probe holds the projector and the cue queues
    // behind it.
    if (mute)
        probing = ws.service().pollProjector(deadNode);
    auto sending = ws.service().sendToSelected(u"OSH:1"_s);
    if (!mute) {
        // The list of targets is fixed when the call begins, but whether a target can be reached
        // is looked at again when its turn comes. This change therefore still counts.
        ws->updateProjector(
            u"b"_s, [](const ProjectorNode &n) { return n.withConnectionStatus(ConnectionStatus::offline); });
    }
    run(std::move(sending));
    if (probing)
        run(std::move(*probing));

    QCOMPARE(dead->commands(), QList<QString>());
    QCOMPARE(dead->connectionCount(), mute ? 1 : 0); // the probe alone
    QCOMPARE(ws->state().at(1).connectionStatus, ConnectionStatus::offline);
    // The skipped cue must not mark the shutter as closed.
    QCOMPARE(ws->state().at(1).shutterStatus, deadNode.shutterStatus);
    // The one send entry is that of the first projector. Skipping the dead one is not logged as a
    // failed command; in the mute case the probe reports it offline.
    QStringList expected { u"logCommandSent"_s };
    if (mute)
        expected << u"logDeviceOffline"_s;
    QCOMPARE(ws.logKeys(), expected);
}

QTEST_GUILESS_MAIN(TestDispatch)
#include "tst_dispatch.moc"
