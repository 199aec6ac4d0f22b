#include "automation/osc_server.h"

#include "automation/diagnostics.h"
#include "automation/osc_dispatch.h"
#include "core/ipv4_address.h"
#include "core/ipv4_number.h"

#include <QSocketNotifier>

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

// A dotted text goes through our own IPv4 reading, which takes neither "127.1" for 127.0.0.1 nor
// "127.000.000.010" for 127.0.0.8. The socket is an IPv4 one: nothing else can be reached from it.
core::Expected<quint32> literalAddress(const QString &text)
{
    const auto checked = core::checkedAddress(text);
    if (!checked)
        return core::Expected<quint32>::failure(printable(checked.error()));
    if (const auto address = core::parseIpv4ToInt(*checked))
        return *address;
    if (checked->contains(u':'))
        return core::Expected<quint32>::failure(u"not an IPv4 address: "_s + printable(text));
    return core::Expected<quint32>::failure(u"not an IP address: "_s + printable(text));
}

core::Expected<quint32> listenAddressFor(const QString &text)
{
    constexpr quint32 anyIpv4 = 0;
    if (text.isEmpty())
        return anyIpv4;
    const auto address = core::parseIpv4ToInt(text);
    if (!address) {
        return core::Expected<quint32>::failure(
            u"not an IPv4 address of four decimal numbers: "_s + printable(text));
    }
    return *address;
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
    m_sendTargetHost = targetHost;
    m_sendTargetPort = targetPort;
    m_lastSent = {};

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

    // Shared, so that a second receiver on this machine may listen on the port too.
    const std::string refused
        = m_socket.bind({ *address, quint16(receivePort) }, core::DatagramSocket::Sharing::shared);
    if (!refused.empty())
        return fail(QString::fromUtf8(refused));
    m_notifier = new QSocketNotifier(qintptr(m_socket.handle()), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &OscServer::readPendingDatagrams);
    m_running = true;
    const core::Ipv4Endpoint local = m_socket.localEndpoint();
    diagnostic(
        u"OSC: Listening on %1:%2 → sending to %3:%4"_s.arg(QString::fromStdString(core::dottedIpv4(local.address)))
            .arg(local.port)
            .arg(printable(m_sendTargetHost))
            .arg(m_sendTargetPort));
    return true;
}

void OscServer::closeOscSocket()
{
    if (m_notifier) {
        // Off the event loop before its socket closes. The socket may be closed from inside the
        // notifier's own signal, so the notifier goes later.
        m_notifier->setEnabled(false);
        m_notifier->disconnect(this);
        m_notifier->deleteLater();
        m_notifier = nullptr;
    }
    m_socket.close();
    m_running = false;
    m_repeatGuard.clear();
}

// Runs only on the socket's read notifier. A slice that leaves datagrams behind needs no help:
// the notifier fires again on the next turn of the loop while datagrams wait (on Windows its reads
// re-arm it). A handler that closes or rebinds the socket ends the slice: what the new socket
// has waiting comes with its own notifier.
void OscServer::readPendingDatagrams()
{
    if (m_buffer.size() < maxDatagramSize)
        m_buffer.resize(maxDatagramSize);
    const QSocketNotifier *notifier = m_notifier;
    for (int handled = 0; handled < datagramsPerTurn && notifier && m_notifier == notifier; ++handled) {
        // Reading into one buffer saves asking for each datagram's size first. A datagram longer
        // than the buffer (none over IPv4) is read cut to it.
        const auto received = m_socket.receive(m_buffer.data(), std::size_t(m_buffer.size()));
        if (received.status != core::DatagramSocket::ReceiveStatus::datagram)
            return;
        handleDatagram(QByteArrayView(m_buffer.constData(), qsizetype(received.size)));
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
    return m_running && m_socket.isOpen() && m_callbacks.readStatusCounts;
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
    if (!m_socket.isOpen())
        return fail(u"the server is not listening"_s);
    const auto target = literalAddress(m_sendTargetHost);
    if (!target)
        return fail(target.error());
    if (auto refused = portError(u"send port", m_sendTargetPort))
        return fail(*refused);
    const QByteArray datagram = encodeOscInt(address, value);
    const std::string error
        = m_socket.send(datagram.constData(), std::size_t(datagram.size()), { *target, quint16(m_sendTargetPort) });
    if (!error.empty())
        fail(QString::fromUtf8(error));
}

} // namespace automation
