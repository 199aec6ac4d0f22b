#include "core/line_connection.h"

#include "core/ipv4_address.h"
#include "core/ipv4_number.h"
#include "core/projector_link.h"

#include <QHostInfo>
#include <QNetworkInterface>
#include <QObject>
#include <QSocketNotifier>
#include <QTimerEvent>
#include <QUrl>

#include <algorithm>
#include <cstring>
#include <utility>

namespace core {

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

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
        endpoint.ipv6 = true;
        const Q_IPV6ADDR ip = address.toIPv6Address();
        std::memcpy(endpoint.address.data(), ip.c, endpoint.address.size());
        // A zone is an interface's number or its name.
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

// Lives in the frame of an opening by name, so that the count follows the frame.
struct OpeningByNameAlive {
    std::atomic<int> &count;
    explicit OpeningByNameAlive(std::atomic<int> &counted)
        : count(counted)
    {
        ++count;
    }
    ~OpeningByNameAlive() { --count; }
    OpeningByNameAlive(const OpeningByNameAlive &) = delete;
    OpeningByNameAlive &operator=(const OpeningByNameAlive &) = delete;
};

} // namespace

int systemNameLookup(
    const QString &name, QObject *context, std::function<void(QList<QHostAddress> addresses)> answer)
{
    return QHostInfo::lookupHost(
        name, context, [answer = std::move(answer)](const QHostInfo &info) { answer(info.addresses()); });
}

std::atomic<int> LineConnection::s_openingsByName { 0 };

// Calls its connection's handler straight from the event, without the signal and the guard
// pointer that the plain notifier sets up for every activation. Between connections it waits
// disabled in its group.
class ConnectionGroup::Notifier final : public QSocketNotifier {
public:
    explicit Notifier(Type type)
        : QSocketNotifier(type)
    {
    }

    void serve(socketio::Handle handle, LineConnection &owner, Handler handler)
    {
        setSocket(qintptr(handle)); // and disabled
        m_owner = &owner;
        m_handler = handler;
        setEnabled(true);
    }

    // Taken off the event dispatcher before its socket closes, so that nothing the socket had
    // ready reaches the next connection this notifier serves.
    void release()
    {
        setEnabled(false);
        m_owner = nullptr;
    }

    Notifier *nextSpare = nullptr;

protected:
    bool event(QEvent *event) override
    {
        if (event->type() != QEvent::SockAct && event->type() != QEvent::SockClose)
            return QSocketNotifier::event(event);
        // The handler may end the exchange, give this notifier back, hand it to another
        // connection or destroy it with its group: nothing of it is touched after.
        if (m_owner)
            (m_owner->*m_handler)();
        return true;
    }

private:
    LineConnection *m_owner = nullptr;
    Handler m_handler = nullptr;
};

class ConnectionGroup::WaitTimer final : public QObject {
public:
    explicit WaitTimer(ConnectionGroup &group)
        : m_group(group)
    {
    }

protected:
    // May destroy this timer with its group.
    void timerEvent(QTimerEvent *) override { m_group.expireWaits(); }

private:
    ConnectionGroup &m_group;
};

ConnectionGroup::ConnectionGroup(NameLookup lookup)
    : m_lookup(lookup ? std::move(lookup) : NameLookup(systemNameLookup))
{
}

ConnectionGroup::~ConnectionGroup()
{
    for (Notifier *spares : { m_spareReaders, m_spareWriters }) {
        while (Notifier *notifier = spares) {
            spares = notifier->nextSpare;
            delete notifier;
        }
    }
}

void ConnectionGroup::cancelAll()
{
    m_cancelled = true;
    // A member's coroutine resumes from cancel() and may destroy members, this one included.
    while (LineConnection *member = m_first) {
        member->leaveGroup();
        member->cancel();
    }
    while (ExchangeTurns::Turn *turn = m_parked) {
        unpark(*turn);
        turn->cancel();
    }
}

void ConnectionGroup::park(ExchangeTurns::Turn &turn)
{
    turn.m_previousInGroup = nullptr;
    turn.m_nextInGroup = std::exchange(m_parked, &turn);
    if (turn.m_nextInGroup)
        turn.m_nextInGroup->m_previousInGroup = &turn;
}

void ConnectionGroup::unpark(ExchangeTurns::Turn &turn)
{
    (turn.m_previousInGroup ? turn.m_previousInGroup->m_nextInGroup : m_parked) = turn.m_nextInGroup;
    if (turn.m_nextInGroup)
        turn.m_nextInGroup->m_previousInGroup = turn.m_previousInGroup;
    turn.m_previousInGroup = nullptr;
    turn.m_nextInGroup = nullptr;
}

void ConnectionGroup::addWait(LineConnection &connection, milliseconds length)
{
    // A link waits for a few lengths only (connect, greeting, reply, ...).
    qsizetype index = 0;
    while (index < m_waits.size() && m_waits[index].length != length)
        ++index;
    if (index == m_waits.size())
        m_waits.append(WaitList { length });
    WaitList &list = m_waits[index];
    connection.m_waitList = index;
    connection.m_previousWait = std::exchange(list.last, &connection);
    connection.m_nextWait = nullptr;
    (connection.m_previousWait ? connection.m_previousWait->m_nextWait : list.first) = &connection;
    if (list.first == &connection)
        armTimer();
}

void ConnectionGroup::removeWait(LineConnection &connection)
{
    WaitList &list = m_waits[connection.m_waitList];
    (connection.m_previousWait ? connection.m_previousWait->m_nextWait : list.first) = connection.m_nextWait;
    (connection.m_nextWait ? connection.m_nextWait->m_previousWait : list.last) = connection.m_previousWait;
    connection.m_previousWait = nullptr;
    connection.m_nextWait = nullptr;
    // A timer still set for it fires, finds nothing due and is set for the next wait or stops:
    // cheaper than setting it again for every exchange.
}

ConnectionGroup::WaitList *ConnectionGroup::soonest()
{
    WaitList *soonest = nullptr;
    for (WaitList &list : m_waits) {
        if (list.first && (!soonest || list.first->m_deadline < soonest->first->m_deadline))
            soonest = &list;
    }
    return soonest;
}

void ConnectionGroup::armTimer()
{
    const WaitList *next = soonest();
    if (!next)
        return;
    const auto deadline = next->first->m_deadline;
    if (m_timerId != 0 && m_timerDue <= deadline)
        return;
    if (!m_timer)
        m_timer = std::make_unique<WaitTimer>(*this);
    if (m_timerId != 0)
        m_timer->killTimer(m_timerId);
    // Rounded up and never coarse: a peer is promised the full wait.
    const auto left = std::max(deadline - steady_clock::now(), steady_clock::duration::zero());
    m_timerId = m_timer->startTimer(std::chrono::ceil<milliseconds>(left), Qt::PreciseTimer);
    m_timerDue = deadline;
}

void ConnectionGroup::expireWaits()
{
    // A coroutine woken here may drop the last owner of this group: it stays until the pass ends.
    const auto keep = shared_from_this();
    m_timer->killTimer(std::exchange(m_timerId, 0));
    // Only what was due before the pass: a wait started by a coroutine woken here ends on a later turn.
    const auto now = steady_clock::now();
    for (WaitList *next = soonest(); next && next->first->m_deadline < now; next = soonest())
        next->first->expire();
    armTimer();
}

ConnectionGroup::Notifier *ConnectionGroup::takeNotifier(
    bool write, socketio::Handle handle, LineConnection &owner, Handler handler)
{
    Notifier *&spares = write ? m_spareWriters : m_spareReaders;
    Notifier *notifier = spares;
    if (notifier)
        spares = std::exchange(notifier->nextSpare, nullptr);
    else
        notifier = new Notifier(write ? QSocketNotifier::Write : QSocketNotifier::Read);
    notifier->serve(handle, owner, handler);
    return notifier;
}

void ConnectionGroup::giveBack(Notifier *notifier)
{
    notifier->release();
    Notifier *&spares = notifier->type() == QSocketNotifier::Write ? m_spareWriters : m_spareReaders;
    notifier->nextSpare = std::exchange(spares, notifier);
}

LineConnection::LineConnection(std::shared_ptr<ConnectionGroup> group)
    : m_group(group ? std::move(group) : std::make_shared<ConnectionGroup>())
{
    m_cancelled = m_group->isCancelled();
    if (!m_cancelled) {
        m_inGroup = true;
        m_previous = std::exchange(m_group->m_last, this);
        (m_previous ? m_previous->m_next : m_group->m_first) = this;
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
    // An opening by name that nobody awaits would stay suspended for good, and its frame with it:
    // it is ended here, while the connection still stands.
    if (m_byName && !m_openingAwaited && m_waiter) {
        m_cancelled = true;
        wake();
    }
    leaveGroup();
    dropLookup();
    stopWait();
    dropSocket();
}

// Its answer never comes: a lookup still queued is taken off the queue, and one running answers
// to nobody.
void LineConnection::dropLookup()
{
    if (m_lookupId != -1)
        QHostInfo::abortHostLookup(std::exchange(m_lookupId, -1));
    m_lookupContext.reset();
}

bool LineConnection::Opening::await_ready() const
{
    if (!m_connection)
        return true;
    if (m_connection->m_byName)
        return m_connection->m_byName->operator co_await().await_ready();
    return m_connection->waitIsOver();
}

void LineConnection::Opening::await_suspend(std::coroutine_handle<> handle) const
{
    if (m_connection->m_byName) {
        m_connection->m_openingAwaited = true;
        m_connection->m_byName->operator co_await().await_suspend(handle);
    } else
        m_connection->m_waiter = handle;
}

bool LineConnection::Opening::await_resume() const
{
    if (!m_connection)
        return m_decided;
    if (m_connection->m_byName)
        return std::exchange(m_connection->m_byName, std::nullopt)->operator co_await().await_resume();
    return m_connection->finishOpening();
}

LineConnection::Opening LineConnection::open(const QString &host, int port, milliseconds timeout)
{
    if (m_cancelled || port < 1 || port > 65535)
        return Opening(false);
    // Four decimal octets, what a projector's address nearly always is, are read here at once
    // and dialled without a coroutine of their own.
    const auto ipv4 = parseIpv4ToInt(host);
    if (!ipv4) {
        m_openingAwaited = false;
        m_byName = openByName(host, port, timeout);
        return Opening(*this);
    }
    startWait(timeout);
    if (!startAttempt(ipv4Endpoint(*ipv4, quint16(port)))) {
        stopWait();
        return Opening(false);
    }
    m_awaiting = Awaiting::connection;
    return Opening(*this);
}

QCoro::Task<bool> LineConnection::openByName(QString host, int port, milliseconds timeout)
{
    const OpeningByNameAlive alive(s_openingsByName);
    // Neither QHostAddress nor the resolver may see dotted text they would read differently from
    // four decimal octets ("127.0.0.010" as octal, "127.1" as 127.0.0.1): checkedAddress turns
    // it away.
    const auto checked = checkedAddress(host);
    if (!checked)
        co_return false;
    startWait(timeout);
    // Another literal address is used as it is; anything else is looked up, within the same time limit.
    QHostAddress literal;
    if (literal.setAddress(*checked)) {
        m_addresses = { literal };
    } else {
        // An international name as the resolver takes it; none for a text no host can be named.
        const QByteArray name = QUrl::toAce(*checked);
        if (name.isEmpty())
            co_return false;
        m_lookupContext = std::make_unique<QObject>();
        m_lookupId = m_group->m_lookup(
            QString::fromLatin1(name), m_lookupContext.get(), [this](QList<QHostAddress> found) {
                m_lookupId = -1;
                m_addresses = std::move(found);
                m_resolved = true;
                wake();
            });
        co_await until(Awaiting::lookup);
        dropLookup(); // an answer after the time limit never comes
        if (!m_resolved)
            co_return false;
    }
    // Each address in turn, as long as the time lasts.
    for (const QHostAddress &address : std::as_const(m_addresses)) {
        if (m_expired || m_cancelled)
            co_return false;
        const auto endpoint = endpointOf(address, quint16(port));
        if (!endpoint || !startAttempt(*endpoint))
            continue;
        co_await until(Awaiting::connection);
        if (m_connected && !m_cancelled) {
            stopWait();
            co_return true;
        }
        dropSocket();
    }
    co_return false;
}

bool LineConnection::finishOpening()
{
    m_awaiting = Awaiting::nothing;
    stopWait();
    if (m_connected && !m_cancelled)
        return true;
    dropSocket();
    return false;
}

LineConnection::LineRead LineConnection::readLine(milliseconds timeout)
{
    startWait(timeout);
    m_awaiting = Awaiting::line;
    return { { this } };
}

std::optional<QByteArray> LineConnection::takeLine()
{
    m_awaiting = Awaiting::nothing;
    stopWait();
    if (m_cancelled)
        return std::nullopt;
    const qsizetype end = m_buffer.indexOf('\r');
    if (end < 0 || end > ntcontrol::maxLineBytes)
        return std::nullopt; // time ran out, the socket failed, or the line is far too long
    // The usual case, one whole line and nothing after it, hands the buffer over as it is.
    if (end + 1 == m_buffer.size()) {
        QByteArray line = std::exchange(m_buffer, {});
        line.truncate(end);
        return line;
    }
    QByteArray line = m_buffer.left(end);
    m_buffer.remove(0, end + 1);
    return line;
}

void LineConnection::send(QByteArrayView line)
{
    // After the peer has gone there is nothing to write to; the reply wait decides.
    if (!m_connected || m_peerClosed || m_failed)
        return;
    if (!m_outgoing.isEmpty()) {
        m_outgoing.append(line); // goes out behind what is waiting
        return;
    }
    // A line nearly always goes out whole at once, and is then never copied.
    const qsizetype written = writeSome(line);
    if (m_failed) {
        wake();
        return;
    }
    if (m_peerClosed || written == line.size())
        return;
    m_outgoing = line.sliced(written).toByteArray();
    watch(m_writeNotifier, true);
}

LineConnection::Turn LineConnection::nextTurn()
{
    m_awaiting = Awaiting::turn;
    if (!m_cancelled)
        startWait(milliseconds(0));
    return { { this } };
}

// Everything the connection holds goes now; the waiting coroutine sees a failure.
void LineConnection::cancel()
{
    m_cancelled = true;
    dropLookup();
    stopWait();
    dropSocket();
    m_outgoing.clear();
    m_failed = true;
    m_attemptFailed = true;
    m_expired = true;
    wake();
}

bool LineConnection::waitIsOver() const
{
    if (m_cancelled || m_expired)
        return true;
    switch (m_awaiting) {
    case Awaiting::nothing:
        return true;
    case Awaiting::lookup:
        return m_resolved;
    case Awaiting::connection:
        return m_connected || m_attemptFailed;
    case Awaiting::line:
        return m_failed || m_buffer.contains('\r') || m_buffer.size() > ntcontrol::maxLineBytes;
    case Awaiting::turn:
        return false;
    }
    return true;
}

// Resumes the waiting coroutine once what it waits for has happened. It may end the exchange
// and destroy this object: nothing of it may be touched after this call.
void LineConnection::wake()
{
    if (m_waiter && waitIsOver())
        std::exchange(m_waiter, {}).resume();
}

void LineConnection::startWait(milliseconds length)
{
    stopWait();
    m_expired = false;
    m_deadline = steady_clock::now() + length;
    m_waiting = true;
    m_group->addWait(*this, length);
}

void LineConnection::stopWait()
{
    if (std::exchange(m_waiting, false))
        m_group->removeWait(*this);
}

void LineConnection::expire()
{
    stopWait();
    m_expired = true;
    wake();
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
    watch(m_readNotifier, false);
    if (opened.state == socketio::ConnectState::connected)
        m_connected = true;
    else
        watch(m_writeNotifier, true);
    return true;
}

void LineConnection::watch(ConnectionGroup::Notifier *&notifier, bool write)
{
    if (!notifier)
        notifier = m_group->takeNotifier(
            write, m_handle, *this, write ? &LineConnection::onWritable : &LineConnection::onReadable);
}

void LineConnection::unwatch(ConnectionGroup::Notifier *&notifier)
{
    if (notifier)
        m_group->giveBack(std::exchange(notifier, nullptr));
}

void LineConnection::dropSocket()
{
    // The notifiers go before the socket they watch.
    unwatch(m_readNotifier);
    unwatch(m_writeNotifier);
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
        unwatch(m_writeNotifier);
        break;
    case socketio::ConnectState::failed:
        m_attemptFailed = true;
        unwatch(m_readNotifier);
        unwatch(m_writeNotifier);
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
        unwatch(m_readNotifier);
        return;
    case socketio::IoStatus::failed:
        m_failed = true;
        unwatch(m_readNotifier);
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

// How much of the data the socket took before it would take no more; a failure is noted.
qsizetype LineConnection::writeSome(QByteArrayView data)
{
    qsizetype written = 0;
    while (written < data.size()) {
        const auto result = socketio::sendSome(m_handle, data.data() + written, std::size_t(data.size() - written));
        switch (result.status) {
        case socketio::IoStatus::done:
            written += qsizetype(result.size);
            continue;
        case socketio::IoStatus::wouldBlock:
            return written;
        case socketio::IoStatus::closed:
            // A peer that has gone leaves the reply wait to run out; any other failure ends it now.
            m_peerClosed = true;
            return written;
        case socketio::IoStatus::failed:
            m_failed = true;
            return written;
        }
    }
    return written;
}

void LineConnection::flush()
{
    m_outgoing.remove(0, writeSome(m_outgoing));
    if (!m_outgoing.isEmpty() && !m_peerClosed && !m_failed)
        return; // the rest once the socket takes more
    m_outgoing.clear();
    unwatch(m_writeNotifier);
    if (m_failed)
        wake();
}

} // namespace core
