/*
 * Launches the projector simulator as a child process, turns the lines it prints into a list of
 * projectors, and derives from that list the project nodes and the exchanges of a benchmark pass.
 * The exchanges hold raw pointers into the fleet and into static strings, so the fleet must stay
 * alive and unchanged while they are in use. Separately, listening sockets that are never accepted
 * on stand in for projectors that stay silent.
 */
#include "bench/poll/fleet.h"

#include "bench/poll/bare_client.h"
#include "core/ntcontrol_commands.h"

#include <QRandomGenerator>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

using namespace Qt::StringLiterals;
using SteadyClock = std::chrono::steady_clock;

namespace bench {
namespace {

// Every this many reachable projectors, one is given a wrong password.
constexpr int wrongPasswordEvery = 40;
// Nothing listens here on a loopback address, so a connection is refused at once.
constexpr int closedPort = 1;

const QString &login = fleetLogin;
const QString &password = fleetPassword;

double secondsSince(SteadyClock::time_point start)
{
    return std::chrono::duration<double>(SteadyClock::now() - start).count();
}

} // namespace

// The caller keeps `simulator` alive for as long as the fleet is used, because destroying a
// QProcess kills its process.
std::vector<Projector> startFleet(QProcess &simulator, int count, bool changing)
{
    // A loopback /16 of its own, so parallel runs never share an address.
    const int net = QRandomGenerator::global()->bounded(100, 200);
    QStringList arguments { u"--count"_s, QString::number(count), u"--first"_s, u"127.%1.0.1"_s.arg(net), u"--port"_s,
        u"0"_s, u"--protected"_s, u"--login"_s, login, u"--password"_s, password, u"--offline"_s, u"33.4%"_s };
    if (changing)
        arguments << u"--changing"_s;
    simulator.start(QStringLiteral(KESTRAVA_PROJECTOR_SIM), arguments);
    std::vector<Projector> fleet;
    if (!simulator.waitForStarted())
        return fleet;
    int reachable = 0;
    while (simulator.state() == QProcess::Running) {
        // A line already buffered is taken without waiting; otherwise ten seconds without new
        // output end the wait.
        if (!simulator.canReadLine() && !simulator.waitForReadyRead(10000))
            break;
        const QString line = QString::fromLatin1(simulator.readLine()).trimmed();
        if (line == "ready"_L1)
            return fleet;
        // "127.x.y.z:port model mode"
        const QStringList parts = line.split(u' ');
        const QStringList address = parts.value(0).split(u':');
        Projector projector;
        // An offline projector keeps this port, whatever its line says, so connecting to it fails
        // at once.
        projector.port = closedPort;
        projector.ip = address.value(0);
        projector.ipText = projector.ip.toLatin1();
        projector.reachable = parts.value(2) != "offline"_L1;
        if (projector.reachable) {
            projector.port = address.value(1).toInt();
            // The counter moves only for reachable projectors: with 40 as the interval, the counts
            // 20, 60 and 100 match, so the 21st, 61st and 101st reachable ones get the wrong
            // password.
            projector.wrongPassword = reachable++ % wrongPasswordEvery == wrongPasswordEvery / 2;
        }
        fleet.push_back(projector);
    }
    // Reached only without the ready line, so a partly read fleet is dropped rather than returned.
    return {};
}

QList<core::ProjectorNode> nodesFor(const std::vector<Projector> &fleet)
{
    QList<core::ProjectorNode> nodes;
    for (std::size_t i = 0; i < fleet.size(); ++i) {
        core::ProjectorNode node;
        node.id = u"p%1"_s.arg(i);
        node.name = u"Projector %1"_s.arg(i + 1);
        node.ipAddress = fleet[i].ip;
        node.port = fleet[i].port;
        node.login = login;
        node.password = fleet[i].wrongPassword ? u"wrong"_s : password;
        // Rows of twenty, 140 apart: index 45 lands in column 5 of row 2, at x 700 and y 280.
        node.x = double(i % 20) * 140;
        node.y = double(i / 20) * 140;
        nodes << node;
    }
    return nodes;
}

// The commands of a settled pass to a projector that lets us in: the identity probe, then the
// status queries.
const std::vector<QByteArray> &passCommands()
{
    // Built once and kept until the program ends, so the pointers passExchanges takes from it stay
    // valid.
    static const std::vector<QByteArray> commands = [] {
        std::vector<QByteArray> list { QByteArray(core::ntcontrol::identifyQuery.latin1()) };
        // Copying by pointer and length gives a null-terminated string, which the plain C clients
        // need.
        for (const auto &query : core::ntcontrol::statusQueries)
            list.push_back(QByteArray(query.command.data(), query.command.size()));
        return list;
    }();
    return commands;
}

// The exchanges a settled pass makes, one after another: a connection test for an offline
// projector, the identity probe for a refusing one, the probe and the eleven status queries for
// the others.
std::vector<LoopExchange> passExchanges(const std::vector<Projector> &fleet)
{
    // Static because the returned exchanges point into these strings after the function has
    // returned.
    static const QByteArray loginText = login.toLatin1();
    static const QByteArray passwordText = password.toLatin1();
    static const QByteArray wrongText = QByteArrayLiteral("wrong");
    std::vector<LoopExchange> exchanges;
    for (const Projector &projector : fleet) {
        LoopExchange exchange;
        exchange.ip = projector.ipText.constData();
        exchange.port = projector.port;
        if (!projector.reachable) {
            // The command stays null, which marks a bare connection attempt.
            exchanges.push_back(exchange);
            continue;
        }
        exchange.login = loginText.constData();
        exchange.password = projector.wrongPassword ? wrongText.constData() : passwordText.constData();
        for (const QByteArray &command : passCommands()) {
            exchange.command = command.constData();
            exchanges.push_back(exchange);
            // A refusing projector gets only the first command, the identity probe.
            if (projector.wrongPassword)
                break;
        }
    }
    return exchanges;
}

double barePass(const std::vector<Projector> &fleet, int &exchanges)
{
    // The list is built before the clock starts, so its cost is not measured.
    const std::vector<LoopExchange> pass = passExchanges(fleet);
    const auto start = SteadyClock::now();
    char reply[512];
    for (const LoopExchange &exchange : pass) {
        if (exchange.command)
            bareExchange(
                exchange.ip, exchange.port, exchange.login, exchange.password, exchange.command, reply, sizeof reply);
        else
            bareConnect(exchange.ip, exchange.port);
        // Adds to the caller's count without resetting it, and counts failed exchanges too.
        ++exchanges;
    }
    return secondsSince(start);
}

SilentProjectors::SilentProjectors(int count, int net)
{
    for (int i = 0; i < count; ++i) {
        const QByteArray ip = QByteArray("127.") + QByteArray::number(net) + ".250." + QByteArray::number(i + 1);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = 0;
        // The last byte is i + 1, so from i = 255 on the address does not parse and is skipped.
        if (::inet_pton(AF_INET, ip.constData(), &address.sin_addr) != 1)
            continue;
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0)
            continue;
        socklen_t length = sizeof address;
        // Port 0 lets the kernel choose a free port at bind; getsockname then writes that port
        // back into `address`, so it has to run after bind.
        if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 || ::listen(fd, 4096) != 0
            || ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
            ::close(fd);
            continue;
        }
        m_sockets.push_back(fd);
        Projector projector;
        projector.ip = QString::fromLatin1(ip);
        projector.ipText = ip;
        projector.port = ntohs(address.sin_port);
        projector.reachable = true;
        m_projectors.push_back(projector);
    }
}

SilentProjectors::~SilentProjectors()
{
    for (int fd : m_sockets)
        ::close(fd);
}

int fleetNet(const std::vector<Projector> &fleet)
{
    return fleet.empty() ? 0 : fleet.front().ip.section(u'.', 1, 1).toInt();
}

} // namespace bench
