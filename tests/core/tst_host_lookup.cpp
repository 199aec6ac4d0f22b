// Host names and IPv6 literals read for the projector link, against the readings of QtNetwork.
#include "core/host_lookup.h"
#include "core/system_addresses.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QSemaphore>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;
using core::hostlookup::PendingLookup;
using core::socketio::Endpoint;

// The first tests call the parsing and resolving functions directly. The later ones drive
// PendingLookup with a resolver that blocks, so the test decides when a lookup may finish.
class TestHostLookup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void ipv6LiteralsAndTheirZones_data();
    void ipv6LiteralsAndTheirZones();
    void namesResolveAsTheSystemReadsThem();
    void answerKeepsEachAddressOnceInItsOrder();
    void answerComesOnTheThreadThatAsked();
    void droppedLookupNeverAnswers_data();
    void droppedLookupNeverAnswers();
    void lookupsTakeTurnsAndDroppedOnesNeverRun();
};

namespace {

// The name differs between systems, so it is looked up. It is empty when there is no loopback
// interface, and the data function stops on that.
QString loopbackName()
{
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &interface : interfaces) {
        if (interface.flags().testFlag(QNetworkInterface::IsLoopBack))
            return interface.name();
    }
    return {};
}

QHostAddress addressOf(const Endpoint &endpoint)
{
    if (!endpoint.ipv6) {
        const auto &a = endpoint.address;
        // An IPv4 address fills the first four bytes, most significant first: 192, 0, 2, 7 becomes
        // 0xC0000207.
        return QHostAddress(quint32(a[0]) << 24 | quint32(a[1]) << 16 | quint32(a[2]) << 8 | a[3]);
    }
    QHostAddress address(endpoint.address.data());
    // Zero stands for no zone, so the scope is left unset then and not set to "0", which would
    // spoil the comparison.
    if (endpoint.scopeId != 0)
        address.setScopeId(QString::number(endpoint.scopeId));
    return address;
}

// A resolver that tells how often it ran and how many of it ran at once, and that blocks each
// caller until the test lets one through. The lookups keep it as long as they run.
struct HeldResolver {
    // Takes one permit per call. Permits may be released before a caller arrives; they are kept
    // for it.
    QSemaphore gate;
    // Released after the gate was passed, so a test can wait until a resolver call is as good as
    // over.
    QSemaphore returned;
    std::atomic<int> calls = 0;
    std::atomic<int> running = 0;
    std::atomic<int> peak = 0;
    // Stays null until a resolver call has begun, which lets a test wait for that moment.
    std::atomic<QThread *> thread = nullptr;
};

PendingLookup::Resolver resolverOf(const std::shared_ptr<HeldResolver> &held)
{
    // The shared pointer is captured by value, so a worker still blocked at the gate keeps the
    // semaphores alive after the test has returned.
    return [held](const std::string &, std::uint16_t port) {
        ++held->calls;
        const int now = ++held->running;
        // Raises the peak to `now` unless it is that high already. A failed exchange reloads
        // `seen`: with `now` at 3 and another thread having just stored 4, the loop ends and 4
        // stays.
        for (int seen = held->peak; now > seen && !held->peak.compare_exchange_weak(seen, now);) { }
        held->thread = QThread::currentThread();
        held->gate.acquire();
        --held->running;
        held->returned.release();
        Endpoint endpoint;
        endpoint.address = { 192, 0, 2, 7 };
        endpoint.port = port;
        return std::vector<Endpoint> { endpoint };
    };
}

} // namespace

void TestHostLookup::ipv6LiteralsAndTheirZones_data()
{
    // What QHostAddress read and QNetworkInterface turned into an interface number before.
    const QString loopback = loopbackName();
    QVERIFY(!loopback.isEmpty());
    const auto loopbackIndex = quint32(QNetworkInterface::interfaceIndexFromName(loopback));
    QVERIFY(loopbackIndex != 0);

    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("literal");
    QTest::addColumn<quint32>("scope");
    QTest::newRow("loopback") << u"::1"_s << true << 0u;
    QTest::newRow("full") << u"2001:db8:0:0:1:0:0:1"_s << true << 0u;
    QTest::newRow("an IPv4 tail") << u"::ffff:192.0.2.7"_s << true << 0u;
    QTest::newRow("numbered zone") << u"fe80::1%7"_s << true << 7u;
    // 4294967295 is the largest value a 32-bit scope can hold. One more, in a row below, makes the
    // whole text invalid and is not cut to fit.
    QTest::newRow("largest numbered zone") << u"fe80::1%4294967295"_s << true << 4294967295u;
    QTest::newRow("named zone") << u"fe80::1%"_s + loopback << true << loopbackIndex;
    // An unknown zone name does not spoil the literal; it reads as scope 0, just like an empty
    // zone.
    QTest::newRow("zone of no interface") << u"fe80::1%no-such-if"_s << true << 0u;
    QTest::newRow("empty zone") << u"fe80::1%"_s << true << 0u;
    QTest::newRow("zone number too large") << u"fe80::1%4294967296"_s << false << 0u;
    QTest::newRow("two zones") << u"fe80::1%1%2"_s << false << 0u;
    QTest::newRow("brackets") << u"[::1]"_s << false << 0u;
    QTest::newRow("IPv4") << u"192.0.2.7"_s << false << 0u;
    QTest::newRow("name") << u"localhost"_s << false << 0u;
    QTest::newRow("too many groups") << u"1:2:3:4:5:6:7:8:9"_s << false << 0u;
    QTest::newRow("group too long") << u"12345::1"_s << false << 0u;
    QTest::newRow("far too long") << u"::"_s + QString(200, u'0') + u"1"_s << false << 0u;
}

void TestHostLookup::ipv6LiteralsAndTheirZones()
{
    QFETCH(QString, text);
    QFETCH(bool, literal);
    QFETCH(quint32, scope);

    const auto endpoint = core::hostlookup::parseIpv6(text.toStdString(), 1024);
    QCOMPARE(endpoint.has_value(), literal);
    // A rejected text has no endpoint, and reading from the empty optional below would be
    // undefined.
    if (!literal)
        return;
    QVERIFY(endpoint->ipv6);
    QCOMPARE(endpoint->port, quint16(1024));
    QCOMPARE(endpoint->scopeId, scope);
    // Cuts off the zone, so "fe80::1%7" is compared as "fe80::1"; the scope was checked
    // separately.
    const QHostAddress expected(text.section(u'%', 0, 0));
    const Q_IPV6ADDR bytes = expected.toIPv6Address();
    QVERIFY(std::memcmp(endpoint->address.data(), bytes.c, 16) == 0);
}

void TestHostLookup::namesResolveAsTheSystemReadsThem()
{
    // Every address the system gives, once each and in its order.
    const auto found = core::hostlookup::resolve("localhost", 1024);
    QList<QHostAddress> addresses;
    for (const Endpoint &endpoint : found) {
        QCOMPARE(endpoint.port, quint16(1024));
        addresses.append(addressOf(endpoint));
    }
    QVERIFY(!addresses.isEmpty());
    QCOMPARE(addresses, QHostInfo::fromName(u"localhost"_s).addresses());

    QVERIFY(core::hostlookup::resolve("nothing.invalid", 1024).empty());
    // The explicit length of 18 keeps the embedded null byte: 9 characters, the null and 8 more.
    // Read as a C string the name would end at "localhost" and resolve, so an empty answer is
    // required.
    QVERIFY(core::hostlookup::resolve(std::string("localhost\0.invalid", 18), 1024).empty());
}

void TestHostLookup::answerKeepsEachAddressOnceInItsOrder()
{
    // A resolver's answer as the system hands it over: an address repeated (once per kind of
    // socket, or listed twice in the hosts file), a family we do not dial, an entry too short for
    // its family.
    sockaddr_in first {};
    first.sin_family = AF_INET;
    first.sin_addr.s_addr = htonl(0xc0000207); // 192.0.2.7
    sockaddr_in6 second {};
    second.sin6_family = AF_INET6;
    second.sin6_addr.s6_addr[15] = 1; // ::1
    second.sin6_scope_id = 3;
    sockaddr_in6 sameWithOtherScope = second;
    sameWithOtherScope.sin6_scope_id = 4;
    sockaddr_in other {};
    other.sin_family = AF_INET;
    // The address is taken by reference because the entry stores a pointer to it; the structures
    // above have to outlive the list.
    const auto node = [](int family, auto &address, socklen_t length) {
        addrinfo entry {};
        entry.ai_family = family;
        entry.ai_addr = reinterpret_cast<sockaddr *>(&address);
        entry.ai_addrlen = length;
        return entry;
    };
    // Of the seven entries three survive: the IPv4 address, ::1 with scope 3 and ::1 with scope 4.
    // The others are two repeats, one of an unspecified family and one a byte too short.
    std::vector<addrinfo> list { node(AF_INET, first, sizeof first), node(AF_INET6, second, sizeof second),
        node(AF_INET, first, sizeof first), node(AF_UNSPEC, other, sizeof other),
        node(AF_INET, other, socklen_t(sizeof other - 1)), node(AF_INET6, sameWithOtherScope, sizeof second),
        node(AF_INET6, second, sizeof second) };
    // Linked only once the vector is complete, since growing it would move the entries and leave
    // the pointers dangling. The last `ai_next` stays null and ends the list.
    for (std::size_t i = 0; i + 1 < list.size(); ++i)
        list[i].ai_next = &list[i + 1];

    const std::vector<core::socketio::Endpoint> found = core::hostlookup::endpointsOf(list.data(), 1024);
    QCOMPARE(found.size(), std::size_t(3));
    const std::array<std::uint8_t, 16> documentation { 192, 0, 2, 7 };
    QVERIFY(!found[0].ipv6 && found[0].address == documentation && found[0].port == 1024);
    QVERIFY(found[1].ipv6 && found[1].address[15] == 1 && found[1].scopeId == 3 && found[1].port == 1024);
    QVERIFY(found[2].ipv6 && found[2].scopeId == 4);
}

void TestHostLookup::answerComesOnTheThreadThatAsked()
{
    const auto held = std::make_shared<HeldResolver>();
    std::vector<Endpoint> answer;
    QThread *answeredOn = nullptr;
    int answers = 0;
    // Declared after the variables its callback writes to, so it is destroyed before them.
    PendingLookup lookup(
        "projector.example", 4352,
        [&](std::vector<Endpoint> found) {
            answer = std::move(found);
            answeredOn = QThread::currentThread();
            ++answers;
        },
        resolverOf(held));

    held->gate.release();
    // Keeps the event loop running, which the answer needs in order to be delivered on this
    // thread.
    QTRY_COMPARE(answers, 1);
    QVERIFY(held->thread != QThread::currentThread());
    QCOMPARE(answeredOn, QThread::currentThread());
    QCOMPARE(answer.size(), std::size_t(1));
    QCOMPARE(addressOf(answer.front()), QHostAddress(u"192.0.2.7"_s));
    QCOMPARE(answer.front().port, quint16(4352));
}

void TestHostLookup::droppedLookupNeverAnswers_data()
{
    QTest::addColumn<bool>("answerQueued");
    QTest::newRow("while the resolver runs") << false;
    QTest::newRow("with its answer queued") << true;
}

void TestHostLookup::droppedLookupNeverAnswers()
{
    QFETCH(bool, answerQueued);
    const auto held = std::make_shared<HeldResolver>();
    // The answer writes into what its asker owned; after the drop that is gone.
    auto answered = std::make_shared<bool>(false);
    auto lookup = std::make_unique<PendingLookup>(
        "projector.example", 4352, [answered](std::vector<Endpoint>) { *answered = true; }, resolverOf(held));
    // The drop has to hit a lookup whose resolver is already running, not one that still waits for
    // a thread.
    QTRY_VERIFY(held->thread != nullptr);
    if (answerQueued) {
        held->gate.release();
        // Blocks this thread without running its event loop, as the sleep below does, so an answer
        // posted meanwhile stays queued until the drop.
        QVERIFY(held->returned.tryAcquire(1, 5000));
        QThread::msleep(50); // the worker posts right after the resolver returns
    }
    lookup.reset();
    if (!answerQueued) {
        held->gate.release();
        QVERIFY(held->returned.tryAcquire(1, 5000));
    }
    // Runs the event loop again, so that an answer which survived the drop would be delivered now.
    QTest::qWait(100);
    QVERIFY(!*answered);
}

void TestHostLookup::lookupsTakeTurnsAndDroppedOnesNeverRun()
{
    // A resolver that hangs holds a few threads, not one per lookup; a lookup dropped while it
    // waits for its turn does not run when its turn comes.
    const auto held = std::make_shared<HeldResolver>();
    // Twice the limit, so half of the lookups run and the other half have to wait for a turn.
    constexpr int kept = 2 * core::hostlookup::maxRunning;
    int answers = 0;
    std::vector<std::unique_ptr<PendingLookup>> lookups;
    for (int i = 0; i < kept; ++i) {
        lookups.push_back(std::make_unique<PendingLookup>(
            "projector.example", 4352, [&answers](std::vector<Endpoint>) { ++answers; }, resolverOf(held)));
    }
    for (int i = 0; i < core::hostlookup::maxRunning; ++i) {
        // Destroyed at the end of each pass, while the kept lookups ahead of it take up all the
        // places, so it is dropped before its resolver could start.
        PendingLookup dropped(
            "projector.example", 4352, [&answers](std::vector<Endpoint>) { ++answers; }, resolverOf(held));
    }
    QTRY_COMPARE(held->running.load(), core::hostlookup::maxRunning);
    // Gives a lookup beyond the limit time to start and raise the peak.
    QTest::qWait(100);
    QCOMPARE(held->peak.load(), core::hostlookup::maxRunning);

    held->gate.release(kept);
    QTRY_COMPARE(answers, kept);
    QTest::qWait(100);
    // A call is counted before it waits at the gate, so a dropped lookup that ran after all would
    // show here even without a permit.
    QCOMPARE(held->calls.load(), kept);
    QCOMPARE(held->peak.load(), core::hostlookup::maxRunning);
}

QTEST_GUILESS_MAIN(TestHostLookup)
#include "tst_host_lookup.moc"
