/*
 * Checks how the entries of a schedule form are validated and how they become a stored task and
 * back. One table feeds entries to checkScheduleEntries and compares the names of the reported
 * errors. Another sends complete entries through buildScheduledTask and ScheduleEntries::fromTask
 * and expects the same entries to return. That round trip needs the English texts set up in
 * initTestCase, because a preset is found again by comparing it with the offered actions.
 */
#include "automation/schedule_form.h"
#include "l10n/app_localizations.h"
#include "tests/support/core_printers.h"

#include <QTest>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;
using automation::ScheduleAction;
using automation::ScheduleEntries;
using core::ScheduleTarget;
using core::ScheduleType;

// Lets whole entries travel through QVariant as a table column. It has to stand at global scope,
// before the first addColumn or QFETCH that names the type.
Q_DECLARE_METATYPE(ScheduleEntries)

namespace {

// Must equal one of the English actions from presetScheduleActions, name included, or the preset
// rows of the round trip would reopen as something else.
const ScheduleAction powerOn { u"Power on"_s, u"PON"_s };

ScheduleEntries preset(ScheduleType type)
{
    ScheduleEntries entries;
    entries.action = powerOn;
    entries.type = type;
    return entries;
}

// Leaves target and schedule type at their defaults. The row with both texts given expects no
// error, so those defaults must be complete by themselves.
ScheduleEntries freeText(QString name, QString command)
{
    ScheduleEntries entries;
    entries.useFreeText = true;
    entries.freeTextName = std::move(name);
    entries.freeTextCommand = std::move(command);
    return entries;
}

// Turns the flags into names so that a failed comparison prints something readable. The order is
// fixed here, and expected lists must follow it: name, command, group, date, never date before
// group.
QStringList errorNames(const automation::ScheduleEntryErrors &errors)
{
    QStringList names;
    const std::pair<bool, QString> flags[]
        = { { errors.action, u"action"_s }, { errors.name, u"name"_s }, { errors.command, u"command"_s },
              { errors.group, u"group"_s }, { errors.date, u"date"_s }, { errors.weekdays, u"weekdays"_s } };
    for (const auto &[set, name] : flags) {
        if (set)
            names << name;
    }
    return names;
}

} // namespace

class TestScheduleForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void missingEntries_data();
    void missingEntries();
    void savedTaskOpensWithTheSameEntries_data();
    void savedTaskOpensWithTheSameEntries();
    void unreadableTimeOpensAtEight();

private:
    std::unique_ptr<l10n::LocalizationScope> m_scope;
};

void TestScheduleForm::initTestCase()
{
    // The language is pinned so the result does not depend on the machine. The member keeps the
    // scope alive for the tests that follow.
    m_scope = std::make_unique<l10n::LocalizationScope>(l10n::AppLocale { u"en"_s, {}, {} });
}

void TestScheduleForm::missingEntries_data()
{
    QTest::addColumn<ScheduleEntries>("entries");
    QTest::addColumn<QStringList>("errors");

    QTest::newRow("a preset, daily, every projector") << preset(ScheduleType::daily) << QStringList {};
    QTest::newRow("no command chosen") << ScheduleEntries {} << QStringList { u"action"_s };
    // Text is judged after trimming: two spaces count as no name and one space as no command.
    QTest::newRow("free text made of spaces") << freeText(u"  "_s, u" "_s) << QStringList { u"name"_s, u"command"_s };
    QTest::newRow("free text without its command") << freeText(u"Wake"_s, {}) << QStringList { u"command"_s };
    QTest::newRow("free text, both given") << freeText(u"Wake"_s, u"PON"_s) << QStringList {};

    ScheduleEntries toGroup = preset(ScheduleType::daily);
    toGroup.target = ScheduleTarget::group;
    QTest::newRow("a group target without a group") << toGroup << QStringList { u"group"_s };
    // The row above holds its own copy of the entries, so setting the group now does not change
    // it.
    toGroup.groupId = u"g1"_s;
    QTest::newRow("a group target with its group") << toGroup << QStringList {};

    QTest::newRow("once without a date") << preset(ScheduleType::once) << QStringList { u"date"_s };
    ScheduleEntries noDays = preset(ScheduleType::weekly);
    // Cleared explicitly so that the row does not depend on which days new entries start with.
    noDays.weekdays.clear();
    QTest::newRow("weekly without a day") << noDays << QStringList { u"weekdays"_s };
    // A date or days kept from another schedule type do not matter.
    ScheduleEntries dailyWithout = preset(ScheduleType::daily);
    dailyWithout.weekdays.clear();
    QTest::newRow("daily ignores the days") << dailyWithout << QStringList {};

    // Four errors at once. No action error appears because free text is used, and no weekdays
    // error because the type is once.
    ScheduleEntries everything = freeText({}, {});
    everything.target = ScheduleTarget::group;
    everything.type = ScheduleType::once;
    QTest::newRow("all reported together")
        << everything << QStringList { u"name"_s, u"command"_s, u"group"_s, u"date"_s };
}

void TestScheduleForm::missingEntries()
{
    QFETCH(ScheduleEntries, entries);
    QFETCH(QStringList, errors);
    QCOMPARE(errorNames(automation::checkScheduleEntries(entries)), errors);
}

void TestScheduleForm::savedTaskOpensWithTheSameEntries_data()
{
    QTest::addColumn<ScheduleEntries>("entries");

    ScheduleEntries daily = preset(ScheduleType::daily);
    daily.target = ScheduleTarget::group;
    daily.groupId = u"g1"_s;
    daily.hour = 7;
    daily.minute = 5;
    QTest::newRow("preset, daily, to a group") << daily;

    ScheduleEntries weekly = freeText(u"Lamp saver"_s, u"VXX:LPMI0=+00001"_s);
    weekly.type = ScheduleType::weekly;
    // Deliberately out of order: the stored list must come out sorted as 1, 3, 7, and the reopened
    // days must still equal these.
    weekly.weekdays = { 7, 1, 3 };
    weekly.hour = 23;
    weekly.minute = 59;
    QTest::newRow("free text, weekly") << weekly;

    ScheduleEntries once = preset(ScheduleType::once);
    // The date carries the same 21:30 as hour and minute, since the reopened entries are compared
    // on all three.
    once.date = QDateTime(QDate(2030, 12, 31), QTime(21, 30));
    once.hour = 21;
    once.minute = 30;
    QTest::newRow("preset, once") << once;
}

void TestScheduleForm::savedTaskOpensWithTheSameEntries()
{
    QFETCH(ScheduleEntries, entries);
    const auto &messages = m_scope->localizations();
    const auto groups = automation::presetScheduleActions(messages);
    QVERIFY(!automation::checkScheduleEntries(entries).any());

    const core::ScheduledTask task = automation::buildScheduledTask(entries, u"1"_s, u"name"_s, std::nullopt);
    QVERIFY(task.enabled);
    if (task.weekdays)
        QVERIFY(std::is_sorted(task.weekdays->cbegin(), task.weekdays->cend()));
    const ScheduleEntries reopened = ScheduleEntries::fromTask(task, groups);
    QCOMPARE(reopened.useFreeText, entries.useFreeText);
    QCOMPARE(reopened.action, entries.action);
    QCOMPARE(reopened.freeTextName, entries.freeTextName);
    QCOMPARE(reopened.freeTextCommand, entries.freeTextCommand);
    QCOMPARE(reopened.target, entries.target);
    QCOMPARE(reopened.groupId, entries.groupId);
    QCOMPARE(reopened.type, entries.type);
    QCOMPARE(reopened.hour, entries.hour);
    QCOMPARE(reopened.minute, entries.minute);
    // Date and weekdays are compared just for the type that uses them; a daily task need not bring
    // them back.
    if (entries.type == ScheduleType::once)
        QCOMPARE(reopened.date, entries.date);
    if (entries.type == ScheduleType::weekly)
        QCOMPARE(reopened.weekdays, entries.weekdays);
}

void TestScheduleForm::unreadableTimeOpensAtEight()
{
    core::ScheduledTask stored;
    stored.command = u"PON"_s;
    stored.timeOfDay = u"noon"_s;
    // With no action groups to search, even PON cannot be matched to a preset and lands in the
    // free text.
    const ScheduleEntries entries = ScheduleEntries::fromTask(stored, {});
    QCOMPARE(entries.hour, 8);
    QCOMPARE(entries.minute, 0);
    QVERIFY(entries.useFreeText); // a command that no list offers is shown as typed
}

QTEST_GUILESS_MAIN(TestScheduleForm)
#include "tst_schedule_form.moc"
