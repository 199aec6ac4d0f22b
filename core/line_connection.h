#pragma once

#include "core/socket_io.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <coroutine>
#include <memory>
#include <optional>

namespace core {

class LineConnection;

// Connections that end together: the owner of a projector link ends every exchange it has in
// flight when it goes away, instead of leaving them to their time limits.
class ConnectionGroup {
public:
    ConnectionGroup() = default;
    ConnectionGroup(const ConnectionGroup &) = delete;
    ConnectionGroup &operator=(const ConnectionGroup &) = delete;

    // Ends every member's pending wait as a failure, closes its socket, and makes every later
    // member fail at once. The coroutines waiting on them resume inside this call.
    void cancelAll();
    bool isCancelled() const { return m_cancelled; }

private:
    friend class LineConnection;
    // The members in the order they joined, linked through themselves.
    LineConnection *m_first = nullptr;
    LineConnection *m_last = nullptr;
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
class LineConnection final : public QObject {
public:
    // A member of the group, when one is given, for as long as it lives.
    explicit LineConnection(std::shared_ptr<ConnectionGroup> group = {});
    ~LineConnection() override;

    LineConnection(const LineConnection &) = delete;
    LineConnection &operator=(const LineConnection &) = delete;

    // False when the host cannot be resolved, every address refuses or fails, or time runs out.
    QCoro::Task<bool> open(QString host, int port, std::chrono::milliseconds timeout);
    // The next line without its carriage return, or none when the wait ran out, the socket
    // failed or the peer sent a line far longer than any reply.
    QCoro::Task<std::optional<QByteArray>> readLine(std::chrono::milliseconds timeout);
    // Sends the whole line in the background; after the peer has gone it is dropped.
    void send(QByteArray line);
    // Completes on a later turn of the event loop (at once when cancelled).
    QCoro::Task<void> nextTurn();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    friend class ConnectionGroup;
    class Notifier;

    struct EventAwaiter {
        LineConnection &connection;
        bool await_ready() const noexcept { return connection.m_woken; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { connection.m_waiter = handle; }
        void await_resume() noexcept { connection.m_woken = false; }
    };

    EventAwaiter nextEvent() { return { *this }; }
    void wake();
    void startWait(std::chrono::milliseconds timeout);
    void stopWait();
    void killWaitTimer();

    void leaveGroup();
    bool startAttempt(const socketio::Endpoint &endpoint);
    void dropSocket();
    void checkConnected();
    void onReadable();
    void onWritable();
    void flush();
    void cancel();

    std::shared_ptr<ConnectionGroup> m_group;
    bool m_inGroup = false;
    LineConnection *m_previous = nullptr;
    LineConnection *m_next = nullptr;
    socketio::Handle m_handle = socketio::noHandle;
    std::unique_ptr<Notifier> m_readNotifier;
    std::unique_ptr<Notifier> m_writeNotifier;
    // One timer serves the waits in turn. It is set again only for a wait that must end before
    // it is due; one that ends later finds time left when it fires and sets it for the rest.
    int m_timerId = 0;
    std::chrono::steady_clock::time_point m_timerDue;
    std::chrono::steady_clock::time_point m_deadline;
    bool m_waiting = false;
    int m_lookupId = -1;
    QList<QHostAddress> m_addresses;
    QByteArray m_buffer;
    QByteArray m_outgoing;
    std::coroutine_handle<> m_waiter;
    bool m_woken = false;
    bool m_resolved = false;
    bool m_connected = false;
    bool m_attemptFailed = false;
    bool m_peerClosed = false;
    bool m_failed = false;
    bool m_expired = false;
    bool m_cancelled = false;
};

} // namespace core
