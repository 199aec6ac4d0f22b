/*
 * Plays a set of computers on the network for tests: their service ports accept connections while
 * they are online, magic packets boot them, and a line-based control server answers ping, ARP and
 * shutdown requests about them. Hosts are added first, then start() reserves and opens the ports.
 * From then on wake packets, control requests and direct calls change a host through setState,
 * which opens or closes its listeners and emits stateChanged. Timers give booting and shutting
 * down their delays.
 */
#include "sim/computer/computer_simulator.h"
#include "sim/held_port.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>

#include <optional>

using namespace Qt::StringLiterals;

namespace testing {

namespace {

constexpr int bindAttempts = 20;
constexpr qsizetype magicPacketSize = 102;
constexpr qint64 maxControlLineBytes = 4096;

// Returns null when the port cannot be listened on. The handler uses the server itself as context,
// so it can never run after the server is gone.
std::unique_ptr<QTcpServer> listener(const QString &address, quint16 port)
{
    auto server = std::make_unique<QTcpServer>();
    if (!server->listen(QHostAddress(address), port))
        return nullptr;
    // Accepting is all a probe asks for; the connection ends at once.
    QObject::connect(server.get(), &QTcpServer::newConnection, server.get(), [s = server.get()] {
        while (QTcpSocket *socket = s->nextPendingConnection()) {
            socket->abort();
            socket->deleteLater();
        }
    });
    return server;
}

std::unique_ptr<QTcpSocket> heldPort(const QString &address, quint16 port)
{
    auto socket = std::make_unique<QTcpSocket>();
    if (!sim::holdPort(*socket, address, port))
        return nullptr;
    return socket;
}

// Accepts exactly six 0xff bytes followed by sixteen copies of a MAC, 6 + 16 * 6 = 102 bytes. The
// first copy is the reference for the other fifteen. The result is upper-case with colons, the
// form macFor makes, so the two compare as strings.
std::optional<QString> magicPacketMac(const QByteArray &packet)
{
    if (packet.size() != magicPacketSize || packet.left(6) != QByteArray(6, char(0xff)))
        return std::nullopt;
    const QByteArray mac = packet.mid(6, 6);
    for (int i = 1; i < 16; ++i) {
        if (packet.mid(6 + 6 * i, 6) != mac)
            return std::nullopt;
    }
    QStringList pairs;
    // Through uchar, since a plain char may be signed and a byte such as 0xff would be formatted
    // as a negative number.
    for (const char byte : mac)
        pairs << u"%1"_s.arg(uchar(byte), 2, 16, QChar(u'0')).toUpper();
    return pairs.join(u':');
}

} // namespace

// A host's two service ports: held from the start to the end, so that no one else takes them
// while the host is off, and listened on while it runs.
struct ComputerSimulator::Listeners {
    std::unique_ptr<QTcpSocket> smbHeld;
    std::unique_ptr<QTcpSocket> rpcHeld;
    std::unique_ptr<QTcpServer> smb;
    std::unique_ptr<QTcpServer> rpc;
};

ComputerSimulator::ComputerSimulator(QObject *parent)
    : QObject(parent)
{
}

// Defined here, where Listeners is a complete type, as its unique_ptr needs that to delete it.
ComputerSimulator::~ComputerSimulator() = default;

// The MAC follows from the address alone, so it is the same in each run: octets 10, 1, 2 and 30
// give 02:00:0A:01:02:1E.
QString ComputerSimulator::macFor(const QString &address)
{
    const quint32 value = QHostAddress(address).toIPv4Address();
    return u"02:00:%1:%2:%3:%4"_s.arg((value >> 24) & 0xff, 2, 16, QChar(u'0'))
        .arg((value >> 16) & 0xff, 2, 16, QChar(u'0'))
        .arg((value >> 8) & 0xff, 2, 16, QChar(u'0'))
        .arg(value & 0xff, 2, 16, QChar(u'0'))
        .toUpper();
}

// Adding a known address replaces its host but keeps its place in m_order. The reference lets the
// caller set further fields, which should happen before start() reads them.
ComputerSimulator::Host &ComputerSimulator::addHost(const QString &address, State state)
{
    Host host;
    host.address = address;
    host.mac = macFor(address);
    host.state = state;
    if (!m_hosts.contains(address))
        m_order << address;
    return m_hosts[address] = host;
}

// The order matters: holdServicePort writes the ports it found back into m_ports, and bindServices
// listens on those. A wake or control port of 0 is likewise replaced by the one the system chose.
bool ComputerSimulator::start(Ports ports)
{
    m_ports = ports;
    if (!holdServicePort(&Listeners::smbHeld, m_ports.smb) || !holdServicePort(&Listeners::rpcHeld, m_ports.rpc))
        return false;
    for (const QString &address : std::as_const(m_order)) {
        if (m_hosts[address].state == State::online && !bindServices(address))
            return false;
    }

    m_wake = new QUdpSocket(this);
    if (!m_wake->bind(QHostAddress(QHostAddress::AnyIPv4), ports.wake, QUdpSocket::ShareAddress))
        return false;
    m_ports.wake = m_wake->localPort();
    connect(m_wake, &QUdpSocket::readyRead, this, &ComputerSimulator::onWakeDatagrams);

    m_control = new QTcpServer(this);
    if (!m_control->listen(QHostAddress::LocalHost, ports.control))
        return false;
    m_ports.control = m_control->serverPort();
    connect(m_control, &QTcpServer::newConnection, this, &ComputerSimulator::serveControl);
    return true;
}

// Reserves one port number on all hosts; held selects the smb or rpc slot. With port 0 the first
// host might get 50001, which the others then try. If one of them fails, this slot is released on
// all hosts and a new number is tried, up to 20 times. A fixed port gets one attempt.
bool ComputerSimulator::holdServicePort(std::unique_ptr<QTcpSocket> Listeners::*held, quint16 &port)
{
    if (m_order.isEmpty())
        return true;
    // Port 0: the first host's address is given a free one, which then must be free on the others.
    const bool chosen = port != 0;
    for (int attempt = 0; attempt < (chosen ? 1 : bindAttempts); ++attempt) {
        quint16 trying = port;
        bool all = true;
        for (const QString &address : std::as_const(m_order)) {
            auto &listeners = m_listeners[address];
            if (!listeners)
                listeners = std::make_unique<Listeners>();
            listeners.get()->*held = heldPort(address, trying);
            if (!(listeners.get()->*held)) {
                all = false;
                break;
            }
            trying = (listeners.get()->*held)->localPort();
        }
        if (all) {
            port = trying;
            return true;
        }
        for (auto &[address, listeners] : m_listeners)
            (listeners.get()->*held).reset();
    }
    return false;
}

QString ComputerSimulator::controlAddress() const
{
    return u"127.0.0.1:%1"_s.arg(m_ports.control);
}

bool ComputerSimulator::bindServices(const QString &address)
{
    const Host &host = m_hosts.at(address);
    const auto held = m_listeners.find(address);
    if (held == m_listeners.end())
        return true; // not started: start() binds it
    Listeners &listeners = *held->second;
    if (host.smb && !(listeners.smb = listener(address, m_ports.smb)))
        return false;
    if (host.rpc && !(listeners.rpc = listener(address, m_ports.rpc)))
        return false;
    return true;
}

// Ends only the listening; the held sockets stay, so the port remains reserved for the next
// bindServices.
void ComputerSimulator::closeServices(const QString &address)
{
    if (const auto held = m_listeners.find(address); held != m_listeners.end()) {
        held->second->smb.reset();
        held->second->rpc.reset();
    }
}

ComputerSimulator::State ComputerSimulator::state(const QString &address) const
{
    const auto it = m_hosts.find(address);
    return it == m_hosts.end() ? State::offline : it->second.state;
}

const ComputerSimulator::Host *ComputerSimulator::host(const QString &address) const
{
    const auto it = m_hosts.find(address);
    return it == m_hosts.end() ? nullptr : &it->second;
}

QList<ComputerSimulator::Host> ComputerSimulator::hosts() const
{
    QList<Host> list;
    for (const QString &address : m_order)
        list << m_hosts.at(address);
    return list;
}

// Unknown hosts and unchanged states return early, so stateChanged marks real changes only. The
// state is stored before the signal, so slots that ask state() see the new one. If listening
// fails, that is logged and the host still counts as online.
void ComputerSimulator::setState(const QString &address, State state)
{
    const auto it = m_hosts.find(address);
    if (it == m_hosts.end() || it->second.state == state)
        return;
    it->second.state = state;
    if (state == State::online) {
        if (!bindServices(address))
            qWarning("computer simulator: %s cannot listen", qUtf8Printable(address));
    } else {
        closeServices(address);
    }
    Q_EMIT stateChanged(address, state);
}

void ComputerSimulator::onWakeDatagrams()
{
    // One readyRead can stand for several datagrams, so all pending ones are read. Valid packets
    // are counted even when no host has that MAC.
    while (m_wake->hasPendingDatagrams()) {
        const auto mac = magicPacketMac(m_wake->receiveDatagram().data());
        if (!mac)
            continue;
        ++m_magicPackets[*mac];
        for (const auto &[address, host] : m_hosts) {
            if (host.mac != *mac || host.state != State::offline)
                continue;
            setState(address, State::booting);
            QTimer::singleShot(m_bootDelay, this, [this, address] {
                // Checked again, as the host may have been given another state during the delay.
                if (state(address) == State::booting)
                    setState(address, State::online);
            });
        }
    }
}

// Missing words become empty strings, and requests are counted by kind before they are judged. A
// booting host answers "arp" but not "ping". The router's "unreachable" comes only from a host
// that is not online, with 254 as last octet after the host's first three. A shutdown is counted
// even when it fails; on success the host stays online until the delay ends.
QByteArray ComputerSimulator::answer(const QByteArray &request)
{
    const QList<QByteArray> words = request.trimmed().split(' ');
    const QString kind = QString::fromLatin1(words.value(0));
    const QString address = QString::fromLatin1(words.value(1));
    ++m_controlRequests[kind];
    const Host *target = host(address);
    if (kind == u"ping"_s) {
        if (target && target->state == State::online && target->ping != Ping::never)
            return "reply " + QByteArray::number(target->pingMs);
        if (target && target->ping == Ping::routerUnreachable)
            return "unreachable " + address.section(u'.', 0, 2).toLatin1() + ".254";
        return "none";
    }
    if (kind == u"arp"_s) {
        if (target && target->state != State::offline)
            return "mac " + target->mac.toLatin1();
        return "none";
    }
    if (kind == u"arp-table"_s) {
        QByteArrayList entries;
        for (const QString &each : std::as_const(m_order)) {
            const Host &h = m_hosts.at(each);
            if (h.state != State::offline)
                entries << (h.address + u'=' + h.mac).toLatin1();
        }
        return "table " + entries.join(';');
    }
    if (kind == u"shutdown"_s) {
        ++m_shutdownRequests[address];
        if (!target || target->state != State::online)
            return "fail";
        QTimer::singleShot(m_shutdownDelay, this, [this, address] { setState(address, State::offline); });
        return "ok";
    }
    if (kind == u"flush"_s)
        return "ok";
    return "unknown";
}

// Each connection carries one request and one reply. A partial line waits for the next readyRead.
// disconnectFromHost first sends what was written, and the disconnected signal then frees the
// socket.
void ComputerSimulator::serveControl()
{
    while (QTcpSocket *socket = m_control->nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                // A request is a few words: a peer that sends more without a line end is dropped.
                if (socket->bytesAvailable() > maxControlLineBytes)
                    socket->abort();
                return;
            }
            socket->write(answer(socket->readLine(maxControlLineBytes)) + '\n');
            socket->disconnectFromHost();
        });
    }
}

// Call it after start(), when the control port is known.
platform::ToolCommand ComputerSimulator::launcher(const QString &simulatorProgram, const QString &wording) const
{
    return { simulatorProgram, { u"tool"_s, u"--control"_s, controlAddress(), u"--wording"_s, wording } };
}

// The environment variable wins without a check that the file exists. Otherwise the program's
// folder and three levels above it are searched: from bench/<name> the build folder is the third
// one tried. If nothing is found, the relative path is returned.
QString computerSimulatorProgram()
{
    const QString relative = u"tools/computer_sim/kestrava-computer-sim"_s;
    const QString binaryDir = qEnvironmentVariable("KESTRAVA_BINARY_DIR");
    if (!binaryDir.isEmpty())
        return QDir(binaryDir).filePath(relative);
    // Benchmarks run from the build folder's bench/<name>/.
    QDir dir(QCoreApplication::applicationDirPath());
    for (int up = 0; up < 4; ++up) {
        if (QFileInfo::exists(dir.filePath(relative)))
            return dir.filePath(relative);
        dir.cdUp();
    }
    return relative;
}

} // namespace testing
