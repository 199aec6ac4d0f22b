#include "core/line_connection.h"

#include "core/ipv4_address.h"
#include "core/ipv4_number.h"
#include "core/projector_link.h"

#include <QHostInfo>
#include <QNetworkInterface>
#include <QSocketNotifier>
#include <QTimerEvent>

#include <algorithm>
#include <cstring>
#include <utility>

namespace core {

namespace {

// At most this much is taken from the socket per look at the line buffer, so an endless sender
// cannot grow memory or hold the loop.
constexpr std::size_t readChunkBytes = 16 * 1024;

socketio::Endpoint ipv4Endpoint(quint32 ip, quint16 port)
{
    socketio::Endpoint endpoint;
    endpoint.port = port;
    endpoint.address = { quint8(ip >> 24), quint8(ip >> 16), quint8(ip >> 8), quint8(ip) };
    return endpoint;
}

std::optional<socketio::Endpoint> endpointOf(const QHostAddress &address, quint16 port)
{
    switch (address.protocol()) {
    case QAbstractSocket::IPv4Protocol:
        return ipv4Endpoint(address.toIPv4Address(), port);
    case QAbstractSocket::IPv6Protocol: {
        socketio::Endpoint endpoint;
        endpoint.port = port;
        const Q_IPV6ADDR ip = address.toIPv6Address();
        endpoint.ipv6 = true;
        std::memcpy(endpoint.address.data(), ip.c, endpoint.address.size());
        const QString scope = address.scopeId();
        if (!scope.isEmpty()) {
            bool numeric = false;
            endpoint.scopeId = scope.toUInt(&numeric);
            if (!numeric)
                endpoint.scopeId = quint32(QNetworkInterface::interfaceIndexFromName(scope));
        }
        return endpoint;
    }
    default:
        return std::nullopt;
    }
}

} // namespace

// Calls its handler straight from the event, without the signal and the guard pointer that the
// plain notifier sets up for every activation.
class LineConnection::Notifier final : public QSocketNotifier {
public:
    using Handler = void (LineConnection::*)();

    Notifier(socketio::Handle handle, Type type, LineConnection &owner, Handler handler)
        : QSocketNotifier(qintptr(handle), type)
        , m_owner(owner)
        , m_handler(handler)
    {
    }

protected:
    bool event(QEvent *event) override
    {
        if (event->type() != QEvent::SockAct && event->type() != QEvent::SockClose)
            return QSocketNotifier::event(event);
        // The handler may end the exchange and delete this notifier: nothing of it is touched after.
        (m_owner.*m_handler)();
        return true;
    }

private:
    LineConnection &m_owner;
    Handler m_handler;
};

void ConnectionGroup::cancelAll()
{
    m_cancelled = true;
    // A member's coroutine resumes from cancel() and may destroy members, this one included.
    while (LineConnection *member = m_first) {
        member->leaveGroup();
        member->cancel();
    }
}

LineConnection::LineConnection(std::shared_ptr<ConnectionGroup> group)
    : m_group(std::move(group))
{
    if (m_group) {
        m_cancelled = m_group->isCancelled();
        if (!m_cancelled) {
            m_inGroup = true;
            m_previous = std::exchange(m_group->m_last, this);
            (m_previous ? m_previous->m_next : m_group->m_first) = this;
        }
    }
}

void LineConnection::leaveGroup()
{
    if (!std::exchange(m_inGroup, false))
        return;
    (m_previous ? m_previous->m_next : m_group->m_first) = m_next;
    (m_next ? m_next->m_previous : m_group->m_last) = m_previous;
    m_previous = nullptr;
    m_next = nullptr;
}

LineConnection::~LineConnection()
{
    leaveGroup();
    if (m_lookupId != -1)
        QHostInfo::abortHostLookup(m_lookupId);
    killWaitTimer();
    dropSocket();
}

QCoro::Task<bool> LineConnection::open(QString host, int port, std::chrono::milliseconds timeout)
{
    if (m_cancelled || port < 1 || port > 65535)
        co_return false;
    // Four decimal octets, what a projector's address nearly always is, are read here at once.
    // Neither QHostAddress nor the resolver may see any other dotted text they would read
    // differently ("127.0.0.010" as octal, "127.1" as 127.0.0.1): checkedAddress turns it away.
    const auto ipv4 = parseIpv4ToInt(host);
    const auto checked = ipv4 ? Expected<QString>(host) : checkedAddress(host);
    if (!checked)
        co_return false;
    startWait(timeout);
    // Another literal address is used as it is; anything else is looked up, within the same time limit.
    if (!ipv4) {
        QHostAddress literal;
        if (literal.setAddress(*checked)) {
            m_addresses = { literal };
        } else {
            m_lookupId = QHostInfo::lookupHost(*checked, this, [this](const QHostInfo &info) {
                m_lookupId = -1;
                m_addresses = info.addresses();
                m_resolved = true;
                wake();
            });
            while (!m_resolved) {
                if (m_expired)
                    co_return false;
                co_await nextEvent();
            }
        }
    }
    // Each address in turn, as long as the time lasts.
    const qsizetype count = ipv4 ? 1 : m_addresses.size();
    for (qsizetype i = 0; i < count; ++i) {
        if (m_expired)
            co_return false;
        const auto endpoint = ipv4 ? ipv4Endpoint(*ipv4, quint16(port)) : endpointOf(m_addresses.at(i), quint16(port));
        if (!endpoint || !startAttempt(*endpoint))
            continue;
        while (!m_connected && !m_attemptFailed) {
            if (m_expired)
                co_return false;
            co_await nextEvent();
        }
        if (m_connected) {
            stopWait();
            co_return true;
        }
        dropSocket();
    }
    co_return false;
}

QCoro::Task<std::optional<QByteArray>> LineConnection::readLine(std::chrono::milliseconds timeout)
{
    startWait(timeout);
    for (;;) {
        if (m_cancelled)
            co_return std::nullopt;
        const qsizetype end = m_buffer.indexOf('\r');
        if (end > ntcontrol::maxLineBytes || (end < 0 && m_buffer.size() > ntcontrol::maxLineBytes))
            co_return std::nullopt;
        if (end >= 0) {
            stopWait();
            // The usual case, one whole line and nothing after it, hands the buffer over as it is.
            if (end + 1 == m_buffer.size()) {
                QByteArray line = std::exchange(m_buffer, {});
                line.truncate(end);
                co_return line;
            }
            QByteArray line = m_buffer.left(end);
            m_buffer.remove(0, end + 1);
            co_return line;
        }
        if (m_failed || m_expired)
            co_return std::nullopt;
        co_await nextEvent();
    }
}

void LineConnection::send(QByteArray line)
{
    // After the peer has gone there is nothing to write to; the reply wait decides.
    if (!m_connected || m_peerClosed || m_failed)
        return;
    m_outgoing = std::move(line);
    flush();
}

QCoro::Task<void> LineConnection::nextTurn()
{
    if (m_cancelled)
        co_return;
    startWait(std::chrono::milliseconds(0));
    while (!m_expired && !m_cancelled)
        co_await nextEvent();
}

// Everything the connection holds goes now; the waiting coroutine sees a failure.
void LineConnection::cancel()
{
    m_cancelled = true;
    if (m_lookupId != -1)
        QHostInfo::abortHostLookup(std::exchange(m_lookupId, -1));
    stopWait();
    killWaitTimer();
    dropSocket();
    m_outgoing.clear();
    m_failed = true;
    m_attemptFailed = true;
    m_expired = true;
    wake();
}

void LineConnection::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timerId)
        return;
    if (!m_waiting) {
        killWaitTimer();
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now < m_deadline) {
        // Set for an earlier wait: this one has time left.
        killWaitTimer();
        m_timerId = startTimer(std::chrono::ceil<std::chrono::milliseconds>(m_deadline - now), Qt::PreciseTimer);
        m_timerDue = m_deadline;
        return;
    }
    killWaitTimer();
    m_waiting = false;
    m_expired = true;
    wake();
}

// Resumes the waiting coroutine, which may end the exchange and destroy this object: nothing of
// it may be touched after this call.
void LineConnection::wake()
{
    m_woken = true;
    if (auto waiter = std::exchange(m_waiter, {}))
        waiter.resume();
}

void LineConnection::startWait(std::chrono::milliseconds timeout)
{
    m_expired = false;
    m_waiting = true;
    // Taken before the timer is set, so that the timer never comes due before the wait ends.
    m_deadline = std::chrono::steady_clock::now() + timeout;
    if (m_timerId != 0 && m_timerDue <= m_deadline)
        return;
    killWaitTimer();
    // A coarse timer may fire early; a peer is promised the full wait.
    m_timerId = startTimer(timeout, Qt::PreciseTimer);
    m_timerDue = m_deadline;
}

void LineConnection::stopWait()
{
    m_waiting = false;
}

void LineConnection::killWaitTimer()
{
    if (m_timerId != 0)
        killTimer(std::exchange(m_timerId, 0));
}

bool LineConnection::startAttempt(const socketio::Endpoint &endpoint)
{
    const auto opened = socketio::startConnect(endpoint);
    if (opened.state == socketio::ConnectState::failed)
        return false;
    m_handle = opened.handle;
    m_attemptFailed = false;
    // Watched for reading from the start, so that the greeting needs no further registration;
    // a failed attempt shows here too.
    m_readNotifier = std::make_unique<Notifier>(m_handle, QSocketNotifier::Read, *this, &LineConnection::onReadable);
    if (opened.state == socketio::ConnectState::connected)
        m_connected = true;
    else
        m_writeNotifier
            = std::make_unique<Notifier>(m_handle, QSocketNotifier::Write, *this, &LineConnection::onWritable);
    return true;
}

void LineConnection::dropSocket()
{
    // The notifiers go before the socket they watch.
    m_readNotifier.reset();
    m_writeNotifier.reset();
    socketio::closeSocket(std::exchange(m_handle, socketio::noHandle));
    m_connected = false;
}

void LineConnection::checkConnected()
{
    switch (socketio::connectState(m_handle)) {
    case socketio::ConnectState::pending:
        return;
    case socketio::ConnectState::connected:
        m_connected = true;
        m_writeNotifier.reset();
        break;
    case socketio::ConnectState::failed:
        m_attemptFailed = true;
        m_readNotifier.reset();
        m_writeNotifier.reset();
        break;
    }
    wake();
}

void LineConnection::onReadable()
{
    if (!m_connected) {
        checkConnected();
        return;
    }
    char chunk[readChunkBytes];
    const auto result = socketio::receiveSome(m_handle, chunk, sizeof chunk);
    switch (result.status) {
    case socketio::IoStatus::wouldBlock:
        return;
    case socketio::IoStatus::done: {
        // A chunk that is not 7-bit text is dropped whole; reading goes on.
        const char *begin = chunk;
        const char *end = chunk + result.size;
        if (std::none_of(begin, end, [](char c) { return (c & 0x80) != 0; }))
            m_buffer.append(chunk, qsizetype(result.size));
        break;
    }
    case socketio::IoStatus::closed:
        // The end of the stream is not a failure of its own: the pending wait simply runs out.
        m_peerClosed = true;
        m_readNotifier.reset();
        return;
    case socketio::IoStatus::failed:
        m_failed = true;
        m_readNotifier.reset();
        break;
    }
    wake();
}

void LineConnection::onWritable()
{
    if (!m_connected)
        checkConnected();
    else
        flush();
}

void LineConnection::flush()
{
    while (!m_outgoing.isEmpty()) {
        const auto result = socketio::sendSome(m_handle, m_outgoing.constData(), std::size_t(m_outgoing.size()));
        if (result.status == socketio::IoStatus::done) {
            m_outgoing.remove(0, qsizetype(result.size));
            continue;
        }
        if (result.status == socketio::IoStatus::wouldBlock) {
            if (!m_writeNotifier)
                m_writeNotifier
                    = std::make_unique<Notifier>(m_handle, QSocketNotifier::Write, *this, &LineConnection::onWritable);
            return;
        }
        m_outgoing.clear();
        m_writeNotifier.reset();
        // A peer that has gone leaves the reply wait to run out; any other failure ends it now.
        if (result.status == socketio::IoStatus::closed) {
            m_peerClosed = true;
            return;
        }
        m_failed = true;
        wake();
        return;
    }
    m_writeNotifier.reset();
}

} // namespace core
