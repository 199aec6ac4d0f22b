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
    virtual ~RegistryBlobStore() = default;
    // Creates the key when missing and replaces the value. False when it could not.
    virtual bool writeBinary(const QString &name, const QByteArray &blob) = 0;
    // The value's bytes; nothing when the key or value is missing or empty.
    virtual std::optional<QByteArray> readBinary(const QString &name) const = 0;
    virtual bool removeValue(const QString &name) = 0;
};

// A value name must be a plain name: no path separators, no "..", no control characters.
bool isPlainValueName(const QString &name);

std::unique_ptr<RegistryBlobStore> createRegistryBlobStore(const Folders &folders);

} // namespace platform
