/*
 * Drives the OSC server over real loopback UDP and watches what it dispatches, logs and sends
 * back. A datagram goes from the controller socket through the decoder, the repeat guard and the
 * address lookup to a callback that records the command; refusals show up as captured "OSC: "
 * lines, and status messages arrive at a second socket. Since UDP gives no receipt, tests wait for
 * an effect or send a marker and wait for its log line. The clock is fake, so the guard's time
 * window moves just when a test moves it.
 */
#include "automation/osc_codec.h"
#include "automation/osc_command_map.h"
#include "automation/osc_server.h"
#include "tests/support/fake_clock.h"
#include "tests/support/message_capture.h"
#include "tests/support/osc_bytes.h"
#include "tests/support/own_network.h"

#include <QHostAddress>
#include <QNetworkDatagram>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>
#include <QtEndian>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;
using automation::OscServer;
using automation::OscStatusCounts;
using testing::oscInt;
using testing::oscMessage;
using testing::oscString;

namespace {

// One expected entry: the path behind the target part of an address, and the projector command it
// stands for. Both point at string literals, so nothing has to be freed.
struct MapRow {
    const char *path;
    const char *command;
};

// The address space a show controller relies on, in the order the reference page lists it.
const MapRow expectedMap[] = {
    { "power/on", "PON" },
    { "power/off", "POF" },
    { "shutter/open", "OSH:0" },
    { "shutter/close", "OSH:1" },
    { "osd/on", "OOS:1" },
    { "osd/off", "OOS:0" },
    { "input/hdmi1", "IIS:HD1" },
    { "input/hdmi2", "IIS:HD2" },
    { "input/sdi1", "IIS:SD1" },
    { "input/sdi2", "IIS:SD2" },
    { "input/digital-link", "IIS:DL1" },
    { "input/dvi-d", "IIS:DVI" },
    { "input/displayport", "IIS:DP1" },
    { "lens/shift/up/slow", "VXX:LNSI3=+00000" },
    { "lens/shift/up/normal", "VXX:LNSI3=+00100" },
    { "lens/shift/up/fast", "VXX:LNSI3=+00200" },
    { "lens/shift/down/slow", "VXX:LNSI3=+00001" },
    { "lens/shift/down/normal", "VXX:LNSI3=+00101" },
    { "lens/shift/down/fast", "VXX:LNSI3=+00201" },
    { "lens/shift/left/slow", "VXX:LNSI2=+00001" },
    { "lens/shift/left/normal", "VXX:LNSI2=+00101" },
    { "lens/shift/left/fast", "VXX:LNSI2=+00201" },
    { "lens/shift/right/slow", "VXX:LNSI2=+00000" },
    { "lens/shift/right/normal", "VXX:LNSI2=+00100" },
    { "lens/shift/right/fast", "VXX:LNSI2=+00200" },
    { "lens/home", "VXX:LNSI1=+00001" },
    { "lens/calibration", "VXX:LNSI0=+00001" },
    { "focus/near/slow", "VXX:LNSI4=+00001" },
    { "focus/near/normal", "VXX:LNSI4=+00101" },
    { "focus/near/fast", "VXX:LNSI4=+00201" },
    { "focus/far/slow", "VXX:LNSI4=+00000" },
    { "focus/far/normal", "VXX:LNSI4=+00100" },
    { "focus/far/fast", "VXX:LNSI4=+00200" },
    { "zoom/in/slow", "VXX:LNSI5=+00000" },
    { "zoom/in/normal", "VXX:LNSI5=+00100" },
    { "zoom/in/fast", "VXX:LNSI5=+00200" },
    { "zoom/out/slow", "VXX:LNSI5=+00001" },
    { "zoom/out/normal", "VXX:LNSI5=+00101" },
    { "zoom/out/fast", "VXX:LNSI5=+00201" },
    { "testpattern/off", "OTS:00" },
    { "testpattern/white", "OTS:01" },
    { "testpattern/black", "OTS:02" },
    { "testpattern/red", "OTS:22" },
    { "testpattern/green", "OTS:23" },
    { "testpattern/blue", "OTS:24" },
    { "testpattern/cyan", "OTS:28" },
    { "testpattern/magenta", "OTS:29" },
    { "testpattern/yellow", "OTS:30" },
    { "testpattern/window", "OTS:05" },
    { "testpattern/reversed-window", "OTS:06" },
    { "testpattern/color-bars-vertical", "OTS:08" },
    { "testpattern/color-bars-horizontal", "OTS:51" },
    { "testpattern/focus", "OTS:78" },
    { "testpattern/aspect-frame", "OTS:59" },
    { "testpattern/cross-hatch", "OTS:07" },
    { "testpattern/cross-hatch-red", "OTS:70" },
    { "testpattern/cross-hatch-green", "OTS:71" },
    { "testpattern/cross-hatch-blue", "OTS:72" },
    { "testpattern/cross-hatch-cyan", "OTS:73" },
    { "testpattern/cross-hatch-magenta", "OTS:74" },
    { "testpattern/cross-hatch-yellow", "OTS:75" },
    { "testpattern/circle", "OTS:87" },
    { "picture-mode/dynamic", "VXX:PMDI0=+00001" },
    { "picture-mode/natural", "VXX:PMDI0=+00002" },
    { "picture-mode/standard", "VXX:PMDI0=+00003" },
    { "picture-mode/cinema", "VXX:PMDI0=+00004" },
    { "picture-mode/graphic", "VXX:PMDI0=+00006" },
    { "picture-mode/dicom-sim", "VXX:PMDI0=+00007" },
    { "picture-mode/rec709", "VXX:PMDI0=+00012" },
    { "picture-mode/user", "VXX:PMDI0=+00014" },
    { "back-color/blue", "OBC:0" },
    { "back-color/black", "OBC:1" },
    { "back-color/user-logo", "OBC:2" },
    { "back-color/default-logo", "OBC:3" },
    { "startup-logo/off", "MLO:0" },
    { "startup-logo/user-logo", "MLO:1" },
    { "startup-logo/default-logo", "MLO:2" },
    { "projection/front-desk", "OIL:0" },
    { "projection/rear-desk", "OIL:1" },
    { "projection/front-ceiling", "OIL:2" },
    { "projection/rear-ceiling", "OIL:3" },
    { "projection/front-auto", "OIL:4" },
    { "projection/rear-auto", "OIL:5" },
    { "shutter-fade-in/0", "VXX:SEFS1=0.0" },
    { "shutter-fade-in/0.5", "VXX:SEFS1=0.5" },
    { "shutter-fade-in/1", "VXX:SEFS1=1.0" },
    { "shutter-fade-in/1.5", "VXX:SEFS1=1.5" },
    { "shutter-fade-in/2", "VXX:SEFS1=2.0" },
    { "shutter-fade-in/3", "VXX:SEFS1=3.0" },
    { "shutter-fade-in/5", "VXX:SEFS1=5.0" },
    { "shutter-fade-in/7", "VXX:SEFS1=7.0" },
    { "shutter-fade-in/10", "VXX:SEFS1=10.0" },
    { "shutter-fade-out/0", "VXX:SEFS2=0.0" },
    { "shutter-fade-out/0.5", "VXX:SEFS2=0.5" },
    { "shutter-fade-out/1", "VXX:SEFS2=1.0" },
    { "shutter-fade-out/1.5", "VXX:SEFS2=1.5" },
    { "shutter-fade-out/2", "VXX:SEFS2=2.0" },
    { "shutter-fade-out/3", "VXX:SEFS2=3.0" },
    { "shutter-fade-out/5", "VXX:SEFS2=5.0" },
    { "shutter-fade-out/7", "VXX:SEFS2=7.0" },
    { "shutter-fade-out/10", "VXX:SEFS2=10.0" },
    { "quad-pixel/on", "VXX:QPDI1=+00001" },
    { "quad-pixel/off", "VXX:QPDI1=+00000" },
};

// One call of the dispatch callback. A cue for all projectors has `all` set and no group; a cue
// for a group has the group's id and `all` false. The defaulted comparison lets QCOMPARE check
// whole lists.
struct Sent {
    QString command;
    std::optional<QString> groupId;
    bool all = false;

    bool operator==(const Sent &) const = default;
};

// Qt Test finds this overload by argument lookup and prints its text when a comparison fails, for
// example "PON to g-stage". A call with neither a group nor `all` shows as "?". Qt Test frees the
// returned array.
char *toString(const Sent &sent)
{
    return QTest::toString(sent.command + u" to "_s + (sent.all ? u"all"_s : sent.groupId.value_or(u"?"_s)));
}

// The strings are taken by value, so the coroutine owns them whatever the caller does with its
// own. The list is a plain pointer and has to outlive the task. A QCoro task starts at once and
// nothing here suspends, so the entry is in the list when the call returns.
QCoro::Task<void> recordSend(QList<Sent> *sent, QString command, std::optional<QString> groupId, bool all)
{
    sent->append({ std::move(command), std::move(groupId), all });
    co_return;
}

// A server on loopback with a recording dispatch, a controller socket that sends to it and a
// status target that receives what it sends back.
struct OscLoopback {
    // The clock stands before the server, which is constructed with it; in this order it also
    // outlives the server.
    testing::FakeClock clock;
    testing::MessageCapture capture;
    OscServer server { clock };
    QUdpSocket controller;
    QUdpSocket statusTarget;
    quint16 port = 0;
    QList<Sent> sent;
    // Read anew by the callback whenever the server asks, so a test changes these fields and then
    // pushes.
    OscStatusCounts counts;
    // The keys are group addresses without the "/brixo" in front: "/brixo/group/stage/power/on" is
    // looked up as "/group/stage".
    QHash<QString, QString> groups { { u"/group/stage"_s, u"g-stage"_s } };
    QHash<QString, QString> customs { { u"warm-up-sequence"_s, u"VXX:LNSI1=+00001"_s } };
    int flushes = 0;

    OscLoopback()
    {
        // The callbacks hold `this`, so the fixture has to stay at one place in memory; the test
        // class keeps it behind a pointer. Both lookups answer nullopt for an unknown key instead
        // of an empty string, which keeps "not found" apart from an entry that is there.
        server.setCallbacks({
            .onOscCommand = [this](QString command, std::optional<QString> groupId,
                                bool all) { return recordSend(&sent, std::move(command), std::move(groupId), all); },
            .readStatusCounts = [this] { return counts; },
            .groupIdForAddress = [this](const QString &address) -> std::optional<QString> {
                if (groups.contains(address))
                    return groups.value(address);
                return std::nullopt;
            },
            .customCommandTextForSlug = [this](const QString &slug) -> std::optional<QString> {
                if (customs.contains(slug))
                    return customs.value(slug);
                return std::nullopt;
            },
        });
    }

    // The status target is bound first because its port, chosen by the system, is part of the
    // server's bind. False means that one of the two binds failed, and init() then fails the test.
    bool start()
    {
        if (!statusTarget.bind(QHostAddress::LocalHost, 0))
            return false;
        port = testing::freeUdpPort();
        return server.bindOscSocket(u"127.0.0.1"_s, port, u"127.0.0.1"_s, statusTarget.localPort());
    }

    void send(const QByteArray &datagram) { controller.writeDatagram(datagram, QHostAddress::LocalHost, port); }
    void sendAddress(const QByteArray &address) { send(oscMessage(address)); }

    // Everything sent before has been handled once a marker address comes back as unknown.
    bool flush()
    {
        // The counter makes the markers of one fixture differ ("/flush/1", then "/flush/2"), so
        // the log line of an earlier flush cannot end a later wait. It works because datagrams
        // queued on one loopback socket are read in the order they were sent.
        const QByteArray marker = "/flush/" + QByteArray::number(++flushes);
        sendAddress(marker);
        return QTest::qWaitFor(
            [&] { return capture.contains(u"OSC: Unrecognized address: "_s + QString::fromLatin1(marker)); });
    }

    QStringList diagnostics() const
    {
        // Takes out the lines the fixture itself causes, namely the flush markers and the start
        // message, so that tests can compare the rest exactly, even with an empty list.
        QStringList lines = capture.linesStartingWith(u"OSC: "_s);
        lines.removeIf([](const QString &line) { return line.startsWith(u"OSC: Unrecognized address: /flush/"); });
        lines.removeIf([](const QString &line) { return line.startsWith(u"OSC: Listening on "); });
        return lines;
    }

    // The status messages that arrived, as "address=value".
    QStringList receivedStatus()
    {
        QStringList messages;
        // Takes what is waiting and does not block. The address comes from the program's own
        // decoder, the value from the last four bytes in network byte order. A datagram that does
        // not decode still adds an entry, so it cannot go unnoticed in a comparison.
        while (statusTarget.hasPendingDatagrams()) {
            const QByteArray bytes = statusTarget.receiveDatagram().data();
            const auto decoded = automation::decodeOscDatagram(bytes);
            const auto *message = std::get_if<automation::OscMessage>(&decoded);
            messages.append(message ? message->address + u'='
                        + QString::number(qFromBigEndian<qint32>(bytes.constData() + bytes.size() - 4))
                                    : u"<undecodable>"_s);
        }
        return messages;
    }

    // Adds to what the caller already has, so `count` is a total over earlier calls unless the
    // list is cleared in between. More than `count` messages may be in the list at the end, and an
    // exact comparison afterwards catches them.
    bool waitForStatus(qsizetype count, QStringList *into)
    {
        return QTest::qWaitFor([&] {
            *into += receivedStatus();
            return into->size() >= count;
        });
    }
};

// Reads every datagram waiting; how many there were.
int drain(QUdpSocket &socket)
{
    int count = 0;
    for (; socket.hasPendingDatagrams(); ++count)
        socket.receiveDatagram();
    return count;
}

} // namespace

// Lets addColumn and QFETCH carry the optional group id through Qt's meta-type system. The macro
// has to stand outside any namespace.
Q_DECLARE_METATYPE(std::optional<QString>)

class TestOscServer : public QObject {
    Q_OBJECT

private:
    // Qt Test runs init() and cleanup() around each test function and each data row, so a row
    // starts with a new server, an empty guard and no recorded commands.
    std::unique_ptr<OscLoopback> f;

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<OscLoopback>();
        QVERIFY(f->start());
    }
    void cleanup() { f.reset(); }

    void commandMapHasTheExpectedPathsInOrder()
    {
        // Path and command are joined into one text per entry, so a missing, extra, changed or
        // moved entry shows at its position in one comparison.
        QStringList expected;
        for (const MapRow &row : expectedMap)
            expected << QString::fromLatin1(row.path) + u" -> "_s + QString::fromLatin1(row.command);
        QStringList actual;
        for (const automation::OscCommand &entry : automation::oscCommandMap())
            actual << entry.path + u" -> "_s + entry.command;
        QCOMPARE(actual, expected);
    }

    void commandMap_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QString>("command");
        // The path also names the row, so a failure report says which command broke.
        for (const MapRow &row : expectedMap)
            QTest::newRow(row.path) << QByteArray(row.path) << QString::fromLatin1(row.command);
    }

    void commandMap()
    {
        QFETCH(QByteArray, path);
        QFETCH(QString, command);
        f->sendAddress("/brixo/all/" + path);
        // The command is the awaited effect here, so no flush is needed. A refused path would
        // leave the list empty and end in a timeout.
        QTRY_COMPARE(f->sent.size(), 1);
        QCOMPARE(f->sent.first(), (Sent { command, std::nullopt, true }));
        QVERIFY(f->diagnostics().isEmpty());
    }

    void addresses_data()
    {
        QTest::addColumn<QByteArray>("address");
        QTest::addColumn<QString>("command");
        QTest::addColumn<std::optional<QString>>("groupId");
        QTest::addColumn<QString>("diagnostic");
        // An empty optional stands for "all projectors" in rows that dispatch. Rows that are
        // refused carry it too, but there it is not looked at.
        const std::optional<QString> all;
        const std::optional<QString> stage = u"g-stage"_s;
        // A null string serves as "no command" and as "no diagnostic"; the test tells refused rows
        // from dispatched ones by the empty command.
        const QString none;

        QTest::newRow("group command") << QByteArray("/brixo/group/stage/power/on") << u"PON"_s << stage << none;
        QTest::newRow("group deep path") << QByteArray("/brixo/group/stage/lens/shift/up/fast") << u"VXX:LNSI3=+00200"_s
                                         << stage << none;
        QTest::newRow("group custom") << QByteArray("/brixo/group/stage/custom/warm-up-sequence")
                                      << u"VXX:LNSI1=+00001"_s << stage << none;
        // The same slug as in the group row gives the same command text; the target part of the
        // address changes just the receiver.
        QTest::newRow("all custom") << QByteArray("/brixo/all/custom/warm-up-sequence") << u"VXX:LNSI1=+00001"_s << all
                                    << none;
        QTest::newRow("group name is case-sensitive") << QByteArray("/brixo/group/Stage/power/on") << none << all
                                                      << u"OSC: No group found for address: /group/Stage"_s;
        QTest::newRow("unknown group") << QByteArray("/brixo/group/foyer/power/on") << none << all
                                       << u"OSC: No group found for address: /group/foyer"_s;
        // An address that ends with the group's name is reported before any command is looked up,
        // whereas with a trailing slash, as in the next row, it counts as a command path that is
        // empty.
        QTest::newRow("group without command") << QByteArray("/brixo/group/stage") << none << all
                                               << u"OSC: Missing command after group name: /brixo/group/stage"_s;
        QTest::newRow("group empty path")
            << QByteArray("/brixo/group/stage/") << none << all << u"OSC: Unknown command path: "_s;
        QTest::newRow("all empty path") << QByteArray("/brixo/all/") << none << all << u"OSC: Unknown command path: "_s;
        QTest::newRow("fade not in map") << QByteArray("/brixo/all/shutter-fade-in/2.5") << none << all
                                         << u"OSC: Unknown command path: shutter-fade-in/2.5"_s;
        QTest::newRow("path is case-sensitive")
            << QByteArray("/brixo/all/Power/On") << none << all << u"OSC: Unknown command path: Power/On"_s;
        QTest::newRow("unknown slug") << QByteArray("/brixo/all/custom/nope") << none << all
                                      << u"OSC: Unknown custom command slug: nope"_s;
        QTest::newRow("unknown slug in group") << QByteArray("/brixo/group/stage/custom/nope") << none << all
                                               << u"OSC: Unknown custom command slug: nope"_s;
        // The fixture has no custom command with an empty slug, so the lookup fails. A further
        // test adds one and sees this same address work.
        QTest::newRow("empty slug, none named so")
            << QByteArray("/brixo/all/custom/") << none << all << u"OSC: Unknown custom command slug: "_s;
        QTest::newRow("other letter case")
            << QByteArray("/BRIXO/all/power/on") << none << all << u"OSC: Unrecognized address: /BRIXO/all/power/on"_s;
        QTest::newRow("status sub-address") << QByteArray("/brixo/status/online") << none << all
                                            << u"OSC: Unrecognized address: /brixo/status/online"_s;
        // A line break or an escape sequence from the network is logged as visible text. Thus one
        // datagram stays one log line and cannot forge a second one or control a terminal.
        QTest::newRow("control characters escaped")
            << QByteArray("/brixo/all/power/on\n\x1b[2Jfake line") << none << all
            << u"OSC: Unknown command path: power/on\\n\\x1b[2Jfake line"_s;
        // The address holds a backslash and an "n", not a line break. Doubling the backslash keeps
        // the two apart in the log.
        QTest::newRow("backslash doubled")
            << QByteArray("/x\\n") << none << all << u"OSC: Unrecognized address: /x\\\\n"_s;
    }

    void addresses()
    {
        QFETCH(QByteArray, address);
        QFETCH(QString, command);
        QFETCH(std::optional<QString>, groupId);
        QFETCH(QString, diagnostic);
        f->sendAddress(address);
        // A refused address leaves nothing in `sent` to wait for; after the marker has come back,
        // an empty list means refused and not merely late.
        QVERIFY(f->flush());
        if (command.isEmpty()) {
            QCOMPARE(f->sent, QList<Sent>());
            QCOMPARE(f->diagnostics(), QStringList { diagnostic });
        } else {
            // The last field follows from the group: without a group id the cue has to be marked
            // as one for all.
            QCOMPARE(f->sent, (QList<Sent> { { command, groupId, !groupId } }));
            QCOMPARE(f->diagnostics(), QStringList());
        }
    }

    void emptySlugRunsTheCommandWhoseNameHasNone()
    {
        // The server is already running, but the callback reads the hash at each lookup, so the
        // new entry counts at once. A null QString equals an empty one as a key, so it is found
        // for the empty slug.
        f->customs.insert(QString(), u"OSH:1"_s);
        f->sendAddress("/brixo/all/custom/");
        QTRY_COMPARE(f->sent, (QList<Sent> { { u"OSH:1"_s, std::nullopt, true } }));
    }

    void argumentsNeverChangeTheAction_data()
    {
        QTest::addColumn<QByteArray>("datagram");
        // The lone comma is a type tag string without tags. Leaving the string out altogether is
        // refused, as the row "no type tags" of the malformed datagrams shows.
        QTest::newRow("none, no type tags") << oscMessage("/brixo/all/power/on", ",");
        QTest::newRow("int") << oscMessage("/brixo/all/power/on", ",i", oscInt(1));
        // 0x3f800000 is the bit pattern of the float 1.0, written through the integer helper
        // because both types take four bytes in network order.
        QTest::newRow("float") << oscMessage("/brixo/all/power/on", ",f", oscInt(0x3f800000));
        QTest::newRow("string") << oscMessage("/brixo/all/power/on", ",s", oscString("go"));
        // The blob has three bytes of content and one of padding; the explicit length of 4 keeps
        // that NUL in the byte array.
        QTest::newRow("blob") << oscMessage("/brixo/all/power/on", ",b", oscInt(3) + QByteArray("abc\0", 4));
        // Covers arguments in a row: an int, a float, a string and a blob of size 0, which has no
        // bytes behind its size. The decoder has to step over each by its own length to reach the
        // next.
        QTest::newRow("all four") << oscMessage(
            "/brixo/all/power/on", ",ifsb", oscInt(7) + oscInt(0) + oscString("x") + oscInt(0));
    }

    void argumentsNeverChangeTheAction()
    {
        QFETCH(QByteArray, datagram);
        f->send(datagram);
        QTRY_COMPARE(f->sent, (QList<Sent> { { u"PON"_s, std::nullopt, true } }));
    }

    void malformedDatagramsAreDroppedWithOneLine_data()
    {
        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<QString>("reason");
        // A correct address of 19 characters and its terminator, 20 bytes in all. Rows that start
        // with it break something further on, so their reason cannot come from the address.
        const QByteArray address = oscString("/brixo/all/power/on");
        // A well-formed bundle: the name, eight bytes of time tag, then one element of 24 bytes.
        // It is refused for being a bundle, not for a mistake in it.
        QTest::newRow("bundle") << (oscString("#bundle") + QByteArray(8, '\0') + oscInt(24)
            + oscMessage("/brixo/all/power/on"))
                                << u"bundles are not accepted"_s;
        QTest::newRow("no type tags") << address << u"missing type tags"_s;
        QTest::newRow("type tags without comma") << (address + oscString("i") + oscInt(1)) << u"missing type tags"_s;
        // 21 and 3 bytes make 24, a multiple of 4, so the size check lets it pass and the missing
        // NUL is what gets reported.
        QTest::newRow("unterminated address")
            << QByteArray("/brixo/all/power/onXX") + QByteArray("abc") << u"unterminated address"_s;
        QTest::newRow("address runs to the end") << QByteArray("/abc") << u"unterminated address"_s;
        // The address is terminated, but a byte other than NUL follows in its padding, which
        // counts as unterminated as well.
        QTest::newRow("garbage in address padding")
            << (QByteArray("/a\0x", 4) + oscString(",")) << u"unterminated address"_s;
        QTest::newRow("unterminated type tags") << (address + QByteArray(",iii")) << u"unterminated type tags"_s;
        QTest::newRow("truncated int") << (address + oscString(",i")) << u"truncated i argument"_s;
        QTest::newRow("truncated string")
            << (address + oscString(",s") + QByteArray("abcd")) << u"unterminated string argument"_s;
        // The size lies 15 below the largest 32-bit integer, so adding an offset or the padding to
        // it in 32 bits would overflow. It has to be compared with the bytes that are left.
        QTest::newRow("huge blob size") << (address + oscString(",b") + oscInt(0x7ffffff0))
                                        << u"blob size 2147483632 exceeds the datagram"_s;
        // Taken as a step forward, a negative size would move the reader back.
        QTest::newRow("negative blob size")
            << (address + oscString(",b") + oscInt(-4) + oscInt(0)) << u"blob size -4 exceeds the datagram"_s;
        // One byte more than the eight that follow, the smallest excess there is.
        QTest::newRow("blob longer than the datagram")
            << (address + oscString(",b") + oscInt(9) + QByteArray(8, 'x')) << u"blob size 9 exceeds the datagram"_s;
        // In OSC this tag has no bytes in the argument part, so nothing is truncated; the tag
        // itself is refused.
        QTest::newRow("true tag") << (address + oscString(",T")) << u"unsupported type tag 'T'"_s;
        QTest::newRow("nil tag") << (address + oscString(",N")) << u"unsupported type tag 'N'"_s;
        // A byte that cannot be printed is reported as a number, where a printable tag stands in
        // quotes.
        QTest::newRow("control byte tag") << (address + oscString(",\x01")) << u"unsupported type tag 0x01"_s;
        QTest::newRow("no leading slash") << oscMessage("brixo/all/power/on") << u"address does not begin with \"/\""_s;
        QTest::newRow("wildcard") << oscMessage("/brixo/all/power/*") << u"address holds the reserved character '*'"_s;
        QTest::newRow("question mark") << oscMessage("/brixo/all/power/o?")
                                       << u"address holds the reserved character '?'"_s;
        QTest::newRow("hash") << oscMessage("/brixo/#all") << u"address holds the reserved character '#'"_s;
        QTest::newRow("comma") << oscMessage("/brixo,all") << u"address holds the reserved character ','"_s;
        // The valid message has 24 bytes, 20 for the address and 4 for the empty type tags; the
        // added one makes 25.
        QTest::newRow("odd size") << (oscMessage("/brixo/all/power/on") + "x") << u"size 25 is not a multiple of 4"_s;
        QTest::newRow("empty") << QByteArray() << u"empty datagram"_s;
        // 65504 bytes, the largest multiple of 4 that fits the 65507 bytes a UDP datagram can
        // carry over IPv4. The search for the terminator has to run through all of it and stop at
        // the end.
        QTest::newRow("largest datagram without a terminator")
            << ("/" + QByteArray(65503, 'a')) << u"unterminated address"_s;
    }

    void malformedDatagramsAreDroppedWithOneLine()
    {
        QFETCH(QByteArray, datagram);
        QFETCH(QString, reason);
        f->send(datagram);
        // Nothing is dispatched for a malformed datagram, so the marker shows when it has been
        // dealt with.
        QVERIFY(f->flush());
        QCOMPARE(f->diagnostics(), QStringList { u"OSC: Failed to parse message — "_s + reason });
        QCOMPARE(f->sent, QList<Sent>());

        // The server still serves the next controller message.
        f->sendAddress("/brixo/all/power/off");
        QTRY_COMPARE(f->sent, (QList<Sent> { { u"POF"_s, std::nullopt, true } }));
    }

    // Mangled copies of valid datagrams never make the codec throw or read past the end.
    void mangledDatagramsNeverEscapeTheDecoder()
    {
        // A fixed seed gives the same sequence on each run, so a failure can be repeated.
        QRandomGenerator random(20240331);
        const QList<QByteArray> seeds {
            oscMessage("/brixo/all/power/on", ",ifsb",
                oscInt(7) + oscInt(0) + oscString("xyz") + oscInt(5) + QByteArray(8, 'b')),
            oscMessage("/brixo/group/stage/custom/warm-up", ",s", oscString("abcdefgh")),
        };
        for (int round = 0; round < 20000; ++round) {
            // The rounds take the two seeds in turn: one with all four argument types, one with a
            // longer address and a string. Each round starts from an intact copy.
            QByteArray bytes = seeds[round % seeds.size()];
            // One to four edits, so damage can also add up within one datagram.
            const int edits = 1 + int(random.bounded(4));
            for (int e = 0; e < edits; ++e) {
                switch (random.bounded(3)) {
                case 0:
                    // An earlier cut may have left nothing, and then there is no position to pick.
                    if (bytes.isEmpty())
                        break;
                    bytes[qsizetype(random.bounded(quint32(bytes.size())))] = char(random.bounded(256));
                    break;
                case 1:
                    // Cuts at a multiple of 4: a pick of 23 gives 20. Other lengths would fail the
                    // size check at once and not reach the parsing behind it. The bound is size +
                    // 1, so a cut of nothing is possible too.
                    bytes.truncate(qsizetype(random.bounded(quint32(bytes.size() + 1))) / 4 * 4);
                    break;
                default:
                    // Adds four bytes, which keeps the multiple of 4 as well.
                    bytes.append(oscInt(qint32(random.generate())));
                }
            }
            const auto decoded = automation::decodeOscDatagram(bytes);
            // Either outcome is fine for a mangled datagram. If it still counts as a message, its
            // address has to keep the rule that it begins with a slash.
            if (const auto *message = std::get_if<automation::OscMessage>(&decoded))
                QVERIFY(message->address.startsWith(u'/'));
        }
    }

    void statusIsPushedOnlyWhenACountChanges()
    {
        QStringList received;
        // The counts are still zero, yet all three go out: before the first push there is nothing
        // sent to compare with.
        f->server.pushOscStatusIfChanged();
        QVERIFY(f->waitForStatus(3, &received));
        QCOMPARE(received,
            (QStringList { u"/brixo/status/online=0"_s, u"/brixo/status/offline=0"_s, u"/brixo/status/warning=0"_s }));

        // Nothing changed: nothing is sent, so the next thing to arrive is the warning change alone.
        received.clear();
        // Had this push sent anything, its messages would arrive ahead of the warning and show up
        // in the comparison at the end.
        f->server.pushOscStatusIfChanged();
        f->counts.warningCount = 2;
        f->server.pushOscStatusIfChanged();
        QVERIFY(f->waitForStatus(1, &received));
        f->counts.onlineCount = 4;
        f->counts.offlineCount = 1;
        f->server.pushOscStatusIfChanged();
        // The list is not cleared after the warning, so 3 means that one and the two new ones. The
        // unchanged warning count is not sent again, and online goes before offline.
        QVERIFY(f->waitForStatus(3, &received));
        QCOMPARE(received,
            (QStringList { u"/brixo/status/warning=2"_s, u"/brixo/status/online=4"_s, u"/brixo/status/offline=1"_s }));
    }

    void statusRequestSendsAllThreeAgain()
    {
        QStringList received;
        // In the order online, offline, warning.
        f->counts = { 3, 1, 2 };
        f->server.pushOscStatusIfChanged();
        QVERIFY(f->waitForStatus(3, &received));

        received.clear();
        // A push would send nothing now, since the counts are unchanged. The request has to answer
        // all the same, because a controller that has just joined does not know them.
        f->sendAddress("/brixo/status");
        QVERIFY(f->waitForStatus(3, &received));
        QCOMPARE(received,
            (QStringList { u"/brixo/status/online=3"_s, u"/brixo/status/offline=1"_s, u"/brixo/status/warning=2"_s }));
    }

    void statusDatagramHasTheExactLayout()
    {
        // 258 is 0x0102, so the last two bytes differ and a wrong byte order would show.
        f->counts.onlineCount = 258;
        f->server.replyOscStatus();
        QVERIFY(QTest::qWaitFor([&] { return f->statusTarget.hasPendingDatagrams(); }));
        const QByteArray bytes = f->statusTarget.receiveDatagram().data();
        // The address has 20 characters and is filled up to 24 bytes for its terminator; the type
        // tags take 4 and the integer 4, together 32.
        QCOMPARE(bytes.size(), 32);
        QCOMPARE(bytes, QByteArray("/brixo/status/online\0\0\0\0,i\0\0\0\0\x01\x02", 32));
    }

    void sendFailuresAreReportedAndCountedAsSent_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("reason");
        QTest::newRow("host name") << u"show-controller.local"_s << 9000
                                   << u"not an IP address: show-controller.local"_s;
        // A short form that some systems would complete by themselves; the address has to be
        // written with four numbers.
        QTest::newRow("short address") << u"127.1"_s << 9000
                                       << u"\"127.1\" is not an IPv4 address of four decimal numbers from 0 to 255"_s;
        // A value that does not fit into 16 bits has to arrive at the check whole, and the message
        // repeats it as it was written.
        QTest::newRow("port above range") << u"127.0.0.1"_s << 70000 << u"send port 70000 is outside 1 to 65535"_s;
        QTest::newRow("port zero") << u"127.0.0.1"_s << 0 << u"send port 0 is outside 1 to 65535"_s;
    }

    void sendFailuresAreReportedAndCountedAsSent()
    {
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QString, reason);
        // Binding again to the port the server itself holds has to work. An unusable send target
        // does not stop the bind: cues are still received, and the fault is reported when a status
        // message is to go out.
        QVERIFY(f->server.bindOscSocket(u"127.0.0.1"_s, f->port, host, port));
        f->server.pushOscStatusIfChanged();
        QCOMPARE(f->diagnostics(),
            (QStringList { u"OSC: Failed to send /brixo/status/online — "_s + reason,
                u"OSC: Failed to send /brixo/status/offline — "_s + reason,
                u"OSC: Failed to send /brixo/status/warning — "_s + reason }));
        f->capture.clear();
        // The failed messages count as sent, so a wrong target gives three lines per change and
        // not three on each push.
        f->server.pushOscStatusIfChanged();
        QCOMPARE(f->diagnostics(), QStringList());
    }

    void bindRefusals_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("reason");
        QTest::newRow("port zero") << u"127.0.0.1"_s << 0 << u"receive port 0 is outside 1 to 65535"_s;
        // 73536 would land on 8000 if it were cut to 16 bits.
        QTest::newRow("port above range") << u"127.0.0.1"_s << 73536 << u"receive port 73536 is outside 1 to 65535"_s;
        // The port is passed as a signed integer, so a negative value reaches the range check as
        // it is.
        QTest::newRow("negative port") << u"127.0.0.1"_s << -1 << u"receive port -1 is outside 1 to 65535"_s;
        QTest::newRow("host name") << u"localhost"_s << 8000
                                   << u"not an IPv4 address of four decimal numbers: localhost"_s;
        // Read as 127.0.0.1 by the system, which is not what the operator wrote.
        QTest::newRow("short address") << u"127.1"_s << 8000 << u"not an IPv4 address of four decimal numbers: 127.1"_s;
        // Another spelling some systems take for loopback. Accepting decimal numbers alone means
        // that the address bound is the one that can be read in the settings.
        QTest::newRow("hexadecimal address")
            << u"0x7f.0.0.1"_s << 8000 << u"not an IPv4 address of four decimal numbers: 0x7f.0.0.1"_s;
    }

    void bindRefusals()
    {
        QFETCH(QString, address);
        QFETCH(int, port);
        QFETCH(QString, reason);
        // Clears what init() logged, so that what follows comes from this attempt.
        f->capture.clear();
        QVERIFY(!f->server.bindOscSocket(address, port, u"127.0.0.1"_s, 9000));
        // The server was running since init(). A refused bind leaves it stopped and does not fall
        // back to the earlier socket.
        QVERIFY(!f->server.running());
        QCOMPARE(f->diagnostics(), QStringList { u"OSC: Failed to start — "_s + reason });
    }

    void leadingZerosAreDecimalAtBothEnds()
    {
        // Read as octal these would be 127.57.0.8, another loopback host that takes the bind.
        const QString written = u"127.071.000.010"_s;
        const QHostAddress meant(u"127.71.0.10"_s);
        QUdpSocket target;
        // Needs a system where the whole 127 block is loopback, as on Linux; elsewhere this bind
        // fails the test.
        QVERIFY(target.bind(meant, 0));
        // The same text is given as receive and as send address, so one request and its answer
        // test the reading of both.
        QVERIFY(f->server.bindOscSocket(written, f->port, written, target.localPort()));
        // Only a socket bound to the meant address hears this; the answer goes to the meant target.
        f->controller.writeDatagram(oscMessage("/brixo/status"), meant, f->port);
        QVERIFY(QTest::qWaitFor([&] { return target.hasPendingDatagrams(); }));
    }

    void portInUseFailsTheBind_data()
    {
        QTest::addColumn<QString>("occupant");
        QTest::newRow("plain socket") << u"plain"_s;
        // One that would let others bind beside it: a second receiver would take its cues.
        QTest::newRow("socket that shares") << u"sharing"_s;
        // A second copy of the program on the same port.
        QTest::newRow("another OSC server") << u"server"_s;
    }

    // The port is refused with the reason, and the one that holds it keeps hearing every cue.
    void portInUseFailsTheBind()
    {
        // The holder of the port is either the plain socket or the second server; whichever is not
        // needed stays unbound.
        QFETCH(QString, occupant);
        QUdpSocket socket;
        testing::FakeClock clock;
        OscServer first { clock };
        int firstHeard = 0;
        // The cues below are custom commands, so these two callbacks are enough. The lookup
        // accepts any slug, which turns each cue that gets through into one count.
        first.setCallbacks({
            .onOscCommand = [&firstHeard](QString, std::optional<QString>, bool) -> QCoro::Task<void> {
                ++firstHeard;
                co_return;
            },
            .customCommandTextForSlug = [](const QString &) -> std::optional<QString> { return u"PON"_s; },
        });
        quint16 port = 0;
        if (occupant == u"server") {
            port = testing::freeUdpPort();
            QVERIFY(first.bindOscSocket(u"127.0.0.1"_s, port, u"127.0.0.1"_s, 9000));
        } else {
            // The sharing flags allow other sockets to bind beside this one if they share as well.
            // The server's own bind has to be exclusive for this row to pass.
            const auto mode = occupant == u"sharing" ? QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint
                                                     : QUdpSocket::DefaultForPlatform;
            QVERIFY(socket.bind(QHostAddress::LocalHost, 0, mode));
            port = socket.localPort();
        }
        f->capture.clear();
        QVERIFY(!f->server.bindOscSocket(u"127.0.0.1"_s, port, u"127.0.0.1"_s, 9000));
        QVERIFY(!f->server.running());
        QCOMPARE(f->diagnostics().size(), 1);
        QVERIFY(f->diagnostics().first().startsWith(u"OSC: Failed to start — "));
        QVERIFY(!f->server.bindError().isEmpty());
        // The reason kept in bindError() is the very text that was logged behind the fixed
        // beginning.
        QCOMPARE(f->diagnostics().first(), u"OSC: Failed to start — "_s + f->server.bindError());

        constexpr int cues = 20;
        // The slugs differ from cue to cue, so the repeat guard of the second server drops none,
        // although its clock stands still.
        for (int i = 0; i < cues; ++i)
            f->controller.writeDatagram(oscMessage("/brixo/all/custom/" + QByteArray::number(i)), QHostAddress::LocalHost, port);
        int heard = 0;
        QVERIFY(QTest::qWaitFor([&] {
            // The second server keeps a running total, while drain() returns just what came since
            // the last poll and has to be added up.
            heard = occupant == u"server" ? firstHeard : heard + drain(socket);
            return heard >= cues;
        }));
        // The wait ends at 20 or more; this makes sure that it was exactly that many.
        QCOMPARE(heard, cues);
    }

    void listeningLineNamesBothEnds()
    {
        // The line was written by the bind in init(); the fixture's capture was already in place
        // by then.
        QCOMPARE(f->capture.linesStartingWith(u"OSC: Listening on "_s),
            QStringList { u"OSC: Listening on 127.0.0.1:%1 → sending to 127.0.0.1:%2"_s.arg(f->port).arg(
                f->statusTarget.localPort()) });
    }

    // Arrivals and what the guard lets through, each written "<ms> <address>".
    void repeatGuard_data()
    {
        QTest::addColumn<QStringList>("arrivals");
        QTest::addColumn<QStringList>("accepted");
        QTest::newRow("two copies 30 ms apart") << QStringList { u"0 on"_s, u"30 on"_s } << QStringList { u"0 on"_s };
        // Time is measured from the last accepted copy: 30 - 0 is below 50 and dropped, 60 - 0 is
        // not.
        QTest::newRow("third copy 60 ms after the first")
            << QStringList { u"0 on"_s, u"30 on"_s, u"60 on"_s } << QStringList { u"0 on"_s, u"60 on"_s };
        // If a dropped copy restarted the window, the one at 60 would lie 30 ms after the one
        // before it and a steady stream would be muted for good. Instead 60 and 120 get through,
        // each 60 ms after the last accepted one.
        QTest::newRow("dropped copies do not refresh the time")
            << QStringList { u"0 on"_s, u"30 on"_s, u"60 on"_s, u"90 on"_s, u"120 on"_s }
            << QStringList { u"0 on"_s, u"60 on"_s, u"120 on"_s };
        QTest::newRow("exactly 50 ms is accepted")
            << QStringList { u"0 on"_s, u"49 on"_s, u"50 on"_s } << QStringList { u"0 on"_s, u"50 on"_s };
        // The close at 20 falls within 50 ms of the close at 0, but an open was accepted in
        // between, so it is a new cue and not a copy.
        QTest::newRow("close, open, close 10 ms apart are three cues")
            << QStringList { u"0 close"_s, u"10 open"_s, u"20 close"_s }
            << QStringList { u"0 close"_s, u"10 open"_s, u"20 close"_s };
        // At 25 the last accepted cue is the close at 20, so this close is a copy. The open at 30
        // follows an accepted close and passes, though the last open was 20 ms before.
        QTest::newRow("a copy right after a returning cue is dropped")
            << QStringList { u"0 close"_s, u"10 open"_s, u"20 close"_s, u"25 close"_s, u"30 open"_s }
            << QStringList { u"0 close"_s, u"10 open"_s, u"20 close"_s, u"30 open"_s };
        // The second open is dropped at 15, but the accepted one at 10 still separates the two
        // closes, so the close at 20 passes.
        QTest::newRow("a dropped copy leaves the other address's turn")
            << QStringList { u"0 close"_s, u"5 close"_s, u"10 open"_s, u"15 open"_s, u"20 close"_s }
            << QStringList { u"0 close"_s, u"10 open"_s, u"20 close"_s };
    }

    void repeatGuard()
    {
        QFETCH(QStringList, arrivals);
        QFETCH(QStringList, accepted);
        // The guard is tested directly with the fixture's clock; the socket plays no part, so no
        // waiting is needed.
        automation::OscRepeatGuard guard(f->clock);
        QStringList through;
        qint64 now = 0;
        for (const QString &arrival : std::as_const(arrivals)) {
            const qint64 at = arrival.section(u' ', 0, 0).toLongLong();
            // The arrivals are absolute times, while the clock moves by steps: 0, 30, 60 become
            // steps of 0, 30 and 30.
            f->clock.advance(at - now);
            now = at;
            if (guard.accept(u"/brixo/all/shutter/"_s + arrival.section(u' ', 1)))
                through.append(arrival);
        }
        QCOMPARE(through, accepted);
    }

    // Through the socket: a controller's cues reach the projectors in its order, its doubled
    // datagram does not.
    void cuesGoOutInOrderAndRepeatsAreDropped()
    {
        const std::pair<int, QByteArray> arrivals[] = { { 0, "close" }, { 10, "open" }, { 20, "close" },
            { 30, "close" }, { 40, "open" } };
        int now = 0;
        for (const auto &[at, action] : arrivals) {
            f->clock.advance(at - now);
            now = at;
            // The guard reads the clock when a datagram is handled, not when it is sent. Each
            // accepted cue is therefore waited for before the clock moves on.
            const qsizetype before = f->sent.size();
            f->sendAddress("/brixo/all/shutter/" + action);
            // The doubled close leaves nothing to wait for; the next cue is within its window all the same.
            if (at != 30)
                QTRY_COMPARE(f->sent.size(), before + 1);
        }
        // Makes sure that the doubled close and the last open have been handled before the list is
        // compared.
        QVERIFY(f->flush());
        QStringList commands;
        for (const Sent &sent : std::as_const(f->sent))
            commands.append(sent.command);
        // Five arrivals give four commands: the close at 30 comes 10 ms after the accepted one at
        // 20 and is dropped, the open at 40 passes because of the close before it.
        QCOMPARE(commands, (QStringList { u"OSH:1"_s, u"OSH:0"_s, u"OSH:1"_s, u"OSH:0"_s }));
    }

    void repeatGuardIsPerAddress()
    {
        // Both cues carry the same command within 10 ms. They go to different receivers, so the
        // guard has to compare addresses and not commands.
        f->sendAddress("/brixo/all/power/on");
        f->clock.advance(10);
        f->sendAddress("/brixo/group/stage/power/on");
        QTRY_COMPARE(f->sent.size(), 2);
    }

    void wallClockStepNeitherMutesNorReleases()
    {
        f->sendAddress("/brixo/all/power/on");
        // Waits until the guard has noted this cue, since the clock is about to be changed.
        QTRY_COMPARE(f->sent.size(), 1);
        // The wall clock jumps back an hour: 60 ms later the address is free again all the same.
        f->clock.setNow(f->clock.now().addSecs(-3600));
        // Advancing moves the time the guard measures by. If it used the wall clock, the set-back
        // hour would make the next cue look older than the last one and mute it.
        f->clock.advance(60);
        f->sendAddress("/brixo/all/power/on");
        QTRY_COMPARE(f->sent.size(), 2);
        // And jumping forward does not let an immediate repeat through.
        f->clock.setNow(f->clock.now().addSecs(7200));
        f->sendAddress("/brixo/all/power/on");
        // A dropped repeat has no effect to wait for, so the marker confirms that it was handled
        // before the count is checked.
        QVERIFY(f->flush());
        QCOMPARE(f->sent.size(), 2);
    }

    void closeForgetsTheGuardAndTheLastCounts()
    {
        QStringList received;
        f->sendAddress("/brixo/all/power/on");
        f->server.pushOscStatusIfChanged();
        QVERIFY(f->waitForStatus(3, &received));
        // The first cue must have gone through before the socket is closed, or it could be lost
        // with it.
        QTRY_COMPARE(f->sent.size(), 1);

        f->server.closeOscSocket();
        QVERIFY(!f->server.running());
        QVERIFY(f->server.bindOscSocket(u"127.0.0.1"_s, f->port, u"127.0.0.1"_s, f->statusTarget.localPort()));
        received.clear();
        // The clock has not moved, so a guard that remembered the first cue would drop this one.
        // In the same way the unchanged counts go out again just because the last sent ones are
        // forgotten.
        f->sendAddress("/brixo/all/power/on");
        f->server.pushOscStatusIfChanged();
        QVERIFY(f->waitForStatus(3, &received));
        QTRY_COMPARE(f->sent.size(), 2);
    }

    void closedServerSendsNoStatus()
    {
        f->server.closeOscSocket();
        // Neither call may report a send failure: without a socket there is nothing to send, and
        // that is no fault.
        f->server.pushOscStatusIfChanged();
        f->server.replyOscStatus();
        QCOMPARE(f->diagnostics(), QStringList());
    }

    // Bursts larger than one slice, one after another: the socket keeps reporting new datagrams
    // and none is left unread.
    void burstsKeepBeingRead()
    {
        // Runs on across the bursts, so each slug is new and unknown. Each datagram thus gives one
        // diagnostic line, and the number of lines is the number of datagrams handled.
        int sent = 0;
        for (int burst = 0; burst < 40; ++burst) {
            // More than two full slices and seven over, so that a burst ends with a slice that is
            // not full.
            for (int i = 0; i < 2 * OscServer::datagramsPerTurn + 7; ++i)
                f->sendAddress("/brixo/all/custom/" + QByteArray::number(sent++));
            // The next burst starts when this one is read to the end. This shows that the socket
            // reports new data again after each pause, and it keeps the receive buffer from
            // filling up.
            QTRY_COMPARE(f->diagnostics().size(), sent);
        }
    }

    // A flood is read in slices with turns of the event loop between them: a timer that ticks on
    // every turn sees it half read.
    void floodLeavesTheLoopItsTurns()
    {
        // Three full slices and a single datagram, so four turns at the least.
        constexpr int count = 3 * OscServer::datagramsPerTurn + 1;
        for (int i = 0; i < count; ++i)
            f->sendAddress("/brixo/all/custom/" + QByteArray::number(i));
        QList<qsizetype> seen;
        QTimer ticks;
        // An interval of 0 makes the timer fire on each pass of the event loop, between the
        // slices.
        ticks.setInterval(0);
        connect(&ticks, &QTimer::timeout, this, [&] { seen << f->diagnostics().size(); });
        ticks.start();
        QTRY_COMPARE(f->diagnostics().size(), count);
        ticks.stop();
        // The recorded numbers are running totals, so the difference between two ticks is what was
        // handled between them. More than one slice would mean that the loop did not get its turn.
        qsizetype previous = 0;
        for (const qsizetype handled : std::as_const(seen)) {
            QVERIFY2(
                handled - previous <= OscServer::datagramsPerTurn, qPrintable(QString::number(handled - previous)));
            previous = handled;
        }
        // Without this, the check above would have little to say for an idle server: at least one
        // tick has to fall into the middle of the flood.
        QVERIFY(
            std::any_of(seen.cbegin(), seen.cend(), [](qsizetype handled) { return handled > 0 && handled < count; }));
    }

    void floodIsDrainedCompletely()
    {
        // Several slices, yet few enough to fit the receive buffer of a loopback socket.
        constexpr int count = 3 * OscServer::datagramsPerTurn + 1;
        for (int i = 0; i < count; ++i)
            f->sendAddress("/brixo/group/stage/custom/" + QByteArray::number(i));
        // The marker is sent last, so its log line means that the flood before it has been read.
        QVERIFY(f->flush());
        QCOMPARE(f->diagnostics().size(), count);
        // The slugs are numbered from 0, so the last line has to name count - 1. Together with the
        // exact number of lines this shows that no datagram was lost at the end of the flood.
        QCOMPARE(f->diagnostics().last(), u"OSC: Unknown custom command slug: %1"_s.arg(count - 1));
    }
};

QTEST_GUILESS_MAIN(TestOscServer)
#include "tst_osc_server.moc"
