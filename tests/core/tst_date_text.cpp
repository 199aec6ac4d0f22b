#include "core/date_text.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace core;

class TestDateText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void typingShowsSlashes();
    void formats_data();
    void formats();
    void caretGoesToTheEnd();
    void parses_data();
    void parses();
};

void TestDateText::typingShowsSlashes()
{
    const QStringList expected { u"1"_s, u"12"_s, u"12/0"_s, u"12/03"_s, u"12/03/2"_s, u"12/03/20"_s, u"12/03/202"_s,
        u"12/03/2026"_s };
    TextFieldValue value;
    const QString typed = u"12032026"_s;
    for (qsizetype i = 0; i < typed.size(); ++i) {
        value = DateTextFormatter::formatEditUpdate(value, { value.text + typed[i], value.text.size() + 1 });
        QCOMPARE(value.text, expected[i]);
    }
}

void TestDateText::formats_data()
{
    QTest::addColumn<QString>("edited");
    QTest::addColumn<QString>("shown");
    QTest::newRow("pasted with dots") << u"12.03.2026"_s << u"12/03/2026"_s;
    QTest::newRow("ten digits") << u"1203202699"_s << u"12/03/2026"_s;
    QTest::newRow("char after slash deleted") << u"12/"_s << u"12"_s;
    QTest::newRow("letters") << u"ab"_s << u""_s;
    QTest::newRow("non-Latin digits") << u"١٢"_s << u""_s;
}

void TestDateText::formats()
{
    QFETCH(QString, edited);
    QFETCH(QString, shown);
    QCOMPARE(DateTextFormatter::format(edited), shown);
}

void TestDateText::caretGoesToTheEnd()
{
    const TextFieldValue result = DateTextFormatter::formatEditUpdate({ u"12/03"_s, 2 }, { u"1x2/03"_s, 2 });
    QCOMPARE(result, (TextFieldValue { u"12/03"_s, 5 }));
}

void TestDateText::parses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date"); // invalid = none
    QTest::newRow("full") << u"12/03/2026"_s << QDate(2026, 3, 12);
    QTest::newRow("one-digit month") << u"12/3/2026"_s << QDate(2026, 3, 12);
    QTest::newRow("leap day") << u"29/02/2028"_s << QDate(2028, 2, 29);
    QTest::newRow("leap century") << u"29/02/2000"_s << QDate(2000, 2, 29);
    QTest::newRow("no leap century") << u"29/02/2100"_s << QDate();
    QTest::newRow("30 April only") << u"31/04/2026"_s << QDate();
    QTest::newRow("no leap year") << u"29/02/2027"_s << QDate();
    QTest::newRow("before 2000") << u"01/01/1999"_s << QDate();
    QTest::newRow("month 13") << u"1/13/2026"_s << QDate();
    QTest::newRow("day 0") << u"0/1/2026"_s << QDate();
    QTest::newRow("day 32") << u"32/01/2026"_s << QDate();
    QTest::newRow("two parts") << u"12/03"_s << QDate();
    QTest::newRow("four parts") << u"12/03/2026/1"_s << QDate();
    QTest::newRow("letters") << u"aa/03/2026"_s << QDate();
    QTest::newRow("empty") << u""_s << QDate();
}

void TestDateText::parses()
{
    QFETCH(QString, text);
    QFETCH(QDate, date);
    const std::optional<QDate> parsed = parseDayMonthYear(text);
    QCOMPARE(parsed.has_value(), date.isValid());
    if (parsed)
        QCOMPARE(*parsed, date);
}

QTEST_GUILESS_MAIN(TestDateText)
#include "tst_date_text.moc"
