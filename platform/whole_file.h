#pragma once

#include <QByteArrayView>
#include <QString>

namespace platform {

enum class FileAccess {
    usual, // as the system creates files for this user
    ownerOnly, // readable and writable by this user alone
};

// Replaces the file at `path` whole: creates the missing folders, writes a temporary file
// beside it, checks every write and moves it over the old file only when all of it is on
// disk. A short write (a full disk, a size limit) cancels, so the old file stays exactly as
// it was. False on any failure, with the system's reason in `error` when one is given.
bool writeWholeFile(
    const QString &path, QByteArrayView bytes, FileAccess access = FileAccess::usual, QString *error = nullptr);

} // namespace platform
