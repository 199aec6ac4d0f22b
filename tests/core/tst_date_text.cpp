/*
 * Checks how dates are shaped while they are typed and read back afterwards. DateTextFormatter and
 * parseDayMonthYear handle day, month and year with slashes; DateFieldPattern does both jobs in
 * the order, separators and digits of a locale. Shaping takes the digits out of the text, keeps at
 * most eight and puts the separators back, so it can run again on its own result after every
 * keystroke. It does not judge the date: parsing does that, and refuses days that do not exist and
 * years before 2000.
 */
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
    void languagePattern_data();
    void languagePattern();
};

void TestDateText::typingShowsSlashes()
{
    // A slash appears together with the digit after it, not before: the second digit gives "12"
    // and the third gives "12/0".
    const QStringList expected { u"1"_s, u"12"_s, u"12/0"_s, u"12/03"_s, u"12/03/2"_s, u"12/03/20"_s, u"12/03/202"_s,
        u"12/03/2026"_s };
    TextFieldValue value;
    const QString typed = u"12032026"_s;
    for (qsizetype i = 0; i < typed.size(); ++i) {
        // Each round adds one character to the text shaped in the round before, as a field does,
        // so the formatter meets its own slashes again. The second number is the caret, just after
        // the new character.
        value = DateTextFormatter::formatEditUpdate(value, { value.text + typed[i], value.text.size() + 1 });
        QCOMPARE(value.text, expected[i]);
    }
}

void TestDateText::formats_data()
{
    QTest::addColumn<QString>("edited");
    QTest::addColumn<QString>("shown");
    QTest::newRow("pasted with dots") << u"12.03.2026"_s << u"12/03/2026"_s;
    // The first eight digits count and the final 99 is dropped.
    QTest::newRow("ten digits") << u"1203202699"_s << u"12/03/2026"_s;
    // Deleting the 0 of "12/0" leaves "12/". The slash has to go as well, or the next backspace
    // would remove only the slash and shaping could never get back past it.
    QTest::newRow("char after slash deleted") << u"12/"_s << u"12"_s;
    QTest::newRow("letters") << u"ab"_s << u""_s;
    // This formatter takes the digits 0 to 9 alone. The locale's own digits are a matter for
    // DateFieldPattern.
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
    // The x is dropped and the digits 1203 are shaped anew. Both carets going in are 2, but the
    // result has 5, the length of "12/03".
    const TextFieldValue result = DateTextFormatter::formatEditUpdate({ u"12/03"_s, 2 }, { u"1x2/03"_s, 2 });
    QCOMPARE(result, (TextFieldValue { u"12/03"_s, 5 }));
}

void TestDateText::parses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date"); // invalid = none
    QTest::newRow("full") << u"12/03/2026"_s << QDate(2026, 3, 12);
    // Reading is looser than shaping: the month may lack its leading zero.
    QTest::newRow("one-digit month") << u"12/3/2026"_s << QDate(2026, 3, 12);
    QTest::newRow("leap day") << u"29/02/2028"_s << QDate(2028, 2, 29);
    QTest::newRow("leap century") << u"29/02/2000"_s << QDate(2000, 2, 29);
    // 2100 divides by 100 but not by 400, so it has no 29 February, while 2000 has one.
    QTest::newRow("no leap century") << u"29/02/2100"_s << QDate();
    QTest::newRow("30 April only") << u"31/04/2026"_s << QDate();
    QTest::newRow("no leap year") << u"29/02/2027"_s << QDate();
    // A real date, refused for its year alone.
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
    // The presence is compared first, so that a missing date is never read, and a date that is
    // present but invalid fails as well.
    QCOMPARE(parsed.has_value(), date.isValid());
    if (parsed)
        QCOMPARE(*parsed, date);
}

// The day and month are both 12 or less, so a pattern that swaps them still yields a valid date,
// 12 May, and the comparison catches it.
void TestDateText::languagePattern_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("written"); // 05/12/2026 as the language writes it
    QTest::addColumn<QString>("typed"); // digits as the operator types them
    QTest::addColumn<QString>("shown"); // after the first five of them
    QTest::addColumn<QString>("hint"); // from the letters D, M, Y
    QTest::addColumn<QDate>("parsed"); // of all the digits typed
    QTest::newRow("no numeric short format") << u"C"_s << u"05/12/2026"_s << u"05122026"_s << u"05/12/2"_s
                                             << u"D/M/Y"_s << QDate(2026, 12, 5);
    QTest::newRow("German") << u"de"_s << u"05.12.2026"_s << u"05122026"_s << u"05.12.2"_s << u"D.M.Y"_s
                            << QDate(2026, 12, 5);
    QTest::newRow("French") << u"fr"_s << u"05/12/2026"_s << u"05122026"_s << u"05/12/2"_s << u"D/M/Y"_s
                            << QDate(2026, 12, 5);
    QTest::newRow("Russian") << u"ru"_s << u"05.12.2026"_s << u"05122026"_s << u"05.12.2"_s << u"D.M.Y"_s
                             << QDate(2026, 12, 5);
    // Day first in English wherever the venue is: the language does not tell British from American.
    QTest::newRow("English in the US") << u"en_US"_s << u"05/12/2026"_s << u"05122026"_s << u"05/12/2"_s
                                       << u"D/M/Y"_s << QDate(2026, 12, 5);
    // With the year in front the first group takes four digits, so five typed digits reach into
    // the month: 20261 becomes 2026/1.
    QTest::newRow("Japanese") << u"ja"_s << u"2026/12/05"_s << u"20261205"_s << u"2026/1"_s << u"Y/M/D"_s
                              << QDate(2026, 12, 5);
    // The separator here is two characters, a dot and a space.
    QTest::newRow("Korean") << u"ko"_s << u"2026. 12. 05"_s << u"20261205"_s << u"2026. 1"_s << u"Y. M. D"_s
                            << QDate(2026, 12, 5);
    QTest::newRow("Chinese") << u"zh_CN"_s << u"2026/12/05"_s << u"20261205"_s << u"2026/1"_s << u"Y/M/D"_s
                             << QDate(2026, 12, 5);
    // Arabic-Indic digits, the right-to-left mark before each slash, as Qt's calendar writes it.
    QTest::newRow("Arabic") << u"ar"_s << u"٠٥\u200f/١٢\u200f/٢٠٢٦"_s << u"05122026"_s << u"٠٥\u200f/١٢\u200f/٢"_s
                            << u"D\u200f/M\u200f/Y"_s << QDate(2026, 12, 5);
    // Either kind of digit may be typed; the shown text uses the language's own in both cases.
    QTest::newRow("Arabic typed in its own digits")
        << u"ar"_s << u"٠٥\u200f/١٢\u200f/٢٠٢٦"_s << u"٠٥١٢٢٠٢٦"_s << u"٠٥\u200f/١٢\u200f/٢"_s << u"D\u200f/M\u200f/Y"_s
        << QDate(2026, 12, 5);
    // Shaping lets 31 February through, and only parsing turns it down.
    QTest::newRow("no such day") << u"de"_s << u"05.12.2026"_s << u"31022030"_s << u"31.02.2"_s << u"D.M.Y"_s << QDate();
    QTest::newRow("before 2000") << u"ja"_s << u"2026/12/05"_s << u"19991231"_s << u"1999/1"_s << u"Y/M/D"_s
                                 << QDate();
}

// A date field writes, reads and shapes the typing as the language's short date does, in its
// own digits; every language of the program has a numeric short format.
void TestDateText::languagePattern()
{
    QFETCH(QString, locale);
    QFETCH(QString, written);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, hint);
    QFETCH(QDate, parsed);
    const DateFieldPattern pattern = DateFieldPattern::of(locale == u"C"_s ? QLocale::c() : QLocale(locale));
    QCOMPARE(pattern.format(QDate(2026, 12, 5)), written);
    QCOMPARE(pattern.parse(written).value_or(QDate()), QDate(2026, 12, 5));
    // Each digit is one QChar, the Arabic-Indic ones too, so left(5) takes five digits.
    QCOMPARE(pattern.formatTyped(typed.left(5)), shown);
    QCOMPARE(pattern.hint(u"D"_s, u"M"_s, u"Y"_s), hint);
    // The two extra digits come after the eighth and must vanish. If they stayed, the year would
    // be wrong and the parsed date below would not match.
    const QString full = pattern.formatTyped(typed + u"99"_s);
    // The text now holds separators, direction marks and perhaps native digits, and shaping has to
    // read through all of them.
    QCOMPARE(pattern.formatTyped(full), full); // a shaped text stays as it is
    QCOMPARE(pattern.parse(full).value_or(QDate()), parsed);
}

QTEST_GUILESS_MAIN(TestDateText)
#include "tst_date_text.moc"
