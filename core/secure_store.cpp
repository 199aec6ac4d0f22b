/*
 * Seals JSON records with AES-256-GCM through OpenSSL and keeps them in a file and in the
 * registry. Writing goes from secureWrite through encodeSecureBlob to seal, giving a blob of
 * nonce, ciphertext and tag; the file holds it as Base64, the registry as raw bytes. Reading takes
 * the way back through decodeSecureBlob and open, separately for the two copies. Failures travel
 * up as an empty blob or nullopt, and secureWrite and secureRead put them into words for the
 * caller.
 */
#include "core/secure_store.h"

#include "core/openssl_functions.h"
#include "core/user_file.h"
#include "platform/regular_file.h"
#include "platform/whole_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace core {
namespace {

// 12 + 16 + 1 = 29 bytes: nonce, tag and at least one byte of ciphertext. Even an empty record
// seals to more, as its JSON is {}.
constexpr int minimumBlobLength = SecureStore::nonceLength + SecureStore::tagLength + 1;

constexpr QStringView notOpenable = u"damaged, or not sealed with this installation's key";

// Null when OpenSSL is missing; every use below then fails like a refused call.
struct CipherContext {
    // Must stay declared before ctx, whose initialiser reads it.
    const openssl::Functions *f = openssl::functions();
    EVP_CIPHER_CTX *ctx = f ? f->cipherContextNew() : nullptr;
    ~CipherContext()
    {
        if (ctx)
            f->cipherContextFree(ctx);
    }
    CipherContext() = default;
    // A copy would free the same context a second time.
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

// Returns the ciphertext with the tag behind it. GCM adds no padding, so 40 bytes of plain text
// give 40 + 16 = 56 bytes, with the tag at offset 40. A nonce must not be used twice with one key,
// so encodeSecureBlob draws a random one per blob.
std::optional<QByteArray> seal(const QByteArray &key, const QByteArray &nonce, const QByteArray &plain)
{
    CipherContext c;
    QByteArray out(plain.size() + SecureStore::tagLength, Qt::Uninitialized);
    int length = 0;
    int tail = 0;
    // The order is fixed: choose the cipher, set the nonce length, then hand over key and nonce,
    // which is read at that length. The tag can be fetched only once encryptFinal has run. The
    // first call that fails ends the chain.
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
    // decryptUpdate fills plain before anything has been verified; decryptFinal checks the tag,
    // which must be set by then. So plain is handed out only when the whole chain succeeds.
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
    // fromHex skips characters that are not hexadecimal, so 64 digits with a stray z among them
    // would still give 32 bytes. Turning the key back into text and comparing catches that;
    // upper-case digits pass.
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
    // Both sources pass the same check. An invalid environment value falls through to the build's
    // setting without a word, and an empty result means that nothing is sealed or opened.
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
    // The length check above keeps these cuts in range. A blob of 68 bytes splits into nonce 0 to
    // 11, ciphertext 12 to 51 and tag 52 to 67.
    const QByteArray nonce = blob.first(nonceLength);
    const QByteArray cipher = blob.sliced(nonceLength, blob.size() - nonceLength - tagLength);
    const QByteArray tag = blob.last(tagLength);
    const auto plain = open(m_key, nonce, cipher, tag);
    if (!plain)
        return std::nullopt;
    QStringDecoder strict(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Decoding runs as the result becomes a QString, so hasError can be asked only afterwards.
    // Being stateless, the decoder counts a character cut off at the end as an error instead of
    // waiting for more.
    const QString text = strict.decode(*plain);
    if (strict.hasError())
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

QStringList SecureStore::copyFilePaths(const QString &key) const
{
    QStringList paths { secureStoreFilePath(key) };
    if (m_registry)
        if (const QString registryFile = m_registry->valueFilePath(key); !registryFile.isEmpty())
            paths << registryFile;
    return paths;
}

bool SecureStore::secureWrite(const QString &key, const QJsonObject &record, QString *error) const
{
    const auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (!platform::isPlainValueName(key))
        return fail(u"not a plain record name"_s);
    const QByteArray blob = encodeSecureBlob(record);
    if (blob.isEmpty())
        return fail(u"the record could not be sealed"_s);
    // Sealed as it is, the file is still nobody else's business. A failed write leaves the
    // previous copy whole; the registry copy is written all the same.
    const QString path = secureStoreFilePath(key);
    QString fileError;
    const bool fileWritten = platform::writeWholeFile(path, blob.toBase64(), platform::FileAccess::ownerOnly, &fileError);
    // Stands as the reason when there is no registry object, since && then skips the write.
    QString registryError = u"no registry"_s;
    const bool registryWritten = m_registry && m_registry->writeBinary(key, blob, &registryError);
    if (fileWritten || registryWritten)
        return true;
    return fail(u"%1: %2; the registry copy: %3"_s.arg(QDir::toNativeSeparators(path), fileError, registryError));
}

QList<QJsonObject> SecureStore::secureRead(const QString &key, QStringList *problems) const
{
    QList<QJsonObject> records;
    if (!platform::isPlainValueName(key))
        return records;
    const auto problem = [problems](const QString &text) {
        if (problems)
            problems->append(text);
    };
    QFile file(secureStoreFilePath(key));
    const QString shownPath = QDir::toNativeSeparators(file.fileName());
    QString openError;
    if (QFileInfo::exists(file.fileName())) {
        // The text of a record is a few hundred bytes: a larger file is refused by its size before
        // anything of it is read, and the read itself is bounded all the same.
        const QString tooLarge = u"%1: larger than %2 KiB"_s.arg(shownPath).arg(maxUserFileBytes / 1024);
        if (!platform::openRegularFile(file, &openError)) {
            problem(u"%1: %2"_s.arg(shownPath, openError));
        } else if (file.size() > maxUserFileBytes) {
            problem(tooLarge);
        } else {
            // One byte beyond the limit is asked for, so a file that grew after the size check is
            // noticed rather than silently cut off.
            const QByteArray text = file.read(maxUserFileBytes + 1);
            if (file.error() != QFileDevice::NoError) {
                problem(u"%1: %2"_s.arg(shownPath, file.errorString()));
            } else if (text.size() > maxUserFileBytes) {
                problem(tooLarge);
            } else {
                const auto decoded
                    = QByteArray::fromBase64Encoding(text.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
                const auto record = decoded ? decodeSecureBlob(*decoded) : std::nullopt;
                if (record)
                    records.append(*record);
                else
                    problem(u"%1: %2"_s.arg(shownPath, notOpenable));
            }
        }
    }
    if (m_registry) {
        QString registryProblem;
        if (const auto blob = m_registry->readBinary(key, &registryProblem)) {
            if (const auto record = decodeSecureBlob(*blob))
                records.append(*record);
            else
                problem(u"the registry copy: %1"_s.arg(notOpenable));
        } else if (!registryProblem.isEmpty()) {
            problem(registryProblem);
        }
    }
    // The two copies are not compared: after a write that reached just one of them they may
    // differ, and the caller has to choose.
    return records;
}

} // namespace core
