#include "automation/osc_server.h"

#include "automation/diagnostics.h"
#include "automation/osc_dispatch.h"
#include "core/ipv4_address.h"
#include "core/ipv4_number.h"

#include <QHostAddress>
#include <QUdpSocket>

#include <exception>

using namespace Qt::StringLiterals;

namespace automation {

namespace {

constexpr std::array<const char *, 3> statusAddresses {
    "/brixo/status/online",
    "/brixo/status/offline",
    "/brixo/status/warning",
};

// A port is taken as it is written or refused; it is never cut to 16 bits.
std::optional<QString> portError(QStringView what, int port)
{
    if (port >= minOscPort && port <= maxOscPort)
        return std::nullopt;
    return u"%1 %2 is outside %3 to %4"_s.arg(what).arg(port).arg(minOscPort).arg(maxOscPort);
}

// A dotted text goes through our own IPv4 reading: QHostAddress would take "127.1" for
// 127.0.0.1 and "127.000.000.010" for 127.0.0.8. The socket is an IPv4 one: nothing else can be
// reached from it.
core::Expected<QHostAddress> literalAddress(const QString &text)
{
    const auto checked = core::checkedAddress(text);
    if (!checked)
        return core::Expected<QHostAddress>::failure(printable(checked.error()));
    if (const auto address = core::parseIpv4ToInt(*checked))
        return QHostAddress(*address);
    if (checked->contains(u':'))
        return core::Expected<QHostAddress>::failure(u"not an IPv4 address: "_s + printable(text));
    return core::Expected<QHostAddress>::failure(u"not an IP address: "_s + printable(text));
}

core::Expected<QHostAddress> listenAddressFor(const QString &text)
{
    if (text.isEmpty())
        return QHostAddress(QHostAddress::AnyIPv4);
    const auto address = core::parseIpv4ToInt(text);
    if (!address) {
        return core::Expected<QHostAddress>::failure(
            u"not an IPv4 address of four decimal numbers: "_s + printable(text));
    }
    return QHostAddress(*address);
}

bool isWarning(const core::ProjectorNode &node)
{
    return (node.errors != u"NO ERRORS" && node.errors != u"-")
        || node.connectionStatus == core::ConnectionStatus::unauthorized;
}

QCoro::Task<void> reportFailure(QCoro::Task<void> command)
{
    try {
        co_await std::move(command);
    } catch (const std::exception &e) {
        diagnostic(u"OSC command error: "_s + printable(QString::fromUtf8(e.what())));
    } catch (...) {
        diagnostic(u"OSC command error: unknown error"_s);
    }
}

} // namespace

OscStatusCounts countOscStatus(const QList<core::ProjectorNode> &projectors)
{
    OscStatusCounts counts;
    for (const core::ProjectorNode &node : projectors) {
        switch (node.connectionStatus) {
        case core::ConnectionStatus::connected:
        case core::ConnectionStatus::unprotected:
            ++counts.onlineCount;
            break;
        case core::ConnectionStatus::offline:
            ++counts.offlineCount;
            break;
        case core::ConnectionStatus::unauthorized:
            break;
        }
        if (isWarning(node))
            ++counts.warningCount;
    }
    return counts;
}

OscServer::OscServer(const core::Clock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_repeatGuard(clock)
{
}

OscServer::~OscServer()
{
    closeOscSocket();
}

void OscServer::setCallbacks(Callbacks callbacks)
{
    m_callbacks = std::move(callbacks);
}

bool OscServer::bindOscSocket(const QString &listenAddress, int receivePort, const QString &targetHost, int targetPort)
{
    closeOscSocket();
    m_listenAddress = listenAddress;
    m_receivePort = receivePort;
    setSendTarget(targetHost, targetPort);

    m_bindError.clear();
    const auto fail = [this](const QString &reason) {
        diagnostic(u"OSC: Failed to start — "_s + reason);
        m_bindError = reason;
        return false;
    };
    if (auto refused = portError(u"receive port", receivePort))
        return fail(*refused);
    const auto address = listenAddressFor(listenAddress);
    if (!address)
        return fail(address.error());

    // Held alone: a second program bound to the port beside this one would take the cues sent
    // to it, so a port anyone else holds fails the start instead.
    auto *socket = new QUdpSocket(this);
    if (!socket->bind(*address, quint16(receivePort), QAbstractSocket::DontShareAddress)) {
        const QString reason = socket->errorString();
        delete socket;
        return fail(reason);
    }
    m_socket = socket;
    m_running = true;
    connect(socket, &QUdpSocket::readyRead, this, &OscServer::readPendingDatagrams);
    diagnostic(u"OSC: Listening on %1:%2 → sending to %3:%4"_s.arg(socket->localAddress().toString())
                   .arg(socket->localPort())
                   .arg(printable(m_sendTargetHost))
                   .arg(m_sendTargetPort));
    return true;
}

void OscServer::setSendTarget(const QString &host, int port)
{
    m_sendTargetHost = host;
    m_sendTargetPort = port;
    m_lastSent = {};
}

void OscServer::closeOscSocket()
{
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->close();
        // The socket may be closed from inside its own read handler.
        m_socket->deleteLater();
        m_socket = nullptr;
    }
    m_running = false;
    m_repeatGuard.clear();
}

// Runs only on the socket's read signal. A slice that leaves datagrams behind needs no help:
// its reads re-arm the socket's notifier, which fires again on the next turn of the loop. A
// drain started from anywhere else could empty the socket under a pending notification, and
// the socket would then stay silent for good. A handler that closes or rebinds the socket ends
// the slice: what a new socket has waiting comes with its own signal.
void OscServer::readPendingDatagrams()
{
    if (m_buffer.size() < maxDatagramSize)
        m_buffer.resize(maxDatagramSize);
    QUdpSocket *const socket = m_socket;
    for (int handled = 0; handled < datagramsPerTurn && socket && m_socket == socket && socket->hasPendingDatagrams();
         ++handled) {
        // Reading into one buffer saves asking for each datagram's size first. A datagram longer
        // than the buffer (none over IPv4) is read cut to it.
        const qint64 size = socket->readDatagram(m_buffer.data(), m_buffer.size());
        if (size < 0)
            return;
        handleDatagram(QByteArrayView(m_buffer.constData(), size));
    }
}

void OscServer::handleDatagram(QByteArrayView bytes)
{
    try {
        const OscDecoded decoded = decodeOscDatagram(bytes);
        if (const auto *refused = std::get_if<OscDecodeError>(&decoded)) {
            diagnostic(u"OSC: Failed to parse message — "_s + refused->text);
            return;
        }
        handleOscAddress(std::get<OscMessage>(decoded));
    } catch (const std::exception &e) {
        diagnostic(u"OSC: Failed to parse message — "_s + printable(QString::fromUtf8(e.what())));
    } catch (...) {
        diagnostic(u"OSC: Failed to parse message — unknown error"_s);
    }
}

void OscServer::handleOscAddress(const OscMessage &message)
{
    if (!m_repeatGuard.accept(message.address))
        return;
    const OscAction action = resolveOscAddress(
        message.address, OscLookups { m_callbacks.groupIdForAddress, m_callbacks.customCommandTextForSlug });
    if (const auto *send = std::get_if<OscSend>(&action))
        startCommand(send->command, send->groupId, send->all);
    else if (std::holds_alternative<OscStatusRequest>(action))
        replyOscStatus();
    else
        diagnostic(std::get<OscIgnored>(action).diagnostic);
}

void OscServer::startCommand(QString command, std::optional<QString> groupId, bool all)
{
    if (!m_callbacks.onOscCommand)
        return;
    // Started, not awaited: the next datagram does not wait for the projectors.
    reportFailure(m_callbacks.onOscCommand(std::move(command), std::move(groupId), all));
}

bool OscServer::statusGuardsPass() const
{
    return m_running && m_socket && m_callbacks.readStatusCounts;
}

void OscServer::replyOscStatus()
{
    if (statusGuardsPass())
        sendCounts(m_callbacks.readStatusCounts(), false);
}

void OscServer::pushOscStatusIfChanged()
{
    if (statusGuardsPass())
        sendCounts(m_callbacks.readStatusCounts(), true);
}

void OscServer::sendCounts(const OscStatusCounts &counts, bool onlyChanged)
{
    const std::array values { counts.onlineCount, counts.offlineCount, counts.warningCount };
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (onlyChanged && m_lastSent[i] == values[i])
            continue;
        sendOscStatus(statusAddresses[i], values[i]);
        // Kept even when the send failed, so a failure is not repeated until the count moves.
        m_lastSent[i] = values[i];
    }
}

void OscServer::sendOscStatus(const QByteArray &address, int value)
{
    const auto fail = [&](const QString &reason) {
        diagnostic(u"OSC: Failed to send "_s + QString::fromLatin1(address) + u" — "_s + reason);
    };
    if (!m_socket)
        return fail(u"the server is not listening"_s);
    const auto target = literalAddress(m_sendTargetHost);
    if (!target)
        return fail(target.error());
    if (auto refused = portError(u"send port", m_sendTargetPort))
        return fail(*refused);
    const QByteArray datagram = encodeOscInt(address, value);
    if (m_socket->writeDatagram(datagram, *target, quint16(m_sendTargetPort)) != datagram.size())
        fail(m_socket->errorString());
}

} // namespace automation
