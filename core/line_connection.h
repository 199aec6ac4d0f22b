#pragma once

#include "core/exchange_turns.h"
#include "core/socket_io.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QCoro/QCoroTask>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QVarLengthArray>

#include <atomic>
#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>

class QObject;

namespace core {

class LineConnection;

// Starts looking up a host name and gives the lookup's id, for QHostInfo::abortHostLookup. The
// answer (the name's addresses; none when it has none) comes on the thread of `context`, and
// never once `context` is gone. QHostInfo's lookup unless a test gives another.
using NameLookup = std::function<int(
    const QString &name, QObject *context, std::function<void(QList<QHostAddress> addresses)> answer)>;
int systemNameLookup(
    const QString &name, QObject *context, std::function<void(QList<QHostAddress> addresses)> answer);

// Connections that share a thread and an owner. The owner of a projector link ends every
// exchange it has in flight when it goes away, instead of leaving them to their time limits.
// The members also share what each would otherwise set up and tear down for every connection:
// one timer for all their waits, and the socket notifiers of connections that have ended.
// A group lives on the thread of its first wait and is always held by a shared_ptr.
class ConnectionGroup : public std::enable_shared_from_this<ConnectionGroup> {
public:
    explicit ConnectionGroup(NameLookup lookup = systemNameLookup);
    ~ConnectionGroup();
    ConnectionGroup(const ConnectionGroup &) = delete;
    ConnectionGroup &operator=(const ConnectionGroup &) = delete;

    // Ends every member's pending wait as a failure, closes its socket, and makes every later
    // member fail at once; exchanges still waiting for their turn at a projector end too. The
    // coroutines waiting on them resume inside this call.
    void cancelAll();
    bool isCancelled() const { return m_cancelled; }

private:
    friend class LineConnection;
    friend class ExchangeTurns;
    friend class ExchangeTurns::Turn;
    void park(ExchangeTurns::Turn &turn);
    void unpark(ExchangeTurns::Turn &turn);
    class WaitTimer;
    class Notifier;
    using Handler = void (LineConnection::*)();

    void addWait(LineConnection &connection, std::chrono::milliseconds length);
    void removeWait(LineConnection &connection);
    void expireWaits();
    void armTimer();
    Notifier *takeNotifier(bool write, socketio::Handle handle, LineConnection &owner, Handler handler);
    void giveBack(Notifier *notifier);

    // The members in the order they joined, linked through themselves.
    LineConnection *m_first = nullptr;
    LineConnection *m_last = nullptr;
    // The members that wait, one list per length of wait: each in the order the waits started,
    // which is the order they end in, so that a wait joins and leaves its list in constant time.
    struct WaitList {
        std::chrono::milliseconds length;
        LineConnection *first = nullptr;
        LineConnection *last = nullptr;
    };
    WaitList *soonest();
    QVarLengthArray<WaitList, 6> m_waits;
    // Set for the soonest deadline, or earlier: a wait that ends sooner than the timer is due
    // sets it again, one that ends later is found waiting when it fires.
    std::unique_ptr<WaitTimer> m_timer;
    int m_timerId = 0;
    std::chrono::steady_clock::time_point m_timerDue;
    // Notifiers of ended connections, disabled, as many as were ever in use at once.
    Notifier *m_spareReaders = nullptr;
    Notifier *m_spareWriters = nullptr;
    NameLookup m_lookup;
    // The members' exchanges that wait for their turn at a projector, in no particular order.
    ExchangeTurns::Turn *m_parked = nullptr;
    bool m_cancelled = false;
};

// One TCP connection of the projector link, driven by a single coroutine on the loop thread:
// open it, read it line by line, write to it. There is at most one pending wait, with its own
// time limit. The socket is watched by plain socket notifiers that stay registered for the
// whole wait instead of being switched on and off around every read and write, which is what
// an exchange spends most of its time on otherwise.
//
// Whatever wakes the coroutine (data, a failure, a time limit) may end the exchange and destroy
// this object from inside that notification; the handlers touch nothing after waking it.
class LineConnection final {
    enum class Awaiting { nothing, lookup, connection, line, turn };

    // Suspends the coroutine until the awaited thing has happened; one at a time.
    struct Wait {
        LineConnection *connection;
        bool await_ready() const noexcept { return connection->waitIsOver(); }
        void await_suspend(std::coroutine_handle<> handle) noexcept { connection->m_waiter = handle; }
        void await_resume() const noexcept { }
    };

public:
    // A member of the group when one is given, else of a group of its own, for as long as it lives.
    explicit LineConnection(std::shared_ptr<ConnectionGroup> group = {});
    ~LineConnection();

    LineConnection(const LineConnection &) = delete;
    LineConnection &operator=(const LineConnection &) = delete;

    class [[nodiscard]] Opening {
    public:
        bool await_ready() const;
        void await_suspend(std::coroutine_handle<> handle) const;
        bool await_resume() const;

    private:
        friend class LineConnection;
        // Decided at once, without a connection to wait for.
        explicit Opening(bool decided) : m_decided(decided) {}
        explicit Opening(LineConnection &connection) : m_connection(&connection) {}

        LineConnection *m_connection = nullptr;
        bool m_decided = false;
    };

    struct [[nodiscard]] LineRead : Wait {
        std::optional<QByteArray> await_resume() { return connection->takeLine(); }
    };

    struct [[nodiscard]] Turn : Wait {
        void await_resume() noexcept { connection->m_awaiting = Awaiting::nothing; }
    };

    // False when the host cannot be resolved, every address refuses or fails, or time runs out.
    // Four decimal octets are dialled straight away, an IPv6 address as written; a name is looked
    // up first, by the group's lookup, within the same time limit.
    Opening open(const QString &host, int port, std::chrono::milliseconds timeout);

    // The openings by name whose coroutine has not ended, in the whole process: one left
    // suspended for good would hold its frame for good.
    static int openingsByNameAlive() { return s_openingsByName.load(); }
    // The next line without its carriage return, or none when the wait ran out, the socket
    // failed or the peer sent a line far longer than any reply.
    LineRead readLine(std::chrono::milliseconds timeout);
    // Sends the whole line, what the socket does not take at once in the background; after the
    // peer has gone it is dropped.
    void send(QByteArrayView line);
    // Completes on a later turn of the event loop (at once when cancelled).
    Turn nextTurn();

private:
    friend class ConnectionGroup;

    QCoro::Task<bool> openByName(QString host, int port, std::chrono::milliseconds timeout);
    Wait until(Awaiting awaiting)
    {
        m_awaiting = awaiting;
        return { this };
    }
    bool waitIsOver() const;
    bool finishOpening();
    std::optional<QByteArray> takeLine();
    void wake();
    void startWait(std::chrono::milliseconds length);
    void stopWait();
    void expire();

    void dropLookup();
    void leaveGroup();
    bool startAttempt(const socketio::Endpoint &endpoint);
    void watch(ConnectionGroup::Notifier *&notifier, bool write);
    void unwatch(ConnectionGroup::Notifier *&notifier);
    void dropSocket();
    void checkConnected();
    void onReadable();
    void onWritable();
    qsizetype writeSome(QByteArrayView data);
    void flush();
    void cancel();

    std::shared_ptr<ConnectionGroup> m_group;
    bool m_inGroup = false;
    LineConnection *m_previous = nullptr;
    LineConnection *m_next = nullptr;
    bool m_waiting = false;
    qsizetype m_waitList = 0;
    LineConnection *m_previousWait = nullptr;
    LineConnection *m_nextWait = nullptr;
    std::chrono::steady_clock::time_point m_deadline;
    socketio::Handle m_handle = socketio::noHandle;
    ConnectionGroup::Notifier *m_readNotifier = nullptr;
    ConnectionGroup::Notifier *m_writeNotifier = nullptr;
    // The opening of a name that is not four decimal octets, and its lookup while it runs: the
    // lookup's id and the object its answer goes to.
    std::optional<QCoro::Task<bool>> m_byName;
    bool m_openingAwaited = false;
    int m_lookupId = -1;
    std::unique_ptr<QObject> m_lookupContext;
    QList<QHostAddress> m_addresses;
    QByteArray m_buffer;
    QByteArray m_outgoing;
    std::coroutine_handle<> m_waiter;
    Awaiting m_awaiting = Awaiting::nothing;
    bool m_resolved = false;
    bool m_connected = false;
    bool m_attemptFailed = false;
    bool m_peerClosed = false;
    bool m_failed = false;
    bool m_expired = false;
    bool m_cancelled = false;

    static std::atomic<int> s_openingsByName;
};

} // namespace core
