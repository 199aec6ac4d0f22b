/*
 * Tests how a project document is written as JSON bytes and read back, and what each section's
 * reader does with damaged input. A test hands bytes to decodeProjectDocument, which gives a CBOR
 * map or an error, and passes the map on to one of the readers for projectors, groups, tasks or
 * plain array sections. Each reader looks at its own section, so a test document may leave out the
 * others. Table-driven tests take their rows from the slot of the same name ending in _data, and
 * the projector tables change one key of a valid projector, so a refusal can be put down to that
 * key.
 */
#include "core/json_text.h"
#include "core/project_codec.h"
#include "tests/support/core_printers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace core;

namespace {

// For text that has to decode. qFatal ends the whole test program, since QVERIFY returns without a
// value and cannot be used in a function that has to return a map. Text that is meant to be
// refused goes to decodeProjectDocument directly, as in computerSectionsPassThrough.
QCborMap decoded(const QByteArray &text)
{
    const auto document = decodeProjectDocument(text);
    if (!document)
        qFatal("test document does not decode: %s", qPrintable(document.error()));
    return *document;
}

// The projectors get the ids p0, p1 and so on and share one address and port. They have no
// position and no group, which shows that those keys may be absent. A count of 0 gives an empty
// list. versionIsNotRead relies on the text starting with a brace.
QByteArray nodesDocument(qsizetype count)
{
    QByteArray text = R"({"nodes":[)";
    for (qsizetype i = 0; i < count; ++i) {
        if (i)
            text += ',';
        text += R"({"id":"p)" + QByteArray::number(i)
            + R"(","name":"P","ipAddress":"127.0.0.2","port":1024,"login":"","password":""})";
    }
    return text + "]}";
}

// A document whose one projector has the given value at one key (the key removed when
// the value is empty).
QCborMap withProjectorValue(QLatin1StringView key, const QByteArray &jsonValue)
{
    // Taken from decoded text rather than built by hand, so that the untouched keys have the types
    // the parser gives them, such as an integer for the port.
    QCborMap node = decoded(nodesDocument(1)).value("nodes"_L1).toArray().at(0).toMap();
    // The value is JSON text, so a string brings its own quotes: 1024 puts in a number, "1024"
    // with the quotes a text. The parse result is used unchecked, so the value has to be valid
    // JSON. Empty text is not, which leaves it free to mean removal.
    if (jsonValue.isEmpty())
        node.remove(key);
    else
        node.insert(key, *json::parse(jsonValue));
    // node is a copy, so changing it does not change the document it came from. The reader sees
    // the change only through this new document.
    QCborMap project;
    project.insert("nodes"_L1, QCborArray { node });
    return project;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and calls a slot ending in _data
// first to fill the table of its test. The class has no fields, so nothing passes from one test to
// the next.
class TestProjectCodec : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void roundTripKeepsStoredFields();
    void writesKeysInFileOrder();
    void malformedProjectorFailsTheFile_data();
    void malformedProjectorFailsTheFile();
    void malformedSectionsFail_data();
    void malformedSectionsFail();
    void addressIsStoredCanonicalOrRefused_data();
    void addressIsStoredCanonicalOrRefused();
    void portIsClamped_data();
    void portIsClamped();
    void positionsReadLeniently_data();
    void positionsReadLeniently();
    void taskFieldsFallBack();
    void projectorLimitIsFiveHundred();
    void versionIsNotRead();
    void groupWithoutAddressGetsOneFromItsName();
    void computerSectionsPassThrough();
};

void TestProjectCodec::roundTripKeepsStoredFields()
{
    ProjectDocument document;
    // The umlaut in the name and the quote in the password need correct encoding and escaping to
    // come back unchanged. The port differs from the start value 1024, so a reader that ignored it
    // would be noticed.
    const ProjectorNode grouped = ProjectorNode()
                                      .withId(u"p1"_s)
                                      .withName(u"Bühne links"_s)
                                      .withIpAddress(u"127.0.0.5"_s)
                                      .withPort(10024)
                                      .withLogin(u"admin1"_s)
                                      .withPassword(u"pa\"ss"_s)
                                      .withX(120.0)
                                      .withY(12.5)
                                      .withGroupId(u"g1"_s);
    // Port, login, password, position and group stay at their start values, which have to survive
    // the round trip as well.
    const ProjectorNode loose = ProjectorNode().withId(u"p2"_s).withName(u"Rechts"_s).withIpAddress(u"127.0.0.6"_s);
    // Run-time state is not stored and comes back as the start values.
    document.nodes
        = { grouped.withIsSelected(true).withPowerStatus(PowerStatus::on).withErrors(u"NO ERRORS"_s), loose };
    // The colour is 4280391411 in decimal, above the largest signed 32-bit number, so it has to
    // pass through JSON as a wider integer.
    document.groups = { { u"g1"_s, u"Stage"_s, 0xFF2196F3u, u"/group/stage"_s } };
    // The 250 milliseconds show that times are not cut to whole seconds.
    const QDateTime at(QDate(2026, 3, 1), QTime(18, 30, 0, 250));
    // The two tasks complement each other: each optional field has a value in one and none in the
    // other, and enabled is false in the first and true in the second.
    document.scheduledTasks = {
        { u"t1"_s, u"Morning"_s, u"PON"_s, u"Power on"_s, ScheduleTarget::group, u"g1"_s, ScheduleType::weekly,
            std::nullopt, u"08:00"_s, QList<int> { 1, 2, 3, 4, 5 }, false, at },
        { u"t2"_s, u"Once"_s, u"POF"_s, u"Power off"_s, ScheduleTarget::all, std::nullopt, ScheduleType::once, at,
            std::nullopt, std::nullopt, true, std::nullopt },
    };

    const QCborMap project = decoded(encodeProjectDocument(document));
    const auto nodes = projectNodesFromJson(project);
    const auto groups = projectGroupsFromJson(project);
    const auto tasks = scheduledTasksFromJson(project);
    // The errors are joined so that the message shows whichever section failed. The check has to
    // come before the results are dereferenced below.
    QVERIFY2(nodes && groups && tasks, qPrintable(nodes.error() + groups.error() + tasks.error()));
    QCOMPARE(nodes->size(), 2);
    // The expected value is the projector as first built, not the copy in the document that
    // carries run-time state.
    QCOMPARE(nodes->at(0), grouped);
    QCOMPARE(nodes->at(1), loose);
    QCOMPARE(*groups, document.groups);
    QCOMPARE(tasks->size(), 2);
    QCOMPARE(tasks->at(0), document.scheduledTasks[0]);
    QCOMPARE(tasks->at(1), document.scheduledTasks[1]);
}

// Compares whole bytes, so the order of keys, the lack of blanks and the form of numbers are all
// fixed. Optional fields without a value are left out, such as the task's weekdays, while an empty
// section is still written as [].
void TestProjectCodec::writesKeysInFileOrder()
{
    ProjectDocument document;
    // The port is not set and appears as 1024. The whole numbers 120 and 40 are written as 120.0
    // and 40.0, so a position keeps the form of a real number.
    document.nodes = { ProjectorNode()
                           .withId(u"p1"_s)
                           .withName(u"A"_s)
                           .withIpAddress(u"127.0.0.5"_s)
                           .withLogin(u"l"_s)
                           .withPassword(u"w"_s)
                           .withX(120)
                           .withY(40) };
    // Opaque black, 0xFF000000, is written as the unsigned decimal 4278190080.
    document.groups = { { u"g1"_s, u"S"_s, 0xFF000000u, u"/group/s"_s } };
    document.scheduledTasks = { { u"t1"_s, u"T"_s, u"PON"_s, u"On"_s, ScheduleTarget::all, std::nullopt,
        ScheduleType::daily, std::nullopt, u"07:05"_s, std::nullopt, true, std::nullopt } };
    // Computers are held as plain CBOR maps and written as they stand. That is why the null
    // groupId appears in the output, while the projector's unset group does not.
    QCborMap computer;
    computer.insert("id"_L1, u"c1"_s);
    computer.insert("groupId"_L1, nullptr);
    document.computers = { computer };
    QCOMPARE(encodeProjectDocument(document),
        R"({"version":3,"groups":[{"id":"g1","name":"S","color":4278190080,"oscAddress":"/group/s"}],)"
        R"("nodes":[{"id":"p1","name":"A","ipAddress":"127.0.0.5","port":1024,"login":"l","password":"w",)"
        R"("x":120.0,"y":40.0}],"scheduledTasks":[{"id":"t1","name":"T","command":"PON","commandLabel":"On",)"
        R"("target":"all","scheduleType":"daily","timeOfDay":"07:05","enabled":true}],)"
        R"("computers":[{"id":"c1","groupId":null}],"computerGroups":[]})"_ba);
}

void TestProjectCodec::malformedProjectorFailsTheFile_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("value"); // empty = key removed
    // The type decides, not the value: 1024.0 is a whole number but is written as a real, and is
    // refused.
    QTest::newRow("real port") << u"port"_s << "1024.0"_ba;
    QTest::newRow("text port") << u"port"_s << R"("1024")"_ba;
    QTest::newRow("null port") << u"port"_s << "null"_ba;
    QTest::newRow("no name") << u"name"_s << ""_ba;
    QTest::newRow("number as name") << u"name"_s << "5"_ba;
    QTest::newRow("null login") << u"login"_s << "null"_ba;
    QTest::newRow("no password") << u"password"_s << ""_ba;
    QTest::newRow("number as address") << u"ipAddress"_s << "127"_ba;
    // groupId may be absent, as in nodesDocument, but has to be text when it holds a number or the
    // like.
    QTest::newRow("number as group") << u"groupId"_s << "5"_ba;
}

void TestProjectCodec::malformedProjectorFailsTheFile()
{
    QFETCH(QString, key);
    QFETCH(QByteArray, value);
    // QLatin1StringView does not own its characters, so the bytes need a variable that outlives
    // the call below.
    const QByteArray keyLatin1 = key.toLatin1();
    const auto nodes = projectNodesFromJson(withProjectorValue(QLatin1StringView(keyLatin1), value));
    QVERIFY(!nodes.ok());
    // The error has to name the damaged key, so a refusal for some other reason does not pass.
    QVERIFY2(nodes.error().contains(key), qPrintable(nodes.error()));
}

void TestProjectCodec::malformedSectionsFail_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("section");
    // The projector list is required: missing and null are both refused. A null groups section, by
    // contrast, reads as no groups, as groupWithoutAddressGetsOneFromItsName shows.
    QTest::newRow("no nodes") << R"({"groups":[]})"_ba << u"nodes"_s;
    QTest::newRow("null nodes") << R"({"nodes":null})"_ba << u"nodes"_s;
    QTest::newRow("nodes object") << R"({"nodes":{}})"_ba << u"nodes"_s;
    QTest::newRow("node not object") << R"({"nodes":[1]})"_ba << u"nodes"_s;
    QTest::newRow("groups text") << R"({"nodes":[],"groups":"x"})"_ba << u"groups"_s;
    QTest::newRow("real colour") << R"({"groups":[{"id":"g","name":"G","color":1.5}]})"_ba << u"groups"_s;
    QTest::newRow("no colour") << R"({"groups":[{"id":"g","name":"G"}]})"_ba << u"groups"_s;
    QTest::newRow("number address") << R"({"groups":[{"id":"g","name":"G","color":1,"oscAddress":3}]})"_ba
                                    << u"groups"_s;
    QTest::newRow("tasks object") << R"({"scheduledTasks":{}})"_ba << u"tasks"_s;
    // Holds the four required texts and ends in a comma. Each row using it adds one optional field
    // of the wrong type and closes the brackets. A null in weekdays or enabled would not fail but
    // fall back, as taskFieldsFallBack shows.
    const QByteArray task = R"({"scheduledTasks":[{"id":"t","name":"T","command":"PON","commandLabel":"On",)";
    QTest::newRow("no label") << QByteArray(R"({"scheduledTasks":[{"id":"t","name":"T","command":"PON"}]})")
                              << u"tasks"_s;
    QTest::newRow("text weekday") << task + R"("weekdays":[1,"2"]}]})" << u"tasks"_s;
    QTest::newRow("real weekday") << task + R"("weekdays":[1.0]}]})" << u"tasks"_s;
    QTest::newRow("weekdays object") << task + R"("weekdays":{}}]})" << u"tasks"_s;
    QTest::newRow("text enabled") << task + R"("enabled":"yes"}]})" << u"tasks"_s;
    QTest::newRow("number date") << task + R"("oneTimeAt":5}]})" << u"tasks"_s;
    QTest::newRow("number time") << task + R"("timeOfDay":800}]})" << u"tasks"_s;
    QTest::newRow("number group") << task + R"("targetGroupId":1}]})" << u"tasks"_s;
}

void TestProjectCodec::malformedSectionsFail()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, section);
    const QCborMap project = decoded(document);
    QString error;
    // The section column picks the reader. Whatever is neither nodes nor groups goes to the task
    // reader, so a misspelt name would end up there.
    if (section == u"nodes")
        error = projectNodesFromJson(project).error();
    else if (section == u"groups")
        error = projectGroupsFromJson(project).error();
    else
        error = scheduledTasksFromJson(project).error();
    QVERIFY(!error.isEmpty());
}

void TestProjectCodec::addressIsStoredCanonicalOrRefused_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("stored"); // empty: the file is refused, saying `refusal`
    QTest::addColumn<QString>("refusal");
    const QString numbers = u"four decimal numbers"_s;
    // A leading zero does not mean octal here: 010 is stored as 10, not as 8.
    QTest::newRow("leading zeros") << u"127.0.0.010"_s << u"127.0.0.10"_s << QString();
    QTest::newRow("zeros everywhere") << u"192.168.001.010"_s << u"192.168.1.10"_s << QString();
    QTest::newRow("host name") << u"projector-7.local"_s << u"projector-7.local"_s << QString();
    QTest::newRow("short") << u"127.1"_s << QString() << numbers;
    QTest::newRow("hexadecimal") << u"0x7f.0.0.1"_s << QString() << numbers;
    QTest::newRow("octet above 255") << u"127.0.0.256"_s << QString() << numbers;
    QTest::newRow("empty") << QString() << QString() << numbers;
    // Digits of other kinds that the name lookup writes as ASCII digits: what would be dialled
    // reads as numbers (127.30.0.1), so the text is held to four decimal numbers.
    QTest::newRow("circled digit") << u"127.30.\u2460"_s << QString() << numbers;
    QTest::newRow("octal and superscript") << u"0177.30.0.\u00b9"_s << QString() << numbers;
    QTest::newRow("superscript, four parts") << u"127.30.0.\u00b9"_s << QString() << numbers;
    QTest::newRow("ideographic full stops") << u"127\u30020\u30020\u30021"_s << QString() << numbers;
    QTest::newRow("fullwidth digits") << u"\uff11\uff12\uff17.0.0.1"_s << QString() << numbers;
    // Characters outside ASCII are no reason for refusal by themselves: this name is stored as
    // typed.
    QTest::newRow("international name") << u"b\u00fchne-3.local"_s << u"b\u00fchne-3.local"_s << QString();
    // IPv6 as QHostAddress reads it, stored in that form; nothing a lenient reading alone takes.
    QTest::newRow("::1") << u"::1"_s << u"::1"_s << QString();
    QTest::newRow("0::1") << u"0::1"_s << u"::1"_s << QString();
    QTest::newRow("::1 in full") << u"0:0:0:0:0:0:0:1"_s << u"::1"_s << QString();
    QTest::newRow("documentation prefix") << u"2001:DB8::1"_s << u"2001:db8::1"_s << QString();
    QTest::newRow("scoped") << u"fe80::1%eth0"_s << u"fe80::1%eth0"_s << QString();
    // The last two groups are the four bytes of an IPv4 address: a00 is 10 and 0, and 6 is 0 and
    // 6, which gives 10.0.0.6. The next row shows that the stored form reads back as itself, so
    // saving and opening again does not change it.
    QTest::newRow("IPv4 written as IPv6") << u"::ffff:a00:6"_s << u"::ffff:10.0.0.6"_s << QString();
    QTest::newRow("as written back") << u"::ffff:10.0.0.6"_s << u"::ffff:10.0.0.6"_s << QString();
    // 0177 is 127 when read as octal and 177 when read as decimal. It is refused rather than
    // stored as either.
    QTest::newRow("octal in the tail") << u"::ffff:0177.0.0.1"_s << QString() << numbers;
    QTest::newRow("carriage return") << u"::\r5"_s << QString() << u"control character"_s;
    QTest::newRow("tab") << u"::\t1"_s << QString() << u"control character"_s;
    QTest::newRow("line feed in a name") << u"projector\n-7.local"_s << QString() << u"control character"_s;
    // What only a lenient reading takes is stored as it was read, which is what is dialled.
    QTest::newRow("sign") << u"f00::+1"_s << u"f00::1"_s << QString();
    QTest::newRow("hexadecimal group") << u"::0x1"_s << u"::1"_s << QString();
    QTest::newRow("blanks around") << u" ::1 "_s << u"::1"_s << QString();
}

void TestProjectCodec::addressIsStoredCanonicalOrRefused()
{
    QFETCH(QString, address);
    QFETCH(QString, stored);
    QFETCH(QString, refusal);
    // The text as JSON writes it (escapes included), without the brackets around it.
    const QByteArray array = QJsonDocument(QJsonArray { address }).toJson(QJsonDocument::Compact);
    // Cuts one byte from each end: ["::1"] has 7 bytes, and the 5 from the second on are "::1"
    // with its quotes. Writing through QJsonDocument also escapes the control characters of some
    // rows, which JSON does not allow raw in a string.
    const auto nodes = projectNodesFromJson(withProjectorValue("ipAddress"_L1, array.mid(1, array.size() - 2)));
    // An empty stored column marks a refusal. The error has to name both the key and the reason,
    // and the return keeps the checks for accepted addresses from running.
    if (stored.isEmpty()) {
        QVERIFY(!nodes.ok());
        QVERIFY2(nodes.error().contains(u"ipAddress"_s) && nodes.error().contains(refusal), qPrintable(nodes.error()));
        return;
    }
    QVERIFY2(nodes.ok(), qPrintable(nodes.error()));
    QCOMPARE(nodes->at(0).ipAddress, stored);
}

// An integer out of range is moved to the nearest end of 1 to 65535, unlike a value of the wrong
// type, which fails the file.
void TestProjectCodec::portIsClamped_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("port");
    QTest::newRow("zero") << "0"_ba << 1;
    QTest::newRow("negative") << "-80"_ba << 1;
    // Clamping has to come before the value is narrowed: cut to 16 bits, 70000 would become 4464.
    // The next row does not even fit in 32 bits.
    QTest::newRow("too high") << "70000"_ba << 65535;
    QTest::newRow("far too high") << "9000000000"_ba << 65535;
    QTest::newRow("highest") << "65535"_ba << 65535;
}

void TestProjectCodec::portIsClamped()
{
    QFETCH(QByteArray, value);
    QFETCH(int, port);
    const auto nodes = projectNodesFromJson(withProjectorValue("port"_L1, value));
    QVERIFY2(nodes.ok(), qPrintable(nodes.error()));
    QCOMPARE(nodes->at(0).port, port);
}

// A position does not fail the file in these rows: what cannot be read as a number becomes 0, and
// a number written as text is accepted.
void TestProjectCodec::positionsReadLeniently_data()
{
    QTest::addColumn<QByteArray>("value"); // empty = key removed
    QTest::addColumn<double>("x");
    QTest::newRow("real") << "12.5"_ba << 12.5;
    QTest::newRow("integer") << "7"_ba << 7.0;
    QTest::newRow("text number") << R"("12.5")"_ba << 12.5;
    QTest::newRow("text word") << R"("left")"_ba << 0.0;
    // Qt's conversion from text accepts nan as a number, so a successful conversion alone is not
    // enough to get 0 here.
    QTest::newRow("text nan") << R"("nan")"_ba << 0.0;
    QTest::newRow("boolean") << "true"_ba << 0.0;
    QTest::newRow("null") << "null"_ba << 0.0;
    QTest::newRow("absent") << ""_ba << 0.0;
    QTest::newRow("object") << "{}"_ba << 0.0;
}

void TestProjectCodec::positionsReadLeniently()
{
    QFETCH(QByteArray, value);
    QFETCH(double, x);
    const auto nodes = projectNodesFromJson(withProjectorValue("x"_L1, value));
    QVERIFY2(nodes.ok(), qPrintable(nodes.error()));
    QCOMPARE(nodes->at(0).x, x);
}

// Unknown words, nulls and missing keys fall back to a start value instead of failing the file.
// scheduleType does so even for a number, while most wrong types in malformedSectionsFail are
// refused.
void TestProjectCodec::taskFieldsFallBack()
{
    const auto tasks = scheduledTasksFromJson(decoded(R"({"scheduledTasks":[
        {"id":"t1","name":"A","command":"PON","commandLabel":"On","scheduleType":"monthly","target":"everyone",
         "oneTimeAt":"soon","lastRunAt":null,"weekdays":null},
        {"id":"t2","name":"B","command":"POF","commandLabel":"Off","scheduleType":5,"target":"group",
         "targetGroupId":"g1","enabled":null,"oneTimeAt":"2026-03-01T18:30:00.000123","weekdays":[7,1,7]}]})"));
    QVERIFY2(tasks.ok(), qPrintable(tasks.error()));
    const ScheduledTask first = tasks->at(0);
    QCOMPARE(first.scheduleType, ScheduleType::daily);
    QCOMPARE(first.target, ScheduleTarget::all);
    QVERIFY(first.enabled);
    QCOMPARE(first.oneTimeAt, std::nullopt);
    QCOMPARE(first.lastRunAt, std::nullopt);
    QCOMPARE(first.weekdays, std::nullopt);
    const ScheduledTask second = tasks->at(1);
    QCOMPARE(second.scheduleType, ScheduleType::daily);
    QCOMPARE(second.target, ScheduleTarget::group);
    QCOMPARE(second.targetGroupId, std::optional(u"g1"_s));
    QVERIFY(second.enabled);
    // Fractions finer than a millisecond are cut: 18:30:00.000123 is read as 18:30 exactly.
    QCOMPARE(second.oneTimeAt, std::optional(QDateTime(QDate(2026, 3, 1), QTime(18, 30))));
    QCOMPARE(second.weekdays, std::optional(QList<int> { 7, 1, 7 })); // kept as stored
}

void TestProjectCodec::projectorLimitIsFiveHundred()
{
    // A count equal to the limit is still accepted. The size is then compared with a plain 500, so
    // changing the constant makes the test fail.
    const auto full = projectNodesFromJson(decoded(nodesDocument(maxProjectNodes)));
    QVERIFY2(full.ok(), qPrintable(full.error()));
    QCOMPARE(full->size(), 500);

    // The count is checked before any projector is read, so malformed entries do not matter.
    QByteArray tooMany = R"({"nodes":[)" + QByteArray("1,").repeated(500) + "1]}";
    // 500 times "1," and a last 1 make 501 entries. Had they been read first, the error would be
    // about a number where an object belongs, not about the count.
    const auto refused = projectNodesFromJson(decoded(tooMany));
    QVERIFY(!refused.ok());
    QCOMPARE(refused.error(), u"Project contains too many nodes (501); maximum is 500"_s);
}

void TestProjectCodec::versionIsNotRead()
{
    for (const QByteArray &version : { R"("version":1,)"_ba, R"("version":"x",)"_ba, ""_ba }) {
        // mid(1) drops the opening brace so that the version can go in front of the projectors:
        // {"version":1,"nodes":[...]}.
        const auto nodes = projectNodesFromJson(decoded("{" + version + nodesDocument(2).mid(1)));
        QVERIFY2(nodes.ok(), version.constData());
        QCOMPARE(nodes->size(), 2);
    }
}

// Takes two steps: the reader leaves a missing or null address empty, and
// normalizeGroupOscAddresses then builds one from the name, in lower case and with a hyphen for
// the blank.
void TestProjectCodec::groupWithoutAddressGetsOneFromItsName()
{
    const auto groups = projectGroupsFromJson(decoded(
        R"({"groups":[{"id":"g1","name":"Front Row","color":4280391411},
                      {"id":"g2","name":"Back","color":1,"oscAddress":null}]})"));
    QVERIFY2(groups.ok(), qPrintable(groups.error()));
    QCOMPARE(groups->at(0).oscAddress, QString());
    const auto normalized = normalizeGroupOscAddresses(*groups);
    QCOMPARE(normalized.at(0).oscAddress, u"/group/front-row"_s);
    QCOMPARE(normalized.at(1).oscAddress, u"/group/back"_s);
    QCOMPARE(projectGroupsFromJson(decoded(R"({"groups":null})"))->size(), 0);
}

void TestProjectCodec::computerSectionsPassThrough()
{
    // projectArraySection has three answers: an array, no value for a null or missing section, and
    // an error for anything else, such as the number at x.
    const QCborMap project = decoded(R"({"computers":[{"id":"c1"}],"computerGroups":null,"x":1})");
    const auto computers = projectArraySection(project, "computers"_L1);
    QVERIFY(computers.ok());
    QCOMPARE(computers->value().size(), 1);
    QCOMPARE(projectArraySection(project, "computerGroups"_L1)->has_value(), false);
    QCOMPARE(projectArraySection(project, "missing"_L1)->has_value(), false);
    QVERIFY(!projectArraySection(project, "x"_L1).ok());

    // The top level has to be an object, so a valid JSON array is refused just as broken text is.
    QVERIFY(!decodeProjectDocument("[1]").ok());
    QVERIFY(!decodeProjectDocument("{").ok());
}

// Runs the tests under a QCoreApplication, so no display is needed. The .moc file has to be
// included because the class with Q_OBJECT is defined in a source file.
QTEST_GUILESS_MAIN(TestProjectCodec)
#include "tst_project_codec.moc"
