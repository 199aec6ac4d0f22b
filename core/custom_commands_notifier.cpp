#include "core/custom_commands_notifier.h"

#include "core/json_text.h"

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

QList<CustomCommand> loadCustomCommands(const platform::Folders &folders)
{
    const auto document = json::readFile(customCommandsFilePath(folders));
    if (!document || !document->isArray())
        return {};
    QList<CustomCommand> commands;
    for (const QCborValue &element : document->toArray()) {
        json::ObjectReader r(element, u"command"_s);
        CustomCommand command { r.requiredString(keyId), r.requiredString(keyName), r.requiredString(keyCommand) };
        if (!r.ok())
            return {};
        commands.append(std::move(command));
    }
    return commands;
}

void saveCustomCommands(const platform::Folders &folders, const QList<CustomCommand> &commands)
{
    QCborArray array;
    for (const CustomCommand &command : commands) {
        QCborMap map;
        map.insert(keyId, command.id);
        map.insert(keyName, command.name);
        map.insert(keyCommand, command.command);
        array.append(map);
    }
    json::writeFile(customCommandsFilePath(folders), array);
}

CustomCommandsNotifier::CustomCommandsNotifier(platform::Folders folders, QObject *parent)
    : QObject(parent)
    , m_folders(std::move(folders))
    , m_state(loadCustomCommands(m_folders))
{
}

void CustomCommandsNotifier::setCommands(QList<CustomCommand> commands)
{
    const bool differs = commands != m_state;
    m_state = std::move(commands);
    saveCustomCommands(m_folders, m_state);
    if (differs)
        Q_EMIT changed();
}

void CustomCommandsNotifier::reorderCustomCommands(int oldIndex, int newIndex)
{
    // A stale drag (the list changed under it) must not index outside the list.
    if (oldIndex < 0 || oldIndex >= m_state.size() || newIndex < 0 || newIndex > m_state.size())
        return;
    const int target = newIndex > oldIndex ? newIndex - 1 : newIndex;
    if (target == oldIndex)
        return;
    QList<CustomCommand> next = m_state;
    next.move(oldIndex, target);
    setCommands(std::move(next));
}

} // namespace core
