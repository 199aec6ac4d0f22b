#pragma once

#include "core/custom_command.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace core {
class Clock;
class CustomCommandsNotifier;
} // namespace core

namespace automation {

// Whether a command other than `exceptId` has a name with this slug. Exact comparison, so an
// empty slug is taken as soon as another name has none.
bool customSlugTaken(const QList<core::CustomCommand> &commands, QStringView slug,
    const std::optional<QString> &exceptId = std::nullopt);

// Name and command are stored trimmed. Add and update refuse (false, nothing written) when the
// name's slug belongs to another command; the changes write the file before they return, and a
// change the file did not take is not made either (false; the store says why).
bool addCustomCommand(
    core::CustomCommandsNotifier &store, const core::Clock &clock, const QString &name, const QString &command);
bool updateCustomCommand(
    core::CustomCommandsNotifier &store, const QString &id, const QString &name, const QString &command);
bool deleteCustomCommand(core::CustomCommandsNotifier &store, const QString &id);

} // namespace automation
