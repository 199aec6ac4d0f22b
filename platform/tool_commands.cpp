/*
 * Builds the argument lists for the ping, neighbour-table and shutdown programs of two systems,
 * and turns the text such programs print into times and MAC addresses. Nothing here starts a
 * process. An address becomes text through dottedIpv4 both as an argument and when a reply is
 * searched for it, so the two spellings agree. The parsers keep nothing between calls but their
 * compiled patterns, and text that does not match gives an empty result.
 */
#include "platform/tool_commands.h"

#include <QRegularExpression>
#include <QStringTokenizer>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace platform {

namespace {

// Has no capture group of its own, so the group numbers in the patterns built around it stay as
// written there. Both separators are taken, since Windows prints "-" and Linux ":".
const QString macPattern = u"[0-9A-Fa-f]{2}[-:][0-9A-Fa-f]{2}[-:][0-9A-Fa-f]{2}[-:][0-9A-Fa-f]{2}[-:]"
                           "[0-9A-Fa-f]{2}[-:][0-9A-Fa-f]{2}"_s;

QString normalMac(QStringView text)
{
    return text.toString().replace(u'-', u':').toUpper();
}

// "0.5" for 500 ms: iputils ping takes fractions of a second; 0 would mean "wait for ever".
QString linuxSeconds(int ms)
{
    // 250 ms gives "0.250", trimmed to "0.25"; 10000 ms gives "10.000", where the dot stops the
    // trimming, so "10" is left and not "1". Zero or less is raised to 1 ms, "0.001".
    QString text = QString::number(double(std::max(ms, 1)) / 1000.0, 'f', 3);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Whole address only: 192.168.1.5 must not match inside 192.168.1.50 or 10.192.168.1.5. A plain
// search: this runs for every reply line of an output that may hold many thousands.
bool namesAddress(QStringView line, QStringView dotted)
{
    // A rejected hit does not end the search: the address may still stand alone further along the
    // line.
    for (qsizetype at = line.indexOf(dotted); at >= 0; at = line.indexOf(dotted, at + 1)) {
        const qsizetype end = at + dotted.size();
        const bool cleanStart = at == 0 || !(isDigit(line.at(at - 1)) || line.at(at - 1) == u'.');
        // A dot counts as part of the address only when a digit follows, so "192.168.1.5." at the
        // end of a sentence matches and "192.168.1.5.7" does not.
        const bool cleanEnd = end == line.size()
            || !(isDigit(line.at(end)) || (line.at(end) == u'.' && end + 1 < line.size() && isDigit(line.at(end + 1))));
        if (cleanStart && cleanEnd)
            return true;
    }
    return false;
}

std::optional<int> replyTime(ToolFlavour flavour, QStringView line)
{
    if (flavour == ToolFlavour::windows) {
        // "time=3ms", "time<1ms", and the Chinese wording "时间=3ms".
        static const QRegularExpression windowsTime(u"(?:时间|time)[=<](\\d+)ms"_s);
        const auto match = windowsTime.match(line);
        if (!match.hasMatch())
            return std::nullopt;
        // Digits that overflow an int give no time rather than a wrong one.
        bool ok = false;
        const int ms = match.captured(1).toInt(&ok);
        return ok ? std::optional<int>(ms) : std::nullopt;
    }
    static const QRegularExpression linuxTime(u"time[=<]([0-9]+(?:\\.[0-9]+)?) ?ms"_s);
    const auto match = linuxTime.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const double ms = match.captured(1).toDouble(&ok);
    // The bound also keeps the rounded value well within an int.
    if (!ok || ms > 1e6)
        return std::nullopt;
    // 0.045 ms would round to 0 and is raised to 1; 12.6 becomes 13.
    return std::max(1, int(std::lround(ms)));
}

} // namespace

ToolFlavour systemToolFlavour()
{
#ifdef Q_OS_WIN
    return ToolFlavour::windows;
#else
    return ToolFlavour::gnuLinux;
#endif
}

QString dottedIpv4(quint32 address)
{
    return u"%1.%2.%3.%4"_s.arg((address >> 24) & 0xff).arg((address >> 16) & 0xff).arg((address >> 8) & 0xff).arg(
        address & 0xff);
}

ToolCommand pingCommand(ToolFlavour flavour, quint32 address, int timeoutMs)
{
    // Windows takes the timeout in milliseconds and uses -n for the count; on Linux -n turns off
    // name lookup and -c is the count.
    if (flavour == ToolFlavour::windows)
        return { u"ping"_s, { u"-n"_s, u"1"_s, u"-w"_s, QString::number(timeoutMs), dottedIpv4(address) } };
    return { u"ping"_s, { u"-n"_s, u"-c"_s, u"1"_s, u"-W"_s, linuxSeconds(timeoutMs), dottedIpv4(address) } };
}

ToolCommand arpLookupCommand(ToolFlavour flavour, quint32 address)
{
    if (flavour == ToolFlavour::windows)
        return { u"arp"_s, { u"-a"_s, dottedIpv4(address) } };
    return { u"ip"_s, { u"-4"_s, u"neigh"_s, u"show"_s, dottedIpv4(address) } };
}

ToolCommand arpTableCommand(ToolFlavour flavour)
{
    if (flavour == ToolFlavour::windows)
        return { u"arp"_s, { u"-a"_s } };
    return { u"ip"_s, { u"-4"_s, u"neigh"_s, u"show"_s } };
}

ToolCommand clearArpCacheCommand(ToolFlavour flavour)
{
    if (flavour == ToolFlavour::windows)
        return { u"netsh"_s, { u"interface"_s, u"ip"_s, u"delete"_s, u"arpcache"_s } };
    return { u"ip"_s, { u"-4"_s, u"neigh"_s, u"flush"_s, u"all"_s } };
}

ToolCommand remoteShutdownCommand(ToolFlavour flavour, quint32 address)
{
    ToolCommand command { u"shutdown"_s,
        { u"/s"_s, u"/m"_s, u"\\\\"_s + dottedIpv4(address), u"/t"_s, u"0"_s, u"/f"_s } };
    // Linux's own shutdown would read these arguments its own way; it must never see them.
    command.standIn = flavour != ToolFlavour::windows;
    return command;
}

std::optional<PingAnswer> pingAnswer(ToolFlavour flavour, QStringView output, quint32 address)
{
    const QString dotted = dottedIpv4(address);
    for (QStringView line : qTokenize(output, u'\n')) {
        // Windows writes "TTL=" and Linux "ttl=", hence the case-insensitive search.
        if (!line.contains(u"ttl=", Qt::CaseInsensitive) || !namesAddress(line, dotted))
            continue;
        // A reply without a readable time is still an answer: the outer optional tells that the
        // target replied, the inner one whether a time was found.
        return PingAnswer { replyTime(flavour, line) };
    }
    return std::nullopt;
}

std::optional<QString> firstMacAddress(QStringView output)
{
    static const QRegularExpression mac(u"("_s + macPattern + u")"_s);
    const auto match = mac.match(output);
    if (!match.hasMatch())
        return std::nullopt;
    return normalMac(match.capturedView(1));
}

QMap<QString, QString> parseArpTable(ToolFlavour flavour, QStringView output)
{
    static const QRegularExpression windowsEntry(u"(\\d{1,3}(?:\\.\\d{1,3}){3})\\s+("_s + macPattern + u")"_s);
    // "^" matches at each line's start and "." stops at its end, so an entry without lladdr cannot
    // borrow the MAC of the next line.
    static const QRegularExpression linuxEntry(
        u"^(\\d{1,3}(?:\\.\\d{1,3}){3})\\s.*?\\blladdr\\s+("_s + macPattern + u")"_s,
        QRegularExpression::MultilineOption);
    const QRegularExpression &entry = flavour == ToolFlavour::windows ? windowsEntry : linuxEntry;
    QMap<QString, QString> table;
    auto matches = entry.globalMatch(output);
    while (matches.hasNext()) {
        const auto match = matches.next();
        table.insert(match.captured(1), normalMac(match.capturedView(2)));
    }
    return table;
}

} // namespace platform
