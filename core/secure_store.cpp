#include "core/secure_store.h"

#include "core/openssl_functions.h"
#include "platform/whole_file.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QStringDecoder>

namespace core {
namespace {

constexpr int minimumBlobLength = SecureStore::nonceLength + SecureStore::tagLength + 1;

// Null when OpenSSL is missing; every use below then fails like a refused call.
struct CipherContext {
    const openssl::Functions *f = openssl::functions();
    EVP_CIPHER_CTX *ctx = f ? f->cipherContextNew() : nullptr;
    ~CipherContext()
    {
        if (ctx)
            f->cipherContextFree(ctx);
    }
    CipherContext() = default;
    CipherContext(const CipherContext &) = delete;
    CipherContext &operator=(const CipherContext &) = delete;
};

const unsigned char *bytes(const QByteArray &data)
{
    return reinterpret_cast<const unsigned char *>(data.constData());
}

unsigned char *bytes(QByteArray &data)
{
    return reinterpret_cast<unsigned char *>(data.data());
}

std::optional<QByteArray> seal(const QByteArray &key, const QByteArray &nonce, const QByteArray &plain)
{
    CipherContext c;
    QByteArray out(plain.size() + SecureStore::tagLength, Qt::Uninitialized);
    int length = 0;
    int tail = 0;
    if (!c.ctx || c.f->encryptInit(c.ctx, c.f->aes256Gcm(), nullptr, nullptr, nullptr) != 1
        || c.f->cipherContextControl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, SecureStore::nonceLength, nullptr) != 1
        || c.f->encryptInit(c.ctx, nullptr, nullptr, bytes(key), bytes(nonce)) != 1
        || c.f->encryptUpdate(c.ctx, bytes(out), &length, bytes(plain), int(plain.size())) != 1
        || c.f->encryptFinal(c.ctx, bytes(out) + length, &tail) != 1
        || c.f->cipherContextControl(c.ctx, EVP_CTRL_GCM_GET_TAG, SecureStore::tagLength, bytes(out) + plain.size()) != 1)
        return std::nullopt;
    return out;
}

std::optional<QByteArray> open(const QByteArray &key, const QByteArray &nonce, const QByteArray &cipher, QByteArray tag)
{
    CipherContext c;
    QByteArray plain(cipher.size(), Qt::Uninitialized);
    int length = 0;
    int tail = 0;
    if (!c.ctx || c.f->decryptInit(c.ctx, c.f->aes256Gcm(), nullptr, nullptr, nullptr) != 1
        || c.f->cipherContextControl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, SecureStore::nonceLength, nullptr) != 1
        || c.f->decryptInit(c.ctx, nullptr, nullptr, bytes(key), bytes(nonce)) != 1
        || c.f->decryptUpdate(c.ctx, bytes(plain), &length, bytes(cipher), int(cipher.size())) != 1
        || c.f->cipherContextControl(c.ctx, EVP_CTRL_GCM_SET_TAG, SecureStore::tagLength, bytes(tag)) != 1
        || c.f->decryptFinal(c.ctx, bytes(plain) + length, &tail) != 1)
        return std::nullopt; // a failed tag check lands here
    return plain;
}

QByteArray keyFromHex(const QByteArray &hex)
{
    const QByteArray key = QByteArray::fromHex(hex.trimmed());
    return key.size() == SecureStore::keyLength && key.toHex() == hex.trimmed().toLower() ? key : QByteArray();
}

} // namespace

SecureStore::SecureStore(
    platform::Folders folders, std::shared_ptr<platform::RegistryBlobStore> registry, QByteArray key)
    : m_folders(std::move(folders))
    , m_registry(std::move(registry))
    , m_key(std::move(key))
{
}

QByteArray SecureStore::configuredKey()
{
    const QByteArray fromEnvironment = keyFromHex(qgetenv("KESTRAVA_SECURE_STORE_KEY"));
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return keyFromHex(QByteArrayLiteral(KESTRAVA_SECURE_STORE_KEY));
}

QString SecureStore::secureStoreFilePath(const QString &key) const
{
    return QDir(m_folders.appSupport).filePath(key + QStringLiteral(".dat"));
}

QByteArray SecureStore::encodeSecureBlob(const QJsonObject &record) const
{
    if (m_key.size() != keyLength)
        return {};
    const QByteArray plain = QJsonDocument(record).toJson(QJsonDocument::Compact);
    QByteArray nonce(nonceLength, Qt::Uninitialized);
    const openssl::Functions *f = openssl::functions();
    if (!f || f->randBytes(bytes(nonce), nonceLength) != 1)
        return {};
    const auto sealed = seal(m_key, nonce, plain);
    return sealed ? nonce + *sealed : QByteArray();
}

std::optional<QJsonObject> SecureStore::decodeSecureBlob(const QByteArray &blob) const
{
    if (blob.size() < minimumBlobLength || m_key.size() != keyLength)
        return std::nullopt;
    const QByteArray nonce = blob.first(nonceLength);
    const QByteArray cipher = blob.sliced(nonceLength, blob.size() - nonceLength - tagLength);
    const QByteArray tag = blob.last(tagLength);
    const auto plain = open(m_key, nonce, cipher, tag);
    if (!plain)
        return std::nullopt;
    QStringDecoder strict(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = strict.decode(*plain);
    if (strict.hasError())
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

bool SecureStore::secureWrite(const QString &key, const QJsonObject &record) const
{
    if (!platform::isPlainValueName(key))
        return false;
    const QByteArray blob = encodeSecureBlob(record);
    if (blob.isEmpty())
        return false;
    // Sealed as it is, the file is still nobody else's business. A failed write leaves the
    // previous copy whole; the registry copy is written all the same.
    const bool fileWritten = platform::writeWholeFile(
        secureStoreFilePath(key), blob.toBase64(), platform::FileAccess::ownerOnly);
    const bool registryWritten = m_registry && m_registry->writeBinary(key, blob);
    return fileWritten || registryWritten;
}

QList<QJsonObject> SecureStore::secureRead(const QString &key) const
{
    QList<QJsonObject> records;
    if (!platform::isPlainValueName(key))
        return records;
    QFile file(secureStoreFilePath(key));
    if (file.open(QIODevice::ReadOnly)) {
        const auto decoded
            = QByteArray::fromBase64Encoding(file.readAll().trimmed(), QByteArray::AbortOnBase64DecodingErrors);
        if (decoded)
            if (const auto record = decodeSecureBlob(*decoded))
                records.append(*record);
    }
    if (m_registry)
        if (const auto blob = m_registry->readBinary(key))
            if (const auto record = decodeSecureBlob(*blob))
                records.append(*record);
    return records;
}

} // namespace core
