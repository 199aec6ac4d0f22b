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
    LineConnection();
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

protected:
    void timerEvent(QTimerEvent *event) override;

private:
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

    bool startAttempt(const QHostAddress &address, quint16 port);
    void dropSocket();
    void checkConnected();
    void onReadable();
    void onWritable();
    void flush();

    socketio::Handle m_handle = socketio::noHandle;
    std::unique_ptr<Notifier> m_readNotifier;
    std::unique_ptr<Notifier> m_writeNotifier;
    int m_timerId = 0;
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
};

} // namespace core
