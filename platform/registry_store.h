#pragma once

#include "platform/folders.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace platform {

// Binary values under the user's part of the registry, HKEY_CURRENT_USER\SOFTWARE\kestrava.
// Windows keeps them in the registry; other systems in a folder of their own below the
// application-support folder, one file per value.
class RegistryBlobStore {
public:
    // No value of ours comes near this; a larger one is not read at all.
    static constexpr qsizetype maxValueBytes = 1024 * 1024;

    virtual ~RegistryBlobStore() = default;
    // Creates the key when missing and replaces the value. False when it could not, with the
    // system's reason in `error` when one is given.
    virtual bool writeBinary(const QString &name, const QByteArray &blob, QString *error = nullptr) = 0;
    // The value's bytes; nothing when the key or value is missing or empty. A value that is there
    // but cannot be used (larger than maxValueBytes, unreadable) is nothing as well, with the
    // reason in `problem` when one is given.
    virtual std::optional<QByteArray> readBinary(const QString &name, QString *problem = nullptr) const = 0;
    virtual bool removeValue(const QString &name) = 0;
    // The file that holds the value where the values are kept in files (saved through a
    // temporary beside it); empty where the registry holds them.
    virtual QString valueFilePath(const QString &name) const
    {
        Q_UNUSED(name);
        return {};
    }
};

// A value name must be a plain name: no path separators, no "..", no control characters.
bool isPlainValueName(const QString &name);

std::unique_ptr<RegistryBlobStore> createRegistryBlobStore(const Folders &folders);

} // namespace platform
