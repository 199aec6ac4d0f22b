/*
 * Reads and writes the operator's commands as a JSON list and keeps the current list in memory.
 * The constructor loads what it can and tells the UserFile about damage, which has to happen
 * before any write. Later changes, including a reorder, go through setCommands(), which writes the
 * file first and takes over the new list only on success.
 */
#include "core/custom_commands_notifier.h"

#include "core/json_text.h"

#include <QCborArray>
#include <QCborMap>
#include <QDir>

using namespace Qt::StringLiterals;

namespace core {
namespace {

constexpr auto keyId = "id"_L1;
constexpr auto keyName = "name"_L1;
constexpr auto keyCommand = "command"_L1;

} // namespace

QString customCommandsFilePath(const platform::Folders &folders)
{
    return QDir(folders.user).filePath(u"custom_commands.json"_s);
}

// An empty list and no value mean different things: the first is an array without usable commands,
// the second a document that is no array. `unreadable` may be null when the caller does not need
// the reasons.
std::optional<QList<CustomCommand>> customCommandsFromJson(const QCborValue &document, QStringList *unreadable)
{
    if (!document.isArray()) {
        if (unreadable)
            unreadable->append(u"the file holds no list of commands"_s);
        return std::nullopt;
    }
    QList<CustomCommand> commands;
    const QCborArray array = document.toArray();
    for (qsizetype i = 0; i < array.size(); ++i) {
        // Numbered from one for the reader of the message: the first element is "command 1".
        json::ObjectReader r(array.at(i), u"command %1"_s.arg(i + 1));
        // Braces evaluate left to right, so the three keys are read in the order of the struct's
        // members.
        CustomCommand command { r.requiredString(keyId), r.requiredString(keyName), r.requiredString(keyCommand) };
        // One damaged element costs that command alone, not the operator's others.
        if (!r.ok()) {
            if (unreadable)
                unreadable->append(r.error());
            continue;
        }
        commands.append(std::move(command));
    }
    return commands;
}

QCborArray customCommandsToJson(const QList<CustomCommand> &commands)
{
    QCborArray array;
    for (const CustomCommand &command : commands) {
        QCborMap map;
        map.insert(keyId, command.id);
        map.insert(keyName, command.name);
        map.insert(keyCommand, command.command);
        array.append(map);
    }
    return array;
}

QList<CustomCommand> loadCustomCommands(const platform::Folders &folders)
{
    // A file that cannot be read and one that holds no list both end as an empty list here; the
    // caller cannot tell them apart.
    const auto document = json::readFile(customCommandsFilePath(folders));
    if (!document)
        return {};
    return customCommandsFromJson(*document, nullptr).value_or(QList<CustomCommand>());
}

bool saveCustomCommands(const platform::Folders &folders, const QList<CustomCommand> &commands)
{
    return json::writeFile(customCommandsFilePath(folders), customCommandsToJson(commands));
}

CustomCommandsNotifier::CustomCommandsNotifier(platform::Folders folders, UserFileReports *reports, QObject *parent)
    : QObject(parent)
    , m_file(customCommandsFilePath(folders), reports)
{
    const auto document = m_file.readJson();
    if (!document)
        return;
    QStringList unreadable;
    const auto commands = customCommandsFromJson(*document, &unreadable);
    m_state = commands.value_or(QList<CustomCommand>());
    // Tells the file how much of it was used: part when there was a list with bad elements,
    // nothing when there was no list at all.
    if (!unreadable.isEmpty())
        m_file.damaged(unreadable.join(u"; "_s), commands ? UserFile::Used::part : UserFile::Used::nothing);
}

bool CustomCommandsNotifier::setCommands(QList<CustomCommand> commands)
{
    // Written even when the list equals the current one; only the signal depends on a difference.
    if (!m_file.writeJson(customCommandsToJson(commands)))
        return false;
    const bool differs = commands != m_state;
    m_state = std::move(commands);
    if (differs)
        Q_EMIT changed();
    return true;
}

bool CustomCommandsNotifier::reorderCustomCommands(int oldIndex, int newIndex)
{
    // A stale drag (the list changed under it) must not index outside the list.
    if (oldIndex < 0 || oldIndex >= m_state.size() || newIndex < 0 || newIndex > m_state.size())
        return true;
    // Taking the command out moves later positions down by one. In A, B, C, dragging A to the end
    // gives oldIndex 0 and newIndex 3, so the target is 2 and the result B, C, A. Dropping A just
    // below itself (newIndex 1) gives target 0, which is no move and writes nothing.
    const int target = newIndex > oldIndex ? newIndex - 1 : newIndex;
    if (target == oldIndex)
        return true;
    QList<CustomCommand> next = m_state;
    next.move(oldIndex, target);
    return setCommands(std::move(next));
}

} // namespace core
