#pragma once

#include "core/custom_command.h"
#include "platform/folders.h"

#include <QList>
#include <QObject>

namespace core {

QString customCommandsFilePath(const platform::Folders &folders);

// The stored list, or an empty list when the file is missing or damaged.
QList<CustomCommand> loadCustomCommands(const platform::Folders &folders);
// Never fails towards the caller.
void saveCustomCommands(const platform::Folders &folders, const QList<CustomCommand> &commands);

// The operator's commands in their order; every change is written through at once.
class CustomCommandsNotifier : public QObject {
    Q_OBJECT
public:
    explicit CustomCommandsNotifier(platform::Folders folders, QObject *parent = nullptr);

    const QList<CustomCommand> &state() const { return m_state; }

    // Replaces the whole list and writes the file.
    void setCommands(QList<CustomCommand> commands);
    // A drag in the list: newIndex is the drop position counted before the command is taken
    // out (dropping below the last command gives the list's length).
    void reorderCustomCommands(int oldIndex, int newIndex);

Q_SIGNALS:
    void changed();

private:
    platform::Folders m_folders;
    QList<CustomCommand> m_state;
};

} // namespace core
