#pragma once

// The system programs the computer probe, the LAN scan and the remote shut-down run, and how
// their output is read. Pure functions: each system's forms are tested here on captured text.
// Addresses come in as 32-bit values, so nothing but a dotted IPv4 address can ever become an
// argument.

#include <QMap>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace platform {

// Whose programs are run and whose output is read.
enum class ToolFlavour { windows, gnuLinux };

// The flavour of the system this program was built for.
ToolFlavour systemToolFlavour();

struct ToolCommand {
    QString program;
    QStringList arguments;
    // A command this system has no program for: it is carried out only by a runner pointed at
    // a simulator, never by the system.
    bool standIn = false;

    bool operator==(const ToolCommand &) const = default;
};

QString dottedIpv4(quint32 address);

// One echo request, waiting at most `timeoutMs` for the answer.
ToolCommand pingCommand(ToolFlavour flavour, quint32 address, int timeoutMs);
// The neighbour (ARP) entry of one address.
ToolCommand arpLookupCommand(ToolFlavour flavour, quint32 address);
// The whole neighbour table.
ToolCommand arpTableCommand(ToolFlavour flavour);
ToolCommand clearArpCacheCommand(ToolFlavour flavour);
// Shuts the computer at the address down at once, forcing programs closed. Elsewhere than on
// Windows a stand-in.
ToolCommand remoteShutdownCommand(ToolFlavour flavour, quint32 address);

struct PingAnswer {
    // The reply's own round-trip time, when the output gives one.
    std::optional<int> latencyMs;
};

// The target itself answered: a reply line that names the address and carries a TTL. A router's
// "Destination host unreachable" names the router and has no TTL, so it is no answer even
// though Windows ping then exits with 0. Sub-millisecond times count as 1 ms.
std::optional<PingAnswer> pingAnswer(ToolFlavour flavour, QStringView output, quint32 address);

// The first MAC address in the output, as six upper-case pairs joined by ":".
std::optional<QString> firstMacAddress(QStringView output);

// Address -> MAC (upper case, ":"), from the whole neighbour table; a later line for the same
// address wins.
QMap<QString, QString> parseArpTable(ToolFlavour flavour, QStringView output);

} // namespace platform
