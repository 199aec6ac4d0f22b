/*
 * Describes a scheduled command as a plain value, with text, hash and equality over its fields.
 * The with methods are const: they hand this task and one member to copyWith and return the
 * changed copy, so calls can be chained and the original stays as it was. Fields that may be
 * absent also have a without method, which passes nullopt. The struct itself does not tie the
 * fields together, such as which times belong to which schedule type.
 */
#pragma once

#include "core/copy_with.h"
#include "core/enums.h"

#include <QDateTime>
#include <QDebug>
#include <QList>
#include <QString>

#include <optional>

namespace core {

// One command the scheduler sends at set times.
struct ScheduledTask {
    QString id;
    QString name;
    QString command; // raw NTCONTROL command text
    QString commandLabel;
    ScheduleTarget target = ScheduleTarget::all;
    std::optional<QString> targetGroupId;
    ScheduleType scheduleType = ScheduleType::daily;
    std::optional<QDateTime> oneTimeAt; // local time
    std::optional<QString> timeOfDay; // "HH:MM"
    // An empty list is not the same as an absent one: the two compare unequal and print as [] and
    // null.
    std::optional<QList<int>> weekdays; // 1 = Monday ... 7 = Sunday
    bool enabled = true;
    std::optional<QDateTime> lastRunAt; // local time

    ScheduledTask withId(QString v) const { return copyWith(*this, &ScheduledTask::id, std::move(v)); }
    ScheduledTask withName(QString v) const { return copyWith(*this, &ScheduledTask::name, std::move(v)); }
    ScheduledTask withCommand(QString v) const { return copyWith(*this, &ScheduledTask::command, std::move(v)); }
    ScheduledTask withCommandLabel(QString v) const
    {
        return copyWith(*this, &ScheduledTask::commandLabel, std::move(v));
    }
    ScheduledTask withTarget(ScheduleTarget v) const { return copyWith(*this, &ScheduledTask::target, v); }
    // Takes a plain string, so an empty id still counts as present; withoutTargetGroupId is the
    // way to clear it.
    ScheduledTask withTargetGroupId(QString v) const
    {
        return copyWith(*this, &ScheduledTask::targetGroupId, std::move(v));
    }
    ScheduledTask withoutTargetGroupId() const { return copyWith(*this, &ScheduledTask::targetGroupId, std::nullopt); }
    // Touches the type alone: a date, time or weekday list set for the former type stays until its
    // own method clears it.
    ScheduledTask withScheduleType(ScheduleType v) const { return copyWith(*this, &ScheduledTask::scheduleType, v); }
    ScheduledTask withOneTimeAt(QDateTime v) const { return copyWith(*this, &ScheduledTask::oneTimeAt, std::move(v)); }
    ScheduledTask withoutOneTimeAt() const { return copyWith(*this, &ScheduledTask::oneTimeAt, std::nullopt); }
    ScheduledTask withTimeOfDay(QString v) const { return copyWith(*this, &ScheduledTask::timeOfDay, std::move(v)); }
    ScheduledTask withoutTimeOfDay() const { return copyWith(*this, &ScheduledTask::timeOfDay, std::nullopt); }
    ScheduledTask withWeekdays(QList<int> v) const { return copyWith(*this, &ScheduledTask::weekdays, std::move(v)); }
    ScheduledTask withoutWeekdays() const { return copyWith(*this, &ScheduledTask::weekdays, std::nullopt); }
    ScheduledTask withEnabled(bool v) const { return copyWith(*this, &ScheduledTask::enabled, v); }
    ScheduledTask withLastRunAt(QDateTime v) const { return copyWith(*this, &ScheduledTask::lastRunAt, std::move(v)); }
    ScheduledTask withoutLastRunAt() const { return copyWith(*this, &ScheduledTask::lastRunAt, std::nullopt); }

    // Weekdays compare element by element, so their order matters.
    bool operator==(const ScheduledTask &) const = default;

    QString toString() const;
};

size_t qHash(const ScheduledTask &task, size_t seed = 0) noexcept;
QDebug operator<<(QDebug debug, const ScheduledTask &task);

} // namespace core
