/*
 * Implements the date and two-digit number fields the schedule editor is built from. In the date
 * field, typed text arrives in onEdited and a calendar choice in pick. Both store the day in
 * m_value before emitting dateChanged, so an owner that hands the same value back through setValue
 * changes nothing. The icon colour, error line and red border are derived in refreshLook from the
 * current state, which is why the methods that alter that state call it afterwards. In both fields
 * setValue leaves the text alone while the operator has the focus in it.
 */
#include "automation/ui/schedule_fields.h"

#include "automation/ui/dialog_parts.h"
#include "core/clock.h"
#include "core/date_text.h"
#include "l10n/app_localizations.h"
#include "widgets/dialog_kit.h"
#include "widgets/icons.h"
#include "widgets/theme_roles.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace automation {

namespace {
constexpr int buttonInset = 4; // between the calendar button and the field's end
constexpr int popupMargin = 6; // around the calendar in its pop-up
constexpr int dayNameRoom = 6; // beside a day name in its column

// Pads with a zero on the left: 7 becomes "07", while 12 stays "12".
QString twoDigits(int n)
{
    return u"%1"_s.arg(n, 2, 10, QLatin1Char('0'));
}
} // namespace

// Uses a default-constructed pattern rather than a locale's, so 5 March 2030 gives 05/03/2030
// whatever shape the date field itself is using.
QString formatDayMonthYear(const QDate &date)
{
    return core::DateFieldPattern().format(date);
}

// The clock is held by reference and must outlive the field. The pop-up is a child object for
// ownership but a window of its own on screen, so the dialog's edges do not clip it.
ScheduleDateField::ScheduleDateField(const core::Clock &clock, std::optional<QDateTime> value, QWidget *parent)
    : QWidget(parent)
    , m_clock(clock)
    , m_value(std::move(value))
    , m_text(new QLineEdit(this))
    , m_button(new QToolButton(m_text))
    , m_error(new QLabel(this))
    , m_popup(new QFrame(this, Qt::Popup))
    , m_calendar(new QCalendarWidget(m_popup))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // The text is still empty here, so applyPattern does not return early and writes the initial
    // value, if there is one.
    applyPattern();
    placeButtonRoom();
    column->addWidget(m_text);
    m_error->setTextFormat(Qt::PlainText);
    column->addWidget(m_error);

    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setAutoRaise(true);
    m_button->setIconSize({ iconSize, iconSize });
    // A layout set on the line edit itself keeps the button inside the field; the stretch pushes
    // it to the end, and the layout mirrors itself right to left.
    auto *inside = new QHBoxLayout(m_text);
    inside->setContentsMargins(0, 0, buttonInset, 0);
    inside->addStretch();
    inside->addWidget(m_button);

    m_popup->setFrameShape(QFrame::StyledPanel);
    m_popup->setFixedWidth(calendarWidth);
    auto *popupColumn = new QVBoxLayout(m_popup);
    popupColumn->setContentsMargins(popupMargin, popupMargin, popupMargin, popupMargin);
    popupColumn->addWidget(m_calendar);
    // Without the week-number column the calendar has seven equal columns, which the width sum in
    // fitDayNames relies on.
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);

    // textEdited fires for the operator's typing but not for setText, so the texts written by
    // onEdited, pick and setValue do not come back in here.
    connect(m_text, &QLineEdit::textEdited, this, &ScheduleDateField::onEdited);
    connect(m_button, &QToolButton::clicked, this, &ScheduleDateField::toggleCalendar);
    connect(m_calendar, &QCalendarWidget::clicked, this, &ScheduleDateField::pick);
    // activated covers Enter on a day chosen with the keyboard.
    connect(m_calendar, &QCalendarWidget::activated, this, &ScheduleDateField::pick);
    m_popup->installEventFilter(this);
    refreshLook();
}

QDate ScheduleDateField::today() const
{
    // Read from the clock on each call, so a field left open past midnight moves on to the new
    // day.
    return m_clock.now().date();
}

bool ScheduleDateField::isCalendarOpen() const
{
    return m_popup->isVisible();
}

QString ScheduleDateField::errorText() const
{
    return m_error->text();
}

void ScheduleDateField::setValue(const std::optional<QDateTime> &value)
{
    if (value == m_value)
        return;
    m_value = value;
    // The stored value changes even when the text is left alone. The field's own error describes
    // the typed text, so it goes only when that text is replaced.
    if (!m_text->hasFocus() && value) {
        m_text->setText(m_pattern.format(value->date()));
        m_ownError.reset();
    }
    refreshLook();
}

void ScheduleDateField::setShowError(bool show)
{
    m_showError = show;
    refreshLook();
}

void ScheduleDateField::onEdited(const QString &text)
{
    const QString formatted = m_pattern.formatTyped(text);
    if (formatted != text)
        m_text->setText(formatted); // setText leaves the caret at the end
    const std::optional<QDate> date = m_pattern.parse(formatted);
    // An unfinished date is not an error yet: the message is cleared, m_value stays as it was and
    // nothing is emitted.
    if (!date) {
        m_ownError.reset();
    } else if (*date < today()) {
        m_ownError = l10n::AppLocalizations::of(this).dateCannotPast();
    } else {
        m_ownError.reset();
        // startOfDay gives the first valid moment of the day, which also works where a clock
        // change skips midnight.
        m_value = date->startOfDay();
        Q_EMIT dateChanged(*m_value);
    }
    refreshLook();
}

void ScheduleDateField::toggleCalendar()
{
    if (m_popup->isVisible()) {
        m_popup->hide();
        refreshLook();
        return;
    }
    const QDate first = today();
    const QDate last = m_clock.now().addDays(lastDayOffset).date();
    // The range is set at each opening because it starts from today; the selection below must come
    // after it, as the calendar keeps the selected date within its range.
    m_calendar->setDateRange(first, last);
    greyOutOfRange(first, last);
    fitDayNames();
    markWeekend();
    // A stored day that has already passed opens the calendar on today, and no value at all does
    // the same.
    const QDate shown = m_value ? std::clamp(m_value->date(), first, last) : first;
    m_calendar->setSelectedDate(shown);
    m_calendar->setCurrentPage(shown.year(), shown.month());

    const QPoint bottomLeft = m_text->mapToGlobal(QPoint(0, m_text->height()));
    QScreen *screen = m_text->screen() ? m_text->screen() : QGuiApplication::primaryScreen();
    // QRect::bottom() is one less than the edge, hence the + 1. With a screen ending at 1080 and
    // the field at 800, 280 is under 340 and the calendar opens above; at 740 it opens below. With
    // no screen the difference is exactly the room needed, so it opens below.
    const int screenBottom = screen ? screen->geometry().bottom() + 1 : bottomLeft.y() + roomNeededBelow;
    m_showAbove = screenBottom - bottomLeft.y() < roomNeededBelow;
    // The height must be settled before it is used to place the pop-up 4 pixels above the field.
    m_popup->adjustSize();
    const QPoint at = m_showAbove ? m_text->mapToGlobal(QPoint(0, -4 - m_popup->height())) : bottomLeft + QPoint(0, 4);
    m_popup->move(at);
    m_popup->show();
    refreshLook();
}

void ScheduleDateField::greyOutOfRange(const QDate &first, const QDate &last)
{
    // The calendar ignores a press on a day outside its range but draws it like any other; the
    // pages around the range show at most six weeks beyond either end.
    constexpr int shownBeyond = 6 * 7;
    // A null date clears every date format, so days greyed at an earlier opening do not stay grey
    // once the range has moved.
    m_calendar->setDateTextFormat(QDate(), QTextCharFormat());
    QTextCharFormat unavailable;
    unavailable.setForeground(m_calendar->palette().brush(QPalette::Disabled, QPalette::Text));
    for (int day = 1; day <= shownBeyond; ++day) {
        m_calendar->setDateTextFormat(first.addDays(-day), unavailable);
        m_calendar->setDateTextFormat(last.addDays(day), unavailable);
    }
}

void ScheduleDateField::fitDayNames()
{
    // Some languages' short day names are whole words (Arabic's): their initials then, rather
    // than cut words.
    const QFontMetrics metrics(m_calendar->font());
    // (300 - 2 * 6) / 7 is 41, less 6 leaves 35 pixels for a name. One name that is too wide
    // switches the whole header to initials.
    const int column = (calendarWidth - 2 * popupMargin) / 7 - dayNameRoom;
    bool fit = true;
    for (int day = Qt::Monday; day <= Qt::Sunday; ++day)
        fit = fit && metrics.horizontalAdvance(m_calendar->locale().dayName(day, QLocale::ShortFormat)) <= column;
    m_calendar->setHorizontalHeaderFormat(
        fit ? QCalendarWidget::ShortDayNames : QCalendarWidget::SingleLetterDayNames);
}

void ScheduleDateField::markWeekend()
{
    // The red days are the language's days off (Friday and Saturday in Arabic), not the
    // calendar's fixed Saturday and Sunday.
    const QList<Qt::DayOfWeek> working = m_calendar->locale().weekdays();
    QTextCharFormat dayOff;
    dayOff.setForeground(QColor(Qt::red));
    for (int day = Qt::Monday; day <= Qt::Sunday; ++day) {
        const auto weekday = Qt::DayOfWeek(day);
        // Working days get an explicit plain format, because Saturday or Sunday would otherwise
        // keep the calendar's own red.
        m_calendar->setWeekdayTextFormat(weekday, working.contains(weekday) ? QTextCharFormat() : dayOff);
    }
}

void ScheduleDateField::placeButtonRoom()
{
    // The button sits at the field's end, which is its left edge right to left; the text keeps
    // clear of it on that side.
    const int room = m_button->sizeHint().width() + buttonInset;
    if (layoutDirection() == Qt::RightToLeft)
        m_text->setTextMargins(room, 0, 0, 0);
    else
        m_text->setTextMargins(0, 0, room, 0);
}

void ScheduleDateField::pick(const QDate &day)
{
    // setText does not trigger onEdited, so the value, the error and the signal are all handled
    // here.
    m_value = day.startOfDay();
    m_text->setText(m_pattern.format(day));
    m_ownError.reset();
    m_popup->hide();
    Q_EMIT dateChanged(*m_value);
    refreshLook();
}

void ScheduleDateField::refreshLook()
{
    const widgets::ThemeRoles roles = widgets::ThemeRoles::of(this);
    const QColor iconColour = m_popup->isVisible() ? roles.primary : widgets::withOpacity(QColor(Qt::gray), 0.5);
    m_button->setIcon(widgets::tintedIcon(u"calendar"_s, iconColour, iconSize));
    QString error;
    // The field's own error wins over the request for a date that the owner turns on with
    // setShowError.
    if (m_ownError)
        error = *m_ownError;
    else if (m_showError)
        error = l10n::AppLocalizations::of(this).pleaseEnterADate();
    m_error->setText(error);
    m_error->setVisible(!error.isEmpty());
    m_error->setStyleSheet(errorTextStyle(roles));
    m_text->setStyleSheet(
        error.isEmpty() ? QString() : u"QLineEdit { border: 1px solid %1; }"_s.arg(roles.error.name()));
}

void ScheduleDateField::applyPattern()
{
    // The order, the mark between the parts and the digits of the language, as the calendar
    // writes them; what the operator has begun to type keeps its digits in the new shape.
    const core::DateFieldPattern pattern = core::DateFieldPattern::of(locale());
    const auto &texts = l10n::AppLocalizations::of(this);
    // The hint is renewed before the early return, since its letters can change with the language
    // while the pattern stays the same.
    m_text->setPlaceholderText(
        pattern.hint(texts.dateFieldDayLetters(), texts.dateFieldMonthLetters(), texts.dateFieldYearLetters()));
    if (pattern == m_pattern && !m_text->text().isEmpty())
        return;
    m_pattern = pattern;
    // m_pattern is already the new one here, so both branches write the text in the new shape.
    if (m_value && !m_text->hasFocus())
        m_text->setText(m_pattern.format(m_value->date()));
    else
        m_text->setText(m_pattern.formatTyped(m_text->text()));
}

void ScheduleDateField::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LocaleChange)
        applyPattern();
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        refreshLook();
    if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::StyleChange)
        placeButtonRoom();
}

// The maximum is inclusive and the minimum is 0. The validator accepts an empty field too, so the
// operator can clear it before typing.
TwoDigitField::TwoDigitField(int value, int maximum, const QString &hint, QWidget *parent)
    : QWidget(parent)
    , m_value(value)
    , m_maximum(maximum)
    , m_text(new QLineEdit(this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_text->setFixedWidth(68);
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setPlaceholderText(hint);
    m_text->setMaxLength(2);
    m_text->setValidator(new QRegularExpressionValidator(QRegularExpression(u"\\d{0,2}"_s), m_text));
    m_text->setText(twoDigits(value));
    connect(m_text, &QLineEdit::editingFinished, this, &TwoDigitField::commit);
    // Enter takes the number typed; the time is not complete before the next field has its turn.
    widgets::keepEnterInField(m_text);
}

void TwoDigitField::setValue(int value)
{
    if (value == m_value)
        return;
    m_value = value;
    if (!m_text->hasFocus())
        m_text->setText(twoDigits(value));
}

// With a maximum of 23, "45" becomes 23, "7" is rewritten as "07" and an empty field counts as 0.
// The signal is sent even when the number is unchanged. The text decides here, so a value set
// while the field had the focus gives way to what it shows.
void TwoDigitField::commit()
{
    bool ok = false;
    int n = m_text->text().trimmed().toInt(&ok);
    if (!ok)
        n = 0;
    n = std::clamp(n, 0, m_maximum);
    m_value = n;
    m_text->setText(twoDigits(n));
    Q_EMIT valueChanged(n);
}

} // namespace automation
