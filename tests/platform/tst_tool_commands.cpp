/*
 * Checks the command lines built for the system's network tools and the readers of their output.
 * No tool is started: commands are compared as program and arguments, and the readers get texts
 * kept here as constants, in several languages and for both flavours. The texts include near
 * misses, such as a router's answer or a longer address, that must not count as an answer of the
 * target. One test also measures the work of the ping reader, for which the file replaces the
 * global operator new with one that counts while a flag is on.
 */
#include "platform/tool_commands.h"

#include <QHostAddress>
#include <QTest>

#include <atomic>
#include <cstdlib>
#include <new>

using namespace Qt::StringLiterals;
using platform::ToolFlavour;

// Needed so that data columns can hold these types and QFETCH can read them back.
Q_DECLARE_METATYPE(platform::ToolFlavour)
Q_DECLARE_METATYPE(platform::ToolCommand)

namespace {

// Every allocation through operator new while counting is on (a regular expression, a match,
// a list): the work a reader does per line shows here, whatever the machine's speed.
std::atomic<bool> counting { false };
// Atomic, like the flag, because operator new can be called from any thread; allocations of other
// threads during a measurement are counted too.
std::atomic<long> allocations { 0 };

// Runs the work once and returns how many times operator new was called meanwhile. The counter is
// reset before the flag goes on, so earlier allocations do not show. Calls must not be nested: an
// inner one would reset the count and switch counting off for the rest of the outer one.
template<typename F> long allocationsDuring(F &&work)
{
    allocations = 0;
    counting = true;
    work();
    counting = false;
    return allocations.load();
}

} // namespace

// Replaces the global operator, so it serves the whole test program and must work before, during
// and after a measurement. The array form ends up here as well by default. Memory taken straight
// from malloc does not pass through here and is not counted.
void *operator new(std::size_t size)
{
    // Relaxed order is enough: the flag only decides whether to count and guards no other data.
    if (counting.load(std::memory_order_relaxed))
        ++allocations;
    // malloc(0) may return null, which would look like a lack of memory; one byte is asked for
    // instead.
    if (void *block = std::malloc(size ? size : 1))
        return block;
    // This form of operator new must not return null, since callers do not check for it.
    throw std::bad_alloc();
}

// The blocks come from malloc above, so the matching delete has to be replaced as well and hand
// them to free.
void operator delete(void *block) noexcept
{
    std::free(block);
}

// The compiler may choose this form when it knows the size. It must release the block in the same
// way as the one without a size.
void operator delete(void *block, std::size_t) noexcept
{
    std::free(block);
}

namespace {

quint32 ip(const char *text)
{
    return QHostAddress(QString::fromLatin1(text)).toIPv4Address();
}

// Captured from the systems' own programs (addresses changed).
const QString windowsReply = u"\r\nPinging 192.168.1.5 with 32 bytes of data:\r\n"
                             "Reply from 192.168.1.5: bytes=32 time=3ms TTL=128\r\n\r\n"
                             "Ping statistics for 192.168.1.5:\r\n"
                             "    Packets: Sent = 1, Received = 1, Lost = 0 (0% loss),\r\n"
                             "Approximate round trip times in milli-seconds:\r\n"
                             "    Minimum = 3ms, Maximum = 3ms, Average = 3ms\r\n"_s;
// Windows writes "time<1ms" with no equals sign for a quick reply; it is expected to read as 1 ms.
const QString windowsReplyFast = u"\r\nPinging 192.168.1.5 with 32 bytes of data:\r\n"
                                 "Reply from 192.168.1.5: bytes=32 time<1ms TTL=128\r\n"_s;
// The word for time and the sentence around the address are translated, while the address, "ms"
// and "TTL=" stay as in English.
const QString chineseReply = u"\r\n正在 Ping 192.168.1.5 具有 32 字节的数据:\r\n"
                             "来自 192.168.1.5 的回复: 字节=32 时间=12ms TTL=64\r\n\r\n"
                             "192.168.1.5 的 Ping 统计信息:\r\n"
                             "    数据包: 已发送 = 1，已接收 = 1，丢失 = 0 (0% 丢失)，\r\n"
                             "往返行程的估计时间(以毫秒为单位):\r\n"
                             "    最短 = 12ms，最长 = 12ms，平均 = 12ms\r\n"_s;
const QString windowsRouterUnreachable = u"\r\nPinging 192.168.1.5 with 32 bytes of data:\r\n"
                                         "Reply from 192.168.1.20: Destination host unreachable.\r\n\r\n"
                                         "Ping statistics for 192.168.1.5:\r\n"
                                         "    Packets: Sent = 1, Received = 1, Lost = 0 (0% loss),\r\n"_s;
const QString chineseRouterUnreachable = u"\r\n正在 Ping 192.168.1.5 具有 32 字节的数据:\r\n"
                                         "来自 192.168.1.20 的回复: 无法访问目标主机。\r\n\r\n"
                                         "192.168.1.5 的 Ping 统计信息:\r\n"
                                         "    数据包: 已发送 = 1，已接收 = 1，丢失 = 0 (0% 丢失)，\r\n"_s;
// Here the line does name the target, so a matching address alone is not enough either. It lacks
// the time and TTL that a real reply carries.
const QString windowsTargetUnreachable = u"Pinging 192.168.1.5 with 32 bytes of data:\r\n"
                                         "Reply from 192.168.1.5: Destination host unreachable.\r\n"_s;
const QString windowsTtlExpired = u"Pinging 10.9.0.5 with 32 bytes of data:\r\n"
                                  "Reply from 10.0.0.1: TTL expired in transit.\r\n"_s;
const QString windowsTimedOut = u"\r\nPinging 192.168.1.5 with 32 bytes of data:\r\nRequest timed out.\r\n\r\n"
                                "Ping statistics for 192.168.1.5:\r\n"
                                "    Packets: Sent = 1, Received = 0, Lost = 1 (100% loss),\r\n"_s;
const QString windowsLongerAddress = u"Pinging 192.168.1.50 with 32 bytes of data:\r\n"
                                     "Reply from 192.168.1.50: bytes=32 time=2ms TTL=128\r\n"_s;
// A language whose word for time is not expected to be recognised: the reply counts, but its 4 ms
// stay unknown.
const QString germanReply = u"Ping wird ausgeführt für 192.168.1.5 mit 32 Bytes Daten:\r\n"
                            "Antwort von 192.168.1.5: Bytes=32 Zeit=4ms TTL=128\r\n"_s;
// The time 0.318 ms must come out as 1, not 0, in line with the quick reply on Windows.
const QString linuxReply = u"PING 192.168.1.5 (192.168.1.5) 56(84) bytes of data.\n"
                           "64 bytes from 192.168.1.5: icmp_seq=1 ttl=64 time=0.318 ms\n\n"
                           "--- 192.168.1.5 ping statistics ---\n"
                           "1 packets transmitted, 1 received, 0% packet loss, time 0ms\n"
                           "rtt min/avg/max/mdev = 0.318/0.318/0.318/0.000 ms\n"_s;
// 23.6 ms is expected as 24, so the fraction is not simply cut off.
const QString linuxSlowReply = u"64 bytes from 192.168.1.5: icmp_seq=1 ttl=64 time=23.6 ms\n"_s;
// The target's address appears in the heading and in the statistics, but the "From" line belongs
// to another host, so there is no answer.
const QString linuxUnreachable = u"PING 192.168.1.5 (192.168.1.5) 56(84) bytes of data.\n"
                                 "From 192.168.1.20 icmp_seq=1 Destination Host Unreachable\n\n"
                                 "--- 192.168.1.5 ping statistics ---\n"
                                 "1 packets transmitted, 0 received, +1 errors, 100% packet loss, time 0ms\n"_s;

// The interface's own address and the number 0xb come before the entry, and neither may be taken
// for a hardware address.
const QString windowsArp = u"\r\nInterface: 192.168.1.20 --- 0xb\r\n"
                           "  Internet Address      Physical Address      Type\r\n"
                           "  192.168.1.5           00-1a-2b-3c-4d-5e     dynamic\r\n"_s;
const QString chineseArp = u"\r\n接口: 192.168.1.20 --- 0xb\r\n"
                           "  Internet 地址         物理地址              类型\r\n"
                           "  192.168.1.5           00-1a-2b-3c-4d-5e     动态\r\n"_s;
const QString windowsArpTable = u"\r\nInterface: 192.168.1.20 --- 0xb\r\n"
                                "  Internet Address      Physical Address      Type\r\n"
                                "  192.168.1.1           02-fc-00-00-00-05     dynamic\r\n"
                                "  192.168.0.7           00-1a-2b-3c-4d-5e     dynamic\r\n"
                                "  192.168.1.255         ff-ff-ff-ff-ff-ff     static\r\n"_s;
const QString linuxNeighbour = u"192.168.1.5 dev eth0 lladdr 00:1a:2b:3c:4d:5e REACHABLE\n"_s;
// The FAILED and INCOMPLETE entries have an address but no lladdr, so they must not reach the
// table.
const QString linuxNeighbours = u"192.168.1.1 dev eth0 lladdr 02:fc:00:00:00:05 STALE\n"
                                "192.168.1.9 dev eth0 FAILED\n"
                                "192.168.0.7 dev eth0 lladdr 00:1a:2b:3c:4d:5e REACHABLE\n"
                                "192.168.1.12 dev eth0 INCOMPLETE\n"_s;

} // namespace

class TestToolCommands : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void commandLines_data();
    void commandLines();
    void pingAnswers_data();
    void pingAnswers();
    void pingOutputCostsNothingPerLine();
    void neighbourEntries_data();
    void neighbourEntries();
    void neighbourTables_data();
    void neighbourTables();
};

void TestToolCommands::commandLines_data()
{
    QTest::addColumn<platform::ToolCommand>("command");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("standIn");

    const quint32 target = ip("192.168.1.5");
    QTest::newRow("windows ping") << pingCommand(ToolFlavour::windows, target, 500) << u"ping"_s
                                  << QStringList { u"-n"_s, u"1"_s, u"-w"_s, u"500"_s, u"192.168.1.5"_s } << false;
    // The timeout is passed in milliseconds. Windows takes it as it is, while the Linux command
    // needs seconds: 500 becomes "0.5".
    QTest::newRow("linux ping, seconds") << pingCommand(ToolFlavour::gnuLinux, target, 500) << u"ping"_s
                                         << QStringList { u"-n"_s, u"-c"_s, u"1"_s, u"-W"_s, u"0.5"_s, u"192.168.1.5"_s }
                                         << false;
    // A timeout of 0 is raised to one millisecond, written "0.001".
    QTest::newRow("linux ping never waits for ever")
        << pingCommand(ToolFlavour::gnuLinux, target, 0) << u"ping"_s
        << QStringList { u"-n"_s, u"-c"_s, u"1"_s, u"-W"_s, u"0.001"_s, u"192.168.1.5"_s } << false;
    QTest::newRow("windows arp") << arpLookupCommand(ToolFlavour::windows, target) << u"arp"_s
                                 << QStringList { u"-a"_s, u"192.168.1.5"_s } << false;
    QTest::newRow("linux neighbour") << arpLookupCommand(ToolFlavour::gnuLinux, target) << u"ip"_s
                                     << QStringList { u"-4"_s, u"neigh"_s, u"show"_s, u"192.168.1.5"_s } << false;
    QTest::newRow("windows arp cache") << clearArpCacheCommand(ToolFlavour::windows) << u"netsh"_s
                                       << QStringList { u"interface"_s, u"ip"_s, u"delete"_s, u"arpcache"_s } << false;
    // In the source each backslash is doubled, so the argument really starts with two of them:
    // \\192.168.1.5.
    QTest::newRow("windows shutdown")
        << remoteShutdownCommand(ToolFlavour::windows, target) << u"shutdown"_s
        << QStringList { u"/s"_s, u"/m"_s, u"\\\\192.168.1.5"_s, u"/t"_s, u"0"_s, u"/f"_s } << false;
    // Linux's shutdown must never receive a command meant for another computer.
    QTest::newRow("linux shutdown is a stand-in")
        << remoteShutdownCommand(ToolFlavour::gnuLinux, target) << u"shutdown"_s
        << QStringList { u"/s"_s, u"/m"_s, u"\\\\192.168.1.5"_s, u"/t"_s, u"0"_s, u"/f"_s } << true;
}

void TestToolCommands::commandLines()
{
    QFETCH(platform::ToolCommand, command);
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(bool, standIn);
    QCOMPARE(command.program, program);
    QCOMPARE(command.arguments, arguments);
    // For the two shutdown commands this flag is the only difference, as their program and
    // arguments are the same. Without this check a mix-up of the flavours would go unnoticed.
    QCOMPARE(command.standIn, standIn);
}

void TestToolCommands::pingAnswers_data()
{
    QTest::addColumn<ToolFlavour>("flavour");
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<int>("latencyMs"); // -1: the output gives no time

    const auto w = ToolFlavour::windows;
    const auto l = ToolFlavour::gnuLinux;
    QTest::newRow("windows reply") << w << windowsReply << true << 3;
    QTest::newRow("windows reply under 1 ms") << w << windowsReplyFast << true << 1;
    QTest::newRow("chinese reply") << w << chineseReply << true << 12;
    // The -1 stands for an answer without a latency; it is not a value the reader itself returns.
    QTest::newRow("other wording: answered, time unknown") << w << germanReply << true << -1;
    QTest::newRow("router says unreachable") << w << windowsRouterUnreachable << false << 0;
    QTest::newRow("router says unreachable, chinese") << w << chineseRouterUnreachable << false << 0;
    QTest::newRow("unreachable naming the target") << w << windowsTargetUnreachable << false << 0;
    QTest::newRow("ttl expired at a router") << w << windowsTtlExpired << false << 0;
    QTest::newRow("timed out") << w << windowsTimedOut << false << 0;
    QTest::newRow("another host's reply") << w << windowsLongerAddress << false << 0;
    QTest::newRow("linux reply, sub-millisecond") << l << linuxReply << true << 1;
    QTest::newRow("linux reply") << l << linuxSlowReply << true << 24;
    QTest::newRow("linux unreachable") << l << linuxUnreachable << false << 0;
    // The counterpart of the longer address above: here the extra part, "10.", stands in front, so
    // the start of the match needs checking as well as its end.
    QTest::newRow("the address inside a longer one")
        << l << u"64 bytes from 10.192.168.1.5: icmp_seq=1 ttl=64 time=1.2 ms\n"_s << false << 0;
    QTest::newRow("nothing") << l << QString() << false << 0;
}

void TestToolCommands::pingAnswers()
{
    QFETCH(ToolFlavour, flavour);
    QFETCH(QString, output);
    QFETCH(bool, answered);
    QFETCH(int, latencyMs);
    const quint32 target = output.contains(u"10.9.0.5"_s) ? ip("10.9.0.5") : ip("192.168.1.5");
    const auto answer = platform::pingAnswer(flavour, output, target);
    QCOMPARE(answer.has_value(), answered);
    // Without an answer there is nothing to read a latency from; the 0 in those rows is a filler
    // and is not compared.
    if (answered)
        QCOMPARE(answer->latencyMs.value_or(-1), latencyMs);
}

void TestToolCommands::pingOutputCostsNothingPerLine()
{
    // Reply lines of other hosts: each one is looked at for the address, and none is it.
    const auto output = [](int lines) {
        QString text;
        for (int i = 0; i < lines; ++i)
            text += u"64 bytes from 10.0.%1.%2: icmp_seq=1 ttl=64 time=0.3 ms\n"_s.arg(i / 250).arg(i % 250 + 1);
        // The target's own line comes last, so the reader has to go through all the others before
        // it can answer.
        return text + linuxSlowReply;
    };
    // Both texts are built before counting starts, so making them does not weigh on the result.
    const QString few = output(10);
    const QString many = output(20000);
    const quint32 target = ip("192.168.1.5");
    // Declared outside the measured work so that the answers outlive it. Checking them shows that
    // the reader really reached the last line and did not save work by giving up early.
    std::optional<platform::PingAnswer> fewAnswer;
    std::optional<platform::PingAnswer> manyAnswer;
    const long forFew = allocationsDuring([&] { fewAnswer = platform::pingAnswer(ToolFlavour::gnuLinux, few, target); });
    const long forMany = allocationsDuring([&] { manyAnswer = platform::pingAnswer(ToolFlavour::gnuLinux, many, target); });
    QVERIFY(fewAnswer && manyAnswer);
    QCOMPARE(manyAnswer->latencyMs, std::optional(24));
    // Equal counts, not just similar ones: a single allocation per line would add 19990 to the
    // longer text.
    QCOMPARE(forMany, forFew);
}

void TestToolCommands::neighbourEntries_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("mac");

    QTest::newRow("windows, dashes") << windowsArp << u"00:1A:2B:3C:4D:5E"_s;
    QTest::newRow("windows, chinese") << chineseArp << u"00:1A:2B:3C:4D:5E"_s;
    QTest::newRow("linux, colons") << linuxNeighbour << u"00:1A:2B:3C:4D:5E"_s;
    // An entry without a hardware address gives no value, which the test turns into an empty text
    // for the comparison.
    QTest::newRow("linux, failed entry") << u"192.168.1.5 dev eth0 FAILED\n"_s << QString();
    QTest::newRow("windows, none") << u"No ARP Entries Found.\r\n"_s << QString();
}

void TestToolCommands::neighbourEntries()
{
    QFETCH(QString, output);
    QFETCH(QString, mac);
    QCOMPARE(platform::firstMacAddress(output).value_or(QString()), mac);
}

// Both tables hold the same two hosts with the same hardware addresses, written with dashes in one
// and colons in the other, so one set of expectations serves both flavours.
void TestToolCommands::neighbourTables_data()
{
    QTest::addColumn<ToolFlavour>("flavour");
    QTest::addColumn<QString>("output");

    QTest::newRow("windows") << ToolFlavour::windows << windowsArpTable;
    QTest::newRow("linux") << ToolFlavour::gnuLinux << linuxNeighbours;
}

void TestToolCommands::neighbourTables()
{
    QFETCH(ToolFlavour, flavour);
    QFETCH(QString, output);
    const auto table = platform::parseArpTable(flavour, output);
    // The keys are addresses in dotted text. A missing key gives an empty text, so this comparison
    // also fails when the entry is absent.
    QCOMPARE(table.value(u"192.168.0.7"_s), u"00:1A:2B:3C:4D:5E"_s);
    QCOMPARE(table.value(u"192.168.1.1"_s), u"02:FC:00:00:00:05"_s);
    // These two matter for the Linux table, where both addresses stand in the output without a
    // hardware address. The Windows table does not mention them.
    QVERIFY(!table.contains(u"192.168.1.9"_s));
    QVERIFY(!table.contains(u"192.168.1.12"_s));
}

QTEST_GUILESS_MAIN(TestToolCommands)
#include "tst_tool_commands.moc"
