#pragma once

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace core::openssl {

// The few OpenSSL functions the application calls, taken from the library the first time one is
// needed instead of being linked: the library and its set-up cost nothing until then (nothing of
// it is needed before the window shows). Safe to call from any thread.
struct Functions {
    decltype(&::RAND_bytes) randBytes = nullptr;
    decltype(&::EVP_CIPHER_CTX_new) cipherContextNew = nullptr;
    decltype(&::EVP_CIPHER_CTX_free) cipherContextFree = nullptr;
    decltype(&::EVP_CIPHER_CTX_ctrl) cipherContextControl = nullptr;
    decltype(&::EVP_aes_256_gcm) aes256Gcm = nullptr;
    decltype(&::EVP_EncryptInit_ex) encryptInit = nullptr;
    decltype(&::EVP_EncryptUpdate) encryptUpdate = nullptr;
    decltype(&::EVP_EncryptFinal_ex) encryptFinal = nullptr;
    decltype(&::EVP_DecryptInit_ex) decryptInit = nullptr;
    decltype(&::EVP_DecryptUpdate) decryptUpdate = nullptr;
    decltype(&::EVP_DecryptFinal_ex) decryptFinal = nullptr;
    decltype(&::EVP_sha256) sha256 = nullptr;
    decltype(&::PKCS5_PBKDF2_HMAC) pbkdf2Hmac = nullptr;
    decltype(&::OPENSSL_thread_stop) threadStop = nullptr;
};

// Every function above, or null when the library or any one of them cannot be found; callers
// treat that like a failed call. The reason is logged once.
const Functions *functions();

} // namespace core::openssl
