// The connection under the projector link, against a bare loopback peer.
#include "core/line_connection.h"
#include "core/projector_link.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QNetworkInterface>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <algorithm>
#include <ctime>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

class TestLineConnection : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void hostNameIsLookedUp();
    void dottedTextsReachOnlyTheirDecimalHost_data();
    void dottedTextsReachOnlyTheirDecimalHost();
    void namesThatDoNotResolveFailPlainly_data();
    void namesThatDoNotResolveFailPlainly();
    void ipv6LiteralsAreDialledAsWritten_data();
    void ipv6LiteralsAreDialledAsWritten();
    void hangingLookupEndsWithTheOpeningsLimit();
    void connectionEndedMidLookupIsNeverTouched_data();
    void connectionEndedMidLookupIsNeverTouched();
    void waitAfterThePeerClosedStaysIdle_data();
    void waitAfterThePeerClosedStaysIdle();
    void connectionThatTakesAWhileIsWaitedFor();
    void lineLongerThanTheSocketBuffersGoesOutWhole();
    void operationsAnswerOnALaterTurnOfTheLoop();
    void lineLimitHoldsAtItsBoundary_data();
    void lineLimitHoldsAtItsBoundary();
    void eachWaitHasItsOwnTimeLimit_data();
    void eachWaitHasItsOwnTimeLimit();
    void waitsOfAGroupEndAtTheirOwnDeadlines_data();
    void waitsOfAGroupEndAtTheirOwnDeadlines();
    void notifiersOfEndedConnectionsServeOnlyTheirNewOne();

private:
    QTcpSocket *acceptPeer();

    std::unique_ptr<QTcpServer> m_server;
};

void TestLineConnection::init()
{
    m_server = std::make_unique<QTcpServer>();
    QVERIFY(m_server->listen(QHostAddress::LocalHost));
}

void TestLineConnection::cleanup()
{
    m_server.reset();
}

namespace {

struct Reading {
    std::optional<QByteArray> line;
    qint64 elapsed = -1;
};

// Reads one line and notes when, and in which order among the others, the read ended.
QCoro::Task<void> readInto(core::LineConnection &connection, std::chrono::milliseconds limit, Reading &reading,
    std::vector<int> &endedInOrder, int index)
{
    QElapsedTimer clock;
    clock.start();
    reading.line = co_await connection.readLine(limit);
    reading.elapsed = clock.elapsed();
    endedInOrder.push_back(index);
}

// Lookups that answer only when the test lets them, as a resolver that hangs would. Like
// QHostInfo's, an answer goes to its context, and to nobody once the context is gone.
class HeldLookups {
public:
    core::NameLookup lookup()
    {
        return [this](const QString &, QObject *context, std::function<void(QList<QHostAddress>)> answer) {
            m_pending.push_back({ context, std::move(answer) });
            return -1;
        };
    }

    qsizetype started() const { return qsizetype(m_pending.size()); }
    // The answers that reached their connection.
    int delivered() const { return *m_delivered; }

    // Every lookup answers with the loopback address, as "localhost" would.
    void release()
    {
        for (Pending &pending : std::exchange(m_pending, {})) {
            if (!pending.context)
                continue;
            QMetaObject::invokeMethod(
                pending.context.data(),
                [answer = pending.answer, delivered = m_delivered] {
                    ++*delivered;
                    answer({ QHostAddress(QHostAddress::LocalHost) });
                },
                Qt::QueuedConnection);
        }
    }

private:
    struct Pending {
        QPointer<QObject> context;
        std::function<void(QList<QHostAddress>)> answer;
    };
    std::vector<Pending> m_pending;
    std::shared_ptr<int> m_delivered = std::make_shared<int>(0);
};

// The CPU time this thread has used.
std::chrono::nanoseconds threadCpuTime()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

} // namespace

QTcpSocket *TestLineConnection::acceptPeer()
{
    if (!m_server->hasPendingConnections() && !m_server->waitForNewConnection(5000))
        return nullptr;
    return m_server->nextPendingConnection();
}

void TestLineConnection::hostNameIsLookedUp()
{
    core::LineConnection connection;
    QVERIFY(QCoro::waitFor(connection.open(u"localhost"_s, m_server->serverPort(), 3000ms)));
    QTcpSocket *peer = acceptPeer();
    QVERIFY(peer);
    peer->write("NTCONTROL 0\r");

    QCOMPARE(QCoro::waitFor(connection.readLine(3000ms)), std::optional<QByteArray>("NTCONTROL 0"));
}

void TestLineConnection::dottedTextsReachOnlyTheirDecimalHost_data()
{
    // Every text below is 127.71.0.10 to some reader (inet_aton and QHostAddress take short,
    // hexadecimal and octal forms); only the four decimal octets, leading zeros and all, may be
    // dialled. Octets of 0-7 digits make the octal reading a different host (127.57.0.8).
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("dialled");
    QTest::newRow("plain") << u"127.71.0.10"_s << true;
    QTest::newRow("leading zeros are decimal") << u"127.071.000.010"_s << true;
    QTest::newRow("short") << u"127.71.10"_s << false;
    QTest::newRow("hexadecimal") << u"0x7f.71.0.10"_s << false;
    QTest::newRow("one number") << u"2135359498"_s << false;
}

void TestLineConnection::dottedTextsReachOnlyTheirDecimalHost()
{
    QFETCH(QString, text);
    QFETCH(bool, dialled);
    QTcpServer host;
    QVERIFY(host.listen(QHostAddress(u"127.71.0.10"_s)));

    core::LineConnection connection;
    QCOMPARE(QCoro::waitFor(connection.open(text, host.serverPort(), 3000ms)), dialled);
    QCOMPARE(host.waitForNewConnection(dialled ? 3000 : 200), dialled);
}

void TestLineConnection::namesThatDoNotResolveFailPlainly_data()
{
    QTest::addColumn<QString>("host");
    QTest::newRow("unknown name") << u"nothing.invalid"_s;
    QTest::newRow("no host name") << u"no host.invalid"_s;
    QTest::newRow("zero byte inside") << u"localhost"_s + QChar(0) + u".invalid"_s;
}

void TestLineConnection::namesThatDoNotResolveFailPlainly()
{
    // Nothing is dialled in its place: not the unspecified address, which reaches this machine.
    QFETCH(QString, host);
    core::LineConnection connection;
    QVERIFY(!QCoro::waitFor(connection.open(host, m_server->serverPort(), 3000ms)));
    QTest::qWait(100);
    QVERIFY(!m_server->hasPendingConnections());
}

void TestLineConnection::ipv6LiteralsAreDialledAsWritten_data()
{
    const auto interfaces = QNetworkInterface::allInterfaces();
    const auto loopback = std::find_if(interfaces.cbegin(), interfaces.cend(),
        [](const QNetworkInterface &interface) { return interface.flags().testFlag(QNetworkInterface::IsLoopBack); });
    QVERIFY(loopback != interfaces.cend());
    QTest::addColumn<QString>("host");
    QTest::newRow("plain") << u"::1"_s;
    QTest::newRow("zone by name") << u"::1%"_s + loopback->name();
    QTest::newRow("zone by number") << u"::1%"_s + QString::number(loopback->index());
    QTest::newRow("spaces around") << u" ::1 "_s;
}

void TestLineConnection::ipv6LiteralsAreDialledAsWritten()
{
    QFETCH(QString, host);
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHostIPv6))
        QSKIP("This machine has no IPv6 loopback address");
    core::LineConnection connection;
    QVERIFY(QCoro::waitFor(connection.open(host, server.serverPort(), 3000ms)));
    QVERIFY(server.waitForNewConnection(3000));
}

void TestLineConnection::hangingLookupEndsWithTheOpeningsLimit()
{
    HeldLookups held;
    // Should the opening wait for its lookup, the answer comes after a while.
    QTimer::singleShot(5000, m_server.get(), [&held] { held.release(); });
    const auto group = std::make_shared<core::ConnectionGroup>(held.lookup());
    core::LineConnection connection(group);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!QCoro::waitFor(connection.open(u"localhost"_s, m_server->serverPort(), 300ms)));
    const qint64 elapsed = clock.elapsed();
    QCOMPARE(held.started(), 1);
    QVERIFY2(elapsed >= 300 && elapsed < 3000, qPrintable(QString::number(elapsed)));

    // Its answer, when it comes, reaches nobody and dials nothing.
    held.release();
    QTest::qWait(300);
    QCOMPARE(held.delivered(), 0);
    QVERIFY(!m_server->hasPendingConnections());
}

void TestLineConnection::connectionEndedMidLookupIsNeverTouched_data()
{
    QTest::addColumn<bool>("destroyed");
    QTest::newRow("destroyed") << true;
    QTest::newRow("cancelled with its group") << false;
}

void TestLineConnection::connectionEndedMidLookupIsNeverTouched()
{
    QFETCH(bool, destroyed);
    HeldLookups held;
    const auto group = std::make_shared<core::ConnectionGroup>(held.lookup());
    const int alive = core::LineConnection::openingsByNameAlive();
    auto connection = std::make_unique<core::LineConnection>(group);
    auto opening = connection->open(u"localhost"_s, m_server->serverPort(), 3000ms);
    QCOMPARE(held.started(), 1);
    QCOMPARE(core::LineConnection::openingsByNameAlive(), alive + 1);
    if (destroyed) {
        connection.reset(); // the opening is never awaited
    } else {
        group->cancelAll();
        QVERIFY(!QCoro::waitFor(std::move(opening)));
    }
    // The opening has ended with its connection, not been left suspended for good.
    QCOMPARE(core::LineConnection::openingsByNameAlive(), alive);

    held.release();
    QTest::qWait(300);
    QCOMPARE(held.delivered(), 0);
    QVERIFY(!m_server->hasPendingConnections());
}

void TestLineConnection::waitAfterThePeerClosedStaysIdle_data()
{
    QTest::addColumn<QByteArray>("sentBeforeClosing");
    QTest::newRow("accepts and closes") << QByteArray();
    QTest::newRow("closes inside a line") << QByteArray("NTCONTROL");
}

// A socket whose peer has closed reads as ready for good: a wait that went on watching it would
// spin on the loop until its time limit.
void TestLineConnection::waitAfterThePeerClosedStaysIdle()
{
    QFETCH(QByteArray, sentBeforeClosing);
    core::LineConnection connection;
    QVERIFY(QCoro::waitFor(connection.open(u"127.0.0.1"_s, m_server->serverPort(), 3000ms)));
    QTcpSocket *peer = acceptPeer();
    QVERIFY(peer);
    peer->write(sentBeforeClosing);
    peer->disconnectFromHost();

    QElapsedTimer clock;
    clock.start();
    const auto cpuBefore = threadCpuTime();
    QCOMPARE(QCoro::waitFor(connection.readLine(1500ms)), std::nullopt);
    const auto cpu = std::chrono::duration_cast<std::chrono::milliseconds>(threadCpuTime() - cpuBefore);
    const qint64 wall = clock.elapsed();
    QVERIFY2(wall >= 1500, qPrintable(QString::number(wall)));
    QVERIFY2(cpu.count() * 10 < wall,
        qPrintable(u"%1 ms of CPU in a wait of %2 ms"_s.arg(cpu.count()).arg(wall)));
}

void TestLineConnection::connectionThatTakesAWhileIsWaitedFor()
{
    // A listener whose queue is full drops new attempts; they get through on a retry once it has
    // room again, so the connection is not complete when the attempt starts.
    QTcpServer full;
    full.setListenBacklogSize(0);
    QVERIFY(full.listen(QHostAddress::LocalHost));
    full.pauseAccepting();
    std::vector<std::unique_ptr<QTcpSocket>> fillers;
    for (bool hanging = false; !hanging;) {
        QVERIFY(fillers.size() < 16);
        fillers.push_back(std::make_unique<QTcpSocket>());
        fillers.back()->connectToHost(QHostAddress::LocalHost, full.serverPort());
        hanging = !fillers.back()->waitForConnected(300);
    }

    // Every connection the listener takes is greeted, the one under test among them.
    QObject::connect(&full, &QTcpServer::newConnection, &full, [&full] {
        while (QTcpSocket *peer = full.nextPendingConnection())
            peer->write("NTCONTROL 0\r");
    });

    core::LineConnection connection;
    auto opening = connection.open(u"127.0.0.1"_s, full.serverPort(), 20000ms);
    full.resumeAccepting();
    QVERIFY(QCoro::waitFor(std::move(opening)));
    QCOMPARE(QCoro::waitFor(connection.readLine(5000ms)), std::optional<QByteArray>("NTCONTROL 0"));
}

void TestLineConnection::lineLongerThanTheSocketBuffersGoesOutWhole()
{
    core::LineConnection connection;
    QVERIFY(QCoro::waitFor(connection.open(u"127.0.0.1"_s, m_server->serverPort(), 3000ms)));
    QTcpSocket *peer = acceptPeer();
    QVERIFY(peer);

    // Far more than the kernel takes at once, so the rest has to wait for the peer to read.
    QByteArray line(32 * 1024 * 1024, 'x');
    for (qsizetype i = 0; i < line.size(); i += 4096)
        line[i] = char('a' + (i / 4096) % 26);
    line.append('\r');
    connection.send(line);

    QByteArray received;
    const QObject scope; // ends the reading with this function
    QObject::connect(peer, &QTcpSocket::readyRead, &scope, [&received, peer] { received += peer->readAll(); });
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), line.size(), 30000);
    QVERIFY(received == line);
}

void TestLineConnection::operationsAnswerOnALaterTurnOfTheLoop()
{
    // A loopback connection is complete at once; callers still get the answer asynchronously.
    const core::ProjectorLink link;
    auto reachable = link.isReachable(u"127.0.0.1"_s, m_server->serverPort());
    QVERIFY(!reachable.isReady());
    QVERIFY(QCoro::waitFor(std::move(reachable)));
    delete acceptPeer();

    auto exchange = link.exchange(u"127.0.0.1"_s, m_server->serverPort(), QString(), QString(), u"QPW"_s);
    QVERIFY(!exchange.isReady());
    QTcpSocket *peer = acceptPeer();
    QVERIFY(peer);
    peer->write("NTCONTROL 0\r00001\r");
    QCOMPARE(QCoro::waitFor(std::move(exchange)).reply, u"001"_s);
}

void TestLineConnection::lineLimitHoldsAtItsBoundary_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("endComesLater");
    QTest::addColumn<bool>("accepted");
    const int limit = int(core::ntcontrol::maxLineBytes);
    QTest::newRow("longest line in one piece") << limit << false << true;
    QTest::newRow("one byte more in one piece") << limit + 1 << false << false;
    QTest::newRow("longest line, its end later") << limit << true << true;
    QTest::newRow("one byte more, its end later") << limit + 1 << true << false;
}

void TestLineConnection::lineLimitHoldsAtItsBoundary()
{
    QFETCH(int, length);
    QFETCH(bool, endComesLater);
    QFETCH(bool, accepted);
    core::LineConnection connection;
    QVERIFY(QCoro::waitFor(connection.open(u"127.0.0.1"_s, m_server->serverPort(), 3000ms)));
    QTcpSocket *peer = acceptPeer();
    QVERIFY(peer);
    const QByteArray line(length, 'r');
    const std::optional<QByteArray> expected = accepted ? std::optional(line) : std::nullopt;

    if (!endComesLater) {
        peer->write(line + '\r');
        QCOMPARE(QCoro::waitFor(connection.readLine(3000ms)), expected);
        return;
    }
    // The line without its end is taken in first: a short wait runs out on it.
    peer->write(line);
    QCOMPARE(QCoro::waitFor(connection.readLine(300ms)), std::optional<QByteArray>());
    // This wait judges what it already holds before the end can arrive.
    auto reading = connection.readLine(3000ms);
    peer->write("\r");
    QCOMPARE(QCoro::waitFor(std::move(reading)), expected);
}

void TestLineConnection::eachWaitHasItsOwnTimeLimit_data()
{
    // The time limit of a read counts from the read, whatever the opening before it allowed.
    QTest::addColumn<int>("openLimit");
    QTest::addColumn<int>("readLimit");
    QTest::addColumn<int>("lineAfter"); // -1: the peer stays silent
    QTest::addColumn<bool>("lineTaken");
    QTest::newRow("line after the opening's limit, within the read's") << 50 << 5000 << 600 << true;
    QTest::newRow("silence after a short opening: the longer read runs out") << 50 << 600 << -1 << false;
    QTest::newRow("silence after a long opening: the shorter read runs out") << 60000 << 300 << -1 << false;
}

void TestLineConnection::eachWaitHasItsOwnTimeLimit()
{
    QFETCH(int, openLimit);
    QFETCH(int, readLimit);
    QFETCH(int, lineAfter);
    QFETCH(bool, lineTaken);
    core::LineConnection connection;
    QVERIFY(
        QCoro::waitFor(connection.open(u"127.0.0.1"_s, m_server->serverPort(), std::chrono::milliseconds(openLimit))));
    QTcpSocket *peer = acceptPeer();
    QVERIFY(peer);
    if (lineAfter >= 0)
        QTimer::singleShot(lineAfter, peer, [peer] { peer->write("00001\r"); });

    QElapsedTimer clock;
    clock.start();
    const auto line = QCoro::waitFor(connection.readLine(std::chrono::milliseconds(readLimit)));
    const qint64 elapsed = clock.elapsed();
    QCOMPARE(line, lineTaken ? std::optional<QByteArray>("00001") : std::nullopt);
    if (!lineTaken) {
        QVERIFY2(elapsed >= readLimit, qPrintable(QString::number(elapsed)));
        // Not held until a limit set for the opening.
        QVERIFY2(elapsed < readLimit + 20000, qPrintable(QString::number(elapsed)));
    }
}

void TestLineConnection::waitsOfAGroupEndAtTheirOwnDeadlines_data()
{
    // The connections of a group share one timer. Each row starts its reads in the order given,
    // all on silent peers except the one answered at once; a wait far longer than the test
    // stays pending throughout, so that a read held back to a later deadline never ends.
    QTest::addColumn<QList<int>>("limits");
    QTest::addColumn<int>("answered"); // -1: none
    QTest::newRow("shorter after longer") << QList<int> { 60000, 300 } << -1;
    QTest::newRow("shortest last") << QList<int> { 60000, 500, 200 } << -1;
    QTest::newRow("same length after longer") << QList<int> { 60000, 300, 300 } << -1;
    QTest::newRow("soonest answered, the next still ends") << QList<int> { 60000, 150, 400 } << 1;
}

void TestLineConnection::waitsOfAGroupEndAtTheirOwnDeadlines()
{
    QFETCH(QList<int>, limits);
    QFETCH(int, answered);
    const auto group = std::make_shared<core::ConnectionGroup>();
    std::vector<std::unique_ptr<core::LineConnection>> connections;
    std::vector<QTcpSocket *> peers;
    for (qsizetype i = 0; i < limits.size(); ++i) {
        connections.push_back(std::make_unique<core::LineConnection>(group));
        // A long opening limit: the timer it set must not hold back the shorter reads.
        QVERIFY(QCoro::waitFor(connections.back()->open(u"127.0.0.1"_s, m_server->serverPort(), 60000ms)));
        peers.push_back(acceptPeer());
        QVERIFY(peers.back());
    }
    const int longest = int(std::max_element(limits.cbegin(), limits.cend()) - limits.cbegin());

    std::vector<Reading> readings(std::size_t(limits.size()));
    std::vector<int> endedInOrder;
    std::vector<QCoro::Task<void>> reads;
    for (int i = 0; i < int(limits.size()); ++i) {
        reads.push_back(readInto(*connections[std::size_t(i)], std::chrono::milliseconds(limits[i]),
            readings[std::size_t(i)], endedInOrder, i));
    }
    if (answered >= 0)
        peers[std::size_t(answered)]->write("00001\r");

    QTRY_COMPARE_WITH_TIMEOUT(endedInOrder.size(), std::size_t(limits.size() - 1), 10000);
    // By deadline: the shorter first, of equal ones the earlier started.
    std::vector<int> expectedOrder;
    for (int i = 0; i < int(limits.size()); ++i) {
        if (i != longest)
            expectedOrder.push_back(i);
    }
    std::stable_sort(expectedOrder.begin(), expectedOrder.end(), [&](int a, int b) {
        return (a == answered ? 0 : limits[a]) < (b == answered ? 0 : limits[b]);
    });
    QCOMPARE(endedInOrder, expectedOrder);
    for (int i : expectedOrder) {
        const Reading &reading = readings[std::size_t(i)];
        if (i == answered) {
            QCOMPARE(reading.line, std::optional<QByteArray>("00001"));
            continue;
        }
        QCOMPARE(reading.line, std::nullopt);
        QVERIFY2(reading.elapsed >= limits[i], qPrintable(QString::number(reading.elapsed)));
    }

    group->cancelAll();
    QCOMPARE(endedInOrder.size(), std::size_t(limits.size()));
    QCOMPARE(readings[std::size_t(longest)].line, std::nullopt);
}

void TestLineConnection::notifiersOfEndedConnectionsServeOnlyTheirNewOne()
{
    // Connections of a group that have ended leave their socket notifiers to the next ones.
    // A notifier left watching the closed socket of an ended connection is what the event
    // dispatcher warns about on its next turn.
    QTest::failOnWarning(QRegularExpression(u"QSocketNotifier"_s));
    const auto group = std::make_shared<core::ConnectionGroup>();
    constexpr int count = 3;
    for (int i = 0; i < count; ++i) {
        core::LineConnection ended(group);
        QVERIFY(QCoro::waitFor(ended.open(u"127.0.0.1"_s, m_server->serverPort(), 3000ms)));
        QTcpSocket *peer = acceptPeer();
        QVERIFY(peer);
        peer->write("NTCONTROL 0\r");
        QCOMPARE(QCoro::waitFor(ended.readLine(3000ms)), std::optional<QByteArray>("NTCONTROL 0"));
    }
    QTest::qWait(50);

    // Each new connection hears its own peer and no other, whichever speaks first.
    std::vector<std::unique_ptr<core::LineConnection>> connections;
    std::vector<QTcpSocket *> peers;
    for (int i = 0; i < count; ++i) {
        connections.push_back(std::make_unique<core::LineConnection>(group));
        QVERIFY(QCoro::waitFor(connections.back()->open(u"127.0.0.1"_s, m_server->serverPort(), 3000ms)));
        peers.push_back(acceptPeer());
        QVERIFY(peers.back());
    }
    std::vector<Reading> readings(count);
    std::vector<int> endedInOrder;
    std::vector<QCoro::Task<void>> reads;
    for (int i = 0; i < count; ++i)
        reads.push_back(readInto(*connections[std::size_t(i)], 5000ms, readings[std::size_t(i)], endedInOrder, i));
    for (int i = count - 1; i >= 0; --i)
        peers[std::size_t(i)]->write(QByteArray::number(i) + '\r');

    QTRY_COMPARE_WITH_TIMEOUT(endedInOrder.size(), std::size_t(count), 10000);
    for (int i = 0; i < count; ++i)
        QCOMPARE(readings[std::size_t(i)].line, std::optional<QByteArray>(QByteArray::number(i)));
}

QTEST_GUILESS_MAIN(TestLineConnection)
#include "tst_line_connection.moc"
