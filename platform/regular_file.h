#pragma once

#include <QFile>
#include <QString>

namespace platform {

// Opens `file` (its name set) for reading, but only a regular file: a FIFO, a device, a socket or
// a folder in its place is refused at once, without waiting for a writer to come, and the type is
// told by the file that was opened, so that nothing can be swapped in between. False with the
// reason in `error`, when one is given.
bool openRegularFile(QFile &file, QString *error = nullptr);

// Opens `file` to append to it, creating it when missing, likewise only a regular file: a named
// pipe in its place is refused at once rather than waiting for a reader to come.
bool openRegularFileToAppend(QFile &file, QString *error = nullptr);

} // namespace platform
