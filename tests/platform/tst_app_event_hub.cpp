#include "platform/app_event_hub.h"

#include <QtTest>

#include <map>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr auto typeA = QEvent::Type(QEvent::User + 1);
constexpr auto typeB = QEvent::Type(QEvent::User + 2);
// Shares the hub's quick check with typeA.
constexpr auto typeLikeA = QEvent::Type(QEvent::User + 1 + 1024);

// What a listener does when asked.
// askNested: sends a typeB event to the receiver, so the hub is asked again while it asks.
enum class Act { pass, take, leaveSelf, leaveOther, destroyItself, subscribeNew, askNested };

struct ListenerCase {
    QString name;
    QList<QEvent::Type> types;
    Act act = Act::pass;
    QString other; // for leaveOther / subscribeNew
};

// Counts the events that reach it past the filter.
class Receiver : public QObject {
public:
    int received = 0;

protected:
    bool event(QEvent *event) override
    {
        if (event->type() >= QEvent::User)
            ++received;
        return QObject::event(event);
    }
};

// Each listener lives in a holder of its own, so that destroying it while asked is a real
// destruction of what the listener captured.
struct Holder {
    platform::AppEventSubscription subscription;
};

class Rig {
public:
    Receiver receiver;
    platform::AppEventHub hub { &receiver };
    QStringList asked;

    void add(const ListenerCase &row)
    {
        auto holder = std::make_unique<Holder>();
        holder->subscription = subscribeTypes(row.types, [this, row](QObject *, QEvent *) {
            asked.append(row.name);
            switch (row.act) {
            case Act::pass:
                return false;
            case Act::take:
                return true;
            case Act::leaveSelf:
                holders.at(row.name)->subscription.reset();
                return false;
            case Act::leaveOther:
                holders.at(row.other)->subscription.reset();
                return false;
            case Act::destroyItself:
                holders.erase(row.name); // and its subscription with it
                return false;
            case Act::subscribeNew:
                if (!holders.count(row.other))
                    add({ row.other, row.types, Act::pass, {} });
                return false;
            case Act::askNested: {
                QEvent nested(typeB);
                QCoreApplication::sendEvent(&receiver, &nested);
                return false;
            }
            }
            return false;
        });
        holders[row.name] = std::move(holder);
    }

    // Who was asked and whether the receiver saw it.
    std::pair<QString, bool> send(QEvent::Type type)
    {
        asked.clear();
        const int before = receiver.received;
        QEvent event(type);
        QCoreApplication::sendEvent(&receiver, &event);
        return { asked.join(u' '), receiver.received > before };
    }

    std::map<QString, std::unique_ptr<Holder>> holders;

private:
    platform::AppEventSubscription subscribeTypes(const QList<QEvent::Type> &types, platform::AppEventHub::Listener l)
    {
        switch (types.size()) {
        case 1:
            return hub.subscribe({ types[0] }, std::move(l));
        default:
            return hub.subscribe({ types[0], types[1] }, std::move(l));
        }
    }
};

} // namespace

Q_DECLARE_METATYPE(QList<ListenerCase>)

class TestAppEventHub : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void asksAsQtAsksFilters_data();
    void asksAsQtAsksFilters();
    void listensToEveryObjectOfTheApplication();
};

// Listeners in subscription order; the same event type sent twice: who was asked each time and
// whether the receiver got it.
void TestAppEventHub::asksAsQtAsksFilters_data()
{
    QTest::addColumn<QList<ListenerCase>>("listeners");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("firstAsked");
    QTest::addColumn<bool>("firstReceived");
    QTest::addColumn<QString>("secondAsked");

    const QList<QEvent::Type> a { typeA };
    QTest::newRow("last subscribed asked first")
        << QList<ListenerCase> { { u"a"_s, a }, { u"b"_s, a }, { u"c"_s, a } } << int(typeA) << u"c b a"_s << true
        << u"c b a"_s;
    QTest::newRow("one that takes it stops it")
        << QList<ListenerCase> { { u"a"_s, a }, { u"b"_s, a, Act::take }, { u"c"_s, a } } << int(typeA) << u"c b"_s
        << false << u"c b"_s;
    QTest::newRow("only those that want the type")
        << QList<ListenerCase> { { u"a"_s, a }, { u"b"_s, { typeB } }, { u"c"_s, { typeB, typeA } } } << int(typeA)
        << u"c a"_s << true << u"c a"_s;
    QTest::newRow("a type nobody asked for reaches no one")
        << QList<ListenerCase> { { u"a"_s, a }, { u"b"_s, a, Act::take } } << int(typeB) << QString() << true
        << QString();
    QTest::newRow("a type sharing the quick check with a wanted one")
        << QList<ListenerCase> { { u"a"_s, a, Act::take } } << int(typeLikeA) << QString() << true << QString();
    QTest::newRow("leaves itself while asked")
        << QList<ListenerCase> { { u"a"_s, a }, { u"b"_s, a, Act::leaveSelf }, { u"c"_s, a } } << int(typeA)
        << u"c b a"_s << true << u"c a"_s;
    QTest::newRow("removes one not asked yet")
        << QList<ListenerCase> { { u"a"_s, a }, { u"b"_s, a, Act::leaveOther, u"a"_s }, { u"c"_s, a } }
        << int(typeA) << u"c b"_s << true << u"c b"_s;
    QTest::newRow("removes one asked already")
        << QList<ListenerCase> { { u"a"_s, a }, { u"b"_s, a, Act::leaveOther, u"c"_s }, { u"c"_s, a } }
        << int(typeA) << u"c b a"_s << true << u"b a"_s;
    QTest::newRow("destroyed while asked")
        << QList<ListenerCase> { { u"a"_s, a }, { u"b"_s, a, Act::destroyItself }, { u"c"_s, a } } << int(typeA)
        << u"c b a"_s << true << u"c a"_s;
    // The outer ask goes on over the listeners it had; one that left in the inner ask is not asked
    // by either, and nobody is asked twice.
    QTest::newRow("leaves during a nested ask")
        << QList<ListenerCase> { { u"c"_s, { typeB }, Act::leaveSelf }, { u"a"_s, a }, { u"b"_s, a, Act::askNested } }
        << int(typeA) << u"b c a"_s << true << u"b a"_s;
    QTest::newRow("subscribed while asked: from the next event")
        << QList<ListenerCase> { { u"a"_s, a }, { u"b"_s, a, Act::subscribeNew, u"d"_s } } << int(typeA)
        << u"b a"_s << true << u"d b a"_s;
}

void TestAppEventHub::asksAsQtAsksFilters()
{
    QFETCH(QList<ListenerCase>, listeners);
    QFETCH(int, type);
    QFETCH(QString, firstAsked);
    QFETCH(bool, firstReceived);
    QFETCH(QString, secondAsked);

    Rig rig;
    for (const ListenerCase &row : listeners)
        rig.add(row);
    const auto [asked, received] = rig.send(QEvent::Type(type));
    QCOMPARE(asked, firstAsked);
    QCOMPARE(received, firstReceived);
    QCOMPARE(rig.send(QEvent::Type(type)).first, secondAsked);

    // A listener whose holder is destroyed is gone for good.
    rig.holders.clear();
    QCOMPARE(rig.send(QEvent::Type(type)), std::make_pair(QString(), true));
    QCOMPARE(rig.hub.listenerCount(QEvent::Type(type)), 0);
}

void TestAppEventHub::listensToEveryObjectOfTheApplication()
{
    QObject anyObject;
    QObject *heardFrom = nullptr;
    int heard = 0;
    auto subscription = platform::subscribeAppEvents({ typeA }, [&](QObject *watched, QEvent *) {
        heardFrom = watched;
        ++heard;
        return false;
    });
    QEvent event(typeA);
    QCoreApplication::sendEvent(&anyObject, &event);
    QCOMPARE(heardFrom, &anyObject);
    // Events of other types, a socket's or a timer's, reach no listener.
    QEvent other(QEvent::SockAct);
    QCoreApplication::sendEvent(&anyObject, &other);
    QCOMPARE(heard, 1);

    // Moved, it stays subscribed; the one moved from no longer holds anything.
    auto moved = std::move(subscription);
    QVERIFY(moved && !subscription);
    QCoreApplication::sendEvent(&anyObject, &event);
    QCOMPARE(heard, 2);
    moved = {};
    QCoreApplication::sendEvent(&anyObject, &event);
    QCOMPARE(heard, 2);
    QCOMPARE(platform::AppEventHub::application()->listenerCount(typeA), 0);

    // A hub that goes first leaves its subscriptions empty, not dangling.
    auto hub = std::make_unique<platform::AppEventHub>(&anyObject);
    auto orphan = hub->subscribe({ typeA }, [](QObject *, QEvent *) { return false; });
    hub.reset();
    QVERIFY(!orphan);
}

QTEST_GUILESS_MAIN(TestAppEventHub)
#include "tst_app_event_hub.moc"
