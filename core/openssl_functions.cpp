/*
 * Loads the crypto library on first use and resolves its functions by name into one table.
 * functions() runs load() once and keeps the outcome, so a failed load is not tried again while
 * the process lives. The table is handed out whole or not at all.
 */
#include "core/openssl_functions.h"

#include <QLibrary>
#include <QLoggingCategory>

#include <optional>

namespace core::openssl {

namespace {

Q_LOGGING_CATEGORY(logCrypto, "kestrava.crypto")

template <typename Function>
bool take(QLibrary &library, const char *name, Function &function)
{
    // The cast is not checked by the compiler, so the name must belong to the function whose type
    // the field has.
    function = reinterpret_cast<Function>(library.resolve(name));
    if (!function)
        qCWarning(logCrypto) << "OpenSSL has no" << name << "in" << library.fileName();
    return function != nullptr;
}

std::optional<Functions> load()
{
    // Stays loaded for the life of the process.
    static QLibrary library(QStringLiteral(KESTRAVA_CRYPTO_LIBRARY));
    if (!library.load()) {
        qCWarning(logCrypto) << "OpenSSL could not be loaded:" << library.errorString();
        return std::nullopt;
    }
    Functions f;
    // The chain stops at the first name that is not found, so one missing function is logged and
    // the partly filled table is discarded.
    const bool complete = take(library, "RAND_bytes", f.randBytes)
        && take(library, "EVP_CIPHER_CTX_new", f.cipherContextNew)
        && take(library, "EVP_CIPHER_CTX_free", f.cipherContextFree)
        && take(library, "EVP_CIPHER_CTX_ctrl", f.cipherContextControl)
        && take(library, "EVP_aes_256_gcm", f.aes256Gcm) && take(library, "EVP_EncryptInit_ex", f.encryptInit)
        && take(library, "EVP_EncryptUpdate", f.encryptUpdate) && take(library, "EVP_EncryptFinal_ex", f.encryptFinal)
        && take(library, "EVP_DecryptInit_ex", f.decryptInit) && take(library, "EVP_DecryptUpdate", f.decryptUpdate)
        && take(library, "EVP_DecryptFinal_ex", f.decryptFinal) && take(library, "EVP_sha256", f.sha256)
        && take(library, "PKCS5_PBKDF2_HMAC", f.pbkdf2Hmac) && take(library, "OPENSSL_thread_stop", f.threadStop);
    if (!complete)
        return std::nullopt;
    return f;
}

} // namespace

const Functions *functions()
{
    // C++ initialises a local static once even when threads race: those arriving during the first
    // call wait for it to finish.
    static const std::optional<Functions> loaded = load();
    return loaded ? &*loaded : nullptr;
}

} // namespace core::openssl
