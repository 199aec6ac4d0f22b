/*
 * Turns stored tasks into editor entries and back, and makes the texts that describe them. An edit
 * starts with fromTask, goes through checkScheduleEntries, and ends in scheduleTaskName and
 * buildScheduledTask, which expect entries without errors. The functions keep no state: lists,
 * language and clock come in as arguments. Actions are recognised by their command string, so
 * labels may change with the language without losing the match.
 */
#include "automation/schedule_form.h"

#include "core/clock.h"
#include "core/ntcontrol_commands.h"
#include "l10n/app_localizations.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace automation {

namespace {

QString twoDigits(int n)
{
    // Pads with zeros to at least two digits: 5 gives "05", 12 stays "12".
    return u"%1"_s.arg(n, 2, 10, QLatin1Char('0'));
}

// A QSet has no defined order, so the days are sorted before they are shown or stored.
QList<int> sortedDays(const QSet<int> &days)
{
    QList<int> sorted(days.cbegin(), days.cend());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

// Weekly entries with days 5 and 1 at 8:05 give the names of Monday and Friday, then "08:05".
QString whenText(const ScheduleEntries &entries, const l10n::AppLocalizations &m)
{
    const QString time = formatTimeOfDay(entries.hour, entries.minute);
    switch (entries.type) {
    case core::ScheduleType::weekly: {
        const QStringList names = weekdayNames(m);
        QStringList shown;
        // Day 1 is Monday but the names start at index 0, hence the step back; value() gives an
        // empty string for a day outside 1 to 7.
        for (int day : sortedDays(entries.weekdays))
            shown << names.value(day - 1);
        return shown.join(u", "_s) + u' ' + time;
    }
    case core::ScheduleType::daily:
        return m.daily() + u' ' + time;
    case core::ScheduleType::once:
        return m.once() + u' ' + (entries.date ? formatIsoDate(entries.date->date()) : QString()) + u' ' + time;
    }
    // Reached when the type matches no case. The switch has no default, so a compiler can warn
    // when a new type is not handled.
    return time;
}

} // namespace

// The labels follow the language while the commands stay the same, which is what lets fromTask
// find a stored command after a change of language. Input names come from the source table
// untranslated.
QList<ScheduleActionGroup> presetScheduleActions(const l10n::AppLocalizations &m)
{
    namespace nt = core::ntcontrol;
    QList<ScheduleAction> inputs;
    for (const nt::InputSource &source : nt::inputSources)
        inputs.append({ QString(source.name), nt::familyCommand(nt::inputPrefix, QString(source.code)) });
    return {
        { m.powerAlt(), { { m.powerOnAction(), QString(nt::powerOn) }, { m.standby(), QString(nt::standby) } } },
        { m.shutter(),
            { { m.shutterOpen(), QString(nt::shutterOpen) }, { m.shutterClose(), QString(nt::shutterClose) } } },
        { m.input(), inputs },
    };
}

QList<ScheduleActionGroup> scheduleActionGroups(
    const l10n::AppLocalizations &messages, const QList<core::CustomCommand> &customCommands)
{
    QList<ScheduleActionGroup> groups = presetScheduleActions(messages);
    if (!customCommands.isEmpty()) {
        ScheduleActionGroup custom { messages.custom(), {} };
        for (const core::CustomCommand &c : customCommands)
            custom.actions.append({ c.name, c.command });
        groups.append(custom);
    }
    return groups;
}

// The order matters: whenText looks up a day number minus one here.
QStringList weekdayNames(const l10n::AppLocalizations &m)
{
    return { m.mon(), m.tue(), m.wed(), m.thu(), m.fri(), m.sat(), m.sun() };
}

// This is also the form stored in a task's timeOfDay, so it must stay readable for parseTimeOfDay
// in the scheduler.
QString formatTimeOfDay(int hour, int minute)
{
    return twoDigits(hour) + u':' + twoDigits(minute);
}

QString formatIsoDate(const QDate &date)
{
    return u"%1-%2-%3"_s.arg(QString::number(date.year()), twoDigits(date.month()), twoDigits(date.day()));
}

// Falls back to the general word for a group when none is chosen or when the id is no longer in
// the list.
QString targetGroupName(const QList<core::ProjectorGroup> &groups, const std::optional<QString> &groupId,
    const l10n::AppLocalizations &messages)
{
    if (groupId) {
        for (const core::ProjectorGroup &g : groups)
            if (g.id == *groupId)
                return g.name;
    }
    return messages.groupAlt();
}

ScheduleEntries ScheduleEntries::fromTask(const core::ScheduledTask &task, const QList<ScheduleActionGroup> &groups)
{
    ScheduleEntries entries;
    // Only the command is compared. A renamed custom command still counts as listed, while one
    // whose command text was changed turns into free text.
    const bool listed = std::any_of(groups.cbegin(), groups.cend(), [&](const ScheduleActionGroup &g) {
        return std::any_of(
            g.actions.cbegin(), g.actions.cend(), [&](const ScheduleAction &a) { return a.command == task.command; });
    });
    if (listed) {
        // Keeps the label stored with the task, which may differ from the one the list shows now.
        entries.action = ScheduleAction { task.commandLabel, task.command };
    } else {
        entries.useFreeText = true;
        entries.freeTextName = task.commandLabel;
        entries.freeTextCommand = task.command;
    }
    entries.target = task.target;
    entries.groupId = task.targetGroupId;
    entries.type = task.scheduleType;
    entries.date = task.oneTimeAt;
    // Without stored days the default of Monday to Friday stays, ready for a switch to weekly.
    if (task.weekdays)
        entries.weekdays = QSet<int>(task.weekdays->cbegin(), task.weekdays->cend());
    // Hour and minute fall back separately: "07:30" gives 7 and 30, "x:30" gives 8 and 30, and "7"
    // gives 7 and 0.
    if (task.timeOfDay) {
        const QStringList parts = task.timeOfDay->split(u':');
        bool ok = false;
        const int h = parts.value(0).toInt(&ok);
        entries.hour = ok ? h : 8;
        const int min = parts.value(1).toInt(&ok);
        entries.minute = ok ? min : 0;
    } else if (task.oneTimeAt) {
        // Once-tasks carry their time inside oneTimeAt, as buildScheduledTask stores no timeOfDay
        // for them.
        entries.hour = task.oneTimeAt->time().hour();
        entries.minute = task.oneTimeAt->time().minute();
    }
    return entries;
}

// Checks only what the current choices use: a blank free-text name does not matter while a listed
// action is chosen, nor do empty weekdays on a daily task.
ScheduleEntryErrors checkScheduleEntries(const ScheduleEntries &entries)
{
    ScheduleEntryErrors errors;
    if (entries.useFreeText) {
        errors.name = entries.freeTextName.trimmed().isEmpty();
        errors.command = entries.freeTextCommand.trimmed().isEmpty();
    } else {
        errors.action = !entries.action;
    }
    errors.group = entries.target == core::ScheduleTarget::group && !entries.groupId;
    errors.date = entries.type == core::ScheduleType::once && !entries.date;
    errors.weekdays = entries.type == core::ScheduleType::weekly && entries.weekdays.isEmpty();
    return errors;
}

QString scheduleActionLabel(const ScheduleEntries &entries)
{
    if (entries.useFreeText)
        return entries.freeTextName.trimmed();
    return entries.action ? entries.action->label : QString();
}

QString scheduleTaskName(
    const ScheduleEntries &entries, const QList<core::ProjectorGroup> &groups, const l10n::AppLocalizations &messages)
{
    const QString target = entries.target == core::ScheduleTarget::all
        ? messages.allProjectors()
        : targetGroupName(groups, entries.groupId, messages);
    return scheduleActionLabel(entries) + u" - "_s + target + u" - "_s + whenText(entries, messages);
}

QString newScheduledTaskId(const core::Clock &clock, const QList<core::ScheduledTask> &tasks)
{
    // Milliseconds times 1000 leave room to count up. At 5 ms the first candidate is 5000; if 5000
    // and 5001 are taken, the id is 5002.
    qint64 id = clock.now().toMSecsSinceEpoch() * 1000;
    const auto taken = [&](qint64 candidate) {
        const QString text = QString::number(candidate);
        return std::any_of(tasks.cbegin(), tasks.cend(), [&](const core::ScheduledTask &t) { return t.id == text; });
    };
    while (taken(id))
        ++id;
    return QString::number(id);
}

// Fills only the fields that the chosen target and type use, so leftovers from an earlier choice
// in the editor, such as a group or weekdays, do not reach the stored task.
core::ScheduledTask buildScheduledTask(
    const ScheduleEntries &entries, QString id, QString name, const std::optional<core::ScheduledTask> &edited)
{
    core::ScheduledTask task;
    task.id = std::move(id);
    task.name = std::move(name);
    task.command = entries.useFreeText ? entries.freeTextCommand.trimmed()
                                       : (entries.action ? entries.action->command : QString());
    task.commandLabel = scheduleActionLabel(entries);
    task.target = entries.target;
    if (entries.target == core::ScheduleTarget::group)
        task.targetGroupId = entries.groupId;
    task.scheduleType = entries.type;
    if (entries.type == core::ScheduleType::once) {
        // Only the day comes from the date entry; its own time is replaced by the hour and minute
        // fields.
        if (entries.date)
            task.oneTimeAt = QDateTime(entries.date->date(), QTime(entries.hour, entries.minute));
    } else {
        task.timeOfDay = formatTimeOfDay(entries.hour, entries.minute);
    }
    if (entries.type == core::ScheduleType::weekly)
        task.weekdays = sortedDays(entries.weekdays);
    // The once branch below leaves lastRunAt empty on purpose, since isTaskDue refuses a once-task
    // that has a last run.
    if (!edited) {
        task.enabled = true;
    } else if (entries.type == core::ScheduleType::once) {
        // Saving a once-task that already ran lets it run again.
        task.enabled = edited->lastRunAt ? true : edited->enabled;
    } else {
        task.enabled = edited->enabled;
        // Kept so that isTaskDue can still tell that the current minute has had its run.
        task.lastRunAt = edited->lastRunAt;
    }
    return task;
}

} // namespace automation
