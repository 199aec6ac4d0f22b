/*
 * Converts computers and their groups to CBOR maps for the project file and back, and gives both
 * types their text and hash forms. Writing cannot fail here. Reading goes through an ObjectReader
 * for each element, and readAll ends at the first bad one, so a caller gets a complete list or an
 * error that says where reading stopped.
 */
#include "core/computer_codec.h"

#include "core/date_time_text.h"
#include "core/json_text.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace core {
namespace {

// Writer and reader share these keys. Changing one of the required keys makes files already
// written unreadable.
constexpr auto keyId = "id"_L1;
constexpr auto keyName = "name"_L1;
constexpr auto keyIpAddress = "ipAddress"_L1;
constexpr auto keyMacAddress = "macAddress"_L1;
constexpr auto keyNotes = "notes"_L1;
constexpr auto keyGroupId = "groupId"_L1;
constexpr auto keyColor = "color"_L1;

// Calls `read` with each element and its place in the section, counted from zero, such as
// "computers[2]" for the third computer. Items read before a failure are discarded with the list;
// an empty array gives an empty list.
template<typename T, typename Read>
Expected<QList<T>> readAll(const QCborArray &array, QLatin1StringView section, Read read)
{
    QList<T> items;
    items.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        auto item = read(array.at(i), u"%1[%2]"_s.arg(section).arg(i));
        if (!item)
            return Expected<QList<T>>::failure(item.error());
        items.append(std::move(item).value());
    }
    return items;
}

QString field(QStringView name, const QString &value)
{
    return name.toString() + u": "_s + value;
}

// The branch has to be chosen at compile time, because a QDateTime does not convert to the
// returned QString.
template<typename T> QString optionalText(const std::optional<T> &value)
{
    if (!value)
        return u"null"_s;
    if constexpr (std::is_same_v<T, QDateTime>)
        return dateTimeText(*value);
    else
        return *value;
}

} // namespace

QCborMap computerToJson(const ComputerNode &computer)
{
    QCborMap map;
    map.insert(keyId, computer.id);
    map.insert(keyName, computer.name);
    map.insert(keyIpAddress, computer.ipAddress);
    map.insert(keyMacAddress, computer.macAddress);
    map.insert(keyNotes, computer.notes);
    // The key is written even without a group, as an explicit null. A group id that is present but
    // empty is written as a string, so the two stay distinct in the file.
    map.insert(keyGroupId, computer.groupId ? QCborValue(*computer.groupId) : QCborValue(nullptr));
    return map;
}

QCborMap computerGroupToJson(const ComputerGroup &group)
{
    QCborMap map;
    map.insert(keyId, group.id);
    map.insert(keyName, group.name);
    // Widened to 64 bits so that a colour with a high alpha stays positive: 0xff2196f3 is written
    // as 4280391411.
    map.insert(keyColor, qint64(group.color));
    return map;
}

QCborArray computersToJson(const QList<ComputerNode> &computers)
{
    QCborArray array;
    for (const ComputerNode &computer : computers)
        array.append(computerToJson(computer));
    return array;
}

QCborArray computerGroupsToJson(const QList<ComputerGroup> &groups)
{
    QCborArray array;
    for (const ComputerGroup &group : groups)
        array.append(computerGroupToJson(group));
    return array;
}

Expected<ComputerNode> computerFromJson(const QCborValue &value, const QString &where)
{
    // The fields are read one after another and the reader is asked once at the end whether all
    // went well, so a half-filled computer never leaves this function. Members not read here keep
    // the defaults of the struct.
    json::ObjectReader reader(value, where);
    ComputerNode computer;
    computer.id = reader.requiredString(keyId);
    computer.name = reader.requiredString(keyName);
    computer.ipAddress = reader.requiredString(keyIpAddress);
    computer.macAddress = reader.requiredString(keyMacAddress);
    computer.notes = reader.optionalString(keyNotes).value_or(QString());
    computer.groupId = reader.optionalString(keyGroupId);
    if (!reader.ok())
        return Expected<ComputerNode>::failure(reader.error());
    return computer;
}

Expected<ComputerGroup> computerGroupFromJson(const QCborValue &value, const QString &where)
{
    json::ObjectReader reader(value, where);
    ComputerGroup group;
    group.id = reader.requiredString(keyId);
    group.name = reader.requiredString(keyName);
    const auto color = reader.optionalInteger(keyColor);
    // Checked while still 64 bits wide, since the cast below would wrap: -1 would turn into
    // 0xffffffff, and 0x1ff000000 into 0xff000000.
    if (color && (*color < 0 || *color > 0xffffffffLL))
        reader.fail(keyColor, "an ARGB colour"_L1);
    // The default stands in only for a colour the reader did not return. One out of range is still
    // cast here, but the check of ok() then drops the whole group.
    group.color = color ? quint32(*color) : ComputerGroup::defaultColor;
    if (!reader.ok())
        return Expected<ComputerGroup>::failure(reader.error());
    return group;
}

Expected<QList<ComputerNode>> computersFromJson(const QCborArray &array)
{
    return readAll<ComputerNode>(array, "computers"_L1, computerFromJson);
}

Expected<QList<ComputerGroup>> computerGroupsFromJson(const QCborArray &array)
{
    return readAll<ComputerGroup>(array, "computerGroups"_L1, computerGroupFromJson);
}

// Unlike computerToJson, this includes the selection and the probe states.
QString ComputerNode::toString() const
{
    const QStringList fields { field(u"id", id), field(u"name", name), field(u"ipAddress", ipAddress),
        field(u"macAddress", macAddress), field(u"notes", notes),
        field(u"isSelected", isSelected ? u"true"_s : u"false"_s), field(u"powerStatus", enumTextForm(powerStatus)),
        field(u"connectionStatus", enumTextForm(connectionStatus)), field(u"latencyMs", QString::number(latencyMs)),
        field(u"lastOnlineAt", optionalText(lastOnlineAt)), field(u"groupId", optionalText(groupId)) };
    return u"ComputerNode("_s + fields.join(u", "_s) + u')';
}

QString ComputerGroup::toString() const
{
    return u"ComputerGroup("_s + field(u"id", id) + u", "_s + field(u"name", name) + u", "_s
        + field(u"color", QString::number(color)) + u')';
}

// Covers each field that operator== compares. A missing time hashes as -1, the same as one
// millisecond before the epoch, which costs at most a collision. The extra has_value() keeps a
// computer without a group apart from one whose group id is empty.
size_t qHash(const ComputerNode &c, size_t seed) noexcept
{
    return qHashMulti(seed, u"ComputerNode"_s, c.id, c.name, c.ipAddress, c.macAddress, c.notes, c.isSelected,
        c.powerStatus, c.connectionStatus, c.latencyMs, c.lastOnlineAt ? c.lastOnlineAt->toMSecsSinceEpoch() : -1,
        c.groupId.value_or(QString()), c.groupId.has_value());
}

size_t qHash(const ComputerGroup &g, size_t seed) noexcept
{
    return qHashMulti(seed, u"ComputerGroup"_s, g.id, g.name, g.color);
}

QDebug operator<<(QDebug debug, const ComputerNode &computer)
{
    // Puts the stream's quoting and spacing back on return, so noquote() and nospace() do not
    // affect what the caller prints next.
    QDebugStateSaver saver(debug);
    debug.noquote().nospace() << computer.toString();
    return debug;
}

QDebug operator<<(QDebug debug, const ComputerGroup &group)
{
    QDebugStateSaver saver(debug);
    debug.noquote().nospace() << group.toString();
    return debug;
}

} // namespace core
