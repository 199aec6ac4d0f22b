#pragma once

#include "core/custom_command.h"
#include "core/enums.h"
#include "core/projector_group.h"
#include "core/scheduled_task.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace core {
class Clock;
}
namespace l10n {
class AppLocalizations;
}

// The schedule editor's logic, apart from its widgets: what the operator has entered, which
// entries are missing, and the task that the entries make.
namespace automation {

struct ScheduleAction {
    QString label;
    QString command;

    bool operator==(const ScheduleAction &) const = default;
};

struct ScheduleActionGroup {
    QString heading;
    QList<ScheduleAction> actions;
};

// Power, shutter and input commands, with the texts of the given language.
QList<ScheduleActionGroup> presetScheduleActions(const l10n::AppLocalizations &messages);
// The presets, then the operator's custom commands under their own heading when there are any.
QList<ScheduleActionGroup> scheduleActionGroups(
    const l10n::AppLocalizations &messages, const QList<core::CustomCommand> &customCommands);

// The weekday names of the catalogue, Monday first.
QStringList weekdayNames(const l10n::AppLocalizations &messages);
// "08:05".
QString formatTimeOfDay(int hour, int minute);
// "2030-12-31".
QString formatIsoDate(const QDate &date);
QString targetGroupName(const QList<core::ProjectorGroup> &groups, const std::optional<QString> &groupId,
    const l10n::AppLocalizations &messages);

// What the operator has entered. A command is either one of the listed actions or typed as
// free text (a name and the command itself).
struct ScheduleEntries {
    // Monday to Friday. Filled one by one: GCC 12 at -O3 takes QSet's list constructor in a
    // member initialiser for a dangling pointer, which breaks an optimised build with warnings as errors.
    static QSet<int> workingDays()
    {
        QSet<int> days;
        for (int day = 1; day <= 5; ++day)
            days.insert(day);
        return days;
    }

    bool useFreeText = false;
    std::optional<ScheduleAction> action;
    QString freeTextName;
    QString freeTextCommand;
    core::ScheduleTarget target = core::ScheduleTarget::all;
    std::optional<QString> groupId;
    core::ScheduleType type = core::ScheduleType::daily;
    std::optional<QDateTime> date; // the day of a once-task
    int hour = 8;
    int minute = 0;
    QSet<int> weekdays = workingDays(); // 1 = Monday

    // The entries of a stored task; a command that none of `groups` lists is free text.
    static ScheduleEntries fromTask(const core::ScheduledTask &task, const QList<ScheduleActionGroup> &groups);
};

// The entries that stop a save, each shown under its own field.
struct ScheduleEntryErrors {
    bool action = false;
    bool name = false;
    bool command = false;
    bool group = false;
    bool date = false;
    bool weekdays = false;

    bool any() const { return action || name || command || group || date || weekdays; }
    bool operator==(const ScheduleEntryErrors &) const = default;
};

ScheduleEntryErrors checkScheduleEntries(const ScheduleEntries &entries);

// The chosen action's label, or the typed name without surrounding spaces.
QString scheduleActionLabel(const ScheduleEntries &entries);
// "<action> - <target> - <when>" in the language of `messages`.
QString scheduleTaskName(
    const ScheduleEntries &entries, const QList<core::ProjectorGroup> &groups, const l10n::AppLocalizations &messages);

// An id from the clock that no task in `tasks` has: two tasks saved within the same
// millisecond must not share one, since edits and deletes go by id.
QString newScheduledTaskId(const core::Clock &clock, const QList<core::ScheduledTask> &tasks);

// The task that entries without errors make. A new task (no `edited`) is switched on; an edited
// one keeps its switch and last run, except that saving a once-task that already ran lets it
// run again.
core::ScheduledTask buildScheduledTask(
    const ScheduleEntries &entries, QString id, QString name, const std::optional<core::ScheduledTask> &edited);

} // namespace automation
