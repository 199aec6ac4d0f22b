/*
 * Types into the date and two-digit fields with simulated keys, then checks the text left in the
 * line edit, the error text and the signals caught by a QSignalSpy. Other tests open the date
 * field's QCalendarWidget and read its range, colours, header cells and position. Where a slot has
 * a partner ending in _data, QTest runs it once per table row and QFETCH reads that row's columns
 * by name. Each date field works from the clock of a fixture declared before it, so the fixture is
 * destroyed after the field.
 */
#include "automation/ui/schedule_fields.h"
#include "tests/automation/schedule_ui_fixture.h"
#include "widgets/icons.h"
#include "widgets/theme_roles.h"

#include <QCalendarWidget>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QStyleOptionFrame>
#include <QTableView>
#include <QToolButton>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using automation::ScheduleDateField;
using automation::TwoDigitField;

namespace {

// The field shown with its calendar open in `locale`; the calendar's table of days, or null
// when it did not show.
QTableView *openCalendar(ScheduleDateField &field, const QString &locale)
{
    // The locale goes to the calendar itself, not to the field, and before it opens, so the header
    // names and colours read later belong to that language.
    field.calendar()->setLocale(QLocale(locale));
    field.show();
    if (!QTest::qWaitForWindowExposed(&field))
        return nullptr;
    field.toggleCalendar();
    // This object name is internal to QCalendarWidget and not part of its public interface. If Qt
    // renamed the view, the lookup would give null and the callers' QVERIFY would fail.
    auto *days = field.calendar()->findChild<QTableView *>(u"qt_calendar_calendarview"_s);
    // Toggling does not guarantee that the view is on screen at once, so visibility is polled;
    // column widths are only worth reading once it shows.
    if (!days || !QTest::qWaitFor([days] { return days->isVisible(); }))
        return nullptr;
    return days;
}

} // namespace

class TestScheduleFields : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void typedDate_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QDate>("reported"); // invalid: nothing reported
        QTest::addColumn<QString>("error");

        // The fixture's today is 01/03/2026.
        QTest::newRow("complete future date") << u"31122030"_s << u"31/12/2030"_s << QDate(2030, 12, 31) << QString();
        // Four digits fill day and month only. An unfinished date is neither reported nor called
        // an error.
        QTest::newRow("incomplete") << u"3112"_s << u"31/12"_s << QDate() << QString();
        // All eight digits are there but February has no 31st: the text stays as typed instead of
        // rolling over into March, and nothing is reported.
        QTest::newRow("no such day") << u"31022030"_s << u"31/02/2030"_s << QDate() << QString();
        // One day before the fixture's today, since 2026 has no 29 February. This is the only row
        // that expects an error text.
        QTest::newRow("yesterday") << u"28022026"_s << u"28/02/2026"_s << QDate() << u"Date cannot be in the past"_s;
        // The lower limit is inclusive: today itself is accepted and reported.
        QTest::newRow("today") << u"01032026"_s << u"01/03/2026"_s << QDate(2026, 3, 1) << QString();
        // The typed slash is dropped along with the letters, leaving 31122030; the separators
        // shown are the field's own.
        QTest::newRow("letters dropped") << u"3a1/12x2030"_s << u"31/12/2030"_s << QDate(2030, 12, 31) << QString();
    }
    void typedDate()
    {
        QFETCH(QString, keys);
        QFETCH(QString, shown);
        QFETCH(QDate, reported);
        QFETCH(QString, error);

        testing::ScheduleUiFixture f;
        // A null QTime beside a valid date makes QDateTime use midnight. The starting date differs
        // from every date in the table, so a reported value cannot be the old one.
        const QDateTime previous(QDate(2027, 5, 5), QTime());
        ScheduleDateField field(*f.clock, previous);
        // The spy listens before the text is cleared, so a report caused by the clearing would
        // also be counted and fail the row.
        QSignalSpy changes(&field, &ScheduleDateField::dateChanged);
        field.textField()->clear();
        QTest::keyClicks(field.textField(), keys);

        QCOMPARE(field.textField()->text(), shown);
        QCOMPARE(field.errorText(), error);
        if (reported.isValid()) {
            // Eight digits typed, one report: the partial texts on the way, such as 31/12/203,
            // must stay silent.
            QCOMPARE(changes.size(), 1);
            QCOMPARE(changes.last().at(0).toDateTime(), QDateTime(reported, QTime(0, 0)));
        } else {
            QVERIFY(changes.isEmpty());
        }
    }

    void ownerErrorAndHandedInValue()
    {
        testing::ScheduleUiFixture f;
        ScheduleDateField field(*f.clock, std::nullopt);
        QVERIFY(field.errorText().isEmpty());
        // An empty field starts without an error; the message about the missing date appears only
        // once the owner asks for errors to be shown.
        field.setShowError(true);
        QCOMPARE(field.errorText(), u"Please enter a date"_s);

        // A date handed in while the operator is elsewhere replaces the text.
        field.setValue(QDateTime(QDate(2028, 1, 2), QTime()));
        QCOMPARE(field.textField()->text(), u"02/01/2028"_s);
    }

    void writtenAsTheLanguageWritesDates_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("shown"); // 02/01/2028 handed in
        QTest::addColumn<QString>("typed"); // 31/12/2030, typed in Latin digits
        QTest::newRow("English") << u"en"_s << u"02/01/2028"_s << u"31/12/2030"_s;
        QTest::newRow("German") << u"de"_s << u"02.01.2028"_s << u"31.12.2030"_s;
        QTest::newRow("Japanese") << u"ja"_s << u"2028/01/02"_s << u"2030/12/31"_s;
        // The digits are Arabic-Indic, and a right-to-left mark (U+200F) stands before each slash.
        // The marks are part of the compared text, so leaving one out fails the row although both
        // strings may look alike.
        QTest::newRow("Arabic") << u"ar"_s << u"٠٢\u200f/٠١\u200f/٢٠٢٨"_s << u"٣١\u200f/١٢\u200f/٢٠٣٠"_s;
    }
    // The field writes the date as the calendar beside it does: in the language's order, marks
    // and digits; what is typed takes that shape.
    void writtenAsTheLanguageWritesDates()
    {
        QFETCH(QString, locale);
        QFETCH(QString, shown);
        QFETCH(QString, typed);
        testing::ScheduleUiFixture f;
        ScheduleDateField field(*f.clock, QDateTime(QDate(2028, 1, 2), QTime()));
        // The field already holds a date when its locale changes, so the text has to be rewritten
        // and not just used for later input.
        field.setLocale(QLocale(locale));
        QCOMPARE(field.textField()->text(), shown);
        // Created after the locale change, so that only what the typing reports is counted.
        QSignalSpy changes(&field, &ScheduleDateField::dateChanged);
        field.textField()->clear();
        const QDate day(2030, 12, 31);
        // The pattern is used only for the order of the parts. The expected text comes from the
        // table, so a wrong separator or digit in the pattern still fails.
        const core::DateFieldPattern pattern = core::DateFieldPattern::of(QLocale(locale));
        QString digits;
        // Keeping only the digits of the default pattern's text gives 31122030: day at 0, month at
        // 2, year at 4, which the slices below rely on.
        for (const QChar c : core::DateFieldPattern().format(day)) {
            if (c.isDigit())
                digits += c;
        }
        // The digits in the language's order.
        QString ordered;
        // For Japanese the order is year, month, day, so the slices join to 2030, 12, 31 and the
        // keys typed are 20301231. Any part that is neither day nor month is taken as the year.
        for (const auto part : pattern.order())
            ordered += part == core::DateFieldPattern::Part::day ? digits.mid(0, 2)
                : part == core::DateFieldPattern::Part::month    ? digits.mid(2, 2)
                                                                  : digits.mid(4, 4);
        QTest::keyClicks(field.textField(), ordered);
        QCOMPARE(field.textField()->text(), typed);
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.last().at(0).toDateTime(), QDateTime(day, QTime(0, 0)));
    }

    void calendarRangeAndPick()
    {
        testing::ScheduleUiFixture f;
        // A stored date may lie before the permitted range; the field must still open its calendar
        // with such a value.
        ScheduleDateField field(*f.clock, QDateTime(QDate(2020, 1, 1), QTime()));
        field.show();
        QVERIFY(QTest::qWaitForWindowExposed(&field));
        QSignalSpy changes(&field, &ScheduleDateField::dateChanged);

        field.toggleCalendar();
        QVERIFY(field.isCalendarOpen());
        QCOMPARE(field.calendar()->minimumDate(), QDate(2026, 3, 1));
        // The range spans 1825 days, five times 365. As 29 February 2028 falls within it, the last
        // day is 28 February 2031, not 1 March.
        QCOMPARE(field.calendar()->maximumDate(), QDate(2026, 3, 1).addDays(1825));
        // A value before today opens on today.
        QCOMPARE(field.calendar()->selectedDate(), QDate(2026, 3, 1));
        // Days that cannot be picked look so.
        const QColor unavailable = field.calendar()->palette().color(QPalette::Disabled, QPalette::Text);
        // The first and last dates here sit one day outside each end of the range; day 1826 is 1
        // March 2031.
        for (const QDate &day : { QDate(2026, 2, 28), QDate(2026, 2, 1), QDate(2026, 3, 1).addDays(1826) })
            QCOMPARE(field.calendar()->dateTextFormat(day).foreground().color(), unavailable);
        // Both ends can be picked. A format without a foreground brush leaves the calendar's
        // normal colour in place.
        for (const QDate &day : { QDate(2026, 3, 1), QDate(2026, 3, 1).addDays(1825) })
            QCOMPARE(field.calendar()->dateTextFormat(day).foreground().style(), Qt::NoBrush);

        // Emitting the calendar's signal stands in for a mouse click on a day. The checks follow
        // without a wait, so the field must close, rewrite its text and report before the emit
        // returns.
        Q_EMIT field.calendar()->clicked(QDate(2026, 4, 9));
        QVERIFY(!field.isCalendarOpen());
        QCOMPARE(field.textField()->text(), u"09/04/2026"_s);
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.last().at(0).toDateTime(), QDateTime(QDate(2026, 4, 9), QTime()));

        // Opening and closing once more shows that a pick leaves the toggle in step with the
        // calendar's real state.
        field.toggleCalendar();
        field.toggleCalendar();
        QVERIFY(!field.isCalendarOpen());
    }

    void calendarButtonKeepsClearOfTheText_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("left to right") << Qt::LeftToRight;
        QTest::newRow("right to left") << Qt::RightToLeft;
    }
    // The button at the field's end covers neither the hint nor a typed date, in either direction.
    void calendarButtonKeepsClearOfTheText()
    {
        QFETCH(Qt::LayoutDirection, direction);
        testing::ScheduleUiFixture f;
        QWidget window;
        auto *field = new ScheduleDateField(*f.clock, std::nullopt, &window);
        // The direction is set on the window, so the field has to pick it up by inheritance, as it
        // would in a mirrored application.
        window.setLayoutDirection(direction);
        field->resize(200, field->sizeHint().height());
        window.resize(220, 80);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QLineEdit *text = field->textField();
        QStyleOptionFrame option;
        // initFrom fills in only what all widgets share, such as rectangle, direction and state.
        // The frame width must be added by hand, or the contents rectangle would ignore the frame.
        option.initFrom(text);
        option.lineWidth = text->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, text);
        const QMargins margins = text->textMargins();
        // Inside the frame and the text margins, less the line edit's own 2 px on each side.
        const QRect textArea = text->style()
                                   ->subElementRect(QStyle::SE_LineEditContents, &option, text)
                                   .adjusted(margins.left() + 2, 0, -margins.right() - 2, 0);
        // geometry() is relative to the button's parent while the text area is in the line edit's
        // coordinates; comparing the two needs a common origin.
        const QRect button = field->calendarButton()->geometry();
        QVERIFY2(!textArea.intersects(button),
            qPrintable(u"text %1..%2, button %3..%4"_s.arg(textArea.left())
                           .arg(textArea.right())
                           .arg(button.left())
                           .arg(button.right())));
        // Not overlapping is not enough: a text area squeezed to almost nothing would pass that
        // check, so it must also have room for the whole hint.
        QVERIFY(textArea.width() >= text->fontMetrics().horizontalAdvance(u"DD/MM/YYYY"_s));
        // The button is at the end of the field: its right edge left to right, its left edge
        // right to left.
        QCOMPARE(button.center().x() > text->width() / 2, direction == Qt::LeftToRight);

        // The calendar's own icon, not a clock, in the grey of a closed calendar.
        const auto icon = [](const QString &name) {
            return widgets::tintedIcon(name, widgets::withOpacity(QColor(Qt::gray), 0.5), ScheduleDateField::iconSize)
                .pixmap(ScheduleDateField::iconSize)
                .toImage();
        };
        const QImage shown = field->calendarButton()->icon().pixmap(ScheduleDateField::iconSize).toImage();
        QCOMPARE(shown, icon(u"calendar"_s));
        // Guards the match above: if both names drew the same blank picture, that comparison would
        // prove nothing.
        QVERIFY(shown != icon(u"schedule"_s));
    }

    void dayNamesShowWhole_data()
    {
        QTest::addColumn<QString>("locale");
        for (const char *locale : { "en", "de", "fr", "ru", "ar", "ja", "ko", "zh_TW" })
            QTest::newRow(locale) << QString::fromLatin1(locale);
    }
    // The names over the day columns are read whole in every language.
    void dayNamesShowWhole()
    {
        QFETCH(QString, locale);
        testing::ScheduleUiFixture f;
        ScheduleDateField field(*f.clock, std::nullopt);
        QTableView *days = openCalendar(field, locale);
        QVERIFY(days);
        const QFontMetrics metrics(days->font());
        for (int column = 0; column < 7; ++column) {
            const QString name = days->model()->data(days->model()->index(0, column)).toString();
            // An empty name has no width and would slip through the width check below.
            QVERIFY(!name.isEmpty());
            // Less a pixel on each side that the view keeps for the cell's frame.
            QVERIFY2(metrics.horizontalAdvance(name) <= days->columnWidth(column) - 2,
                qPrintable(u"%1: %2 px in %3 px"_s.arg(name)
                               .arg(metrics.horizontalAdvance(name))
                               .arg(days->columnWidth(column))));
        }
        field.toggleCalendar();
    }

    void weekendFollowsTheLanguage_data()
    {
        QTest::addColumn<QString>("locale");
        // Days are listed in ascending Qt numbers, Monday 1 to Sunday 7, because the days found
        // are sorted before comparing; the Arabic row is 5, 6.
        QTest::addColumn<QList<int>>("daysOff");
        QTest::newRow("en") << u"en"_s << QList<int> { Qt::Saturday, Qt::Sunday };
        QTest::newRow("de") << u"de"_s << QList<int> { Qt::Saturday, Qt::Sunday };
        QTest::newRow("ar") << u"ar"_s << QList<int> { Qt::Friday, Qt::Saturday };
    }
    // The days shown in red are the language's days off, header and dates alike.
    void weekendFollowsTheLanguage()
    {
        QFETCH(QString, locale);
        QFETCH(QList<int>, daysOff);
        testing::ScheduleUiFixture f;
        ScheduleDateField field(*f.clock, std::nullopt);
        QTableView *days = openCalendar(field, locale);
        QVERIFY(days);
        // The header row names each column's day; its colour is that day's.
        QList<int> red;
        for (int column = 0; column < 7; ++column) {
            const QString name = days->model()->data(days->model()->index(0, column)).toString();
            const QVariant colour = days->model()->data(days->model()->index(0, column), Qt::ForegroundRole);
            // A cell without a brush converts to a default QBrush, whose colour is black, so it is
            // skipped like any other day that is not red.
            if (colour.value<QBrush>().color() != QColor(Qt::red))
                continue;
            // The column index cannot stand for the day, as the first day of the week varies by
            // language. The name is looked up instead, in short and narrow form.
            for (int day = Qt::Monday; day <= Qt::Sunday; ++day) {
                if (field.calendar()->locale().dayName(day, QLocale::ShortFormat) == name
                    || field.calendar()->locale().dayName(day, QLocale::NarrowFormat) == name)
                    red << day;
            }
        }
        // Columns follow the week's first day: a week starting on Sunday yields 7, then 6, which
        // sorts to 6, 7.
        std::sort(red.begin(), red.end());
        QCOMPARE(red, daysOff);
        field.toggleCalendar();
    }

    void calendarOpensAboveNearTheBottom()
    {
        testing::ScheduleUiFixture f;
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        for (const bool nearBottom : { false, true }) {
            ScheduleDateField field(*f.clock, std::nullopt);
            field.resize(260, field.sizeHint().height());
            // Offsets are taken from the screen's own edges, since a primary screen need not start
            // at 0,0. The low position leaves under 300 px beneath the field, the high one only 10
            // px above it.
            field.move(screen.left() + 10, nearBottom ? screen.bottom() - 300 : screen.top() + 10);
            field.show();
            QVERIFY(QTest::qWaitForWindowExposed(&field));
            field.toggleCalendar();
            QCOMPARE(field.calendarOpensAbove(), nearBottom);
            field.toggleCalendar();
        }
    }

    void twoDigitCommit_data()
    {
        QTest::addColumn<int>("maximum");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("reported");

        QTest::newRow("hour 7") << 23 << u"7"_s << u"07"_s << 7;
        QTest::newRow("hour 99 clamps") << 23 << u"99"_s << u"23"_s << 23;
        // An empty text commits as 0 and is reported; the earlier value does not come back.
        QTest::newRow("empty hour") << 23 << QString() << u"00"_s << 0;
        QTest::newRow("minute 60 clamps") << 59 << u"60"_s << u"59"_s << 59;
        QTest::newRow("letters refused") << 59 << u"x4"_s << u"04"_s << 4;
    }
    void twoDigitCommit()
    {
        QFETCH(int, maximum);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(int, reported);

        // The starting 12 is not the result of any row, so each commit is a real change of value.
        TwoDigitField field(12, maximum, u"HH"_s);
        QSignalSpy changes(&field, &TwoDigitField::valueChanged);
        field.textField()->clear();
        QTest::keyClicks(field.textField(), typed);
        QTest::keyClick(field.textField(), Qt::Key_Return);
        QCOMPARE(field.textField()->text(), shown);
        // Return makes a QLineEdit emit both returnPressed and editingFinished, yet the field may
        // report only once, and not for each key.
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.last().at(0).toInt(), reported);
    }

    void twoDigitCommitsOnFocusLoss()
    {
        QWidget window;
        auto *field = new TwoDigitField(8, 59, u"MM"_s, &window);
        auto *other = new QLineEdit(&window);
        other->move(0, 40);
        window.show();
        // Only an active window gives its children keyboard focus. Without this wait, moving the
        // focus to the other edit might send no focus-out event and nothing would be committed.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QSignalSpy changes(field, &TwoDigitField::valueChanged);
        field->textField()->setFocus();
        field->textField()->clear();
        QTest::keyClicks(field->textField(), u"5"_s);
        other->setFocus();
        QTRY_COMPARE(changes.size(), 1);
        QCOMPARE(changes.last().at(0).toInt(), 5);
        QCOMPARE(field->textField()->text(), u"05"_s);
    }
};

// Widgets need the QApplication that QTEST_MAIN creates. The moc output is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestScheduleFields)
#include "tst_ui_schedule_fields.moc"
