/*
 * Checks what the updater makes of text from the update service: the JSON manifest, the order of
 * version strings and the installer's file name. Tests come in pairs: a _data function fills a
 * table, and Qt Test runs the function of the same name once for each row, fetching the columns by
 * name and type. Rows share no state, so a new case is normally just a new row, and a new column
 * has to be added to every row of its table.
 */
#include "admin/update/update_manifest.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using admin::UpdateManifest;

class TestUpdateManifest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsManifest_data();
    void readsManifest();
    void refusesManifest_data();
    void refusesManifest();
    void comparesVersions_data();
    void comparesVersions();
    void installerFileName_data();
    void installerFileName();
};

void TestUpdateManifest::readsManifest_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QVariant>("sha256"); // invalid = none
    QTest::addColumn<QVariant>("size"); // invalid = none
    QTest::addColumn<QStringList>("notes");

    // A default QVariant is invalid, which readsManifest turns into std::nullopt. That keeps an
    // absent field distinct from an empty text or a size of 0.
    const QVariant none;
    // In the raw string \t is a JSON escape of two characters, so the tab exists only once the
    // JSON is decoded. Trimming therefore has to work on the decoded value.
    QTest::newRow("only version and url, trimmed")
        << QByteArray(R"({"version":"  1.6.0 ","url":" https://h/x.exe\t"})") << u"1.6.0"_s << u"https://h/x.exe"_s
        << none << none << QStringList();
    // The checksum is trimmed but keeps its case. publishedAt has no column here, so the row shows
    // only that a date does not get the manifest refused.
    QTest::newRow("every field")
        << QByteArray(R"({"version":"1.6.0","url":"https://h/x","sha256":" AB12 ","size":1024,)"
                      R"("notes":["a","b"],"publishedAt":"2024-06-01T12:00:00Z"})")
        << u"1.6.0"_s << u"https://h/x"_s << QVariant(u"AB12"_s) << QVariant(qint64(1024)) << QStringList { u"a"_s, u"b"_s };
    QTest::newRow("real size cut to integer")
        << QByteArray(R"({"version":"1","url":"u","size":12.7})") << u"1"_s << u"u"_s << none << QVariant(qint64(12))
        << QStringList();
    QTest::newRow("nulls count as absent")
        << QByteArray(R"({"version":"1","url":"u","sha256":null,"size":null,"notes":null,"publishedAt":null})")
        << u"1"_s << u"u"_s << none << none << QStringList();
    // The result is that of trimming the whole text first and splitting at line ends after: the
    // outer spaces of "first" and "last" go, " second " keeps its own, and the blank line stays as
    // an empty entry.
    QTest::newRow("notes as one text, lines kept untrimmed")
        << QByteArray(R"({"version":"1","url":"u","notes":"  first\n second \n\nlast  "})") << u"1"_s << u"u"_s << none
        << none << QStringList { u"first"_s, u" second "_s, QString(), u"last"_s };
    // Splitting an empty QString gives one empty entry, so a text that trims to nothing needs care
    // to end as an empty list.
    QTest::newRow("blank notes text gives none")
        << QByteArray(R"({"version":"1","url":"u","notes":"   "})") << u"1"_s << u"u"_s << none << none << QStringList();
    QTest::newRow("notes as a number give none")
        << QByteArray(R"({"version":"1","url":"u","notes":5})") << u"1"_s << u"u"_s << none << none << QStringList();
    // Unlike the single text, array elements are not trimmed, and values that are not text are
    // kept as their JSON spelling, null included.
    QTest::newRow("array elements in text form")
        << QByteArray(R"({"version":"1","url":"u","notes":[" a ",1,null,true]})") << u"1"_s << u"u"_s << none << none
        << QStringList { u" a "_s, u"1"_s, u"null"_s, u"true"_s };
    QTest::newRow("publishedAt that is no date")
        << QByteArray(R"({"version":"1","url":"u","publishedAt":"soon"})") << u"1"_s << u"u"_s << none << none
        << QStringList();
}

void TestUpdateManifest::readsManifest()
{
    QFETCH(QByteArray, json);
    const auto manifest = admin::parseUpdateManifest(json);
    // A refused manifest ends the row here and prints its error, before -> reaches for a value
    // that is not there.
    QVERIFY2(manifest.ok(), qPrintable(manifest.error()));
    QFETCH(QString, version);
    QFETCH(QString, url);
    QFETCH(QVariant, sha256);
    QFETCH(QVariant, size);
    QFETCH(QStringList, notes);
    QCOMPARE(manifest->version, version);
    QCOMPARE(manifest->url, url);
    QCOMPARE(manifest->sha256, sha256.isValid() ? std::optional(sha256.toString()) : std::nullopt);
    QCOMPARE(manifest->size, size.isValid() ? std::optional(size.toLongLong()) : std::nullopt);
    QCOMPARE(manifest->notes, notes);
}

void TestUpdateManifest::refusesManifest_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("error"); // empty: any error

    // Absent, null and blank required fields must give exactly this message. Rows with an empty
    // error column leave the wording open, and refusesManifest then asks only that some text is
    // there.
    const QString invalid = u"invalid update manifest"_s;
    QTest::newRow("blank version") << QByteArray(R"({"version":"  ","url":"u"})") << invalid;
    QTest::newRow("missing url") << QByteArray(R"({"version":"1"})") << invalid;
    QTest::newRow("null version") << QByteArray(R"({"version":null,"url":"u"})") << invalid;
    QTest::newRow("version as number") << QByteArray(R"({"version":1.6,"url":"u"})") << QString();
    QTest::newRow("url as array") << QByteArray(R"({"version":"1","url":[]})") << QString();
    QTest::newRow("size as text") << QByteArray(R"({"version":"1","url":"u","size":"12"})") << QString();
    QTest::newRow("sha256 as number") << QByteArray(R"({"version":"1","url":"u","sha256":12})") << QString();
    QTest::newRow("publishedAt as number") << QByteArray(R"({"version":"1","url":"u","publishedAt":1})") << QString();
    QTest::newRow("array document") << QByteArray(R"([{"version":"1","url":"u"}])") << QString();
    QTest::newRow("not JSON") << QByteArray("<html>") << QString();
    // An ordinary literal, since a raw one would not turn \xff into a single byte. 0xFF occurs
    // nowhere in valid UTF-8.
    QTest::newRow("malformed UTF-8") << QByteArray("{\"version\":\"1\xff\",\"url\":\"u\"}") << QString();
    // Valid JSON, but far beyond qint64, which ends near 9.2e18. Converting such a double to an
    // integer is undefined in C++, so it has to be refused rather than cut as 12.7 is cut to 12.
    QTest::newRow("size beyond any file") << QByteArray(R"({"version":"1","url":"u","size":1e300})") << QString();
}

void TestUpdateManifest::refusesManifest()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, error);
    const auto manifest = admin::parseUpdateManifest(json);
    QVERIFY(!manifest.ok());
    QVERIFY(!manifest.error().isEmpty());
    if (!error.isEmpty())
        QCOMPARE(manifest.error(), error);
}

void TestUpdateManifest::comparesVersions_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("sign");
    // Compared as text, "1.10.0" would come before "1.9.9", because '1' sorts below '9'.
    QTest::newRow("pieces are integers, not text") << u"1.10.0"_s << u"1.9.9"_s << 1;
    QTest::newRow("leading v") << u"v1.5.30"_s << u"1.5.29"_s << 1;
    QTest::newRow("capital V, missing pieces are 0") << u"V2"_s << u"1.9"_s << 1;
    QTest::newRow("two pieces") << u"1.6"_s << u"1.5.29"_s << 1;
    QTest::newRow("fourth piece ignored") << u"1.5.29.7"_s << u"1.5.29"_s << 0;
    QTest::newRow("pre-release suffix ignored") << u"1.5.29-beta"_s << u"1.5.29"_s << 0;
    QTest::newRow("build suffix ignored") << u"1.5.29+42"_s << u"1.5.29"_s << 0;
    QTest::newRow("against a fourth piece") << u"1.5.29"_s << u"1.5.29.1"_s << 0;
    QTest::newRow("non-number piece is 0") << u"1.x"_s << u"1.0"_s << 0;
    QTest::newRow("older") << u"1.5.28"_s << u"1.5.29"_s << -1;
    QTest::newRow("anything positive beats 0.0.0") << u"0.0.1"_s << u"0.0.0"_s << 1;
    // 99999999999 does not fit in 32 bits. If a failed conversion counted as 0, this would compare
    // 1.0 with 1.2 and come out as older.
    QTest::newRow("huge piece") << u"1.99999999999"_s << u"1.2"_s << 1;
}

void TestUpdateManifest::comparesVersions()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, sign);
    const int forward = admin::compareVersions(a, b);
    // Reduces the result to -1, 0 or 1, so compareVersions may return any magnitude. The swapped
    // call below must give the opposite sign, and equal versions must not count as newer.
    QCOMPARE((forward > 0) - (forward < 0), sign);
    const int backward = admin::compareVersions(b, a);
    QCOMPARE((backward > 0) - (backward < 0), -sign);
    QCOMPARE(admin::isNewerVersion(a, b), sign > 0);
}

void TestUpdateManifest::installerFileName_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << u"1.6.0"_s << u"kestrava-Setup-1.6.0.exe"_s;
    // The text is ..\..\evil. Only the separators are replaced, one underscore each; the dots may
    // stay, as they cannot climb folders without a separator.
    QTest::newRow("backslash stays inside the folder") << u"..\\..\\evil"_s << u"kestrava-Setup-.._.._evil.exe"_s;
    QTest::newRow("slash and reserved") << u"a/b:c*d?e\"f<g>h|i"_s << u"kestrava-Setup-a_b_c_d_e_f_g_h_i.exe"_s;
    QTest::newRow("control characters") << u"1\n2\t3"_s << u"kestrava-Setup-1_2_3.exe"_s;
}

void TestUpdateManifest::installerFileName()
{
    QFETCH(QString, version);
    QFETCH(QString, name);
    QCOMPARE(admin::installerFileName(version), name);
}

QTEST_GUILESS_MAIN(TestUpdateManifest)
#include "tst_update_manifest.moc"
