/*
 * Keeps each named binary value in a .bin file of its own under the application support folder.
 * Every operation checks the name with isPlainValueName before building a path from it, so a
 * refused name does not reach the file system. Reading returns none without a word for a refused
 * name or an absent or empty value, but fills `problem` when a file exists and cannot be used.
 */
#include "platform/registry_store.h"
#include "platform/regular_file.h"
#include "platform/whole_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace platform {
namespace {

// Stands in for HKEY_CURRENT_USER\SOFTWARE\kestrava: one file per value.
class FileRegistryBlobStore final : public RegistryBlobStore {
public:
    explicit FileRegistryBlobStore(const Folders &folders)
        : m_folder(QDir(folders.appSupport).filePath(QStringLiteral("registry/SOFTWARE/kestrava")))
    {
    }

    bool writeBinary(const QString &name, const QByteArray &blob, QString *error) override
    {
        if (!isPlainValueName(name)) {
            if (error)
                *error = QStringLiteral("not a plain value name");
            return false;
        }
        // A user's registry hive is not readable by other users; neither is this file.
        return writeWholeFile(pathOf(name), blob, FileAccess::ownerOnly, error);
    }

    std::optional<QByteArray> readBinary(const QString &name, QString *problem) const override
    {
        if (!isPlainValueName(name))
            return std::nullopt;
        const QString path = pathOf(name);
        QFile file(path);
        // Tested before the open, so that a value nobody has stored is not reported as a problem.
        if (!QFileInfo::exists(path))
            return std::nullopt;
        const auto unusable = [&](const QString &reason) -> std::optional<QByteArray> {
            if (problem)
                *problem = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), reason);
            return std::nullopt;
        };
        QString openError;
        if (!openRegularFile(file, &openError))
            return unusable(openError);
        const QString tooLarge = QStringLiteral("larger than %1 KiB").arg(maxValueBytes / 1024);
        // Refused by its size before anything is read; the read below is bounded all the same.
        if (file.size() > maxValueBytes)
            return unusable(tooLarge);
        // One byte more than allowed is requested, so a file that grew after the size check is
        // noticed: exactly maxValueBytes bytes pass, one more is refused.
        QByteArray bytes = file.read(maxValueBytes + 1);
        // Must come before the empty test below, or a failed read would pass for an absent value.
        if (file.error() != QFileDevice::NoError)
            return unusable(file.errorString());
        if (bytes.size() > maxValueBytes)
            return unusable(tooLarge);
        if (bytes.isEmpty())
            return std::nullopt;
        return bytes;
    }

    // Also false when there was no file to remove.
    bool removeValue(const QString &name) override { return isPlainValueName(name) && QFile::remove(pathOf(name)); }

    QString valueFilePath(const QString &name) const override
    {
        return isPlainValueName(name) ? pathOf(name) : QString();
    }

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
