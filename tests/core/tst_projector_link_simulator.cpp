// The projector simulator program, driven through ProjectorLink as the application drives it.
#include "core/projector_link.h"
#include "tests/support/own_network.h"
#include "tests/support/temporary_folders.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using core::ProbeResult;

namespace {

const QString login = u"admin"_s;
const QString password = u"projector-pass"_s;
// Used by the shared link and by the upper-case digest test. slowAndMuteProjectors builds its own
// set, which differs only in the second value.
constexpr core::ntcontrol::Timeouts patient { 3000ms, 3000ms, 3000ms, 1500ms };

// One projector as the simulator announces it on standard output, in the form "ip:port model
// mode". Tests take the port from here because start() passes port 0 and cannot know it
// beforehand.
struct Projector {
    QString ip;
    int port = 0;
    QString model;
    QString mode;
};

} // namespace

class TestProjectorLinkSimulator : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void identifiesAndReadsStatus();
    void stateFollowsCommands_data();
    void stateFollowsCommands();
    void wrongPasswordIsUnauthorized();
    void offlineProjectorRefuses();

    void upperCaseDigestIsAccepted();
    void slowAndMuteProjectors();
    void badDelayIsRefused_data();
    void badDelayIsRefused();

private:
    // The caller owns the process and must keep it alive as long as it talks to the projectors. An
    // empty list means the start failed, so callers check the size before they index.
    static QList<Projector> start(QProcess &simulator, const QStringList &options);
    QString query(const Projector &projector, const QString &command, const QString &pass = password);

    // Shared by the tests that need no special options. State set by a command stays in this
    // process, so later tests see it.
    QProcess m_simulator;
    QList<Projector> m_projectors;
    core::ProjectorLink m_link { patient };
};

QList<Projector> TestProjectorLinkSimulator::start(QProcess &simulator, const QStringList &options)
{
    const QString program = QDir(testing::binaryDir()).filePath(u"tools/projector_sim/kestrava-projector-sim"_s);
    if (!QFileInfo::exists(program))
        qFatal("no simulator at %s", qPrintable(program));
    // A loopback /24 of its own, so that parallel runs never share an address.
    static int simulators = 0;
    // The counter goes up before use, so the first simulator of a run gets 1, the next 2, and no
    // two calls ask for the same address.
    const QString first = testing::OwnNetwork::get().address(10, ++simulators);
    simulator.start(program,
        QStringList {
            u"--first"_s, first, u"--port"_s, u"0"_s, u"--protected"_s, u"--login"_s, login, u"--password"_s, password }
            + options);
    if (!simulator.waitForStarted())
        return {};

    // Output can arrive in pieces, even with "ready" cut in two, so it is collected and the whole
    // buffer is searched each time. The 60 seconds apply to each wait for more output, not to the
    // start as a whole.
    QByteArray output;
    QSignalSpy outputSpy(&simulator, &QProcess::readyReadStandardOutput);
    while (!output.contains("ready\n")) {
        if (!outputSpy.wait(60000)) {
            qWarning("%s", simulator.readAllStandardError().constData());
            return {};
        }
        output += simulator.readAllStandardOutput();
    }
    QList<Projector> projectors;
    for (const QByteArray &line : output.split('\n')) {
        const auto fields = QString::fromLatin1(line).split(u' ');
        // Drops the "ready" line and the empty piece after the last newline, which have one field
        // each. A model or mode with a space in it would give more than three fields and be
        // dropped too.
        if (fields.size() != 3)
            continue;
        const auto endpoint = fields.at(0).split(u':');
        projectors.append({ endpoint.at(0), endpoint.at(1).toInt(), fields.at(1), fields.at(2) });
    }
    return projectors;
}

void TestProjectorLinkSimulator::initTestCase()
{
    // The tests rely on this layout: index 0 answers and takes commands, index 1 is offline, index
    // 2 answers and is only read. If a check here fails, Qt Test runs none of the test functions,
    // so their fixed indexes are not reached.
    m_projectors = start(m_simulator, { u"--count"_s, u"3"_s, u"--offline"_s, u"50%"_s });
    QCOMPARE(m_projectors.size(), 3);
    QCOMPARE(m_projectors.at(0).mode, u"protected"_s);
    QCOMPARE(m_projectors.at(1).mode, u"offline"_s);
}

void TestProjectorLinkSimulator::cleanupTestCase()
{
    m_simulator.kill();
    m_simulator.waitForFinished();
}

QString TestProjectorLinkSimulator::query(const Projector &projector, const QString &command, const QString &pass)
{
    // waitFor runs an event loop until the coroutine ends, which keeps the tests sequential. The
    // reply comes back as text, error replies such as ERRA included.
    return QCoro::waitFor(m_link.sendRaw(projector.ip, projector.port, login, pass, command));
}

void TestProjectorLinkSimulator::identifiesAndReadsStatus()
{
    const Projector &projector = m_projectors.at(2);
    // The enum values are cast to int so that a failed comparison prints both numbers.
    QCOMPARE(
        int(QCoro::waitFor(m_link.probe(projector.ip, projector.port, login, password))), int(ProbeResult::online));
    const auto status = QCoro::waitFor(m_link.queryStatus(projector.ip, projector.port, login, password));
    QVERIFY(status);
    QCOMPARE(status->entries.size(), qsizetype(core::ntcontrol::statusQueries.size()));
    QCOMPARE(status->value(u"modelName"), projector.model);
    QCOMPARE(status->value(u"errors"), u"NO ERRORS"_s);
    // A query that timed out or was refused can still leave an entry, so the count above is not
    // enough and each value is checked as well.
    for (const auto &[key, value] : status->entries) {
        QVERIFY2(value != core::ntcontrol::timeoutText && !value.startsWith(u"ER"_s), qPrintable(key + value));
    }
}

void TestProjectorLinkSimulator::stateFollowsCommands_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("expected");

    // Power and shutter are switched both ways, so a simulator that gave one fixed reply would
    // fail one row of each pair. In a full run the rows from here on follow in order, and those
    // after "standby" are answered with the power at 000.
    QTest::newRow("power on") << u"PON"_s << u"QPW"_s << u"001"_s;
    QTest::newRow("standby") << u"POF"_s << u"QPW"_s << u"000"_s;
    QTest::newRow("shutter closed") << u"OSH:1"_s << u"QSH"_s << u"1"_s;
    QTest::newRow("shutter open") << u"OSH:0"_s << u"QSH"_s << u"0"_s;
    QTest::newRow("input") << u"IIS:SD2"_s << u"QIN"_s << u"SD2"_s;
    // Here the query carries a parameter and the reply repeats its name before the value, while
    // the other rows expect the bare value.
    QTest::newRow("light output") << u"VXX:LOPI2=+00750"_s << u"QVX:LOPI2"_s << u"LOPI2=+00750"_s;
    QTest::newRow("colour gain") << u"VHR:200"_s << u"QHR"_s << u"200"_s;
    QTest::newRow("colour temperature") << u"OTE:6500"_s << u"QTE"_s << u"6500"_s;
}

void TestProjectorLinkSimulator::stateFollowsCommands()
{
    QFETCH(QString, command);
    QFETCH(QString, query);
    QFETCH(QString, expected);
    const Projector &projector = m_projectors.at(0);

    QVERIFY(QCoro::waitFor(m_link.sendCommand(projector.ip, projector.port, login, password, command)));
    // QFETCH declared a local string named query that hides the method, hence the explicit this.
    QCOMPARE(this->query(projector, query), expected);
}

void TestProjectorLinkSimulator::wrongPasswordIsUnauthorized()
{
    const Projector &projector = m_projectors.at(0);
    // The same refusal seen at two levels: probe turns it into a result, while sendRaw hands over
    // the projector's own error text.
    QCOMPARE(int(QCoro::waitFor(m_link.probe(projector.ip, projector.port, login, u"guess"_s))),
        int(ProbeResult::unauthorized));
    QCOMPARE(query(projector, u"PON"_s, u"guess"_s), u"ERRA"_s);
}

void TestProjectorLinkSimulator::offlineProjectorRefuses()
{
    const Projector &offline = m_projectors.at(1);
    const Projector &online = m_projectors.at(0);
    // Shows first that this port does answer on another address, so the refusal below comes from
    // the address and not from a wrong port.
    QVERIFY(QCoro::waitFor(m_link.isReachable(online.ip, online.port)));
    // Nothing listens on the offline projector's address, whatever the port.
    QVERIFY(!QCoro::waitFor(m_link.isReachable(offline.ip, online.port)));
}

void TestProjectorLinkSimulator::upperCaseDigestIsAccepted()
{
    QProcess simulator;
    const auto projectors = start(simulator, { u"--count"_s, u"1"_s, u"--upper-case-digest"_s });
    QCOMPARE(projectors.size(), 1);
    const Projector &projector = projectors.at(0);
    // This link is given a digest case memory, unlike m_link, and all three requests below go
    // through it.
    const core::ProjectorLink link(patient, std::make_shared<core::ntcontrol::DigestCaseMemory>());

    QCOMPARE(int(QCoro::waitFor(link.probe(projector.ip, projector.port, login, password))), int(ProbeResult::online));
    QVERIFY(QCoro::waitFor(link.sendCommand(projector.ip, projector.port, login, password, u"PON"_s)));
    // A wrong password must still fail after the right one has worked, so accepting upper case
    // does not loosen the password check.
    QCOMPARE(QCoro::waitFor(link.sendRaw(projector.ip, projector.port, login, u"guess"_s, u"QPW"_s)), u"ERRA"_s);
    // A failed check returns before this point; the QProcess destructor then ends the simulator.
    simulator.kill();
    simulator.waitForFinished();
}

void TestProjectorLinkSimulator::slowAndMuteProjectors()
{
    QProcess simulator;
    const auto projectors = start(simulator, { u"--count"_s, u"2"_s, u"--mute"_s, u"50%"_s, u"--delay"_s, u"150-200"_s });
    QCOMPARE(projectors.size(), 2);
    QCOMPARE(projectors.at(0).mode, u"protected"_s);
    QCOMPARE(projectors.at(1).mode, u"mute"_s);
    const core::ProjectorLink link({ 3000ms, 1000ms, 3000ms, 1500ms });

    // A mute projector takes the connection and never says a word.
    const Projector &mute = projectors.at(1);
    QVERIFY(QCoro::waitFor(link.isReachable(mute.ip, mute.port)));
    // Reachability needs only the connection, which a mute projector accepts, but probe needs a
    // reply and so reports the same projector as offline.
    QCOMPARE(int(QCoro::waitFor(link.probe(mute.ip, mute.port, login, password))), int(ProbeResult::offline));

    // Every exchange of a slow one takes at least the least time asked for.
    const Projector &slow = projectors.at(0);
    // The delay is a range, so one quick pass would prove little; three rounds are timed
    // separately. Only the lower bound of 150 ms is checked, since a busy machine can stretch any
    // exchange past 200.
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer exchange;
        exchange.start();
        QCOMPARE(int(QCoro::waitFor(link.probe(slow.ip, slow.port, login, password))), int(ProbeResult::online));
        QVERIFY2(exchange.elapsed() >= 150, qPrintable(QString::number(exchange.elapsed())));
    }
    simulator.kill();
    simulator.waitForFinished();
}

void TestProjectorLinkSimulator::badDelayIsRefused_data()
{
    QTest::addColumn<QString>("delay");
    QTest::newRow("bounds the wrong way round") << u"150-20"_s;
    QTest::newRow("not a number") << u"slow"_s;
    QTest::newRow("three bounds") << u"1-2-3"_s;
    // Delays are in milliseconds, so 70000 is 70 seconds, over the limit of 60000.
    QTest::newRow("beyond a minute") << u"70000"_s;
}

void TestProjectorLinkSimulator::badDelayIsRefused()
{
    QFETCH(QString, delay);
    QProcess simulator;
    // Started directly, because start() would wait for a "ready" line that a refused option never
    // produces.
    simulator.start(QDir(testing::binaryDir()).filePath(u"tools/projector_sim/kestrava-projector-sim"_s),
        { u"--port"_s, u"0"_s, u"--delay"_s, delay });
    QVERIFY(simulator.waitForFinished(10000));
    // The exit code alone could come from another bad argument, so the error text must also name
    // the option.
    QCOMPARE(simulator.exitCode(), 2);
    QVERIFY(simulator.readAllStandardError().contains("--delay"));
}

// The guiless main provides the event loop that sockets and processes need without requiring a
// display.
QTEST_GUILESS_MAIN(TestProjectorLinkSimulator)
#include "tst_projector_link_simulator.moc"
