/*
 * Exercises the JSON reader and writer on values held in Qt's CBOR types. Accepted texts are
 * parsed and checked for number type, key order and string content, and several are written back
 * with json::compact and parsed again, so that both directions must agree. Damaged texts must
 * yield an error with a message. The last test takes the same values through a file on disk.
 */
#include "core/json_text.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace core;

class TestJsonText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void realLiteralsStayReal_data();
    void realLiteralsStayReal();
    void keepsKeyOrderAndLastDuplicate();
    void decodesStrings();
    void loneSurrogatesComeBackAsRead_data();
    void loneSurrogatesComeBackAsRead();
    void refusesDamagedText_data();
    void refusesDamagedText();
    void writesCompactText();
    void writeReplacesFileAndCreatesFolders();
};

void TestJsonText::realLiteralsStayReal_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("integer");
    QTest::newRow("integer") << "1024"_ba << true;
    QTest::newRow("negative integer") << "-5"_ba << true;
    // Equal in value to 1024, yet the fraction in the text decides the type.
    QTest::newRow("real with zero fraction") << "1024.0"_ba << false;
    QTest::newRow("exponent") << "1e3"_ba << false;
    // About 1e20, past even the unsigned 64-bit maximum of about 1.8e19, so it is read as a double
    // and not refused.
    QTest::newRow("beyond 64 bits") << "99999999999999999999"_ba << false;
}

void TestJsonText::realLiteralsStayReal()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, integer);
    const auto value = json::parse(text);
    QVERIFY2(value.ok(), qPrintable(value.error()));
    QCOMPARE(value->isInteger(), integer);
    QCOMPARE(value->isDouble(), !integer);
}

void TestJsonText::keepsKeyOrderAndLastDuplicate()
{
    // The repeated "b" keeps its first position but takes its last value: b is 1, a follows, then
    // b becomes 2 in place, giving two entries.
    const auto value = json::parse(R"( {"b":1, "a":[true,null], "b":2} )");
    QVERIFY(value.ok());
    const QCborMap map = value->toMap();
    QCOMPARE(map.size(), 2);
    QCOMPARE(map.keys().first().toString(), u"b"_s);
    QCOMPARE(map.value("b"_L1).toInteger(), 2);
    QCOMPARE(json::compact(map), R"({"b":2,"a":[true,null]})"_ba);
}

void TestJsonText::decodesStrings()
{
    // The byte order mark needs an ordinary literal for its hex escapes. The rest is raw, so the
    // backslashes reach the parser instead of being resolved by the compiler.
    const auto value = json::parse("\xEF\xBB\xBF"
                                   R"(["B\u00fchne \"1\"\n", "Bühne\/x", "\ud83d\ude00"])");
    QVERIFY2(value.ok(), qPrintable(value.error()));
    const QCborArray array = value->toArray();
    QCOMPARE(array.at(0).toString(), u"Bühne \"1\"\n"_s);
    QCOMPARE(array.at(1).toString(), u"Bühne/x"_s);
    // The two escapes form one surrogate pair, 0xd83d and 0xde00, which is U+1F600.
    QCOMPARE(array.at(2).toString(), u"😀"_s);
    // Written back, the text needs no escapes beyond JSON's own and stays UTF-8.
    QCOMPARE(json::parse(json::compact(array))->toArray(), array);
}

void TestJsonText::loneSurrogatesComeBackAsRead_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("string");
    QTest::newRow("high alone") << R"(["\udbbb"])"_ba << QString(QChar(0xdbbb));
    // An escape takes exactly four hex digits, so the final b is a letter of its own although it
    // is also a hex digit.
    QTest::newRow("low between letters") << R"(["a\udc00b"])"_ba << u"a"_s + QChar(0xdc00) + u"b"_s;
    // A low surrogate followed by a high one is no pair, so both must survive as separate lone
    // units.
    QTest::newRow("pair reversed") << R"(["\ude00\ud83d"])"_ba << QString(QChar(0xde00)) + QChar(0xd83d);
    QTest::newRow("high at the end") << R"(["\ud83d"])"_ba << QString(QChar(0xd83d));
}

void TestJsonText::loneSurrogatesComeBackAsRead()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, string);
    const auto value = json::parse(text);
    QVERIFY2(value.ok(), qPrintable(value.error()));
    QCOMPARE(value->toArray().at(0).toString(), string);
    // Not "?": the escape is written as it was read, and the same string is read again.
    QCOMPARE(json::compact(*value), text);
    QCOMPARE(json::parse(json::compact(*value))->toArray().at(0).toString(), string);

    // Keys must survive the round trip as string values do.
    QCborMap keyed;
    keyed.insert(string, 1);
    QCOMPARE(json::parse(json::compact(keyed))->toMap().keys().first().toString(), string);
}

void TestJsonText::refusesDamagedText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("empty") << ""_ba;
    QTest::newRow("cut off") << R"({"a":1)"_ba;
    QTest::newRow("trailing comma") << R"([1,2,])"_ba;
    QTest::newRow("single quotes") << R"({'a':1})"_ba;
    QTest::newRow("leading zero") << "01"_ba;
    QTest::newRow("bare fraction") << "1."_ba;
    QTest::newRow("two values") << "1 2"_ba;
    // An ordinary literal, so the parser meets a real line feed byte, not an escape.
    QTest::newRow("raw newline in string") << "\"a\nb\""_ba;
    QTest::newRow("bad escape") << R"("\x41")"_ba;
    QTest::newRow("bad unicode escape") << R"("\u12g4")"_ba;
    // 0xC3 opens a two-byte sequence, but 0x28 is not a continuation byte.
    QTest::newRow("invalid UTF-8") << "\"\xC3\x28\""_ba;
    // The brackets balance, so depth is the only ground for refusal.
    QTest::newRow("nesting too deep") << QByteArray(5000, '[') + QByteArray(5000, ']');
}

void TestJsonText::refusesDamagedText()
{
    QFETCH(QByteArray, text);
    const auto value = json::parse(text);
    QVERIFY(!value.ok());
    QVERIFY(!value.error().isEmpty());
}

void TestJsonText::writesCompactText()
{
    QCborMap map;
    // A whole double keeps its ".0" in the output; written as 120 it would come back as an
    // integer.
    map.insert("x"_L1, 120.0);
    map.insert("y"_L1, 12.5);
    map.insert("port"_L1, 1024);
    // JSON has no notation for NaN, so null takes its place.
    map.insert("nan"_L1, qQNaN());
    map.insert("text"_L1, u"tab\tquote\"\x01"_s);
    QCOMPARE(json::compact(map), R"({"x":120.0,"y":12.5,"port":1024,"nan":null,"text":"tab\tquote\"\u0001"})"_ba);
}

void TestJsonText::writeReplacesFileAndCreatesFolders()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"a/b/file.json"_s);
    QVERIFY(json::writeFile(path, QCborArray { 1, 2 }));
    // The second text is shorter than the first. Old bytes left behind it, as in [3]2], would make
    // the reading below fail.
    QVERIFY(json::writeFile(path, QCborArray { 3 }));
    const auto back = json::readFile(path);
    QVERIFY(back.ok());
    QCOMPARE(back->toArray(), QCborArray { 3 });
    QVERIFY(!json::readFile(dir.filePath(u"missing.json"_s)).ok());
}

QTEST_GUILESS_MAIN(TestJsonText)
#include "tst_json_text.moc"
