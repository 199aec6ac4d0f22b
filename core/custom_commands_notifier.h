#pragma once

#include "core/custom_command.h"
#include "core/user_file.h"
#include "platform/folders.h"

#include <QCborArray>
#include <QList>
#include <QObject>

#include <optional>

namespace core {

QString customCommandsFilePath(const platform::Folders &folders);

// The commands of a decoded file, in order: an element that is not a command is left out and
// `unreadable` gets why. None when the document is not a list.
std::optional<QList<CustomCommand>> customCommandsFromJson(const QCborValue &document, QStringList *unreadable);
QCborArray customCommandsToJson(const QList<CustomCommand> &commands);

// The stored list as the file holds it (its readable elements); nothing is kept aside.
QList<CustomCommand> loadCustomCommands(const platform::Folders &folders);
// False when the file could not be written.
bool saveCustomCommands(const platform::Folders &folders, const QList<CustomCommand> &commands);

// The operator's commands in their order; every change is written through at once. The list
// shown is the list on disk: a change the file did not take is not made (and is reported). A
// file that could not be read whole is kept aside before it is first written over.
class CustomCommandsNotifier : public QObject {
    Q_OBJECT
public:
    explicit CustomCommandsNotifier(
        platform::Folders folders, UserFileReports *reports = nullptr, QObject *parent = nullptr);

    const QList<CustomCommand> &state() const { return m_state; }

    // Writes the whole list, then makes it the state; false, with the state unchanged, when the
    // file could not be written (lastWriteError() says why).
    bool setCommands(QList<CustomCommand> commands);
    const QString &lastWriteError() const { return m_file.lastError(); }
    // A drag in the list: newIndex is the drop position counted before the command is taken
    // out (dropping below the last command gives the list's length). False when the file did not
    // take the new order, which is then not made.
    bool reorderCustomCommands(int oldIndex, int newIndex);

Q_SIGNALS:
    void changed();

private:
    UserFile m_file;
    QList<CustomCommand> m_state;
};

} // namespace core
