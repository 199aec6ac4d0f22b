#include "platform/registry_store.h"
#include "platform/win/registry_blob.h"

namespace platform {
namespace {

class Win32RegistryBlobStore final : public RegistryBlobStore {
public:
    bool writeBinary(const QString &name, const QByteArray &blob) override
    {
        if (!isPlainValueName(name))
            return false;
        const std::vector<unsigned char> bytes(blob.begin(), blob.end());
        return win::writeRegistryBinary(win::productRegistryKey, name.toStdWString(), bytes);
    }

    std::optional<QByteArray> readBinary(const QString &name) const override
    {
        if (!isPlainValueName(name))
            return std::nullopt;
        const auto bytes = win::readRegistryBinary(win::productRegistryKey, name.toStdWString());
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
