/*
 * Tests the dialog that creates and edits scheduled tasks, by using its controls as a user would
 * and reading the result from the task store. A test builds a fixture, fills groups, custom
 * commands or tasks where it needs them, opens the dialog with no task or with one to edit, and
 * calls saveScheduledTask. A refused save leaves the store alone and lists its messages in
 * shownErrors; an accepted one closes the dialog with a result and changes the store. Further
 * tests show the dialog in several languages and measure its controls. Those that switch the
 * application's layout direction must put it back, since later tests share it.
 */
#include "automation/ui/schedule_editor_dialog.h"
#include "automation/ui/schedule_fields.h"
#include "core/custom_commands_notifier.h"
#include "core/custom_command.h"
#include "core/scheduled_tasks_notifier.h"
#include "core/workspace_notifier.h"
#include "tests/automation/schedule_ui_fixture.h"
#include "tests/support/core_printers.h"
#include "widgets/eliding_combo_box.h"

#include <QApplication>
#include <QComboBox>
#include <QScopeGuard>
#include <QScrollBar>
#include <QToolButton>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using automation::ScheduleEditorDialog;
using core::ScheduledTask;
using core::ScheduleTarget;
using core::ScheduleType;

// QTest keeps table cells as QVariant, so these types must be known to the meta-type system before
// addColumn and QFETCH can use them. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(core::ScheduledTask)
Q_DECLARE_METATYPE(core::CustomCommand)

namespace {

// The group that the tests put into the workspace. Its id g1 is what the group picker and
// targetGroupId must carry, and its name Stage goes into the generated task name.
const core::ProjectorGroup stage { u"g1"_s, u"Stage"_s, 0xFF2196F3, u"/group/stage"_s };

// Picks an entry by the value stored with it and not by its shown text, so the tests do not depend
// on the picker's wording. The result is false when the entry cannot be chosen.
bool choose(ScheduleEditorDialog &dialog, const QString &value)
{
    return testing::chooseEntry(dialog.actionPicker(), value, ScheduleEditorDialog::valueRole);
}

// The field is emptied first because the time fields open with text such as 08, to which the keys
// would be added. Return then ends the editing, as a user would, so the field can take over the
// value.
void typeInto(QLineEdit *field, const QString &text)
{
    field->clear();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

// A weekly task whose name has the form the dialog generates. It is switched off and has a last
// run, both unlike a new task, so an edit that loses either one shows up in the comparison.
ScheduledTask weeklyTask()
{
    ScheduledTask t;
    t.id = u"42"_s;
    t.name = u"Power on - All projectors - Mon 09:30"_s;
    t.command = u"PON"_s;
    t.commandLabel = u"Power on"_s;
    t.scheduleType = ScheduleType::weekly;
    t.timeOfDay = u"09:30"_s;
    t.weekdays = QList<int> { 1 };
    t.enabled = false;
    t.lastRunAt = QDateTime(QDate(2026, 2, 23), QTime(9, 30));
    return t;
}

} // namespace

// Each test makes its own fixture, so tasks, groups and commands do not pass from one test to the
// next.
class TestScheduleEditor : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void opensWithDefaultsAndAsksOnlyForTheCommand()
    {
        testing::ScheduleUiFixture f;
        ScheduleEditorDialog dialog(f.schedule(), std::nullopt);
        QCOMPARE(dialog.windowTitle(), u"New scheduled task"_s);
        QVERIFY(dialog.typeButton(ScheduleType::daily)->isChecked());
        QVERIFY(dialog.allChip()->isChecked());
        QCOMPARE(dialog.hourField()->textField()->text(), u"08"_s);
        QCOMPARE(dialog.minuteField()->textField()->text(), u"00"_s);
        // An index of -1 is how QComboBox says that nothing is chosen; no command may be
        // preselected.
        QCOMPARE(dialog.actionPicker()->currentIndex(), -1);
        // No groups in the project: the group chip cannot be chosen and says why.
        QVERIFY(!dialog.groupChip()->isEnabled());
        QCOMPARE(dialog.groupChip()->toolTip(), u"There are no groups in this project"_s);
        // Monday to Friday are chosen already, for when Weekly is picked.
        for (int day = 1; day <= 7; ++day)
            QCOMPARE(dialog.dayChip(day)->isChecked(), day <= 5);

        // Daily, all projectors and 08:00 are valid as they stand, so the missing command is the
        // only error. A refused save must also leave the dialog's result at Rejected.
        QVERIFY(!dialog.saveScheduledTask());
        QCOMPARE(dialog.shownErrors(), QStringList { u"Please select a command"_s });
        QVERIFY(f.providers.scheduledTasksProvider().state().isEmpty());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }

    void missingItemsAreReportedTogether()
    {
        testing::ScheduleUiFixture f;
        // The group has to exist for the chip to be enabled. Choosing the chip without picking a
        // group then leaves the target incomplete, which is the second error below.
        f.providers.workspaceProvider().setGroups({ stage });
        ScheduleEditorDialog dialog(f.schedule(), std::nullopt);
        QVERIFY(dialog.groupChip()->isEnabled());
        dialog.groupChip()->click();
        dialog.typeButton(ScheduleType::once)->click();
        dialog.saveScheduledTask();
        QCOMPARE(dialog.shownErrors(),
            (QStringList { u"Please select a command"_s, u"Please select a group"_s, u"Please enter a date"_s }));

        // Weekly without a day: its own message, the date's goes.
        dialog.typeButton(ScheduleType::weekly)->click();
        // Monday to Friday start out chosen, so one click on each clears the week. The messages
        // are then compared without another save: after a first refusal they follow the input.
        for (int day = 1; day <= 5; ++day)
            dialog.dayChip(day)->click();
        QCOMPARE(dialog.shownErrors(),
            (QStringList {
                u"Please select a command"_s, u"Please select a group"_s, u"Please select at least one day"_s }));
        QVERIFY(f.providers.scheduledTasksProvider().state().isEmpty());
    }

    void freeTextNeedsNameAndCommand()
    {
        testing::ScheduleUiFixture f;
        ScheduleEditorDialog dialog(f.schedule(), std::nullopt);
        QVERIFY(dialog.freeTextArea()->isHidden());
        QVERIFY(choose(dialog, ScheduleEditorDialog::customInlineValue));
        QVERIFY(!dialog.freeTextArea()->isHidden());
        // Three spaces count as an empty name, so the text is trimmed before it is judged.
        QTest::keyClicks(dialog.nameField(), u"   "_s);
        dialog.saveScheduledTask();
        QCOMPARE(dialog.shownErrors(), (QStringList { u"Name cannot be empty"_s, u"Command cannot be empty"_s }));
        // One typed character removes the command's message at once, while the message for the
        // blank name stays.
        QTest::keyClicks(dialog.commandField(), u"V"_s);
        QCOMPARE(dialog.shownErrors(), QStringList { u"Name cannot be empty"_s });
        // A heading is not a choice.
        QVERIFY(choose(dialog, u"__grp_custom_header__"_s));
        QVERIFY(!dialog.freeTextArea()->isHidden());
    }

    void optionalPartsFoldOnScreen()
    {
        testing::ScheduleUiFixture f;
        ScheduleEditorDialog dialog(f.schedule(), std::nullopt);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The area is opened, closed and opened again with no wait in between. The last choice
        // must win, so a fold still under way may not leave the area hidden or at part of its
        // height.
        QVERIFY(choose(dialog, ScheduleEditorDialog::customInlineValue));
        QVERIFY(choose(dialog, u"PON"_s));
        QVERIFY(choose(dialog, ScheduleEditorDialog::customInlineValue));
        // Reaching the size hint's height means that the unfolding has finished; the visible flag
        // alone would already be true on the way.
        QTRY_COMPARE(dialog.freeTextArea()->height(), dialog.freeTextArea()->sizeHint().height());
        QVERIFY(!dialog.freeTextArea()->isHidden());
        QVERIFY(choose(dialog, u"PON"_s));
        QTRY_VERIFY(dialog.freeTextArea()->isHidden());
    }

    void producesTheTask_data()
    {
        QTest::addColumn<QString>("action"); // picker value
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("toGroup");
        // Days to click, not days to end up with: a click toggles the chip, and Monday to Friday
        // are on at the start.
        QTest::addColumn<QList<int>>("dayTaps");
        QTest::addColumn<QString>("hour");
        QTest::addColumn<QString>("minute");
        QTest::addColumn<QString>("date");
        QTest::addColumn<ScheduledTask>("expected"); // id is not compared

        // The expected name is built from the command's label, the target, the days and the time,
        // as no name is typed in these rows.
        ScheduledTask weekly;
        weekly.name = u"Power on - All projectors - Mon, Tue, Wed, Thu, Fri 08:00"_s;
        weekly.command = u"PON"_s;
        weekly.commandLabel = u"Power on"_s;
        weekly.scheduleType = ScheduleType::weekly;
        weekly.timeOfDay = u"08:00"_s;
        weekly.weekdays = QList<int> { 1, 2, 3, 4, 5 };
        // A null QString in the hour, minute or date column means that the field is left
        // untouched, so this row keeps the default 08:00.
        QTest::newRow("weekly, all, defaults") << u"PON"_s << int(ScheduleType::weekly) << false << QList<int> {}
                                               << QString() << QString() << QString() << weekly;

        // Clicking 2 and 4 switches Tuesday and Thursday off, which leaves 1, 3, 5 of the default
        // days.
        ScheduledTask odd = weekly;
        odd.name = u"Power on - All projectors - Mon, Wed, Fri 08:00"_s;
        odd.weekdays = QList<int> { 1, 3, 5 };
        QTest::newRow("weekly, days in ascending order")
            << u"PON"_s << int(ScheduleType::weekly) << false << QList<int> { 2, 4 } << QString() << QString()
            << QString() << odd;

        // The digits 7 and 5 are typed alone and must be padded to 07:05, in the stored time as
        // well as in the name. A daily task carries no weekdays, although the chips still have
        // their defaults.
        ScheduledTask daily;
        daily.name = u"HDMI 2 - Stage - Daily 07:05"_s;
        daily.command = u"IIS:HD2"_s;
        daily.commandLabel = u"HDMI 2"_s;
        daily.target = ScheduleTarget::group;
        daily.targetGroupId = u"g1"_s;
        daily.scheduleType = ScheduleType::daily;
        daily.timeOfDay = u"07:05"_s;
        QTest::newRow("daily, group, typed time") << u"IIS:HD2"_s << int(ScheduleType::daily) << true << QList<int> {}
                                                  << u"7"_s << u"5"_s << QString() << daily;

        // A one-time task keeps date and time together in oneTimeAt and leaves timeOfDay and the
        // weekdays unset. The date is typed as digits only, day first: 31122030 becomes 31
        // December 2030.
        ScheduledTask once;
        once.name = u"Shutter close - All projectors - Once 2030-12-31 21:30"_s;
        once.command = u"OSH:1"_s;
        once.commandLabel = u"Shutter close"_s;
        once.scheduleType = ScheduleType::once;
        once.oneTimeAt = QDateTime(QDate(2030, 12, 31), QTime(21, 30));
        QTest::newRow("once, all, date") << u"OSH:1"_s << int(ScheduleType::once) << false << QList<int> {} << u"21"_s
                                         << u"30"_s << u"31122030"_s << once;
    }
    void producesTheTask()
    {
        QFETCH(QString, action);
        QFETCH(int, type);
        QFETCH(bool, toGroup);
        QFETCH(QList<int>, dayTaps);
        QFETCH(QString, hour);
        QFETCH(QString, minute);
        QFETCH(QString, date);
        QFETCH(ScheduledTask, expected);

        testing::ScheduleUiFixture f;
        f.providers.workspaceProvider().setGroups({ stage });
        ScheduleEditorDialog dialog(f.schedule(), std::nullopt);
        QVERIFY(choose(dialog, action));
        // The chip comes before the picker: it makes the group the target, and the picker then
        // says which one.
        if (toGroup) {
            dialog.groupChip()->click();
            QVERIFY(testing::chooseEntry(dialog.groupPicker(), u"g1"_s, Qt::UserRole));
        }
        dialog.typeButton(ScheduleType(type))->click();
        for (int day : dayTaps)
            dialog.dayChip(day)->click();
        if (!hour.isNull())
            typeInto(dialog.hourField()->textField(), hour);
        if (!minute.isNull())
            typeInto(dialog.minuteField()->textField(), minute);
        // Unlike the time fields, the date starts empty, so nothing is cleared, and the text must
        // count without Return being pressed.
        if (!date.isNull())
            QTest::keyClicks(dialog.dateField()->textField(), date);

        QVERIFY(dialog.saveScheduledTask());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        const QList<ScheduledTask> &tasks = f.providers.scheduledTasksProvider().state();
        QCOMPARE(tasks.size(), 1);
        QVERIFY(!tasks[0].id.isEmpty());
        // The id is made at the save and cannot be foretold, so it is only checked for being
        // present and then blanked for the comparison.
        QCOMPARE(tasks[0].withId({}), expected);
    }

    void twoTasksSavedAtOnceGetTheirOwnIds()
    {
        testing::ScheduleUiFixture f;
        // Both tasks are equal in content and saved one right after the other, so neither the
        // content nor a coarse clock would be enough to tell their ids apart.
        for (int i = 0; i < 2; ++i) {
            ScheduleEditorDialog dialog(f.schedule(), std::nullopt);
            QVERIFY(choose(dialog, u"PON"_s));
            QVERIFY(dialog.saveScheduledTask());
        }
        const auto &tasks = f.providers.scheduledTasksProvider().state();
        QCOMPARE(tasks.size(), 2);
        QVERIFY(tasks[0].id != tasks[1].id);
    }

    void editingKeepsOrResetsTheRunState_data()
    {
        QTest::addColumn<ScheduledTask>("edited");
        QTest::addColumn<int>("newType"); // -1: unchanged
        QTest::addColumn<ScheduledTask>("expected");

        const ScheduledTask weekly = weeklyTask();
        // Going from weekly to daily drops the weekdays and renews the generated name, Mon 09:30
        // becoming Daily 09:30. The switch stays off and the last run stays, as the task is still
        // a repeating one.
        QTest::newRow("weekly to daily keeps last run and switch")
            << weekly << int(ScheduleType::daily)
            << weekly.withScheduleType(ScheduleType::daily)
                   .withoutWeekdays()
                   .withName(u"Power on - All projectors - Daily 09:30"_s);

        // A one-time task that has done its work: it was due at 07:00, ran at 07:01 and is
        // switched off.
        ScheduledTask ran;
        ran.id = u"7"_s;
        ran.name = u"Power on - All projectors - Once 2026-03-01 07:00"_s;
        ran.command = u"PON"_s;
        ran.commandLabel = u"Power on"_s;
        ran.scheduleType = ScheduleType::once;
        ran.oneTimeAt = QDateTime(QDate(2026, 3, 1), QTime(7, 0));
        ran.enabled = false;
        ran.lastRunAt = QDateTime(QDate(2026, 3, 1), QTime(7, 1));
        // Saving it, even with nothing changed, arms it again: the switch goes on and the last run
        // is cleared. Without a last run, as in the next row, being off is taken as the user's
        // choice and kept.
        QTest::newRow("once that ran is enabled again") << ran << -1 << ran.withEnabled(true).withoutLastRunAt();
        QTest::newRow("once that never ran keeps its switch") << ran.withoutLastRunAt() << -1 << ran.withoutLastRunAt();
    }
    void editingKeepsOrResetsTheRunState()
    {
        QFETCH(ScheduledTask, edited);
        QFETCH(int, newType);
        QFETCH(ScheduledTask, expected);

        testing::ScheduleUiFixture f;
        // A second task stands in front of the edited one. It must come through unchanged and the
        // order must hold, so the save has to replace the task by its id and not append it.
        ScheduledTask other = weeklyTask().withId(u"other"_s);
        f.providers.scheduledTasksProvider().setTasks({ other, edited });
        // Handing over a task instead of nullopt puts the dialog into edit mode, which the title
        // and the save button's text show.
        ScheduleEditorDialog dialog(f.schedule(), edited);
        QCOMPARE(dialog.windowTitle(), u"Edit task"_s);
        QCOMPARE(dialog.saveButton()->text(), u"Save changes"_s);
        if (newType >= 0)
            dialog.typeButton(ScheduleType(newType))->click();
        QVERIFY(dialog.saveScheduledTask());
        QCOMPARE(f.providers.scheduledTasksProvider().state(), (QList<ScheduledTask> { other, expected }));
    }

    void opensOnTheTasksCommand()
    {
        testing::ScheduleUiFixture f;
        // This command text is one of the presets, so the picker shows that preset and the free
        // text area stays closed.
        ScheduledTask preset = weeklyTask().withCommand(u"IIS:HD2"_s).withCommandLabel(u"HDMI 2"_s);
        {
            ScheduleEditorDialog dialog(f.schedule(), preset);
            QCOMPARE(dialog.actionPicker()->currentText(), u"HDMI 2"_s);
            QVERIFY(dialog.freeTextArea()->isHidden());
        }
        // No preset or stored custom command has this text, so the dialog falls back to free text:
        // the label fills the name field and the raw text fills the command field.
        ScheduledTask raw = weeklyTask().withCommand(u"VXX:LNSI3=+00100"_s).withCommandLabel(u"Lens"_s);
        ScheduleEditorDialog dialog(f.schedule(), raw);
        QCOMPARE(dialog.actionPicker()->currentText(), u"Custom command…"_s);
        QVERIFY(!dialog.freeTextArea()->isHidden());
        QCOMPARE(dialog.nameField()->text(), u"Lens"_s);
        QCOMPARE(dialog.commandField()->text(), u"VXX:LNSI3=+00100"_s);
        QCOMPARE(dialog.hourField()->textField()->text(), u"09"_s);
        QCOMPARE(dialog.minuteField()->textField()->text(), u"30"_s);
    }

    void customCommandsFollowThePresets()
    {
        testing::ScheduleUiFixture f;
        f.providers.customCommandsProvider().setCommands(
            { { u"1"_s, u"Warm up"_s, u"LPM:1"_s }, { u"2"_s, u"Also on"_s, u"PON"_s } });
        // The custom commands are in the store before the dialog is built, so its picker lists
        // them from the start. They come after the presets, of which DisplayPort is one.
        ScheduleEditorDialog dialog(f.schedule(), std::nullopt);
        QComboBox *picker = dialog.actionPicker();
        QCOMPARE(picker->findText(u"CUSTOM"_s) >= 0, true);
        QVERIFY(picker->findText(u"Warm up"_s) > picker->findText(u"DisplayPort"_s));

        // A custom command with a preset's text picks the preset.
        Q_EMIT picker->activated(picker->findText(u"Also on"_s));
        QVERIFY(dialog.saveScheduledTask());
        // value(0) gives a default task for an empty list, so a missing task would show as a
        // failed comparison and not as an access out of range.
        const ScheduledTask saved = f.providers.scheduledTasksProvider().state().value(0);
        QCOMPARE(saved.commandLabel, u"Power on"_s);
        QCOMPARE(saved.command, u"PON"_s);
    }

    // Every language's weekday names show whole in their chips, and the row stays inside the dialog:
    // the Arabic names, whole words, lost their first letters in square chips.
    void weekdayNamesShowWhole()
    {
        testing::ScheduleUiFixture f;
        // The language is set before each dialog is built, so its chips are laid out for that
        // language's texts from the beginning.
        for (const l10n::AppLocale &locale : l10n::appSupportedLocales()) {
            f.localization.setLocale(locale);
            ScheduleEditorDialog dialog(f.schedule(), std::nullopt);
            dialog.typeButton(ScheduleType::weekly)->click();
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            const QString language = locale.toLanguageTag();
            for (int day = 1; day <= 7; ++day) {
                const QPushButton *chip = dialog.dayChip(day);
                const int needed = chip->fontMetrics().horizontalAdvance(chip->text());
                // The text needs its full width plus 4 pixels to spare; a chip merely as wide as
                // its text does not pass.
                QVERIFY2(needed + 4 <= chip->width(),
                    qPrintable(u"%1 %2: %3 of %4"_s.arg(language, chip->text()).arg(needed).arg(chip->width())));
                // The chip's position is mapped to the dialog because its own geometry is relative
                // to its parent, which may lie deeper in the layout.
                QVERIFY2(QRect(QPoint(0, 0), dialog.size()).contains(QRect(chip->mapTo(&dialog, QPoint(0, 0)), chip->size())),
                    qPrintable(u"%1 %2 outside the dialog"_s.arg(language, chip->text())));
            }
        }
    }

    void customHeadingShowsOnce_data()
    {
        QTest::addColumn<QList<core::CustomCommand>>("commands");
        QTest::newRow("no custom commands") << QList<core::CustomCommand> {};
        QTest::newRow("two custom commands") << QList<core::CustomCommand> {
            { u"1"_s, u"Warm up"_s, u"LPM:1"_s }, { u"2"_s, u"Cool down"_s, u"LPM:0"_s } };
    }
    // One "Custom" heading, with the custom commands under it and "Custom command…" last.
    void customHeadingShowsOnce()
    {
        QFETCH(QList<core::CustomCommand>, commands);
        testing::ScheduleUiFixture f;
        f.providers.customCommandsProvider().setCommands(commands);
        ScheduleEditorDialog dialog(f.schedule(), std::nullopt);
        QComboBox *picker = dialog.actionPicker();
        const auto &m = f.localization.localizations();
        QStringList texts;
        for (int i = 0; i < picker->count(); ++i)
            texts << picker->itemText(i);
        // The heading is looked up in upper case, as the picker shows it, and in the fixture's
        // current language, so the test does not rely on English texts.
        QCOMPARE(texts.count(m.custom().toUpper()), 1);
        // The expected end of the list grows with the commands: two of them make four entries, the
        // heading, both names and the free text entry; none leaves just the heading and that
        // entry. The last entries of the picker must equal it.
        QStringList expectedTail { m.custom().toUpper() };
        for (const core::CustomCommand &c : commands)
            expectedTail << c.name;
        expectedTail << m.customCommand();
        QCOMPARE(texts.mid(texts.size() - expectedTail.size()), expectedTail);
    }

    void longNamesStayInsideTheDialog_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << u"en"_s;
        QTest::newRow("ar") << u"ar"_s;
        QTest::newRow("ja") << u"ja"_s;
    }
    // A custom command or a group with a long name is cut in its picker: the dialog keeps its
    // width, the sections need no sideways scrolling, and every control stays whole inside.
    void longNamesStayInsideTheDialog()
    {
        QFETCH(QString, language);
        testing::ScheduleUiFixture f;
        f.localization.setLocale(l10n::AppLocale { language, {}, {} });
        // The layout direction belongs to the application and not to the fixture, so it is set
        // here to match the language before the dialog is built.
        QApplication::setLayoutDirection(
            f.localization.localizations().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
        // A failed QVERIFY returns from the test at once. The guard restores the direction on that
        // path too, so an Arabic failure does not mirror the tests that follow.
        const auto back = qScopeGuard([] { QApplication::setLayoutDirection(Qt::LeftToRight); });
        // Three repeats give about 200 characters, far more than a picker in this dialog can show.
        const QString longName = u"Warm up the lamps of the balcony projectors before the evening show "_s.repeated(3);
        f.providers.customCommandsProvider().setCommands({ { u"1"_s, longName, u"LPM:1"_s } });
        core::WorkspaceNotifier &workspace = f.providers.workspaceProvider();
        workspace.setGroups({ core::ProjectorGroup { u"g1"_s, longName, 0xFF2196F3, {} } });
        // Delivers the pending group change now, so that the dialog opens on a workspace that is
        // already up to date.
        workspace.flushChanges();
        ScheduleEditorDialog dialog(f.schedule(), std::nullopt);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(testing::chooseEntry(dialog.actionPicker(), u"LPM:1"_s, ScheduleEditorDialog::valueRole));
        dialog.groupChip()->click();
        QVERIFY(testing::chooseEntry(dialog.groupPicker(), u"g1"_s, Qt::UserRole));
        // The date field belongs to one-time tasks, so this type brings in the last control to be
        // measured. The wait and the event processing after it let the layout settle first.
        dialog.typeButton(ScheduleType::once)->click();
        QTRY_VERIFY(dialog.dateField()->isVisible());
        QCoreApplication::processEvents();

        QVERIFY2(dialog.width() <= ScheduleEditorDialog::maximumWidth, qPrintable(QString::number(dialog.width())));
        // The chosen name shows its start and ends in "…", not cut at the field's edge.
        for (QComboBox *picker : { dialog.actionPicker(), dialog.groupPicker() }) {
            // shownText is what is painted, possibly shortened, whereas currentText would give the
            // whole name. Only ElidingComboBox offers it, so the cast must succeed.
            auto *eliding = qobject_cast<widgets::ElidingComboBox *>(picker);
            QVERIFY(eliding);
            QVERIFY2(eliding->shownText().contains(u"Warm up the lamps"_s) && eliding->shownText().contains(QChar(0x2026)),
                qPrintable(eliding->shownText()));
        }
        // Scroll areas own a horizontal bar even when it is not needed, so finding one is no
        // failure; only a visible one is.
        for (const QScrollBar *bar : dialog.findChildren<QScrollBar *>())
            QVERIFY2(bar->orientation() != Qt::Horizontal || !bar->isVisible(), "the sections scroll sideways");
        const QRect inside = dialog.rect();
        // The element type is spelled out because the pointers have different classes. The date
        // field's tool button comes from findChild and can be null, which the first check in the
        // loop catches.
        for (QWidget *control : std::initializer_list<QWidget *> { dialog.actionPicker(), dialog.groupPicker(),
                 dialog.dateField(), dialog.dateField()->findChild<QToolButton *>(), dialog.saveButton() }) {
            QVERIFY(control && control->isVisible());
            const QRect at(control->mapTo(&dialog, QPoint(0, 0)), control->size());
            QVERIFY2(inside.contains(at),
                qPrintable(u"%1 at %2,%3 %4x%5 in %6 px"_s.arg(QString::fromLatin1(control->metaObject()->className()))
                               .arg(at.x())
                               .arg(at.y())
                               .arg(at.width())
                               .arg(at.height())
                               .arg(inside.width())));
        }
    }

    void timeReadsHoursFirst_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << u"en"_s;
        QTest::newRow("ar") << u"ar"_s;
    }
    // 08:00 reads 08 : 00 from the left in every language; the fields stand at the section's
    // leading edge.
    void timeReadsHoursFirst()
    {
        QFETCH(QString, language);
        testing::ScheduleUiFixture f;
        f.localization.setLocale(l10n::AppLocale { language, {}, {} });
        const bool rightToLeft = f.localization.localizations().isRightToLeft();
        QApplication::setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        // Puts the shared direction back however the test ends, also when a check returns early.
        const auto back = qScopeGuard([] { QApplication::setLayoutDirection(Qt::LeftToRight); });
        ScheduleEditorDialog dialog(f.schedule(), std::nullopt);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QRect hour(dialog.hourField()->mapTo(&dialog, QPoint(0, 0)), dialog.hourField()->size());
        const QRect minute(dialog.minuteField()->mapTo(&dialog, QPoint(0, 0)), dialog.minuteField()->size());
        // Plain window coordinates are compared, so hour must lie left of minute even where the
        // rest of the dialog is mirrored.
        QVERIFY2(hour.right() < minute.left(), qPrintable(u"hour at %1, minute at %2"_s.arg(hour.x()).arg(minute.x())));
        // At the leading edge of the controls, as the command picker above them.
        const QRect picker(dialog.actionPicker()->mapTo(&dialog, QPoint(0, 0)), dialog.actionPicker()->size());
        // The pair keeps its order but changes sides. Read from the right, its outer edge is the
        // right end of the minute field; read from the left, it is the left end of the hour field.
        // Two pixels of difference are allowed.
        if (rightToLeft)
            QVERIFY2(std::abs(minute.right() - picker.right()) <= 2,
                qPrintable(u"minute ends at %1, picker at %2"_s.arg(minute.right()).arg(picker.right())));
        else
            QVERIFY2(std::abs(hour.left() - picker.left()) <= 2,
                qPrintable(u"hour starts at %1, picker at %2"_s.arg(hour.left()).arg(picker.left())));
    }

    void choosingAGroupFollowsTheWorkspace()
    {
        testing::ScheduleUiFixture f;
        ScheduleEditorDialog dialog(f.schedule(), std::nullopt);
        QVERIFY(!dialog.groupChip()->isEnabled());
        core::WorkspaceNotifier &workspace = f.providers.workspaceProvider();
        workspace.setGroups({ stage });
        workspace.setProjectors({ core::ProjectorNode {}.withId(u"p1"_s) });
        // The dialog is already open and must follow the workspace: once the changes are flushed,
        // the chip is enabled and the picker filled, with no wait in between.
        workspace.flushChanges();
        QVERIFY(dialog.groupChip()->isEnabled());
        QCOMPARE(dialog.groupPicker()->count(), 1);
        QCOMPARE(dialog.groupPicker()->itemText(0), u"Stage"_s);

        // A status read is no group change: the picker is not filled again.
        QSignalSpy refilled(dialog.groupPicker()->model(), &QAbstractItemModel::rowsInserted);
        // Only a projector's temperature reading changes here. The workspace still announces a
        // change, but the groups are the same, so the count must stay at zero.
        workspace.updateProjector(u"p1"_s, [](const core::ProjectorNode &n) { return n.withIntakeTemp(u"31"_s); });
        workspace.flushChanges();
        QCOMPARE(refilled.count(), 0);
    }
};

QTEST_MAIN(TestScheduleEditor)
#include "tst_ui_schedule_editor.moc"
