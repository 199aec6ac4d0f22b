/*
 * Adds, updates and deletes custom commands by changing a copy of the store's list and handing the
 * whole copy back through setCommands, whose result is returned. Add and update first compare the
 * slug of the trimmed name with the list, and leave before setCommands when it is taken.
 */
#include "automation/custom_command_operations.h"

#include "core/clock.h"
#include "core/custom_command_slug.h"
#include "core/custom_commands_notifier.h"

#include <algorithm>

namespace automation {

namespace {

// Microseconds since 1970 at creation. The clock reads milliseconds, so two commands made in
// the same millisecond would share an id (and an update or delete would hit both): a taken id
// moves on to the next free number.
QString freshId(const QList<core::CustomCommand> &commands, const core::Clock &clock)
{
    qint64 id = clock.now().toMSecsSinceEpoch() * 1000;
    const auto taken = [&](qint64 candidate) {
        const QString text = QString::number(candidate);
        return std::any_of(
            commands.cbegin(), commands.cend(), [&](const core::CustomCommand &c) { return c.id == text; });
    };
    // If the clock gives 1 ms and ids 1000 and 1001 exist, both candidates are passed over and
    // 1002 is returned.
    while (taken(id))
        ++id;
    return QString::number(id);
}

} // namespace

bool customSlugTaken(
    const QList<core::CustomCommand> &commands, QStringView slug, const std::optional<QString> &exceptId)
{
    return std::any_of(commands.cbegin(), commands.cend(), [&](const core::CustomCommand &c) {
        // An update passes its own id here, so a command can keep its name without clashing with
        // itself.
        return (!exceptId || c.id != *exceptId) && core::customCommandSlug(c.name) == slug;
    });
}

bool addCustomCommand(
    core::CustomCommandsNotifier &store, const core::Clock &clock, const QString &name, const QString &command)
{
    QList<core::CustomCommand> commands = store.state();
    const core::CustomCommand added { freshId(commands, clock), name.trimmed(), command.trimmed() };
    if (customSlugTaken(commands, core::customCommandSlug(added.name)))
        return false;
    commands.append(added);
    return store.setCommands(std::move(commands));
}

bool updateCustomCommand(
    core::CustomCommandsNotifier &store, const QString &id, const QString &name, const QString &command)
{
    const core::CustomCommand updated { id, name.trimmed(), command.trimmed() };
    QList<core::CustomCommand> commands = store.state();
    if (customSlugTaken(commands, core::customCommandSlug(updated.name), id))
        return false;
    // The command keeps its place in the list. An id that is not there replaces nothing, and the
    // unchanged list still goes to the store.
    std::replace_if(
        commands.begin(), commands.end(), [&](const core::CustomCommand &c) { return c.id == id; }, updated);
    return store.setCommands(std::move(commands));
}

bool deleteCustomCommand(core::CustomCommandsNotifier &store, const QString &id)
{
    QList<core::CustomCommand> commands = store.state();
    // An unknown id removes nothing, and the list is handed to the store all the same.
    commands.removeIf([&](const core::CustomCommand &c) { return c.id == id; });
    return store.setCommands(std::move(commands));
}

} // namespace automation
