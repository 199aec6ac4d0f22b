/*
 * Imitates one network command per process: the command line is split into a control address, a
 * wording and the imitated command, the program name picks a handler, and the handler puts a
 * question to a running simulator and prints the answer in the real tool's format. Each question
 * is one line on a fresh TCP connection, and nothing is kept between runs. A failed question comes
 * back as an empty answer, which handlers treat like a host that stays silent or an entry that is
 * not there.
 */
#include "tool_mode.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTextStream>
#include <QThread>

using namespace Qt::StringLiterals;

namespace {

// Limits each single wait, for the connection and for every further piece of an answer, not the
// whole exchange.
constexpr int controlWaitMs = 5000;

struct Invocation {
    QString control;
    bool chinese = false;
    QString program;
    QStringList arguments;
};

// Own options come in pairs before the program name, and the first argument without a leading --
// ends them, so the imitated tool's options are never read here. For --control C --wording zh ping
// -n 1 H, i stops at 4, program is ping and arguments are -n, 1 and H.
std::optional<Invocation> parse(const QStringList &arguments)
{
    Invocation call;
    int i = 0;
    while (i < arguments.size() && arguments.at(i).startsWith(u"--"_s)) {
        const QString option = arguments.at(i);
        const QString value = arguments.value(i + 1);
        if (option == u"--control"_s)
            call.control = value;
        else if (option == u"--wording"_s)
            call.chinese = value == u"zh"_s;
        else
            return std::nullopt;
        i += 2;
    }
    if (i >= arguments.size() || call.control.isEmpty())
        return std::nullopt;
    call.program = arguments.at(i);
    call.arguments = arguments.mid(i + 1);
    return call;
}

// An empty result covers a failed connection, a timeout, an overlong answer and a blank line
// alike, so callers compare with the text they expect instead of testing for errors.
QByteArray ask(const QString &control, const QString &request)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress(control.section(u':', 0, 0)), quint16(control.section(u':', 1).toUInt()));
    if (!socket.waitForConnected(controlWaitMs))
        return {};
    // The newline ends the request. write() only queues it; the waiting below sends it, as control
    // does not return to an event loop in between.
    socket.write(request.toLatin1() + '\n');
    // The answer is one short line: more without a line end is no answer.
    constexpr qint64 maxAnswerBytes = 64 * 1024;
    while (!socket.canReadLine()) {
        if (socket.bytesAvailable() > maxAnswerBytes || !socket.waitForReadyRead(controlWaitMs))
            return {};
    }
    return socket.readLine(maxAnswerBytes).trimmed();
}

void sleepMs(int ms)
{
    // Without the lower bound, a negative value cast to an unsigned type would become an enormous
    // sleep.
    QThread::msleep(ulong(std::max(ms, 0)));
}

QString windowsMac(const QString &mac)
{
    return mac.toLower().replace(u':', u'-');
}

// The command line is read by its shape: the last argument is the target, and a lower-case -w
// selects the Windows layout. Any answer other than reply or unreachable, a failed question
// included, ends as a timeout.
int ping(const Invocation &call, QTextStream &out)
{
    const QString target = call.arguments.value(call.arguments.size() - 1);
    const bool windows = call.arguments.contains(u"-w"_s);
    // In milliseconds. Windows -w already has that unit, while Linux -W counts seconds and may be
    // a fraction: -W 0.5 gives 500.
    int waitMs = 1000;
    if (windows)
        waitMs = call.arguments.value(call.arguments.indexOf(u"-w"_s) + 1).toInt();
    else if (const auto at = call.arguments.indexOf(u"-W"_s); at >= 0)
        waitMs = int(call.arguments.value(at + 1).toDouble() * 1000);
    const QByteArray reply = ask(call.control, u"ping "_s + target);
    const QString word = QString::fromLatin1(reply.split(' ').value(0));
    const QString value = QString::fromLatin1(reply.split(' ').value(1));

    if (word == u"reply"_s) {
        const int ms = value.toInt();
        sleepMs(ms);
        if (!windows) {
            out << "PING " << target << " (" << target << ") 56(84) bytes of data.\n"
                << "64 bytes from " << target << ": icmp_seq=1 ttl=64 time=" << ms << ".042 ms\n\n"
                << "--- " << target << " ping statistics ---\n"
                << "1 packets transmitted, 1 received, 0% packet loss, time 0ms\n";
            return 0;
        }
        // The sign is part of the text: 0 prints as time<1ms and 12 as time=12ms.
        const QString time = ms == 0 ? u"<1ms"_s : u"=%1ms"_s.arg(ms);
        if (call.chinese) {
            out << "\r\n正在 Ping " << target << " 具有 32 字节的数据:\r\n"
                << "来自 " << target << " 的回复: 字节=32 时间" << time << " TTL=128\r\n\r\n"
                << target << " 的 Ping 统计信息:\r\n"
                << "    数据包: 已发送 = 1，已接收 = 1，丢失 = 0 (0% 丢失)，\r\n";
        } else {
            out << "\r\nPinging " << target << " with 32 bytes of data:\r\n"
                << "Reply from " << target << ": bytes=32 time" << time << " TTL=128\r\n\r\n"
                << "Ping statistics for " << target << ":\r\n"
                << "    Packets: Sent = 1, Received = 1, Lost = 0 (0% loss),\r\n";
        }
        return 0;
    }
    if (word == u"unreachable"_s) {
        if (!windows) {
            out << "PING " << target << " (" << target << ") 56(84) bytes of data.\n"
                << "From " << value << " icmp_seq=1 Destination Host Unreachable\n\n"
                << "--- " << target << " ping statistics ---\n"
                << "1 packets transmitted, 0 received, +1 errors, 100% packet loss, time 0ms\n";
            return 1;
        }
        // A router's answer counts as a received reply: Windows ping exits with 0.
        if (call.chinese) {
            out << "\r\n正在 Ping " << target << " 具有 32 字节的数据:\r\n"
                << "来自 " << value << " 的回复: 无法访问目标主机。\r\n\r\n"
                << target << " 的 Ping 统计信息:\r\n"
                << "    数据包: 已发送 = 1，已接收 = 1，丢失 = 0 (0% 丢失)，\r\n";
        } else {
            out << "\r\nPinging " << target << " with 32 bytes of data:\r\n"
                << "Reply from " << value << ": Destination host unreachable.\r\n\r\n"
                << "Ping statistics for " << target << ":\r\n"
                << "    Packets: Sent = 1, Received = 1, Lost = 0 (0% loss),\r\n";
        }
        return 0;
    }
    // Silence costs the caller the full wait, as a real timeout would.
    sleepMs(waitMs);
    if (!windows) {
        out << "PING " << target << " (" << target << ") 56(84) bytes of data.\n\n"
            << "--- " << target << " ping statistics ---\n"
            << "1 packets transmitted, 0 received, 100% packet loss, time 0ms\n";
    } else if (call.chinese) {
        out << "\r\n正在 Ping " << target << " 具有 32 字节的数据:\r\n请求超时。\r\n\r\n"
            << target << " 的 Ping 统计信息:\r\n"
            << "    数据包: 已发送 = 1，已接收 = 0，丢失 = 1 (100% 丢失)，\r\n";
    } else {
        out << "\r\nPinging " << target << " with 32 bytes of data:\r\nRequest timed out.\r\n\r\n"
            << "Ping statistics for " << target << ":\r\n"
            << "    Packets: Sent = 1, Received = 0, Lost = 1 (100% loss),\r\n";
    }
    return 1;
}

QList<std::pair<QString, QString>> table(const QString &control)
{
    QList<std::pair<QString, QString>> entries;
    const QByteArray reply = ask(control, u"arp-table"_s);
    // The first six characters are dropped unread; from the rest, a=m1;b=m2 becomes the pairs (a,
    // m1) and (b, m2) in the order sent. A failed question leaves one empty piece without an
    // equals sign, so the list stays empty.
    for (const QByteArray &entry : reply.mid(6).split(';')) {
        if (entry.contains('='))
            entries.append({ QString::fromLatin1(entry.split('=').at(0)), QString::fromLatin1(entry.split('=').at(1)) });
    }
    return entries;
}

// Two or more arguments ask for one address, taken from the second, as in arp -a H; fewer list the
// whole table. An unknown address and a failed question both end in the no-entries message and 1.
int windowsArp(const Invocation &call, QTextStream &out)
{
    QList<std::pair<QString, QString>> entries;
    if (call.arguments.size() >= 2) {
        const QByteArray reply = ask(call.control, u"arp "_s + call.arguments.at(1));
        if (reply.startsWith("mac "))
            entries.append({ call.arguments.at(1), QString::fromLatin1(reply.mid(4)) });
    } else {
        entries = table(call.control);
    }
    if (entries.isEmpty()) {
        out << (call.chinese ? u"未找到 ARP 项。\r\n"_s : u"No ARP Entries Found.\r\n"_s);
        return 1;
    }
    out << (call.chinese ? u"\r\n接口: 127.0.0.1 --- 0x1\r\n  Internet 地址         物理地址              类型\r\n"_s
                         : u"\r\nInterface: 127.0.0.1 --- 0x1\r\n  Internet Address      Physical Address      Type\r\n"_s);
    for (const auto &[ip, mac] : entries)
        out << "  " << ip.leftJustified(22) << windowsMac(mac).leftJustified(22) << (call.chinese ? u"动态"_s : u"dynamic"_s)
            << "\r\n";
    return 0;
}

int linuxNeighbours(const Invocation &call, QTextStream &out)
{
    // ip -4 neigh show [address] | ip -4 neigh flush all
    if (call.arguments.contains(u"flush"_s))
        return ask(call.control, u"flush"_s) == "ok" ? 0 : 1;
    QList<std::pair<QString, QString>> entries;
    const qsizetype show = call.arguments.indexOf(u"show"_s);
    if (show >= 0 && show + 1 < call.arguments.size()) {
        const QByteArray reply = ask(call.control, u"arp "_s + call.arguments.at(show + 1));
        if (reply.startsWith("mac "))
            entries.append({ call.arguments.at(show + 1), QString::fromLatin1(reply.mid(4)) });
    } else {
        entries = table(call.control);
    }
    for (const auto &[ip, mac] : entries)
        out << ip << " dev lo lladdr " << mac.toLower() << " REACHABLE\n";
    // An empty list is success without output here, whereas windowsArp returns 1 for it.
    return 0;
}

int shutdown(const Invocation &call, QTextStream &out)
{
    const qsizetype at = call.arguments.indexOf(u"/m"_s);
    // The target follows /m with two leading backslashes, which mid(2) removes, so the simulator
    // gets the bare host.
    const QString target = at >= 0 ? call.arguments.value(at + 1).mid(2) : QString();
    if (ask(call.control, u"shutdown "_s + target) == "ok")
        return 0;
    out << target << ": The network path was not found.(53)\r\n";
    return 53;
}

} // namespace

// 2 is returned for a bad command line or an unknown program. The handlers use 0, 1 and 53, so a
// caller can tell a wrong set-up from a negative answer.
int runToolMode(const QStringList &arguments)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    const auto call = parse(arguments);
    if (!call) {
        err << "usage: kestrava-computer-sim tool --control <host:port> [--wording en|zh] <program> <arguments...>"
            << Qt::endl;
        return 2;
    }
    if (call->program == u"ping"_s)
        return ping(*call, out);
    if (call->program == u"arp"_s)
        return windowsArp(*call, out);
    if (call->program == u"ip"_s)
        return linuxNeighbours(*call, out);
    if (call->program == u"netsh"_s)
        return ask(call->control, u"flush"_s) == "ok" ? (out << "Ok.\r\n", 0) : 1;
    if (call->program == u"shutdown"_s)
        return shutdown(*call, out);
    err << "kestrava-computer-sim: no stand-in for " << call->program << Qt::endl;
    return 2;
}
