/*
 * Converts between the text of a project file and the records the program works with. Reading goes
 * from decodeProjectDocument to one call per section, where readSection runs a record reader over
 * each element and gives up the whole section at the first record that fails. Writing runs the
 * other way: encodeProjectDocument gathers the records' maps under one top-level map and makes
 * compact text of it. Readers note errors in their ObjectReader instead of returning them, so a
 * record counts only once ok() has been asked.
 */
#include "core/project_codec.h"

#include "core/date_time_text.h"
#include "core/ipv4_address.h"
#include "core/json_text.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace core {
namespace {

// Readers and writers share these keys, so changing one changes the format: files already saved
// would then lack a required key or silently lose an optional one.
constexpr auto keyVersion = "version"_L1;
constexpr auto keyGroups = "groups"_L1;
constexpr auto keyNodes = "nodes"_L1;
constexpr auto keyScheduledTasks = "scheduledTasks"_L1;
constexpr auto keyComputers = "computers"_L1;
constexpr auto keyComputerGroups = "computerGroups"_L1;

constexpr auto keyId = "id"_L1;
constexpr auto keyName = "name"_L1;
constexpr auto keyIpAddress = "ipAddress"_L1;
constexpr auto keyPort = "port"_L1;
constexpr auto keyLogin = "login"_L1;
constexpr auto keyPassword = "password"_L1;
constexpr auto keyX = "x"_L1;
constexpr auto keyY = "y"_L1;
constexpr auto keyGroupId = "groupId"_L1;
constexpr auto keyColor = "color"_L1;
constexpr auto keyOscAddress = "oscAddress"_L1;
constexpr auto keyCommand = "command"_L1;
constexpr auto keyCommandLabel = "commandLabel"_L1;
constexpr auto keyTarget = "target"_L1;
constexpr auto keyTargetGroupId = "targetGroupId"_L1;
constexpr auto keyScheduleType = "scheduleType"_L1;
constexpr auto keyOneTimeAt = "oneTimeAt"_L1;
constexpr auto keyTimeOfDay = "timeOfDay"_L1;
constexpr auto keyWeekdays = "weekdays"_L1;
constexpr auto keyEnabled = "enabled"_L1;
constexpr auto keyLastRunAt = "lastRunAt"_L1;

template<typename T> void insertIfSet(QCborMap &map, QLatin1StringView key, const std::optional<T> &value)
{
    if (value)
        map.insert(key, *value);
}

// Being no template, this overload wins over the one above for a QDateTime, so dates are written
// by dateTimeText.
void insertIfSet(QCborMap &map, QLatin1StringView key, const std::optional<QDateTime> &value)
{
    if (value)
        map.insert(key, dateTimeText(*value));
}

// Text that does not parse as a date reads as none and the reader is not told, so the record still
// loads.
std::optional<QDateTime> readDateTime(json::ObjectReader &reader, QLatin1StringView key)
{
    const auto text = reader.optionalString(key);
    return text ? tryParseDateTime(*text) : std::nullopt;
}

// A key that is missing or holds no string gives the fallback without failing the record.
template<NamedEnum E> E readEnum(const json::ObjectReader &reader, QLatin1StringView key, E fallback)
{
    const QCborValue v = reader.value(key);
    return v.isString() ? enumFromName(v.toString(), fallback) : fallback;
}

ProjectorNode readProjector(json::ObjectReader &r)
{
    ProjectorNode node;
    node.id = r.requiredString(keyId);
    node.name = r.requiredString(keyName);
    // Stored canonical, so that the link, the OSC groups and duplicate checks see one form.
    if (const auto address = checkedAddress(r.requiredString(keyIpAddress)))
        node.ipAddress = address.value();
    else
        r.failValue(keyIpAddress, address.error()); // a missing key has failed already
    // A port out of range is moved to the nearer bound, not refused. Clamping in 64 bits comes
    // before the cast, which would otherwise turn 4294967297 into 1.
    node.port = static_cast<int>(
        std::clamp<qint64>(r.requiredInteger(keyPort), ProjectorNode::minPort, ProjectorNode::maxPort));
    node.login = r.requiredString(keyLogin);
    node.password = r.requiredString(keyPassword);
    // Positions bypass the reader's checks: one that cannot be used becomes 0 and the projector
    // still loads.
    node.x = readProjectNumber(r.value(keyX));
    node.y = readProjectNumber(r.value(keyY));
    node.groupId = r.optionalString(keyGroupId);
    return node;
}

ProjectorGroup readGroup(json::ObjectReader &r)
{
    ProjectorGroup group;
    group.id = r.requiredString(keyId);
    group.name = r.requiredString(keyName);
    group.color = static_cast<quint32>(r.requiredInteger(keyColor));
    // An absent address becomes an empty string, and groupToJson writes the key regardless, so the
    // next save adds it.
    group.oscAddress = r.optionalString(keyOscAddress).value_or(QString());
    return group;
}

ScheduledTask readTask(json::ObjectReader &r)
{
    ScheduledTask task;
    task.id = r.requiredString(keyId);
    task.name = r.requiredString(keyName);
    task.command = r.requiredString(keyCommand);
    task.commandLabel = r.requiredString(keyCommandLabel);
    task.target = readEnum(r, keyTarget, ScheduleTarget::all);
    task.targetGroupId = r.optionalString(keyTargetGroupId);
    // The date, time of day and weekdays below are read whatever the type is; nothing here
    // requires the ones that a type would use.
    task.scheduleType = readEnum(r, keyScheduleType, ScheduleType::daily);
    task.oneTimeAt = readDateTime(r, keyOneTimeAt);
    task.timeOfDay = r.optionalString(keyTimeOfDay);
    // An absent list leaves weekdays unset, while [] sets an empty list. scheduledTaskToJson keeps
    // the two apart by leaving the key out only when unset.
    if (const auto days = r.optionalArray(keyWeekdays)) {
        QList<int> weekdays;
        for (const QCborValue &day : *days) {
            if (!day.isInteger()) {
                // The days gathered so far are still assigned below, but the failed reader makes
                // readSection drop the task. The value of a day is not checked, only that it is an
                // integer.
                r.fail(keyWeekdays, "a list of integers"_L1);
                break;
            }
            weekdays.append(static_cast<int>(day.toInteger()));
        }
        task.weekdays = weekdays;
    }
    task.enabled = r.optionalBool(keyEnabled).value_or(true);
    task.lastRunAt = readDateTime(r, keyLastRunAt);
    return task;
}

// Reads every element of an optional (or required) array section with one record reader.
template<typename Record, typename ReadOne>
Expected<QList<Record>> readSection(
    const QCborMap &project, QLatin1StringView key, bool required, qsizetype maxCount, ReadOne readOne)
{
    json::ObjectReader top(project, u"project"_s);
    // Wrapping the required array gives both branches one type. A required array that failed is
    // therefore still a set optional, and only ok() tells, so it is asked before the array is
    // used.
    const auto array = required ? std::optional(top.requiredArray(key)) : top.optionalArray(key);
    if (!top.ok())
        return Expected<QList<Record>>::failure(top.error());
    // An optional section that is absent counts as an empty list, not as an error.
    if (!array)
        return QList<Record>();
    // Checked before memory is reserved or a record read. With a limit of 500, 500 elements pass
    // and 501 fail. Only the nodes section passes a real limit, which is why the message can speak
    // of nodes.
    if (array->size() > maxCount) {
        return Expected<QList<Record>>::failure(
            u"Project contains too many nodes (%1); maximum is %2"_s.arg(array->size()).arg(maxCount));
    }
    QList<Record> records;
    records.reserve(array->size());
    for (qsizetype i = 0; i < array->size(); ++i) {
        // The label tells the reader which record it holds, counted from 0: the third projector is
        // "nodes[2]".
        json::ObjectReader reader(array->at(i), u"%1[%2]"_s.arg(key).arg(i));
        Record record = readOne(reader);
        // A record reader runs to its end even after a failure, so the record may be half filled
        // until this check has passed.
        if (!reader.ok())
            return Expected<QList<Record>>::failure(reader.error());
        records.append(std::move(record));
    }
    return records;
}

} // namespace

// The order of the inserts is the order of the keys in the file, here and in the two functions
// below.
QCborMap projectorToJson(const ProjectorNode &node)
{
    QCborMap map;
    map.insert(keyId, node.id);
    map.insert(keyName, node.name);
    map.insert(keyIpAddress, node.ipAddress);
    map.insert(keyPort, node.port);
    map.insert(keyLogin, node.login);
    map.insert(keyPassword, node.password);
    map.insert(keyX, node.x);
    map.insert(keyY, node.y);
    insertIfSet(map, keyGroupId, node.groupId);
    return map;
}

QCborMap groupToJson(const ProjectorGroup &group)
{
    QCborMap map;
    map.insert(keyId, group.id);
    map.insert(keyName, group.name);
    // Widened from unsigned to 64 bits, so 4294967295 is written as that number and not as -1; the
    // cast in readGroup brings it back unchanged.
    map.insert(keyColor, qint64(group.color));
    map.insert(keyOscAddress, group.oscAddress);
    return map;
}

QCborMap scheduledTaskToJson(const ScheduledTask &task)
{
    QCborMap map;
    map.insert(keyId, task.id);
    map.insert(keyName, task.name);
    map.insert(keyCommand, task.command);
    map.insert(keyCommandLabel, task.commandLabel);
    map.insert(keyTarget, enumName(task.target));
    // Fields that are not set leave their key out instead of writing null, and read back as not
    // set.
    insertIfSet(map, keyTargetGroupId, task.targetGroupId);
    map.insert(keyScheduleType, enumName(task.scheduleType));
    insertIfSet(map, keyOneTimeAt, task.oneTimeAt);
    insertIfSet(map, keyTimeOfDay, task.timeOfDay);
    if (task.weekdays) {
        QCborArray days;
        for (int day : *task.weekdays)
            days.append(day);
        map.insert(keyWeekdays, days);
    }
    map.insert(keyEnabled, task.enabled);
    insertIfSet(map, keyLastRunAt, task.lastRunAt);
    return map;
}

// Checks only that the text parses and that its outermost value is an object; missing or malformed
// sections come to light when the section functions read them.
Expected<QCborMap> decodeProjectDocument(QByteArrayView text)
{
    const auto parsed = json::parse(text);
    if (!parsed)
        return Expected<QCborMap>::failure(parsed.error());
    if (!parsed->isMap())
        return Expected<QCborMap>::failure(u"A project file must hold a JSON object"_s);
    return parsed->toMap();
}

Expected<QList<ProjectorNode>> projectNodesFromJson(const QCborMap &project)
{
    return readSection<ProjectorNode>(project, keyNodes, true, maxProjectNodes, readProjector);
}

Expected<QList<ProjectorGroup>> projectGroupsFromJson(const QCborMap &project)
{
    // The largest qsizetype means no limit, since no array can be longer.
    return readSection<ProjectorGroup>(project, keyGroups, false, std::numeric_limits<qsizetype>::max(), readGroup);
}

Expected<QList<ScheduledTask>> scheduledTasksFromJson(const QCborMap &project)
{
    return readSection<ScheduledTask>(
        project, keyScheduledTasks, false, std::numeric_limits<qsizetype>::max(), readTask);
}

// Elements are handed on unread, so a success says only that the section is an array or absent;
// whoever decodes them must check each one.
Expected<std::optional<QCborArray>> projectArraySection(const QCborMap &project, QLatin1StringView key)
{
    json::ObjectReader top(project, u"project"_s);
    auto array = top.optionalArray(key);
    if (!top.ok())
        return Expected<std::optional<QCborArray>>::failure(top.error());
    return array;
}

double readProjectNumber(const QCborValue &value, double fallback)
{
    double result = fallback;
    if (value.isInteger() || value.isDouble()) {
        result = value.toDouble();
    } else if (value.isString()) {
        // " 12.5 " gives 12.5 and "abc" the fallback. "nan" does parse as a number, and is caught
        // by the finite check at the end, so the result is finite whenever the fallback is.
        bool ok = false;
        const double parsed = value.toString().trimmed().toDouble(&ok);
        if (ok)
            result = parsed;
    }
    // A position of NaN or infinity would poison every layout computation downstream.
    return std::isfinite(result) ? result : fallback;
}

QByteArray encodeProjectDocument(const ProjectDocument &document)
{
    const auto encodeAll = [](const auto &records, auto encodeOne) {
        QCborArray array;
        for (const auto &record : records)
            array.append(encodeOne(record));
        return array;
    };
    QCborMap top;
    top.insert(keyVersion, projectFileVersion);
    top.insert(keyGroups, encodeAll(document.groups, groupToJson));
    top.insert(keyNodes, encodeAll(document.nodes, projectorToJson));
    top.insert(keyScheduledTasks, encodeAll(document.scheduledTasks, scheduledTaskToJson));
    // Both computer sections are written even when empty. An empty array reads back as a present
    // section, whereas a missing one tells openProject to keep the computers it has.
    top.insert(keyComputers, document.computers);
    top.insert(keyComputerGroups, document.computerGroups);
    return json::compact(top);
}

} // namespace core
