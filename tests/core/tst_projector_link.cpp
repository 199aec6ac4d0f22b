/*
 * Runs the Qt Test cases for core::ProjectorLink over TCP, mostly against a FakeProjector whose
 * greeting, replies, delays and resets each test scripts. A row first configures the fake, then
 * starts one or more coroutine tasks on a link and blocks on them with QCoro::waitFor. It then
 * compares the result with what is expected and, where the traffic matters, with the lines,
 * commands and connection counts the fake recorded. The order counts: the fake must be configured
 * before the link connects to it. The later tests give several links one DigestCaseMemory to check
 * the shared letter case and the turns taken at a projector, and cancel exchanges under way.
 */
#include "core/projector_link.h"
#include "sim/held_port.h"
#include "sim/projector/fake_projector.h"
#include "sim/projector/simulated_projector.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using core::NtcontrolReply;
using core::ProbeResult;
using testing::FakeProjector;

namespace {

// The digests written out in the tables below belong to these two values. Changing either one
// means working those digests out again.
const QString login = u"admin"_s;
const QString password = u"secret"_s;

// Short enough that failure cases are quick, long enough for a loaded machine to answer.
constexpr core::ntcontrol::Timeouts quick { 3000ms, 400ms, 400ms, 400ms };

// Names a way for the peer to misbehave, so that a data table can carry it as a column.
// applyBehaviour() turns the value into a setting of the fake.
enum class Behaviour {
    normal,
    silent,
    closeAfterGreeting,
    endlessData,
    lateGreeting,
    lateReply,
};

} // namespace

// QTest::addColumn() and QFETCH pass values through the meta-type system, so the enum types used
// as columns are declared to it. The macro must stand at global scope, which is why it follows the
// unnamed namespace.
Q_DECLARE_METATYPE(Behaviour)
Q_DECLARE_METATYPE(testing::FakeProjector::Reset)
Q_DECLARE_METATYPE(testing::FakeProjector::DigestCase)

class TestProjectorLink : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    // Qt Test pairs a slot with the slot of the same name plus _data and runs it once for each row
    // added there. Renaming one of a pair without the other breaks the link between them.
    void wireAndReply_data();
    void wireAndReply();
    void badGreetingSendsNothing_data();
    void badGreetingSendsNothing();
    void failuresEndAsTimeout_data();
    void failuresEndAsTimeout();
    void closeAfterGreetingWaitsForTheReply();
    void replyInTheGreetingSegmentIsTaken();
    void connectTimeout();
    void nonAsciiChunkIsDroppedAndReadingGoesOn();
    void unsendableCommandIsNotSent_data();
    void unsendableCommandIsNotSent();
    void lineWithoutEndStopsAtTheCap_data();
    void lineWithoutEndStopsAtTheCap();
    void connectionIsClosedOnEveryPath_data();
    void connectionIsClosedOnEveryPath();
    void refusedFailsAtOnce();
    void resetFailsAtOnce_data();
    void resetFailsAtOnce();
    void derivedOperations_data();
    void derivedOperations();
    void probeClassifies_data();
    void probeClassifies();
    void credentials_data();
    void credentials();
    void answerCaseIsLearnedPerProjector_data();
    void answerCaseIsLearnedPerProjector();
    void wrongPasswordCostsTheSecondCaseOnce();
    void queryStatus_data();
    void queryStatus();
    void isReachable_data();
    void isReachable();
    void exchangesInFlightKeepTheirReplies();
    void operationOutlivesItsLink();
    void cancelledExchangesEndAtOnce();
    void cancelReachesEveryExchangeLeft_data();
    void cancelReachesEveryExchangeLeft();

    void sharedLinksTakeTurnsAtAProjector_data();
    void sharedLinksTakeTurnsAtAProjector();
    void turnsAreKeptPerProjector();
    void cancelEndsOnlyTheOwnersWaits();
    void dueCommandIsAskedWhenItsTurnComes();

private:
    NtcontrolReply exchange(const QString &command, const core::ntcontrol::Timeouts &timeouts = quick);
    void applyBehaviour(Behaviour behaviour);

    // Replaced for every test function and every data row, so counts and recorded lines start from
    // nothing each time.
    std::unique_ptr<FakeProjector> m_fake;
};

// Qt Test calls this before each row as well as before each test without a table. If listen()
// fails, the QVERIFY fails here and the test function is not run.
void TestProjectorLink::init()
{
    m_fake = std::make_unique<FakeProjector>();
    QVERIFY(m_fake->listen());
}

// Also runs after a failed test, so a row that stopped halfway leaves no fake behind for the next
// one.
void TestProjectorLink::cleanup()
{
    m_fake.reset();
}

// Runs one exchange to its end on a link of its own. That link gets no DigestCaseMemory, so two
// calls in one test share nothing on the client's side. Tests that need sharing, cancelling or
// several exchanges at once build their links themselves.
NtcontrolReply TestProjectorLink::exchange(const QString &command, const core::ntcontrol::Timeouts &timeouts)
{
    const core::ProjectorLink link(timeouts);
    return QCoro::waitFor(link.exchange(m_fake->ip(), m_fake->port(), login, password, command));
}

void TestProjectorLink::applyBehaviour(Behaviour behaviour)
{
    switch (behaviour) {
    case Behaviour::normal:
        break;
    case Behaviour::silent:
        m_fake->setSilent(true);
        break;
    case Behaviour::closeAfterGreeting:
        m_fake->setCloseAfterGreeting(true);
        break;
    case Behaviour::endlessData:
        m_fake->setEndlessData(true);
        break;
    case Behaviour::lateGreeting:
        // Twice the wait in quick: the greeting comes after 800 ms while the client gives up after
        // 400 ms. The case therefore works only with quick; with longer waits the exchange would
        // get its greeting.
        m_fake->setDelay(FakeProjector::Step::greeting, 2 * quick.greeting);
        break;
    case Behaviour::lateReply:
        m_fake->setDelay(FakeProjector::Step::reply, 2 * quick.reply);
        break;
    }
}

// In each row sentLine is the exact line the fake must receive: the digest, if there is one, then
// 00 and the command. protectedMode is judged apart from the digest, so a row can expect true and
// still send no digest.
void TestProjectorLink::wireAndReply_data()
{
    QTest::addColumn<QByteArray>("greeting"); // empty: the fake's own
    QTest::addColumn<QByteArray>("challenge"); // set: protected with this challenge
    QTest::addColumn<QByteArray>("replyLine");
    QTest::addColumn<QByteArray>("sentLine");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("protectedMode");

    QTest::newRow("unprotected") << QByteArray() << QByteArray() << QByteArray("00001") << QByteArray("00QPW")
                                 << u"001"_s << false;
    // The prefix is cut only when something follows it: 00001 becomes 001, but a bare 00 stays 00
    // and does not turn into an empty reply.
    QTest::newRow("reply exactly 00") << QByteArray() << QByteArray() << QByteArray("00") << QByteArray("00QPW")
                                      << u"00"_s << false;
    // Blanks go first and the prefix second. In the other order the leading blanks would hide the
    // 00 and the reply would stay 00ER401.
    QTest::newRow("blanks around 00ER401")
        << QByteArray() << QByteArray() << QByteArray("  00ER401 \t") << QByteArray("00QPW") << u"ER401"_s << false;
    QTest::newRow("reply without prefix")
        << QByteArray() << QByteArray() << QByteArray("ERRA") << QByteArray("00QPW") << u"ERRA"_s << false;
    // Four zeros leave two. Cutting the prefix again and again would eat into data that itself
    // begins with 00.
    QTest::newRow("prefix dropped once") << QByteArray() << QByteArray() << QByteArray("0000") << QByteArray("00QPW")
                                         << u"00"_s << false;
    QTest::newRow("protected") << QByteArray() << QByteArray("1a2b3c4d") << QByteArray("00001")
                               << QByteArray("656a3893af3b0aab98d2610ce4b8163e00QPW") << u"001"_s << true;
    // Capital letters in the challenge must go into the digest as received; folding their case
    // first would give a different digest.
    QTest::newRow("challenge case kept") << QByteArray() << QByteArray("ABCDEF12") << QByteArray("00001")
                                         << QByteArray("06d31dc06c0fbc7530f552f85bb32fd000QPW") << u"001"_s << true;
    // More than eight digits still make a valid challenge. The greeting is set by hand here and
    // setProtected() is not called, so the digest is checked by the comparison of the sent line.
    QTest::newRow("first eight digits") << QByteArray("NTCONTROL 1 0123456789abcdef") << QByteArray()
                                        << QByteArray("00001") << QByteArray("2138099c23483e0c93990438236a9d4600QPW")
                                        << u"001"_s << true;
    // Mode 1 without a usable challenge: the connection is reported as protected, yet the command
    // goes out with no digest in front. The next row shows that seven digits are still too few.
    QTest::newRow("protected without digits") << QByteArray("NTCONTROL 1 zz") << QByteArray() << QByteArray("00001")
                                              << QByteArray("00QPW") << u"001"_s << true;
    QTest::newRow("protected, seven digits") << QByteArray("NTCONTROL 1 1a2b3c4") << QByteArray() << QByteArray("00001")
                                             << QByteArray("00QPW") << u"001"_s << true;
    // The mode is recognised by a 1 between two spaces. With tabs in their place the greeting
    // counts as unprotected, and the digits that follow are not used either.
    QTest::newRow("tabs are not the mode") << QByteArray("NTCONTROL\t1\t1a2b3c4d") << QByteArray()
                                           << QByteArray("00001") << QByteArray("00QPW") << u"001"_s << false;
    // The challenge is looked for in the whole greeting, not just at its start. The first protocol
    // word is followed by 0, the second by 1 and the digits, so the digest is the one for
    // 1a2b3c4d.
    QTest::newRow("challenge at a later protocol word")
        << QByteArray("NTCONTROL 0 NTCONTROL 1 1a2b3c4d") << QByteArray() << QByteArray("00001")
        << QByteArray("656a3893af3b0aab98d2610ce4b8163e00QPW") << u"001"_s << true;
    // Two separate searches meet in this row. The challenge is found although a tab and a vertical
    // tab surround its 1, while the protected mode comes from the later 1 between spaces. Without
    // that later 1 this would be the tab row above.
    QTest::newRow("any blank around the challenge's mode")
        << QByteArray("NTCONTROL\t1\v1a2b3c4d 1 x") << QByteArray() << QByteArray("00001")
        << QByteArray("656a3893af3b0aab98d2610ce4b8163e00QPW") << u"001"_s << true;
    // A 1 between spaces anywhere in the greeting sets the mode, even after a 0. No challenge
    // follows the protocol word, so no digest is sent.
    QTest::newRow("mode word later") << QByteArray("NTCONTROL 0 x 1 y") << QByteArray() << QByteArray("00001")
                                     << QByteArray("00QPW") << u"001"_s << true;
}

void TestProjectorLink::wireAndReply()
{
    QFETCH(QByteArray, greeting);
    QFETCH(QByteArray, challenge);
    QFETCH(QByteArray, replyLine);
    QFETCH(QByteArray, sentLine);
    QFETCH(QString, reply);
    QFETCH(bool, protectedMode);

    // Only rows with a challenge make the fake check credentials. The rows that bring their own
    // greeting leave this column empty.
    if (!challenge.isEmpty()) {
        m_fake->setProtected(login, password);
        m_fake->setChallenge(challenge);
    }
    if (!greeting.isEmpty())
        m_fake->setGreeting(greeting);
    m_fake->setReply(u"QPW"_s, replyLine);

    const auto result = exchange(u"QPW"_s);
    QCOMPARE(result.reply, reply);
    QCOMPARE(result.protectedMode, protectedMode);
    // Comparing the whole list also shows that the command went out exactly once, with no second
    // try.
    QCOMPARE(m_fake->lines(), QList<QByteArray> { sentLine });
}

// These greetings are complete lines that do not begin with the protocol word in capitals. They
// end as an invalid handshake, unlike the rows of failuresEndAsTimeout(), which end as a timeout.
void TestProjectorLink::badGreetingSendsNothing_data()
{
    QTest::addColumn<QByteArray>("greeting");
    QTest::newRow("lower case") << QByteArray("ntcontrol 0");
    QTest::newRow("leading blank") << QByteArray(" NTCONTROL 0");
    // An empty greeting is a real case here. In other tables an empty column means the fake's own
    // greeting, but this test passes the value on without asking whether it is empty.
    QTest::newRow("empty line") << QByteArray("");
    QTest::newRow("other device") << QByteArray("SSH-2.0-OpenSSH_9.2");
}

void TestProjectorLink::badGreetingSendsNothing()
{
    QFETCH(QByteArray, greeting);
    m_fake->setGreeting(greeting);

    QCOMPARE(exchange(u"QPW"_s), NtcontrolReply::invalidHandshake());
    // The client's close reaches the fake through the event loop, some time after the exchange has
    // returned. QTRY_COMPARE keeps events running until the count drops; a plain QCOMPARE could
    // look too early.
    QTRY_COMPARE(m_fake->openConnectionCount(), 0);
    QVERIFY(m_fake->lines().isEmpty());
}

// Different causes, one result: a peer that is slow, silent or sends an unusable greeting is
// reported as a timeout and not as an invalid handshake.
void TestProjectorLink::failuresEndAsTimeout_data()
{
    QTest::addColumn<Behaviour>("behaviour");
    QTest::addColumn<QByteArray>("greeting");

    QTest::newRow("silent") << Behaviour::silent << QByteArray();
    QTest::newRow("greeting too late") << Behaviour::lateGreeting << QByteArray();
    QTest::newRow("reply too late") << Behaviour::lateReply << QByteArray();
    // The greeting starts correctly, but its last two bytes are above 127. A chunk holding such
    // bytes is dropped, so for the client no greeting has arrived.
    QTest::newRow("non-ascii greeting") << Behaviour::normal << QByteArray("NTCONTROL 0 \xc3\xa9");
    // 12 bytes of valid beginning plus 5000 more give 5012, longer than a line may be. The correct
    // start does not save it.
    QTest::newRow("overlong greeting") << Behaviour::normal << QByteArray("NTCONTROL 0 ") + QByteArray(5000, 'x');
}

void TestProjectorLink::failuresEndAsTimeout()
{
    QFETCH(Behaviour, behaviour);
    QFETCH(QByteArray, greeting);
    applyBehaviour(behaviour);
    if (!greeting.isEmpty())
        m_fake->setGreeting(greeting);
    // With a good reply in place, a timeout can come only from the behaviour or the greeting of
    // the row, not from a command the fake has no answer to.
    m_fake->setReply(u"QPW"_s, "00001");

    QCOMPARE(exchange(u"QPW"_s), NtcontrolReply::timeout());
}

void TestProjectorLink::closeAfterGreetingWaitsForTheReply()
{
    m_fake->setCloseAfterGreeting(true);
    QElapsedTimer clock;
    // The clock starts before the connect, so it measures connect, greeting and reply wait
    // together. The sum cannot be below the 400 ms of the reply wait if that wait ran to its end.
    clock.start();
    QCOMPARE(exchange(u"QPW"_s), NtcontrolReply::timeout());
    // The end of the stream is not a failure of its own: only the reply wait ends the exchange.
    QVERIFY2(clock.elapsed() >= quick.reply.count(), qPrintable(QString::number(clock.elapsed())));
}

void TestProjectorLink::replyInTheGreetingSegmentIsTaken()
{
    // The two replies differ on purpose. 001 shows that bytes which came along with the greeting
    // were kept for the reply; 999 would mean they were thrown away and a later answer was taken.
    m_fake->setReplyWithGreeting("00001");
    m_fake->setReply(u"QPW"_s, "00999");
    QCOMPARE(exchange(u"QPW"_s), (NtcontrolReply { u"001"_s, false }));
    // The reply is there before the command goes out, so the exchange can return while the command
    // is still on its way. It must be sent all the same, hence the waiting comparison.
    QTRY_COMPARE(m_fake->lines(), QList<QByteArray> { "00QPW" });
}

void TestProjectorLink::connectTimeout()
{
    // A server that accepts nothing and whose queue is full leaves further connection attempts unanswered.
    QTcpServer full;
    full.setListenBacklogSize(0);
    QVERIFY(full.listen(QHostAddress::LocalHost));
    // Qt would otherwise take connections off the queue as soon as events run, and the queue would
    // not stay full.
    full.pauseAccepting();
    // Keeps the sockets alive until the test ends. Destroying one would give up its place in the
    // queue.
    std::vector<std::unique_ptr<QTcpSocket>> fillers;
    // How many connections fit depends on the system, so the loop adds one at a time. The first
    // that is not connected within 300 ms shows that the queue is full. The limit of 16 ends the
    // test on a system where that does not happen.
    for (bool hanging = false; !hanging;) {
        QVERIFY(fillers.size() < 16);
        fillers.push_back(std::make_unique<QTcpSocket>());
        fillers.back()->connectToHost(QHostAddress::LocalHost, full.serverPort());
        hanging = !fillers.back()->waitForConnected(300);
    }
    // The greeting and reply waits are a minute long, so neither can be what ends the two calls
    // below quickly.
    const core::ntcontrol::Timeouts shortConnect { 300ms, 60000ms, 60000ms, 300ms };
    const core::ProjectorLink link(shortConnect);

    QCOMPARE(QCoro::waitFor(link.exchange(u"127.0.0.1"_s, full.serverPort(), login, password, u"QPW"_s)),
        NtcontrolReply::timeout());
    QVERIFY(!QCoro::waitFor(link.isReachable(u"127.0.0.1"_s, full.serverPort())));
}

void TestProjectorLink::nonAsciiChunkIsDroppedAndReadingGoesOn()
{
    // The garbage goes out on accept, the greeting well after it, so they arrive as two chunks.
    m_fake->setSendBeforeGreeting("\xff\xfe junk\r");
    m_fake->setDelay(FakeProjector::Step::greeting, 100ms);
    m_fake->setReply(u"QPW"_s, "00001");
    // The greeting and reply waits are well above the 100 ms by which the greeting is held back,
    // so dropping the first chunk does not cost the exchange its time.
    const core::ntcontrol::Timeouts patient { 3000ms, 2000ms, 2000ms, 400ms };

    // The whole chunk has to go, not just its two non-ASCII bytes. What would remain, a blank and
    // the word junk, would stand where the greeting is expected and end the exchange as an invalid
    // handshake.
    QCOMPARE(exchange(u"QPW"_s, patient), (NtcontrolReply { u"001"_s, false }));
}

// A line end inside a command would let one call carry a second command, as in the LF and CR rows.
// The others hold characters outside printable ASCII.
void TestProjectorLink::unsendableCommandIsNotSent_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("carriage return") << u"QPW\r"_s;
    QTest::newRow("second command after LF") << u"QPW\nPOF"_s;
    QTest::newRow("second command after CR") << u"QPW\rPOF"_s;
    // The _s literal takes its length from the compiler, so the NUL is part of the string: four
    // characters, not three.
    QTest::newRow("NUL") << u"QPW\0"_s;
    QTest::newRow("DEL") << u"QPW\x7f"_s;
    QTest::newRow("above 127") << u"OSH:\u00e9"_s;
}

void TestProjectorLink::unsendableCommandIsNotSent()
{
    QFETCH(QString, command);
    m_fake->setReply(u"QPW"_s, "00001");
    m_fake->setReply(u"QID"_s, "00DZ21KE");

    // The refusal looks like any other failure to the caller: the result is a timeout, although
    // nothing was sent. The fake has an answer for QPW, so a command that did get through would
    // show as 001.
    QCOMPARE(exchange(command), NtcontrolReply::timeout());
    // A later exchange on the same projector is the only thing it ever saw.
    QCOMPARE(exchange(u"QID"_s).reply, u"DZ21KE"_s);
    QCOMPARE(m_fake->lines(), QList<QByteArray> { "00QID" });
}

void TestProjectorLink::connectionIsClosedOnEveryPath_data()
{
    QTest::addColumn<Behaviour>("behaviour");
    QTest::addColumn<QByteArray>("greeting");
    QTest::addColumn<QString>("reply");

    // The texts are written out instead of taken from the library's constants, so a change in
    // wording fails here.
    QTest::newRow("reply") << Behaviour::normal << QByteArray() << u"001"_s;
    QTest::newRow("bad greeting") << Behaviour::normal << QByteArray("HELLO") << u"Error: Invalid Handshake"_s;
    QTest::newRow("greeting timeout") << Behaviour::silent << QByteArray() << u"Timeout"_s;
    QTest::newRow("reply timeout") << Behaviour::lateReply << QByteArray() << u"Timeout"_s;
    QTest::newRow("endless data") << Behaviour::endlessData << QByteArray() << u"Timeout"_s;
}

void TestProjectorLink::connectionIsClosedOnEveryPath()
{
    QFETCH(Behaviour, behaviour);
    QFETCH(QByteArray, greeting);
    QFETCH(QString, reply);
    applyBehaviour(behaviour);
    if (!greeting.isEmpty())
        m_fake->setGreeting(greeting);
    m_fake->setReply(u"QPW"_s, "00001");
    // Waits longer than the case needs, so an exchange that did not end on its own shows.
    const core::ntcontrol::Timeouts slow { 3000ms, 60000ms, 60000ms, 400ms };
    // With quick, a link that reads endless data until its time is up would also end in Timeout
    // after 400 ms and pass. The 60 s waits leave the length limit as the only early end.
    const auto timeouts = behaviour == Behaviour::endlessData ? slow : quick;

    QCOMPARE(exchange(u"QPW"_s, timeouts).reply, reply);
    // One connection per exchange: a failure does not lead to a second attempt by itself.
    QCOMPARE(m_fake->connectionCount(), 1);
    // The fake never hangs up by itself: only the client can have closed.
    QTRY_COMPARE(m_fake->openConnectionCount(), 0);
}

void TestProjectorLink::lineWithoutEndStopsAtTheCap_data()
{
    QTest::addColumn<bool>("asReply"); // else in place of the greeting
    QTest::newRow("in place of the greeting") << false;
    QTest::newRow("in place of the reply") << true;
}

// A peer that streams bytes without a line end is dropped once it has sent more than any line
// holds, not when the wait for the line runs out, and long before it could fill the memory.
void TestProjectorLink::lineWithoutEndStopsAtTheCap()
{
    QFETCH(bool, asReply);
    if (asReply)
        m_fake->setEndlessReply(true);
    else
        m_fake->setEndlessData(true);
    // Waits that outlast the test: only the cap can end the exchange in time.
    const core::ntcontrol::Timeouts patient { 3000ms, 600s, 600s, 400ms };
    core::ProjectorLink link(patient);
    // QCoro tasks start running when they are created, so the exchange is under way before
    // anything waits on it. The local name hides the member function exchange() for the rest of
    // this test.
    auto exchange = link.exchange(m_fake->ip(), m_fake->port(), login, password, u"QPW"_s);

    // What the peer got rid of: the cap's worth read, the rest in the sockets' buffers; a link
    // without the cap goes on reading until its wait runs out.
    constexpr qint64 farBeyondTheCap = 16 * 1024 * 1024;
    // The wait stops on either event, so readiness is asked once more afterwards. If 16 MiB were
    // streamed first, ended is false and the check below fails without using up the 60 s.
    const bool ended
        = QTest::qWaitFor([&] { return exchange.isReady() || m_fake->streamedBytes() > farBeyondTheCap; }, 60000)
        && exchange.isReady();
    // Read before the cancel, so that the number belongs to the exchange's own end.
    const qint64 streamed = m_fake->streamedBytes();
    // Comes before the check because a failing QVERIFY2 returns from the function at once and
    // would leave an exchange with ten-minute waits running. For an exchange that has already
    // ended it changes nothing.
    link.cancelExchanges();
    QVERIFY2(
        ended && streamed <= farBeyondTheCap, qPrintable(u"%1 bytes streamed, ended: %2"_s.arg(streamed).arg(ended)));
    QCOMPARE(QCoro::waitFor(std::move(exchange)), NtcontrolReply::timeout());
    QTRY_COMPARE(m_fake->openConnectionCount(), 0);
    // Endless data in place of the greeting must draw no command. In place of the reply, the
    // command had already gone out, once.
    QCOMPARE(m_fake->lines().size(), asReply ? 1 : 0);
}

void TestProjectorLink::refusedFailsAtOnce()
{
    QTcpSocket refusing;
    // A QTcpSocket holds the port and does not listen on it, so a connection attempt is refused.
    // It has to stay in scope for both calls, or something else could take the port.
    QVERIFY(sim::holdPort(refusing, u"127.0.0.1"_s));
    const int port = refusing.localPort();
    const core::ntcontrol::Timeouts longConnect { 60000ms, 400ms, 400ms, 60000ms };
    const core::ProjectorLink link(longConnect);

    QElapsedTimer clock;
    clock.start();
    QCOMPARE(QCoro::waitFor(link.exchange(u"127.0.0.1"_s, port, login, password, u"QPW"_s)), NtcontrolReply::timeout());
    QVERIFY(!QCoro::waitFor(link.isReachable(u"127.0.0.1"_s, port)));
    // The limit covers both calls together. Either one waiting out its 60 s would exceed it by
    // far, while 10 s leaves room for a slow machine.
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
}

// The three points cover each stage at which the link may be reading or about to write: waiting
// for the greeting, sending the command and waiting for the reply.
void TestProjectorLink::resetFailsAtOnce_data()
{
    QTest::addColumn<FakeProjector::Reset>("reset");
    QTest::newRow("before the greeting") << FakeProjector::Reset::beforeGreeting;
    QTest::newRow("after the greeting") << FakeProjector::Reset::afterGreeting;
    QTest::newRow("after the command") << FakeProjector::Reset::afterCommand;
}

void TestProjectorLink::resetFailsAtOnce()
{
    QFETCH(FakeProjector::Reset, reset);
    m_fake->setReset(reset);
    m_fake->setReply(u"QPW"_s, "00001");
    // A reset is a read error: it ends the wait, which would otherwise outlast this test.
    const core::ntcontrol::Timeouts longWaits { 3000ms, 30000ms, 30000ms, 400ms };

    QElapsedTimer clock;
    clock.start();
    QCOMPARE(exchange(u"QPW"_s, longWaits), NtcontrolReply::timeout());
    // The waits are 30 s, so an end within 10 s can only come from the reset itself.
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
}

// raw is the reply as sendRaw() gives it, with the prefix cut. accepted tells whether that text
// counts as an answer; the rows mark the border between error codes and data that resembles them.
void TestProjectorLink::derivedOperations_data()
{
    QTest::addColumn<Behaviour>("behaviour");
    QTest::addColumn<QByteArray>("greeting");
    QTest::addColumn<QByteArray>("replyLine");
    QTest::addColumn<QString>("raw");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("value") << Behaviour::normal << QByteArray() << QByteArray("00LOPI2=+00750") << u"LOPI2=+00750"_s
                           << true;
    QTest::newRow("echo of a set") << Behaviour::normal << QByteArray() << QByteArray("00PON") << u"PON"_s << true;
    QTest::newRow("bare 00") << Behaviour::normal << QByteArray() << QByteArray("00") << u"00"_s << true;
    QTest::newRow("ERRA") << Behaviour::normal << QByteArray() << QByteArray("ERRA") << u"ERRA"_s << false;
    QTest::newRow("ER401") << Behaviour::normal << QByteArray() << QByteArray("00ER401") << u"ER401"_s << false;
    // Codes are compared with their case: er401 is data, ER401 above is a refusal.
    QTest::newRow("lower-case er") << Behaviour::normal << QByteArray() << QByteArray("00er401") << u"er401"_s << true;
    // Beginning with ER is not enough to be an error code. Refusing every such reply would lose
    // the value in ERWI0=+00128.
    QTest::newRow("data starting with ER")
        << Behaviour::normal << QByteArray() << QByteArray("00ERWI0=+00128") << u"ERWI0=+00128"_s << true;
    for (const char *code : { "ERR1", "ERR2", "ERR3", "ERR4", "ERR5" })
        QTest::newRow(code) << Behaviour::normal << QByteArray() << QByteArray(code) << QString::fromLatin1(code)
                            << false;
    // The codes end at ERR5, so the same pattern with 6 passes as data.
    QTest::newRow("ERR6 is no code") << Behaviour::normal << QByteArray() << QByteArray("00ERR6") << u"ERR6"_s << true;
    // Some firmware puts a code in front of the refusal; it is still no data.
    QTest::newRow("20ERRA") << Behaviour::normal << QByteArray() << QByteArray("20ERRA") << u"20ERRA"_s << false;
    QTest::newRow("ER402") << Behaviour::normal << QByteArray() << QByteArray("ER402") << u"ER402"_s << false;
    // The whole reply must match. ER401 is a code, and one more digit makes ER4011 data.
    QTest::newRow("longer than an error code")
        << Behaviour::normal << QByteArray() << QByteArray("00ER4011") << u"ER4011"_s << true;
    QTest::newRow("timeout") << Behaviour::silent << QByteArray() << QByteArray() << u"Timeout"_s << false;
    // The link's own failure texts count as refusals too, so sendCommand() and queryValue() do not
    // take them for a projector's answer.
    QTest::newRow("lower-case greeting") << Behaviour::normal << QByteArray("ntcontrol 0") << QByteArray("00001")
                                         << u"Error: Invalid Handshake"_s << false;
}

// Plays the same row through three operations, each on a new connection, and checks that they
// agree: where sendCommand() says false, queryValue() is empty, and where it says true, the value
// equals the raw text.
void TestProjectorLink::derivedOperations()
{
    QFETCH(Behaviour, behaviour);
    QFETCH(QByteArray, greeting);
    QFETCH(QByteArray, replyLine);
    QFETCH(QString, raw);
    QFETCH(bool, accepted);
    applyBehaviour(behaviour);
    if (!greeting.isEmpty())
        m_fake->setGreeting(greeting);
    m_fake->setReply(u"CMD"_s, replyLine);
    const core::ProjectorLink link(quick);
    const QString ip = m_fake->ip();
    const int port = m_fake->port();

    QCOMPARE(QCoro::waitFor(link.sendRaw(ip, port, login, password, u"CMD"_s)), raw);
    QCOMPARE(QCoro::waitFor(link.sendCommand(ip, port, login, password, u"CMD"_s)), accepted);
    const auto value = QCoro::waitFor(link.queryValue(ip, port, login, password, u"CMD"_s));
    QCOMPARE(value, accepted ? std::optional<QString>(raw) : std::nullopt);
}

void TestProjectorLink::probeClassifies_data()
{
    QTest::addColumn<Behaviour>("behaviour");
    QTest::addColumn<bool>("protectedProjector");
    QTest::addColumn<QByteArray>("replyLine");
    QTest::addColumn<int>("expected");

    // The result travels as an int because ProbeResult is not declared as a meta type in this
    // file. The test converts back the same way when it compares.
    const auto row = [](const char *name, Behaviour behaviour, bool isProtected, QByteArray line, ProbeResult result) {
        QTest::newRow(name) << behaviour << isProtected << line << int(result);
    };
    row("protected model", Behaviour::normal, true, "00DZ21KE", ProbeResult::online);
    row("unprotected model", Behaviour::normal, false, "00DZ21KE", ProbeResult::unprotected);
    row("unprotected bare 00", Behaviour::normal, false, "00", ProbeResult::unprotected);
    // A refusal outranks the missing protection: this projector is unprotected too, yet the answer
    // is unauthorized.
    row("ERRA", Behaviour::normal, false, "ERRA", ProbeResult::unauthorized);
    row("code before ERRA", Behaviour::normal, false, "20ERRA", ProbeResult::unauthorized);
    // ERRA counts wherever it stands, with 20 in front or a 2 behind it. The probe is broader here
    // than the exact codes in derivedOperations().
    row("longer than ERRA", Behaviour::normal, false, "ERRA2", ProbeResult::unauthorized);
    // Unlike ERRA, an ER401 says nothing about the credentials. The probe reports the projector as
    // offline although it answered.
    row("ER401", Behaviour::normal, true, "00ER401", ProbeResult::offline);
    // After trimming nothing is left, and an empty reply is no sign of a working projector.
    row("empty reply", Behaviour::normal, true, "  ", ProbeResult::offline);
    row("reply holding Error", Behaviour::normal, true, "00Error 12", ProbeResult::offline);
    row("silent", Behaviour::silent, true, "00DZ21KE", ProbeResult::offline);
    row("hangs up after greeting", Behaviour::closeAfterGreeting, true, "00DZ21KE", ProbeResult::offline);
}

void TestProjectorLink::probeClassifies()
{
    QFETCH(Behaviour, behaviour);
    QFETCH(bool, protectedProjector);
    QFETCH(QByteArray, replyLine);
    QFETCH(int, expected);
    applyBehaviour(behaviour);
    if (protectedProjector)
        m_fake->setProtected(login, password);
    m_fake->setReply(u"QID"_s, replyLine);

    const core::ProjectorLink link(quick);
    const auto result = QCoro::waitFor(link.probe(m_fake->ip(), m_fake->port(), login, password));
    QCOMPARE(int(result), expected);
}

void TestProjectorLink::credentials_data()
{
    QTest::addColumn<QString>("clientLogin");
    QTest::addColumn<QString>("clientPassword");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QList<QByteArray>>("sentLines");

    // The same digest as in the QPW rows of wireAndReply(): it depends on the credentials and the
    // challenge, not on the command.
    QTest::newRow("right") << login << password << int(ProbeResult::online)
                           << QList<QByteArray> { "656a3893af3b0aab98d2610ce4b8163e00QID" };
    // A refusal is tried once more with the answer in upper case before it counts.
    QTest::newRow("wrong password") << login << u"wrong"_s << int(ProbeResult::unauthorized)
                                    << QList<QByteArray> { "fd42e06236d7477a838753d9a2ca1c4d00QID",
                                           "FD42E06236D7477A838753D9A2CA1C4D00QID" };
    QTest::newRow("utf-8 credentials") << u"\u00e4dmin"_s << u"p\u00e4ssword"_s << int(ProbeResult::online)
                                       << QList<QByteArray> { "20a4e7a87624c7ce1f16dfc4735f0c4100QID" };
}

void TestProjectorLink::credentials()
{
    QFETCH(QString, clientLogin);
    QFETCH(QString, clientPassword);
    QFETCH(int, expected);
    QFETCH(QList<QByteArray>, sentLines);
    // The projector knows the right password; a wrong one shows only in its check.
    m_fake->setProtected(clientLogin, expected == int(ProbeResult::online) ? clientPassword : password);
    // A fixed challenge makes the digests predictable. The table's values hold for this one alone.
    m_fake->setChallenge("1a2b3c4d");
    m_fake->setReply(u"QID"_s, "00DZ21KE");

    const core::ProjectorLink link(quick);
    const auto result = QCoro::waitFor(link.probe(m_fake->ip(), m_fake->port(), clientLogin, clientPassword));
    QCOMPARE(int(result), expected);
    QCOMPARE(m_fake->lines(), sentLines);
}

// Two calls are made per row, and answers lists the digests of both together. With a memory, an
// upper-case projector costs lower, upper, then upper again. Without one the second call starts
// from lower case anew, which makes four lines.
void TestProjectorLink::answerCaseIsLearnedPerProjector_data()
{
    QTest::addColumn<FakeProjector::DigestCase>("accepted");
    QTest::addColumn<QByteArray>("refusal");
    QTest::addColumn<bool>("shared");
    QTest::addColumn<QList<QByteArray>>("answers"); // the answer part of each line sent, in order

    const QByteArray lower = "656a3893af3b0aab98d2610ce4b8163e";
    const QByteArray upper = lower.toUpper();
    QTest::newRow("lower case") << FakeProjector::DigestCase::lower << QByteArray("ERRA") << true
                                << QList<QByteArray> { lower, lower };
    QTest::newRow("upper case, remembered")
        << FakeProjector::DigestCase::upper << QByteArray("ERRA") << true << QList<QByteArray> { lower, upper, upper };
    QTest::newRow("upper case, refused as 20ERRA, remembered")
        << FakeProjector::DigestCase::upper << QByteArray("20ERRA") << true
        << QList<QByteArray> { lower, upper, upper };
    QTest::newRow("upper case, nothing to remember in") << FakeProjector::DigestCase::upper << QByteArray("ERRA")
                                                        << false << QList<QByteArray> { lower, upper, lower, upper };
}

void TestProjectorLink::answerCaseIsLearnedPerProjector()
{
    QFETCH(FakeProjector::DigestCase, accepted);
    QFETCH(QByteArray, refusal);
    QFETCH(bool, shared);
    QFETCH(QList<QByteArray>, answers);
    m_fake->setProtected(login, password);
    m_fake->setChallenge("1a2b3c4d");
    m_fake->setDigestCase(accepted);
    m_fake->setRefusal(refusal);
    m_fake->setReply(u"QPW"_s, "00001");
    const auto memory = shared ? std::make_shared<core::ntcontrol::DigestCaseMemory>() : nullptr;
    const core::ProjectorLink link(quick, memory);
    // A copy of the link shares what the first one learned.
    const core::ProjectorLink copy = link;

    QCOMPARE(QCoro::waitFor(link.sendCommand(m_fake->ip(), m_fake->port(), login, password, u"QPW"_s)), true);
    QCOMPARE(QCoro::waitFor(copy.queryValue(m_fake->ip(), m_fake->port(), login, password, u"QPW"_s)), u"001"_s);
    QList<QByteArray> sent;
    // A digest is 32 characters long, so a line such as the digest plus 00QPW is cut to the part
    // whose case matters here.
    for (const QByteArray &line : m_fake->lines())
        sent.append(line.first(32));
    QCOMPARE(sent, answers);
}

// Follows what one memory knows about a projector that takes upper case only, through a wrong
// password, the right one and the wrong one again. The steps build on each other and cannot be
// reordered.
void TestProjectorLink::wrongPasswordCostsTheSecondCaseOnce()
{
    m_fake->setProtected(login, password);
    m_fake->setChallenge("1a2b3c4d");
    m_fake->setDigestCase(FakeProjector::DigestCase::upper);
    m_fake->setReply(u"QPW"_s, "00001");
    const core::ProjectorLink link(quick, std::make_shared<core::ntcontrol::DigestCaseMemory>());
    // Returns how many lines one call cost, which is the number of cases tried. The call's own
    // result is ignored, as refusals are expected here.
    const auto linesFor = [&](const QString &tried) {
        const qsizetype before = m_fake->lines().size();
        QCoro::waitFor(link.sendCommand(m_fake->ip(), m_fake->port(), login, tried, u"QPW"_s));
        return m_fake->lines().size() - before;
    };
    QCOMPARE(linesFor(u"wrong"_s), 2); // both cases, once
    QCOMPARE(linesFor(u"wrong"_s), 1);
    QCOMPARE(linesFor(u"wrong"_s), 1);
    QCOMPARE(linesFor(password), 2); // corrected: the case is learned again
    // Now the upper case is known to work, so the right password gets through at the first try.
    QCOMPARE(linesFor(password), 1);
    QCOMPARE(linesFor(u"wrong"_s), 2); // what was refused before is not held against new credentials forever
}

void TestProjectorLink::queryStatus_data()
{
    QTest::addColumn<Behaviour>("behaviour");
    QTest::addColumn<QByteArray>("identity"); // empty: the simulated projector's own
    QTest::addColumn<bool>("hasMap");
    QTest::addColumn<int>("connections");

    // One connection for each status query, eleven in a full read. The projector is protected, but
    // lower case is accepted at once, so no query needs a second try.
    QTest::newRow("simulated projector") << Behaviour::normal << QByteArray() << true << 11;
    // sendCommand() would call this a refusal, but a status read goes on past it and keeps the
    // text as the model name.
    QTest::newRow("ER401 still reads all") << Behaviour::normal << QByteArray("00ER401") << true << 11;
    // A refused login is tried once more in upper case, then the read stops.
    QTest::newRow("ERRA stops") << Behaviour::normal << QByteArray("ERRA") << false << 2;
    QTest::newRow("Error stops") << Behaviour::normal << QByteArray("00Error 3") << false << 1;
    QTest::newRow("20ERRA stops") << Behaviour::normal << QByteArray("20ERRA") << false << 2;
    QTest::newRow("timeout stops") << Behaviour::silent << QByteArray() << false << 1;
}

void TestProjectorLink::queryStatus()
{
    QFETCH(Behaviour, behaviour);
    QFETCH(QByteArray, identity);
    QFETCH(bool, hasMap);
    QFETCH(int, connections);
    applyBehaviour(behaviour);
    m_fake->setProtected(login, password);
    // The responder holds a reference to this local object, so the fake must not be asked for
    // anything once the function has returned.
    testing::SimulatedProjector simulated;
    m_fake->setResponder([&simulated](const QString &command) { return simulated.reply(command); });
    // QID is the first query, so its reply decides whether the read goes on. The fixed reply takes
    // the place of the simulated projector's answer for this command alone.
    if (!identity.isEmpty())
        m_fake->setReply(u"QID"_s, identity);

    const core::ProjectorLink link(quick);
    const auto status = QCoro::waitFor(link.queryStatus(m_fake->ip(), m_fake->port(), login, password));
    QCOMPARE(status.has_value(), hasMap);
    QCOMPARE(m_fake->connectionCount(), connections);
    // The rows that stop have no map, and status must not be dereferenced below.
    if (!hasMap)
        return;

    QStringList keys;
    QStringList commands;
    for (const auto &query : core::ntcontrol::statusQueries) {
        keys.append(QString(query.key));
        commands.append(QString(query.command));
    }
    // Entries must come in the order of statusQueries, each key once; comparing sorted or as a set
    // would miss a changed order.
    QStringList readKeys;
    for (const auto &entry : status->entries)
        readKeys.append(entry.first);
    QCOMPARE(readKeys, keys);
    QCOMPARE(m_fake->commands(), commands);
    // Cuts the 00 from the row's own reply, so 00ER401 is expected as ER401.
    const QString model = identity.isEmpty() ? simulated.model() : QString::fromLatin1(identity.sliced(2));
    QCOMPARE(status->value(u"modelName"), model);
    // These are the answers of a simulated projector nobody has changed. Altering its initial
    // state means altering these values.
    QCOMPARE(status->value(u"power"), u"000"_s);
    QCOMPARE(status->value(u"intakeTemp"), u"+024/075"_s);
    QCOMPARE(status->value(u"acVoltage"), u"VMOI2=+00230"_s);
    QCOMPARE(status->value(u"errors"), u"NO ERRORS"_s);
}

void TestProjectorLink::isReachable_data()
{
    QTest::addColumn<Behaviour>("behaviour");
    QTest::newRow("silent port") << Behaviour::silent;
    QTest::newRow("hangs up at once") << Behaviour::closeAfterGreeting;
}

// Being reachable means that a connection is made. No greeting is needed, no command may be sent,
// and the connection must be closed afterwards.
void TestProjectorLink::isReachable()
{
    QFETCH(Behaviour, behaviour);
    applyBehaviour(behaviour);
    const core::ProjectorLink link(quick);

    QVERIFY(QCoro::waitFor(link.isReachable(m_fake->ip(), m_fake->port())));
    QTRY_COMPARE(m_fake->openConnectionCount(), 0);
    QVERIFY(m_fake->lines().isEmpty());
    QVERIFY(!QCoro::waitFor(link.isReachable(m_fake->ip(), 0)));
}

void TestProjectorLink::exchangesInFlightKeepTheirReplies()
{
    // Each answer repeats its command, so a reply handed to the wrong exchange would show.
    m_fake->setResponder([](const QString &command) { return "00echo " + command.toLatin1(); });
    const core::ProjectorLink link(core::ntcontrol::Timeouts { 5000ms, 5000ms, 5000ms, 400ms });
    constexpr int inFlight = 50;

    // Creating the tasks starts them, so all 50 exchanges are under way before the first is waited
    // for. The link has no DigestCaseMemory and therefore does not make them take turns.
    std::vector<QCoro::Task<NtcontrolReply>> tasks;
    for (int i = 0; i < inFlight; ++i)
        tasks.push_back(link.exchange(m_fake->ip(), m_fake->port(), login, password, u"Q%1"_s.arg(i)));
    for (int i = 0; i < inFlight; ++i)
        QCOMPARE(QCoro::waitFor(std::move(tasks[std::size_t(i)])).reply, u"echo Q%1"_s.arg(i));
    QCOMPARE(m_fake->connectionCount(), inFlight);
}

void TestProjectorLink::operationOutlivesItsLink()
{
    m_fake->setReply(u"QPW"_s, "00001");
    m_fake->setDelay(FakeProjector::Step::reply, 50ms);
    auto link = std::make_unique<core::ProjectorLink>(core::ntcontrol::Timeouts { 3000ms, 3000ms, 3000ms, 400ms });
    auto pending = link->sendRaw(m_fake->ip(), m_fake->port(), login, password, u"QPW"_s);
    // The reply is held back for 50 ms, so the operation is still running when its link is
    // destroyed. It must hold by itself whatever it needs from the link.
    link.reset();
    QCOMPARE(QCoro::waitFor(std::move(pending)), u"001"_s);
}

void TestProjectorLink::cancelledExchangesEndAtOnce()
{
    // Time limits far beyond the test's own: only the cancellation can end these exchanges.
    const core::ntcontrol::Timeouts patient { 60s, 60s, 60s, 60s };
    m_fake->setSilent(true);
    core::ProjectorLink link(patient);
    // The copy is not a separate owner: a cancel through link must also end what was started
    // through copy.
    const core::ProjectorLink copy = link;
    auto status = copy.queryStatus(m_fake->ip(), m_fake->port(), login, password);
    auto single = link.exchange(m_fake->ip(), m_fake->port(), login, password, u"QPW"_s);
    // Waits until both exchanges have connected, so the cancel meets open sockets and not attempts
    // still under way.
    QTRY_COMPARE(m_fake->openConnectionCount(), 2);

    link.cancelExchanges();
    // Checked without letting events run in between: cancelExchanges() must have finished both
    // tasks by the time it returns.
    QVERIFY(single.isReady());
    QVERIFY(status.isReady());
    QCOMPARE(QCoro::waitFor(std::move(single)), NtcontrolReply::timeout());
    QCOMPARE(QCoro::waitFor(std::move(status)), std::nullopt);
    QTRY_COMPARE(m_fake->openConnectionCount(), 0);

    // Whatever comes later, through any copy, fails without connecting.
    const int connections = m_fake->connectionCount();
    QVERIFY(!QCoro::waitFor(copy.isReachable(m_fake->ip(), m_fake->port())));
    QCOMPARE(QCoro::waitFor(link.sendRaw(m_fake->ip(), m_fake->port(), login, password, u"PON"_s)),
        QString(core::ntcontrol::timeoutText));
    QCOMPARE(m_fake->connectionCount(), connections);
}

void TestProjectorLink::cancelReachesEveryExchangeLeft_data()
{
    // Exchanges end in any order; whichever has ended, a cancel ends all the others.
    QTest::addColumn<int>("answered");
    QTest::newRow("the first started ends") << 0;
    QTest::newRow("one started in between ends") << 1;
    QTest::newRow("the last started ends") << 2;
}

void TestProjectorLink::cancelReachesEveryExchangeLeft()
{
    QFETCH(int, answered);
    const core::ntcontrol::Timeouts patient { 60s, 60s, 60s, 60s };
    m_fake->setSilent(true);
    // A second peer that does answer, so that one chosen exchange ends normally while the other
    // two hang at the silent one.
    FakeProjector answering;
    QVERIFY(answering.listen());
    answering.setReply(u"QPW"_s, "00001");
    core::ProjectorLink link(patient);
    std::vector<QCoro::Task<NtcontrolReply>> exchanges;
    for (int i = 0; i < 3; ++i) {
        const FakeProjector &peer = i == answered ? answering : *m_fake;
        exchanges.push_back(link.exchange(peer.ip(), peer.port(), login, password, u"QPW"_s));
    }
    // With this exchange over, the link must still know the other two, whichever place the
    // finished one had among them.
    QCOMPARE(QCoro::waitFor(std::move(exchanges[std::size_t(answered)])).reply, u"001"_s);
    QTRY_COMPARE(m_fake->openConnectionCount(), 2);

    link.cancelExchanges();
    for (int i = 0; i < 3; ++i) {
        // This task was moved from when its reply was collected, so it must not be touched again.
        if (i == answered)
            continue;
        QVERIFY(exchanges[std::size_t(i)].isReady());
        QCOMPARE(QCoro::waitFor(std::move(exchanges[std::size_t(i)])), NtcontrolReply::timeout());
    }
    QTRY_COMPARE(m_fake->openConnectionCount(), 0);
}

void TestProjectorLink::sharedLinksTakeTurnsAtAProjector_data()
{
    // Who asks, in the order asked: the links share one memory, as the application's do (the
    // poll's, a dialog's, the commands'), but each has its own exchanges.
    QTest::addColumn<QStringList>("askers");
    QTest::newRow("two links, alternating") << QStringList { u"a"_s, u"b"_s, u"a"_s, u"b"_s, u"a"_s, u"b"_s };
    QTest::newRow("one link, a burst") << QStringList { u"a"_s, u"a"_s, u"a"_s, u"a"_s, u"a"_s, u"a"_s };
    QTest::newRow("a status read among commands") << QStringList { u"a"_s, u"status"_s, u"b"_s, u"reach"_s, u"a"_s };
}

// Starts everything in the order of askers without waiting, then checks that the projector saw the
// commands in that same order, one exchange at a time, although they came from two links.
void TestProjectorLink::sharedLinksTakeTurnsAtAProjector()
{
    QFETCH(QStringList, askers);
    m_fake->setResponder([](const QString &command) { return "00" + command.toLatin1(); });
    // A time of its own for every reply: a later exchange would often overtake an earlier one.
    m_fake->setDelay(FakeProjector::Step::reply, 1ms, 40ms);
    const auto memory = std::make_shared<core::ntcontrol::DigestCaseMemory>();
    const core::ProjectorLink a(quick, memory);
    const core::ProjectorLink b(quick, memory);

    std::vector<QCoro::Task<NtcontrolReply>> exchanges;
    std::vector<QCoro::Task<std::optional<core::StatusMap>>> reads;
    std::vector<QCoro::Task<bool>> reaches;
    QStringList expected;
    // A status read asks its first query now and each further one when the one before has ended,
    // behind whatever was asked meanwhile.
    QStringList askedLater;
    for (int i = 0; i < askers.size(); ++i) {
        const QString &asker = askers.at(i);
        if (asker == u"status"_s) {
            reads.push_back(a.queryStatus(m_fake->ip(), m_fake->port(), login, password));
            // The first query, QID, goes to expected; from then on expected contains QID and the
            // rest goes to askedLater. For the last row expected becomes C0, QID, C2, C4, followed
            // by the other ten queries. The reachability check adds nothing, as it sends no
            // command.
            for (const auto &query : core::ntcontrol::statusQueries)
                (askedLater.isEmpty() && !expected.contains(u"QID"_s) ? expected : askedLater) << QString(query.command);
        } else if (asker == u"reach"_s) {
            reaches.push_back(b.isReachable(m_fake->ip(), m_fake->port()));
        } else {
            const QString command = u"C%1"_s.arg(i);
            exchanges.push_back((asker == u"a"_s ? a : b).exchange(m_fake->ip(), m_fake->port(), login, password, command));
            expected << command;
        }
    }
    for (auto &exchange : exchanges)
        QVERIFY(QCoro::waitFor(std::move(exchange)).reply.startsWith(u'C'));
    for (auto &read : reads)
        QVERIFY(QCoro::waitFor(std::move(read)));
    for (auto &reach : reaches)
        QVERIFY(QCoro::waitFor(std::move(reach)));

    expected += askedLater;
    QCOMPARE(m_fake->commands(), expected);
    QCOMPARE(m_fake->mostAnsweringAtOnce(), 1);
    // When everything has ended, no projector may be left marked as busy, or the next exchange
    // there would wait for a turn that is not given back.
    QCOMPARE(memory->turns().busyProjectors(), 0);
}

void TestProjectorLink::turnsAreKeptPerProjector()
{
    // A slow projector holds up nobody at another one.
    FakeProjector quickOne;
    QVERIFY(quickOne.listen());
    quickOne.setReply(u"QPW"_s, "00001");
    // The two projectors answer differently, 000 and 001, so mixed-up replies would show.
    m_fake->setReply(u"QPW"_s, "00000");
    m_fake->setDelay(FakeProjector::Step::reply, 300ms);
    const core::ProjectorLink link(quick, std::make_shared<core::ntcontrol::DigestCaseMemory>());
    auto slow = link.exchange(m_fake->ip(), m_fake->port(), login, password, u"QPW"_s);
    auto fast = link.exchange(quickOne.ip(), quickOne.port(), login, password, u"QPW"_s);
    QCOMPARE(QCoro::waitFor(std::move(fast)).reply, u"001"_s);
    // The slow answer takes 300 ms. Had the fast exchange waited for its turn behind it, slow
    // would be finished by now.
    QVERIFY(!slow.isReady());
    QCOMPARE(QCoro::waitFor(std::move(slow)).reply, u"000"_s);
}

void TestProjectorLink::cancelEndsOnlyTheOwnersWaits()
{
    const core::ntcontrol::Timeouts patient { 60s, 60s, 60s, 60s };
    m_fake->setResponder([](const QString &command) { return "00" + command.toLatin1(); });
    m_fake->setDelay(FakeProjector::Step::reply, 200ms);
    const auto memory = std::make_shared<core::ntcontrol::DigestCaseMemory>();
    core::ProjectorLink going(patient, memory);
    const core::ProjectorLink staying(patient, memory);
    auto first = going.exchange(m_fake->ip(), m_fake->port(), login, password, u"A1"_s);
    auto other = staying.exchange(m_fake->ip(), m_fake->port(), login, password, u"B1"_s);
    auto queued = going.exchange(m_fake->ip(), m_fake->port(), login, password, u"A2"_s);
    // One command at the fake means A1 is being answered while B1 and A2 wait. Cancelling earlier
    // could catch A1 before it was sent, and the final list would differ.
    QTRY_COMPARE(m_fake->commands().size(), 1);

    going.cancelExchanges();
    // Both kinds of wait must end at once: first is waiting for a reply, queued for its turn.
    QVERIFY(first.isReady());
    QVERIFY(queued.isReady());
    QCOMPARE(QCoro::waitFor(std::move(queued)), NtcontrolReply::timeout());
    // The other owner's exchange takes the turn the cancelled ones leave.
    QCOMPARE(QCoro::waitFor(std::move(other)).reply, u"B1"_s);
    // A1 had already been sent when it was cancelled. A2 gave up its place in the queue without
    // reaching the projector.
    QCOMPARE(m_fake->commands(), QList<QString>({ u"A1"_s, u"B1"_s }));
    QCOMPARE(memory->turns().busyProjectors(), 0);
}

void TestProjectorLink::dueCommandIsAskedWhenItsTurnComes()
{
    m_fake->setResponder([](const QString &command) { return "00" + command.toLatin1(); });
    m_fake->setDelay(FakeProjector::Step::reply, 100ms);
    const core::ProjectorLink link(quick, std::make_shared<core::ntcontrol::DigestCaseMemory>());
    bool wanted = true;
    int asked = 0;
    // Counts how often it is asked, so the test can tell when the question is put and not only
    // what was answered.
    const auto stillWanted = [&] {
        ++asked;
        return wanted;
    };
    auto earlier = link.exchange(m_fake->ip(), m_fake->port(), login, password, u"A"_s);
    auto dropped = link.sendCommandWhenDue(m_fake->ip(), m_fake->port(), login, password, u"B"_s, stillWanted);
    QCOMPARE(asked, 0); // not before the earlier exchange has ended
    // Changed while B is still queued. An answer taken at the time of the call would have been
    // true, and B would have been sent.
    wanted = false;
    // Empty means the command was not sent, which is different from false for a command that
    // failed or was refused.
    QCOMPARE(QCoro::waitFor(std::move(dropped)), std::nullopt);
    QCOMPARE(asked, 1);
    wanted = true;
    QCOMPARE(QCoro::waitFor(link.sendCommandWhenDue(m_fake->ip(), m_fake->port(), login, password, u"C"_s, stillWanted)),
        std::optional(true));
    QVERIFY(earlier.isReady());
    // B left no trace at the projector, and C took its turn after it.
    QCOMPARE(m_fake->commands(), QList<QString>({ u"A"_s, u"C"_s }));
}

// Needs no display: this main creates a QCoreApplication, whose event loop is enough for the
// sockets. The moc file is included below because the class with Q_OBJECT is defined in a source
// file.
QTEST_GUILESS_MAIN(TestProjectorLink)
#include "tst_projector_link.moc"
