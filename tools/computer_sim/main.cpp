// kestrava-computer-sim: simulated show computers on consecutive loopback addresses, and (as
// "kestrava-computer-sim tool ...") the stand-in for ping, arp and shutdown that asks them.
#include "sim/computer/computer_simulator.h"
#include "sim/loopback_range.h"
#include "tool_mode.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHostAddress>
#include <QTextStream>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr quint32 loopbackNet = 0x7f000000;
constexpr int maxCount = 1000;
// Used only for the note about Wake-on-LAN. The default that takes effect is the text "9" in
// parseOptions(), so the two must agree.
constexpr quint16 defaultWakePort = 9;

using State = testing::ComputerSimulator::State;

// parseOptions() overwrites every field, so the defaults that count are the texts given to the
// parser. These values repeat them and should be kept in step.
struct Options {
    int count = 4;
    quint32 first = loopbackNet | (18u << 8) | 10u;
    double offlineShare = 0;
    bool smb = true;
    bool rpc = true;
    testing::ComputerSimulator::Ports ports;
    int bootDelayMs = 5000;
    int shutdownDelayMs = 3000;
    bool verbose = false;
};

std::optional<quint16> parsePort(const QString &text)
{
    bool ok = false;
    const uint port = text.toUInt(&ok);
    // The range is tested before narrowing, because 65536 would otherwise turn into 0, which is a
    // valid request for a free port. Negative numbers and other text already fail in toUInt.
    if (!ok || port > 65535)
        return std::nullopt;
    return quint16(port);
}

std::optional<Options> parseOptions(const QCoreApplication &application, QString &error)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(u"Simulated show computers on loopback addresses.\n"
                                     "Also: kestrava-computer-sim tool --control <host:port> [--wording en|zh] <program> "
                                     "<arguments...>, the stand-in for ping, arp and shutdown."_s);
    parser.addHelpOption();
    const QCommandLineOption count({ u"n"_s, u"count"_s }, u"Number of computers (default 4)."_s, u"count"_s, u"4"_s);
    const QCommandLineOption first({ u"a"_s, u"first"_s }, u"First address, in 127.0.0.0/8 (default 127.0.18.10)."_s,
        u"address"_s, u"127.0.18.10"_s);
    const QCommandLineOption offline(u"offline"_s,
        u"Share of computers that start switched off (they boot on a magic packet), as 0.25 or 25%."_s, u"share"_s,
        u"0"_s);
    const QCommandLineOption services(u"services"_s,
        u"Ports a running computer listens on: 445,135 (default), 445 or 135."_s, u"list"_s, u"445,135"_s);
    const QCommandLineOption smbPort(
        u"smb-port"_s, u"Port standing for 445 (default 445; 0 picks a free one)."_s, u"port"_s, u"445"_s);
    const QCommandLineOption rpcPort(
        u"rpc-port"_s, u"Port standing for 135 (default 135; 0 picks a free one)."_s, u"port"_s, u"135"_s);
    const QCommandLineOption wakePort(
        u"wake-port"_s, u"UDP port for magic packets (default 9; 0 picks a free one)."_s, u"port"_s, u"9"_s);
    const QCommandLineOption controlPort(u"control-port"_s,
        u"Port on 127.0.0.1 where the tool mode asks (default 0: a free one)."_s, u"port"_s, u"0"_s);
    const QCommandLineOption bootDelay(
        u"boot-delay"_s, u"Seconds from a magic packet to online (default 5)."_s, u"seconds"_s, u"5"_s);
    const QCommandLineOption shutdownDelay(
        u"shutdown-delay"_s, u"Seconds from a shut-down to offline (default 3)."_s, u"seconds"_s, u"3"_s);
    const QCommandLineOption verbose({ u"v"_s, u"verbose"_s }, u"Print every change of state."_s);
    parser.addOptions(
        { count, first, offline, services, smbPort, rpcPort, wakePort, controlPort, bootDelay, shutdownDelay, verbose });
    // process() ends the program itself for --help and for unknown options, so the code below sees
    // only a well-formed command line.
    parser.process(application);

    Options options;
    bool ok = false;
    options.count = parser.value(count).toInt(&ok);
    if (!ok || options.count < 1 || options.count > maxCount) {
        error = u"--count must be 1 to %1"_s.arg(maxCount);
        return std::nullopt;
    }
    bool isIpv4 = false;
    options.first = QHostAddress(parser.value(first)).toIPv4Address(&isIpv4);
    if (!isIpv4 || !sim::isLoopbackRange(options.first, options.count)) {
        error = u"--first and --count must keep every address within 127.0.0.0/8"_s;
        return std::nullopt;
    }
    const auto share = sim::parseShare(parser.value(offline));
    if (!share) {
        error = u"--offline must be a share from 0 to 1, or a percentage"_s;
        return std::nullopt;
    }
    options.offlineShare = *share;
    // Entries must match exactly, so a space after the comma keeps a port from being recognised.
    // Other entries are ignored as long as 445 or 135 is among them.
    const QStringList listening = parser.value(services).split(u',', Qt::SkipEmptyParts);
    options.smb = listening.contains(u"445"_s);
    options.rpc = listening.contains(u"135"_s);
    if (!options.smb && !options.rpc) {
        error = u"--services must name 445, 135 or both"_s;
        return std::nullopt;
    }
    const auto smb = parsePort(parser.value(smbPort));
    const auto rpc = parsePort(parser.value(rpcPort));
    const auto wake = parsePort(parser.value(wakePort));
    const auto control = parsePort(parser.value(controlPort));
    if (!smb || !rpc || !wake || !control) {
        error = u"ports must be 0 to 65535"_s;
        return std::nullopt;
    }
    // All four values have the same type, so the compiler would not notice a swap; the order must
    // stay that of the fields in Ports.
    options.ports = { *smb, *rpc, *wake, *control };
    const double boot = parser.value(bootDelay).toDouble(&ok);
    // The second number is parsed only if the first was fine. Otherwise its success would set ok
    // to true again and hide the first failure.
    const double down = ok ? parser.value(shutdownDelay).toDouble(&ok) : 0;
    if (!ok || boot < 0 || down < 0 || boot > 3600 || down > 3600) {
        error = u"--boot-delay and --shutdown-delay must be 0 to 3600 seconds"_s;
        return std::nullopt;
    }
    // Fractions of a second survive, as 0.5 becomes 500 ms, and the upper limit of 3600 seconds
    // gives 3,600,000, well within an int.
    options.bootDelayMs = int(boot * 1000);
    options.shutdownDelayMs = int(down * 1000);
    options.verbose = parser.isSet(verbose);
    return options;
}

QString stateName(State state)
{
    switch (state) {
    case State::online:
        return u"online"_s;
    case State::booting:
        return u"booting"_s;
    case State::offline:
        // Offline leaves the switch for the final return, which also gives every path a result.
        // Without a default label, a compiler can warn about a state added later.
        break;
    }
    return u"offline"_s;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    application.setApplicationName(u"kestrava-computer-sim"_s);
    const QStringList arguments = application.arguments();
    // The tool mode has its own arguments, which the option parser would reject, so it branches
    // off first. value(1) gives an empty text instead of failing when there is no argument, and
    // mid(2) drops the program name and "tool".
    if (arguments.value(1) == u"tool"_s)
        return runToolMode(arguments.mid(2));

    QTextStream out(stdout);
    QTextStream err(stderr);
    QString error;
    const auto options = parseOptions(application, error);
    if (!options) {
        err << error << Qt::endl;
        // Exit code 2 means wrong options; 1 means that the ports could not be bound.
        return 2;
    }

    testing::ComputerSimulator simulator;
    simulator.setBootDelay(std::chrono::milliseconds(options->bootDelayMs));
    simulator.setShutdownDelay(std::chrono::milliseconds(options->shutdownDelayMs));
    for (int i = 0; i < options->count; ++i) {
        const QString address = QHostAddress(options->first + quint32(i)).toString();
        const State initial = sim::isInShare(i, options->offlineShare) ? State::offline : State::online;
        // The reference matters: with a copy, the two service settings below would never reach the
        // simulator's host.
        auto &host = simulator.addHost(address, initial);
        host.smb = options->smb;
        host.rpc = options->rpc;
    }
    if (!simulator.start(options->ports)) {
        err << "cannot bind the simulated computers' ports (tcp 445 and 135 and udp 9 need root: start it with sudo; "
               "--smb-port 0 --rpc-port 0 --wake-port 0 pick free ones)"
            << Qt::endl;
        return 1;
    }
    // The ports are read back from the simulator because a requested 0 has been replaced by the
    // port actually bound.
    const auto &ports = simulator.ports();
    for (const auto &host : simulator.hosts())
        out << host.address << ' ' << host.mac << ' ' << stateName(host.state) << Qt::endl;
    out << "services: tcp " << (options->smb ? QString::number(ports.smb) : u"-"_s) << " and "
        << (options->rpc ? QString::number(ports.rpc) : u"-"_s) << "; wake: udp " << ports.wake
        << "; control: " << simulator.controlAddress() << Qt::endl;
    // kestrava sends its magic packets to udp 9 and nowhere else.
    if (ports.wake != defaultWakePort)
        out << "note: kestrava sends Wake-on-LAN to udp " << defaultWakePort << ": its Power On does not reach these "
            << "computers (start the simulator as root, without --wake-port, for that)" << Qt::endl;
    // This line comes after the ports are bound and the addresses are printed, so a script can
    // wait for it. Qt::endl flushes, which lets it through a pipe at once.
    out << "ready" << Qt::endl;
    if (options->verbose) {
        // The lambda captures nothing and opens its own stream for each change, so it does not
        // depend on the locals of main().
        QObject::connect(&simulator, &testing::ComputerSimulator::stateChanged, [](const QString &address, State state) {
            QTextStream(stdout) << address << " -> " << stateName(state) << Qt::endl;
        });
    }
    return application.exec();
}
