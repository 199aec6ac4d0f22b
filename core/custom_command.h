#pragma once

#include "core/copy_with.h"

#include <QString>

namespace core {

// A command the operator defined; its OSC slug comes from the name.
struct CustomCommand {
    QString id;
    QString name;
    QString command; // raw NTCONTROL command text

    CustomCommand withId(QString v) const { return copyWith(*this, &CustomCommand::id, std::move(v)); }
    CustomCommand withName(QString v) const { return copyWith(*this, &CustomCommand::name, std::move(v)); }
    CustomCommand withCommand(QString v) const { return copyWith(*this, &CustomCommand::command, std::move(v)); }

    bool operator==(const CustomCommand &) const = default;
};

} // namespace core
