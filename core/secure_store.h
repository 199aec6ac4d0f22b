#pragma once

#include "platform/folders.h"
#include "platform/registry_store.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace core {

// Records that must not lie on disk in readable form. Each record is a JSON object
// under a key, sealed with AES-256-GCM and kept twice: as a Base64 file in the
// application-support folder and as a binary registry value. A copy that cannot be written or
// read is simply missing; the caller may ask why.
class SecureStore {
public:
    static constexpr int nonceLength = 12;
    static constexpr int tagLength = 16;
    static constexpr int keyLength = 32;

    // key: 32 bytes; a key of another length seals nothing and opens nothing.
    SecureStore(platform::Folders folders, std::shared_ptr<platform::RegistryBlobStore> registry, QByteArray key);

    // The key of this installation: the build's setting, or KESTRAVA_SECURE_STORE_KEY
    // (64 hexadecimal digits) when the environment gives a valid one.
    static QByteArray configuredKey();

    // True when at least one copy was written; a failed copy is otherwise silent. When none was,
    // `error` (when given) says why for each copy.
    bool secureWrite(const QString &key, const QJsonObject &record, QString *error = nullptr) const;
    // The file copy first, then the registry copy: zero, one or two records. A copy that is there
    // but cannot be read (too large, damaged, sealed with another key) is left out and, when
    // `problems` is given, said there.
    QList<QJsonObject> secureRead(const QString &key, QStringList *problems = nullptr) const;

    QByteArray encodeSecureBlob(const QJsonObject &record) const;
    std::optional<QJsonObject> decodeSecureBlob(const QByteArray &blob) const;

    QString secureStoreFilePath(const QString &key) const;
    // Every file a write of the key replaces (through a temporary beside it): the file copy, and
    // the registry copy where files stand in for the registry.
    QStringList copyFilePaths(const QString &key) const;

private:
    platform::Folders m_folders;
    std::shared_ptr<platform::RegistryBlobStore> m_registry;
    QByteArray m_key;
};

} // namespace core
