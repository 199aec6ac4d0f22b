/*
 * Adapts the byte-vector registry functions to the Qt store, with all values under the one product
 * key. Each method tests the name first, so a name that is not plain never reaches the registry.
 */
#include "platform/registry_store.h"
#include "platform/win/registry_blob.h"

namespace platform {
namespace {

class Win32RegistryBlobStore final : public RegistryBlobStore {
public:
    bool writeBinary(const QString &name, const QByteArray &blob, QString *error) override
    {
        if (!isPlainValueName(name)) {
            if (error)
                *error = QStringLiteral("not a plain value name");
            return false;
        }
        // An empty blob is written as a value of no bytes, which readBinary then reports as
        // nothing.
        const std::vector<unsigned char> bytes(blob.begin(), blob.end());
        const long status = win::writeRegistryBinary(win::productRegistryKey, name.toStdWString(), bytes);
        // The registry functions return their error instead of setting the thread's last error, so
        // the status is passed on explicitly.
        if (status != 0 && error)
            *error = QStringLiteral("the registry: %1").arg(qt_error_string(int(status)));
        return status == 0;
    }

    std::optional<QByteArray> readBinary(const QString &name, QString *problem) const override
    {
        if (!isPlainValueName(name))
            return std::nullopt;
        bool tooLarge = false;
        const auto bytes
            = win::readRegistryBinary(win::productRegistryKey, name.toStdWString(), std::size_t(maxValueBytes), &tooLarge);
        // Only an oversized value is explained; a refused name and a missing, empty or unreadable
        // value give nullopt and leave problem untouched.
        if (tooLarge && problem)
            *problem = QStringLiteral("the registry value %1: larger than %2 KiB").arg(name).arg(maxValueBytes / 1024);
        if (!bytes)
            return std::nullopt;
        return QByteArray(reinterpret_cast<const char *>(bytes->data()), qsizetype(bytes->size()));
    }

    bool removeValue(const QString &name) override
    {
        return isPlainValueName(name) && win::deleteRegistryValue(win::productRegistryKey, name.toStdWString());
    }
};

} // namespace

std::unique_ptr<RegistryBlobStore> createRegistryBlobStore(const Folders &)
{
    return std::make_unique<Win32RegistryBlobStore>();
}

} // namespace platform
