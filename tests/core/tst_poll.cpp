/*
 * Tests the status poll of the projector service against fake projectors on real local sockets. A
 * pass probes each projector, reads its values, writes them into the workspace store and logs
 * changes of state; a chain of timed ticks repeats such passes until the app closes or the
 * interval is restarted. WorkspaceHarness supplies service, store and log, while FakeProjector
 * counts connections and lines, from which the tests infer how many passes ran. Most tests shorten
 * the poll second, since the pauses they wait out are multiples of it.
 */
#include "core/app_closing.h"
#include "core/app_settings_notifier.h"
#include "core/event_log_notifier.h"
#include "core/providers.h"
#include "core/status_display.h"
#include "core/workspace_notifier.h"
#include "sim/held_port.h"
#include "sim/projector/fake_projector.h"
#include "sim/projector/simulated_projector.h"
#include "tests/support/temporary_folders.h"
#include "tests/support/workspace_harness.h"

#include <QCoro/QCoroTask>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using core::ConnectionStatus;
using core::PowerStatus;
using core::ProjectorNode;
using core::ShutterStatus;
using testing::FakeProjector;
using testing::WorkspaceHarness;

namespace {

// nodeFor() gives these to every record. A test provokes a refusal by protecting the fake with a
// different password, not by changing the record.
const QString login = u"admin"_s;
const QString password = u"secret"_s;

// A projector that answers like the real thing, in its reply formats.
std::unique_ptr<FakeProjector> simulatedFake(int index = 0, quint16 port = 0)
{
    // Port 0 lets the system pick a free port. The responder holds the simulated projector by
    // shared pointer, so its state lasts as long as the fake can be asked.
    auto fake = std::make_unique<FakeProjector>();
    fake->listen(QHostAddress::LocalHost, port);
    auto simulated = std::make_shared<testing::SimulatedProjector>(index);
    fake->setResponder([simulated](const QString &command) { return simulated->reply(command); });
    return fake;
}

// The record points at the fake's address, and its status is the one the next pass compares with,
// so it decides whether a transition is logged.
ProjectorNode nodeFor(const FakeProjector &fake, const QString &id, ConnectionStatus status)
{
    ProjectorNode node = testing::projectorNodeFor(fake, id, status);
    node.login = login;
    node.password = password;
    return node;
}

// waitFor() runs an event loop until the task ends, so the sockets and timers of both the service
// and the fakes in this thread go on working meanwhile.
void run(QCoro::Task<void> task)
{
    QCoro::waitFor(std::move(task));
}

// Poll seconds of 20 ms, so that a chain ticks within a test.
core::workspace::Timings quickPoll()
{
    // An interval of 2 then means a pause of 2 x 20 ms = 40 ms between ticks.
    auto timings = testing::quickWorkspaceTimings();
    timings.pollSecond = 20ms;
    return timings;
}

// Turns text and enum members alike into a string, so that one data table can check any of them.
// An unlisted name gives "?", which matches no expected value in the table.
QString field(const ProjectorNode &node, const QString &name)
{
    const QHash<QString, QString> fields {
        { u"name"_s, node.name },
        { u"serialNumber"_s, node.serialNumber },
        { u"powerStatus"_s, core::enumName(node.powerStatus) },
        { u"shutterStatus"_s, core::enumName(node.shutterStatus) },
        { u"input"_s, node.input },
        { u"signal"_s, node.signal },
        { u"runtime"_s, node.runtime },
        { u"intakeTemp"_s, node.intakeTemp },
        { u"exhaustTemp"_s, node.exhaustTemp },
        { u"acVoltage"_s, node.acVoltage },
        { u"errors"_s, node.errors },
    };
    return fields.value(name, u"?"_s);
}

} // namespace

// The slots share no members: each builds the fakes, records and harness it needs, so a test can
// be run by itself. A slot ending in _data fills the table for the slot of the same name.
class TestPoll : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void displayValues_data();
    void displayValues();
    void statusReadFillsTheRecord();
    void refusalWithACodeInFront_data();
    void refusalWithACodeInFront();
    void transitionsAreLoggedOnce();
    void portThatIsNoProjectorStaysOffline_data();
    void portThatIsNoProjectorStaysOffline();
    void readingOlderThanACommandKeepsItsValue_data();
    void readingOlderThanACommandKeepsItsValue();
    void hardwareErrorIsLoggedWhenItChanges();
    void requestDuringPassJoinsIt();
    void chainReArmsAfterEachPass();
    void restartEndsTheOldChain();
    void closingEndsTheChainAndCancelResumesIt();
    void closingDuringPassSchedulesNothing();
    void disposalDuringPassIsSafe();
    void providersStartThePollWithTheStoredInterval();
    void intervalsBeyondTheTimerKeepTheChain_data();
    void intervalsBeyondTheTimerKeepTheChain();
};

void TestPoll::displayValues_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("fieldName");
    QTest::addColumn<QString>("expected");

    // The record before the read holds "old" texts, power on and shutter open.
    QTest::newRow("model name") << u"modelName"_s << u"DZ21KE"_s << u"name"_s << u"DZ21KE"_s;
    QTest::newRow("power on") << u"power"_s << u"001"_s << u"powerStatus"_s << u"on"_s;
    // Warming up counts as standby, so this reading must replace the "on" from before.
    QTest::newRow("power warming") << u"power"_s << u"002"_s << u"powerStatus"_s << u"standby"_s;
    QTest::newRow("shutter closed") << u"shutter"_s << u"1"_s << u"shutterStatus"_s << u"closed"_s;
    QTest::newRow("shutter other") << u"shutter"_s << u"0"_s << u"shutterStatus"_s << u"open"_s;
    QTest::newRow("input HD1") << u"input"_s << u"HD1"_s << u"input"_s << u"HDMI 1"_s;
    QTest::newRow("input DL1") << u"input"_s << u"DL1"_s << u"input"_s << u"DIGITAL LINK"_s;
    QTest::newRow("input DP1") << u"input"_s << u"DP1"_s << u"input"_s << u"DISPLAY PORT"_s;
    // An input code without a display name is shown as it came.
    QTest::newRow("input unknown") << u"input"_s << u"RG1"_s << u"input"_s << u"RG1"_s;
    QTest::newRow("signal") << u"signal"_s << u"NSGS1=1080/60p"_s << u"signal"_s << u"1080/60p"_s;
    QTest::newRow("signal none") << u"signal"_s << u"NSGS1=NO SIGNAL"_s << u"signal"_s << u"NO SIGNAL"_s;
    QTest::newRow("signal ER401") << u"signal"_s << u"ER401"_s << u"signal"_s << u"NO SIGNAL"_s;
    // A blank after the equals sign counts as no signal, just like the ER401 reply above.
    QTest::newRow("signal empty") << u"signal"_s << u"NSGS1= "_s << u"signal"_s << u"NO SIGNAL"_s;
    QTest::newRow("runtime") << u"runtime"_s << u"RTMS1=1234"_s << u"runtime"_s << u"1234H"_s;
    QTest::newRow("runtime ER401") << u"runtime"_s << u"ER401"_s << u"runtime"_s << u"-"_s;
    // The text before the slash loses its first two characters: "+034" becomes "34". The next rows
    // follow from that: "+0" leaves nothing before the unit, and "0" is too short and gives "-".
    QTest::newRow("temperature") << u"intakeTemp"_s << u"+034/093"_s << u"intakeTemp"_s << u"34°C"_s;
    QTest::newRow("temperature, two before slash") << u"exhaustTemp"_s << u"+0/32"_s << u"exhaustTemp"_s << u"°C"_s;
    QTest::newRow("temperature, one before slash") << u"exhaustTemp"_s << u"0/32"_s << u"exhaustTemp"_s << u"-"_s;
    QTest::newRow("temperature ER401") << u"intakeTemp"_s << u"ER401"_s << u"intakeTemp"_s << u"-"_s;
    // Without a slash there is nothing to cut at, so the reply passes through unchanged and
    // without a unit.
    QTest::newRow("temperature without slash") << u"intakeTemp"_s << u"+034"_s << u"intakeTemp"_s << u"+034"_s;
    // The last three characters are the voltage: "+00230" gives "230". Fewer than three give "-".
    QTest::newRow("voltage") << u"acVoltage"_s << u"VMOI2=+00230"_s << u"acVoltage"_s << u"230V"_s;
    QTest::newRow("voltage, three") << u"acVoltage"_s << u"VMOI2=230"_s << u"acVoltage"_s << u"230V"_s;
    QTest::newRow("voltage, two") << u"acVoltage"_s << u"VMOI2=23"_s << u"acVoltage"_s << u"-"_s;
    QTest::newRow("voltage ER401") << u"acVoltage"_s << u"ER401"_s << u"acVoltage"_s << u"-"_s;
    // An empty list after the prefix means that the projector reports no fault, which differs from
    // a reading that failed.
    QTest::newRow("no errors") << u"errors"_s << u"ERRS2="_s << u"errors"_s << u"NO ERRORS"_s;
    QTest::newRow("error code") << u"errors"_s << u"ERRS2=U12"_s << u"errors"_s << u"U12"_s;
    // Here ER401 is kept as text, while the signal, runtime, temperature and voltage rows replace
    // it.
    QTest::newRow("serial ER401 as it is") << u"serialNumber"_s << u"ER401"_s << u"serialNumber"_s << u"ER401"_s;
    // One value lost to the network keeps what the last read found.
    QTest::newRow("timed out value") << u"serialNumber"_s << u"Timeout"_s << u"serialNumber"_s << u"old"_s;
    QTest::newRow("timed out runtime") << u"runtime"_s << u"Timeout"_s << u"runtime"_s << u"77H"_s;
    QTest::newRow("timed out power") << u"power"_s << u"Timeout"_s << u"powerStatus"_s << u"on"_s;
    QTest::newRow("bad handshake value") << u"acVoltage"_s << u"Error: Invalid Handshake"_s << u"acVoltage"_s
                                         << u"230V"_s;
    // A login refused in the middle of a read tells nothing of the projector, least of all an error.
    QTest::newRow("refused model name") << u"modelName"_s << u"ERRA"_s << u"name"_s << u"old"_s;
    QTest::newRow("refused errors, code in front") << u"errors"_s << u"20ERRA"_s << u"errors"_s << u"-"_s;
    // The map has no entry for any displayed value, so the earlier temperature stays.
    QTest::newRow("missing key") << u"other"_s << u"x"_s << u"intakeTemp"_s << u"30°C"_s;
}

void TestPoll::displayValues()
{
    QFETCH(QString, key);
    QFETCH(QString, reply);
    QFETCH(QString, fieldName);
    QFETCH(QString, expected);

    // These values differ from what most replies yield, so a kept value can be told from one that
    // was overwritten.
    ProjectorNode before = testing::projectorNode(u"p"_s);
    before.name = u"old"_s;
    before.serialNumber = u"old"_s;
    before.powerStatus = PowerStatus::on;
    before.shutterStatus = ShutterStatus::open;
    before.runtime = u"77H"_s;
    before.intakeTemp = u"30°C"_s;
    before.acVoltage = u"230V"_s;

    // Only one reading is present, so every other value goes the way of a missing one.
    const core::StatusMap status { { { key, reply } } };
    // Works on plain values without a projector or a store. The connection status comes from the
    // argument and not from the readings.
    const ProjectorNode after = core::withStatusReadings(before, status, ConnectionStatus::unprotected);
    QCOMPARE(field(after, fieldName), expected);
    QCOMPARE(after.connectionStatus, ConnectionStatus::unprotected);
    QCOMPARE(after.id, before.id);
}

void TestPoll::statusReadFillsTheRecord()
{
    auto fake = simulatedFake(1);
    fake->setProtected(login, password);
    WorkspaceHarness ws;
    // The status is already connected and stays so, which is why the log must be empty at the end
    // of the test.
    ProjectorNode node = nodeFor(*fake, u"a"_s, ConnectionStatus::connected);
    node.isSelected = true;
    node.groupId = u"g"_s;
    ws->setProjectors({ node });
    run(ws.service().refreshAllStatus());

    const ProjectorNode read = ws->state().constFirst();
    QCOMPARE(read.connectionStatus, ConnectionStatus::connected);
    // A new record carries its id as its name, so any other name must have come from the
    // projector.
    QVERIFY(read.name != u"a"_s);
    QVERIFY(read.serialNumber != u"-"_s);
    QVERIFY(read.runtime.endsWith(u'H'));
    QVERIFY(read.intakeTemp.endsWith(u"°C"_s));
    QCOMPARE(read.acVoltage, u"230V"_s);
    QCOMPARE(read.errors, u"NO ERRORS"_s);
    QCOMPARE(read.input, u"HDMI 1"_s);
    // What the operator set is untouched.
    QVERIFY(read.isSelected);
    QCOMPARE(read.groupId, std::optional(u"g"_s));
    QCOMPARE(read.password, password);
    QVERIFY(ws.log().isEmpty());
    // One identity probe and eleven readings, one for each value the display table covers.
    QCOMPARE(fake->commands().size(), 12);
}

void TestPoll::refusalWithACodeInFront_data()
{
    QTest::addColumn<bool>("rightPassword");
    QTest::addColumn<ConnectionStatus>("status");
    QTest::addColumn<QStringList>("logged");
    QTest::addColumn<int>("logins"); // command lines the projector saw
    // Its firmware takes the answer in upper case only and refuses the lower case with "20ERRA".
    QTest::newRow("right password") << true << ConnectionStatus::connected << QStringList() << 2 + 11;
    QTest::newRow("wrong password") << false << ConnectionStatus::unauthorized << QStringList { u"logAuthFailed"_s }
                                    << 2;
}

void TestPoll::refusalWithACodeInFront()
{
    QFETCH(bool, rightPassword);
    QFETCH(ConnectionStatus, status);
    QFETCH(QStringList, logged);
    QFETCH(int, logins);
    auto fake = simulatedFake(1);
    // The record keeps its password in both rows; only what the projector expects differs.
    fake->setProtected(login, rightPassword ? password : u"other"_s);
    fake->setDigestCase(FakeProjector::DigestCase::upper);
    fake->setRefusal("20ERRA");
    WorkspaceHarness ws;
    ws->setProjectors({ nodeFor(*fake, u"a"_s, ConnectionStatus::connected) });

    run(ws.service().refreshAllStatus());
    const ProjectorNode read = ws->state().constFirst();
    QCOMPARE(read.connectionStatus, status);
    // The model comes from a second simulator with the same index as the fake's. After a refusal
    // the name is still the id.
    QCOMPARE(read.name, rightPassword ? testing::SimulatedProjector(1).model() : u"a"_s);
    QCOMPARE(read.errors, rightPassword ? u"NO ERRORS"_s : u"-"_s);
    QCOMPARE(ws.logKeys(), logged);
    QCOMPARE(fake->lines().size(), logins);

    // The next pass starts with what the first one learned.
    const qsizetype before = fake->lines().size();
    run(ws.service().refreshAllStatus());
    QCOMPARE(ws->state().constFirst().connectionStatus, status);
    // The upper case is remembered, so the probe succeeds at once: 1 + 11 = 12 lines. With the
    // wrong password a single refused line ends the pass.
    QCOMPARE(fake->lines().size() - before, rightPassword ? 12 : 1);
}

void TestPoll::transitionsAreLoggedOnce()
{
    auto refusing = simulatedFake();
    // The record sends the usual password, so this projector goes from connected to unauthorized
    // in the first pass, while the other comes online.
    refusing->setProtected(login, u"other password"_s);
    // Its port stays held while it is away, so that it comes back on it.
    QTcpSocket flakysPort;
    // The socket is declared before the fake that uses its port, so it is destroyed after it and
    // the port stays reserved throughout.
    QVERIFY(sim::holdPort(flakysPort, u"127.0.0.1"_s));
    auto flaky = simulatedFake(0, flakysPort.localPort());
    WorkspaceHarness ws;
    ws->setProjectors({ nodeFor(*refusing, u"r"_s, ConnectionStatus::connected),
        nodeFor(*flaky, u"f"_s, ConnectionStatus::offline) });

    run(ws.service().refreshAllStatus());
    QCOMPARE(ws->state().at(0).connectionStatus, ConnectionStatus::unauthorized);
    QCOMPARE(ws->state().at(1).connectionStatus, ConnectionStatus::unprotected);
    QCOMPARE(ws.logKeys(), QStringList({ u"logAuthFailed"_s, u"logDeviceOnline"_s }));
    QCOMPARE(ws.log().at(0).severity, core::LogSeverity::error);
    QCOMPARE(ws.log().at(1).severity, core::LogSeverity::success);
    QCOMPARE(ws.log().at(1).deviceName, std::optional(u"f"_s));

    // Empties the recorded log as well, so what is found afterwards stems from the next pass
    // alone. Both projectors are unchanged in it, and nothing may be logged.
    ws.resetCounts();
    run(ws.service().refreshAllStatus());
    QVERIFY(ws.log().isEmpty());

    // It stops answering: logged once, then only the reachability test.
    const int port = flaky->port();
    flaky->close();
    run(ws.service().refreshAllStatus());
    QCOMPARE(ws.logKeys(), QStringList({ u"logDeviceOffline"_s }));
    QCOMPARE(ws->state().at(1).connectionStatus, ConnectionStatus::offline);
    // A projector that cannot be reached is shown in standby, whatever its last power reading was.
    QCOMPARE(ws->state().at(1).powerStatus, PowerStatus::standby);
    ws.resetCounts();
    run(ws.service().refreshAllStatus());
    QVERIFY(ws.log().isEmpty());

    // Back again: answering as soon as it greeted, before its status is read.
    QVERIFY(flaky->listen(QHostAddress::LocalHost, quint16(port)));
    QList<ConnectionStatus> seen;
    QList<qsizetype> linesSeen;
    // Lines from the earlier passes are subtracted, so that the count starts with the return.
    const qsizetype linesBefore = flaky->lines().size();
    QObject::connect(&ws.store(), &core::WorkspaceNotifier::stateChanged, [&](const QStringList &ids) {
        // The other projector is part of the same pass, and its changes must not be counted here.
        if (!ids.contains(u"f"_s))
            return;
        seen << ws->state().at(1).connectionStatus;
        linesSeen << flaky->lines().size() - linesBefore;
    });
    run(ws.service().refreshAllStatus());
    // Two updates are expected: one as soon as the probe has succeeded and one when the readings
    // are in.
    QCOMPARE(seen, QList<ConnectionStatus>({ ConnectionStatus::unprotected, ConnectionStatus::unprotected }));
    QCOMPARE(linesSeen.constFirst(), 1); // the identity probe alone
    QCOMPARE(ws->state().at(1).connectionStatus, ConnectionStatus::unprotected);
    QCOMPARE(ws.logKeys(), QStringList({ u"logDeviceOnline"_s }));
}

void TestPoll::portThatIsNoProjectorStaysOffline_data()
{
    QTest::addColumn<bool>("mute");
    QTest::newRow("greets as something else") << false;
    QTest::newRow("accepts and never greets") << true;
}

void TestPoll::portThatIsNoProjectorStaysOffline()
{
    QFETCH(bool, mute);
    FakeProjector stranger;
    QVERIFY(stranger.listen());
    // The mute port can only be told by a time limit, the other by its first line. Both have to
    // end in the same state.
    if (mute)
        stranger.setSilent(true);
    else
        stranger.setGreeting("SSH-2.0-OpenSSH_9.2");
    WorkspaceHarness ws;
    ws->setProjectors({ nodeFor(stranger, u"s"_s, ConnectionStatus::offline) });
    // Every state the record takes, told to the OSC status or not.
    QList<ConnectionStatus> seen;
    QObject::connect(
        &ws.store(), &core::WorkspaceNotifier::changed, [&] { seen << ws->state().constFirst().connectionStatus; });
    // An open port is no projector until it greets: commands never wait on it, pass after pass.
    for (int pass = 0; pass < 2; ++pass)
        run(ws.service().refreshAllStatus());
    QVERIFY(!seen.contains(ConnectionStatus::connected));
    QCOMPARE(ws->state().constFirst().connectionStatus, ConnectionStatus::offline);
    QVERIFY(ws.log().isEmpty());
}

void TestPoll::readingOlderThanACommandKeepsItsValue_data()
{
    QTest::addColumn<QString>("command");
    // Picking the moment by the query seen on the wire makes the overlap repeatable, with no guess
    // about timing.
    QTest::addColumn<QString>("sentAfter"); // the status query after which the command goes; none: before the read
    QTest::addColumn<QString>("changedMeanwhile"); // sent straight to the projector between the command and the read
    QTest::addColumn<PowerStatus>("power");
    QTest::addColumn<ShutterStatus>("shutter");

    // The command goes out when the shutter query reaches the projector, so the answer under way
    // may still say open. Being older than the command, it must not undo the closed state.
    QTest::newRow("shutter closed after its reading") << u"OSH:1"_s << u"QSH"_s << QString() << PowerStatus::on
                                                      << ShutterStatus::closed;
    // The same for power, with the command sent at the input query, while the rest of the pass is
    // still running.
    QTest::newRow("standby after its reading") << u"POF"_s << u"QIN"_s << QString() << PowerStatus::standby
                                               << ShutterStatus::open;
    // A reading asked for after the command shows what the projector did since.
    QTest::newRow("a later reading wins") << u"OSH:1"_s << QString() << u"OSH:0"_s << PowerStatus::on
                                          << ShutterStatus::open;
}

void TestPoll::readingOlderThanACommandKeepsItsValue()
{
    QFETCH(QString, command);
    QFETCH(QString, sentAfter);
    QFETCH(QString, changedMeanwhile);
    QFETCH(PowerStatus, power);
    QFETCH(ShutterStatus, shutter);
    auto fake = std::make_unique<FakeProjector>();
    QVERIFY(fake->listen());
    testing::SimulatedProjector simulated;
    // Switched on first, so that POF is a real change and the shutter rows can expect the power to
    // be on.
    simulated.reply(u"PON"_s);
    fake->setResponder([&simulated](const QString &c) { return simulated.reply(c); });
    // The delay keeps a query unanswered long enough for the command to fall in the middle of the
    // pass.
    fake->setDelay(FakeProjector::Step::reply, 20ms);
    WorkspaceHarness ws;
    ws->setProjectors({ nodeFor(*fake, u"a"_s, ConnectionStatus::unprotected) });

    // Holds the command's task while the pass runs, and also tells whether the command was sent at
    // all.
    std::optional<QCoro::Task<void>> sending;
    if (sentAfter.isEmpty()) {
        run(ws.service().sendToAll(command));
        // A link of its own bypasses the service, which therefore does not know that the shutter
        // was opened again. Only a fresh reading can show it.
        const core::ProjectorLink link(testing::quickLinkTimeouts());
        QVERIFY(QCoro::waitFor(link.sendCommand(fake->ip(), fake->port(), login, password, changedMeanwhile)));
    } else {
        // The line as it arrives: "00" and the command.
        connect(fake.get(), &FakeProjector::lineReceived, this, [&](const QByteArray &line) {
            // For the line "00QSH", mid(2) gives "QSH". The command goes out once only: the
            // optional still has a value after its task was moved out below, so the same query in
            // the second pass does not send it again.
            if (!sending && line.mid(2) == sentAfter.toLatin1())
                sending = ws.service().sendToAll(command);
        });
    }
    run(ws.service().refreshAllStatus());
    // Guards against a row that passes without its overlap, for example because the query named in
    // it was not seen.
    QVERIFY(!sentAfter.isEmpty() == sending.has_value());
    // The command must have finished before the record is compared, since it may outlast the pass.
    if (sending)
        run(std::move(*sending));
    QCOMPARE(ws->state().constFirst().powerStatus, power);
    QCOMPARE(ws->state().constFirst().shutterStatus, shutter);

    // The next reading is newer than every command: it shows the projector as it is.
    run(ws.service().refreshAllStatus());
    // The simulator's own state is compared first, then the row's values, so record, projector and
    // table must all agree.
    QCOMPARE(ws->state().constFirst().powerStatus, simulated.isPowerOn() ? PowerStatus::on : PowerStatus::standby);
    QCOMPARE(ws->state().constFirst().shutterStatus,
        simulated.isShutterClosed() ? ShutterStatus::closed : ShutterStatus::open);
    QCOMPARE(ws->state().constFirst().powerStatus, power);
    QCOMPARE(ws->state().constFirst().shutterStatus, shutter);
}

void TestPoll::hardwareErrorIsLoggedWhenItChanges()
{
    auto fake = simulatedFake();
    QByteArray errors = "00ERRS2=U12";
    // A fixed answer for this one query; its leading "00" is part of the reply line and not of the
    // error text.
    fake->setReply(u"QVX:ERRS2"_s, errors);
    WorkspaceHarness ws;
    ws->setProjectors({ nodeFor(*fake, u"a"_s, ConnectionStatus::unprotected) });
    // Two passes find the same code U12, and only the first may log it.
    run(ws.service().refreshAllStatus());
    run(ws.service().refreshAllStatus());
    QCOMPARE(ws.logKeys(), QStringList({ u"logHardwareError"_s }));
    QCOMPARE(ws.log().constFirst().type, core::LogEventType::hardware);
    QCOMPARE(ws.log().constFirst().message.params.value(u"error"_s, QString()).text(), u"U12"_s);

    // The error clears: the record changes to "NO ERRORS", but the log still has its single entry,
    // so a recovery is not logged.
    fake->setReply(u"QVX:ERRS2"_s, "00ERRS2=");
    run(ws.service().refreshAllStatus());
    QCOMPARE(ws.log().size(), 1);
    QCOMPARE(ws->state().constFirst().errors, u"NO ERRORS"_s);
}

void TestPoll::requestDuringPassJoinsIt()
{
    auto fake = simulatedFake();
    // Slow replies keep the first pass running while the second request comes in.
    fake->setDelay(FakeProjector::Step::reply, 20ms);
    WorkspaceHarness ws;
    ws->setProjectors({ nodeFor(*fake, u"a"_s, ConnectionStatus::unprotected) });
    // The task starts at the call and runs up to its first wait, so isPolling() is true before any
    // event loop has run.
    auto first = ws.service().refreshAllStatus();
    QVERIFY(ws.service().isPolling());
    auto second = ws.service().refreshAllStatus();
    // Only the second request is waited for. That the first is then finished too shows that both
    // ended with the same pass.
    run(std::move(second));
    QVERIFY(first.isReady());
    QVERIFY(!ws.service().isPolling());
    // Each command has its own connection, so one pass makes 12; two separate passes would have
    // made 24.
    QCOMPARE(fake->connectionCount(), 12);
}

void TestPoll::chainReArmsAfterEachPass()
{
    auto fake = simulatedFake();
    WorkspaceHarness ws(quickPoll(), 2);
    ws->setProjectors({ nodeFor(*fake, u"a"_s, ConnectionStatus::unprotected) });
    // Every tick reads the projector (12 connections) and then tells the watchers.
    QTRY_VERIFY_WITH_TIMEOUT(ws.stateChanges() >= 6, 10000);
    // Three passes of 12 connections. A tick changes the state twice, with the readings and at its
    // end, so six changes stand for three ticks.
    QVERIFY(fake->connectionCount() >= 36);
    QCOMPARE(ws.service().pollIntervalSeconds(), 2);
}

void TestPoll::restartEndsTheOldChain()
{
    auto fake = simulatedFake();
    fake->setDelay(FakeProjector::Step::reply, 30ms);
    WorkspaceHarness ws(quickPoll(), 1);
    ws->setProjectors({ nodeFor(*fake, u"a"_s, ConnectionStatus::unprotected) });
    // The first accepted connection shows that a tick is in the middle of its pass, which is when
    // the restart has to happen.
    QSignalSpy accepted(fake.get(), &FakeProjector::connectionAccepted);
    QVERIFY(accepted.wait(5000));
    QVERIFY(ws.service().isPolling());

    // The running tick finishes its pass but arms nothing; the new chain waits 1000 x 20 ms.
    ws.service().restartPolling(1000);
    QTRY_VERIFY_WITH_TIMEOUT(!ws.service().isPolling(), 10000);
    // Counted only after the pass has ended, because its remaining connections are legitimate.
    const int connections = fake->connectionCount();
    // The old interval was 20 ms, so a tick left over from the old chain would show up well within
    // 500 ms. The new chain is not due for 20 s.
    QVERIFY(!accepted.wait(500));
    QCOMPARE(fake->connectionCount(), connections);
    QCOMPARE(ws.service().pollIntervalSeconds(), 1000);
}

void TestPoll::closingEndsTheChainAndCancelResumesIt()
{
    auto fake = simulatedFake();
    WorkspaceHarness ws(quickPoll(), 2);
    ws->setProjectors({ nodeFor(*fake, u"a"_s, ConnectionStatus::unprotected) });
    // Set before the event loop runs for the first time, so no tick can have started yet. The 300
    // ms below would have room for several pauses of 40 ms.
    ws.appClosing.set(true);
    QSignalSpy accepted(fake.get(), &FakeProjector::connectionAccepted);
    QVERIFY(!accepted.wait(300));
    QCOMPARE(ws.stateChanges(), 0);

    // The operator cancelled the close: the window stays, and so do its status updates.
    ws.appClosing.set(false);
    QVERIFY(accepted.wait(5000));
    // Four changes are two ticks, so the chain arms itself again and does not stop after one pass.
    QTRY_VERIFY_WITH_TIMEOUT(ws.stateChanges() >= 4, 10000);
}

void TestPoll::closingDuringPassSchedulesNothing()
{
    auto fake = simulatedFake();
    fake->setDelay(FakeProjector::Step::reply, 30ms);
    WorkspaceHarness ws(quickPoll(), 1);
    ws->setProjectors({ nodeFor(*fake, u"a"_s, ConnectionStatus::unprotected) });
    QSignalSpy accepted(fake.get(), &FakeProjector::connectionAccepted);
    QVERIFY(accepted.wait(5000));
    // Closing leaves the running pass to finish, which is why the test waits for isPolling() to
    // turn false.
    ws.appClosing.set(true);
    QTRY_VERIFY_WITH_TIMEOUT(!ws.service().isPolling(), 10000);
    // Both counts are taken after the pass, so any later rise would come from a new tick. With an
    // interval of 20 ms one would fall within the 300 ms.
    const int changes = ws.stateChanges();
    const int connections = fake->connectionCount();
    QVERIFY(!accepted.wait(300));
    QCOMPARE(fake->connectionCount(), connections);
    // The pass's own updates were told, the end of the pass was not.
    QCOMPARE(ws.stateChanges(), changes);

    // Taking the closing back must arm the chain again, even though it ended from within a pass.
    ws.appClosing.set(false);
    QVERIFY(accepted.wait(5000));
}

void TestPoll::disposalDuringPassIsSafe()
{
    auto fake = simulatedFake();
    fake->setDelay(FakeProjector::Step::reply, 30ms);
    WorkspaceHarness ws;
    ws->setProjectors({ nodeFor(*fake, u"a"_s, ConnectionStatus::unprotected) });
    // The task is kept, because it must still be possible to wait for it after the service is
    // gone.
    auto pass = ws.service().refreshAllStatus();
    // It is early enough to attach the spy after the start: the fake accepts connections from the
    // event loop, which first runs in wait().
    QSignalSpy accepted(fake.get(), &FakeProjector::connectionAccepted);
    QVERIFY(accepted.wait(5000));
    ws.dispose();
    // The exchange in flight ended with the service, before its time limits, and its failure
    // was not taken for the projector's answer.
    QVERIFY(pass.isReady());
    // An aborted exchange looks like a projector that does not answer, yet it must not be logged
    // as one going offline.
    QVERIFY(ws.log().isEmpty());
    // The waiter is released although the store is gone.
    run(std::move(pass));
    // The fake learns of the closed sockets through its event loop, hence the retry.
    QTRY_COMPARE(fake->openConnectionCount(), 0);
    // Fewer than the 12 connections of a full pass show that the rest of it was dropped.
    QVERIFY(fake->connectionCount() < 12);
}

void TestPoll::providersStartThePollWithTheStoredInterval()
{
    testing::TemporaryFolders folders;
    // Must be written before Providers is created, since the first interval is taken from the
    // stored settings.
    core::saveAppSettings(folders.folders(), core::AppSettings {}.withPollingIntervalSeconds(7));
    core::Environment environment;
    environment.folders = folders.folders();
    environment.workspaceTimings = quickPoll();
    core::Providers providers(environment);
    core::ProjectorService &workspace = providers.projectorService();
    QCOMPARE(workspace.pollIntervalSeconds(), 7);
    // Repeated calls have to return the same service, and its store has to be the one the rest of
    // the app gets; otherwise the poll would update records that nobody shows.
    QCOMPARE(&providers.projectorService(), &workspace);
    QCOMPARE(&providers.workspaceProvider(), &workspace.store());

    // A later settings change does not reach the running chain by itself.
    providers.appSettingsProvider().setPollingIntervalSeconds(9);
    QCOMPARE(workspace.pollIntervalSeconds(), 7);

    auto fake = simulatedFake();
    workspace.store().setProjectors({ nodeFor(*fake, u"a"_s, ConnectionStatus::offline) });
    run(workspace.refreshAllStatus());
    // The projector goes from offline to online, and the entry must arrive in the event log that
    // the providers hand out.
    QCOMPARE(providers.eventLogProvider().state().size(), 1);
    QCOMPARE(providers.eventLogProvider().state().constFirst().message.key, u"logDeviceOnline"_s);
}

void TestPoll::intervalsBeyondTheTimerKeepTheChain_data()
{
    // A 64-bit column, because the last row does not fit an int.
    QTest::addColumn<qint64>("stored");
    QTest::addColumn<int>("effective");
    // The timer counts milliseconds in an int: 2,147,483 s are 2,147,483,000 ms, just below the
    // limit of 2,147,483,647, and one second more would exceed it.
    constexpr int longest = core::maxPollingIntervalSeconds; // 2,147,483 s, almost 25 days
    QTest::newRow("longest the timer holds") << qint64(longest) << longest;
    QTest::newRow("one second more") << qint64(longest) + 1 << longest;
    QTest::newRow("largest int") << qint64(std::numeric_limits<int>::max()) << longest;
    // 2 to the power of 40 has only zeros in its lower 32 bits, so cutting it down to an int would
    // give 0. It has to be limited before it is narrowed.
    QTest::newRow("beyond int") << (qint64(1) << 40) << longest;
}

void TestPoll::intervalsBeyondTheTimerKeepTheChain()
{
    QFETCH(qint64, stored);
    QFETCH(int, effective);
    testing::TemporaryFolders folders;
    // Opening a file for writing does not create its folder.
    QDir().mkpath(folders.folders().user);
    QFile file(core::appSettingsFilePath(folders.folders()));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Written as raw JSON so that the reading of the settings meets the number exactly as stored,
    // before anything has limited it.
    file.write(R"({"pollingIntervalSeconds":)" + QByteArray::number(stored) + '}');
    // Closing flushes the text to disk before the providers read it.
    file.close();
    core::Environment environment;
    environment.folders = folders.folders(); // real one-second poll seconds
    core::Providers providers(environment);

    QCOMPARE(providers.appSettingsProvider().state().pollingIntervalSeconds, effective);
    core::ProjectorService &workspace = providers.projectorService();
    QCOMPARE(workspace.pollIntervalSeconds(), effective);
    // The interval alone proves little: an overflowing one could be reported correctly and still
    // leave no timer running.
    QVERIFY(workspace.isPollScheduled());
    // What the settings dialog hands over takes the same way.
    workspace.restartPolling(std::numeric_limits<int>::max());
    QCOMPARE(workspace.pollIntervalSeconds(), effective);
    QVERIFY(workspace.isPollScheduled());
}

// Runs with a QCoreApplication: sockets and timers need its event loop, but no display is needed.
QTEST_GUILESS_MAIN(TestPoll)
#include "tst_poll.moc"
