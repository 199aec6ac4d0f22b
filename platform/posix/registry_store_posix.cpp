#include "platform/registry_store.h"
#include "platform/whole_file.h"

#include <QDir>
#include <QFile>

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
        // A user's registry hive is not readable by other users; neither is this file.
        return isPlainValueName(name) && writeWholeFile(pathOf(name), blob, FileAccess::ownerOnly);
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
