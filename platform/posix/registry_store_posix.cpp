#include "platform/registry_store.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace platform {
namespace {

// Stands in for HKEY_CURRENT_USER\SOFTWARE\kestrava: one file per value.
class FileRegistryBlobStore final : public RegistryBlobStore {
public:
    explicit FileRegistryBlobStore(const Folders &folders)
        : m_folder(QDir(folders.appSupport).filePath(QStringLiteral("registry/SOFTWARE/kestrava")))
    {
    }

    bool writeBinary(const QString &name, const QByteArray &blob) override
    {
        if (!isPlainValueName(name) || !QDir().mkpath(m_folder))
            return false;
        QSaveFile file(pathOf(name));
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(blob);
        return file.commit();
    }

    std::optional<QByteArray> readBinary(const QString &name) const override
    {
        if (!isPlainValueName(name))
            return std::nullopt;
        QFile file(pathOf(name));
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        QByteArray bytes = file.readAll();
        if (bytes.isEmpty())
            return std::nullopt;
        return bytes;
    }

    bool removeValue(const QString &name) override { return isPlainValueName(name) && QFile::remove(pathOf(name)); }

private:
    QString pathOf(const QString &name) const { return QDir(m_folder).filePath(name + QStringLiteral(".bin")); }

    QString m_folder;
};

} // namespace

std::unique_ptr<RegistryBlobStore> createRegistryBlobStore(const Folders &folders)
{
    return std::make_unique<FileRegistryBlobStore>(folders);
}

} // namespace platform
