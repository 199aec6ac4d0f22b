/*
 * Builds a self-signed certificate in memory with OpenSSL and hands it and its key to Qt as PEM
 * text. makeTestCertificate() fills in the fields, adds the extensions, signs, and then passes
 * both objects through pem(). A failure is told only in the error field, so callers check that
 * before using the rest.
 */
#include "sim/service/test_certificate.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace servicesim {
namespace {

// The free function is part of the type, so each early return releases its OpenSSL objects without
// further code.
template<typename T, void (*Free)(T *)> struct Deleter {
    void operator()(T *p) const { Free(p); }
};
using Key = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using Cert = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using Bio = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;
using Extension = std::unique_ptr<X509_EXTENSION, Deleter<X509_EXTENSION, X509_EXTENSION_free>>;

// The value is in OpenSSL's configuration syntax. The certificate stands as both issuer and
// subject because it signs itself. X509_add_ext() stores a copy, so the local extension is still
// freed here.
bool addExtension(X509 *cert, int nid, const QByteArray &value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
    const Extension extension(X509V3_EXT_conf_nid(nullptr, &context, nid, value.constData()));
    return extension && X509_add_ext(cert, extension.get(), -1) == 1;
}

// The data pointer leads into the BIO's own memory, so the bytes are copied out before the BIO
// goes. A failed write gives an empty array, which shows up later as a null certificate or key.
QByteArray pem(const std::function<int(BIO *)> &write)
{
    const Bio bio(BIO_new(BIO_s_mem()));
    if (!bio || write(bio.get()) != 1)
        return {};
    char *data = nullptr;
    const long length = BIO_get_mem_data(bio.get(), &data);
    return QByteArray(data, length);
}

} // namespace

TestCertificate makeTestCertificate(const QStringList &dnsNames, const QStringList &ipAddresses)
{
    TestCertificate out;
    const Key key(EVP_EC_gen("P-256"));
    const Cert cert(X509_new());
    if (!key || !cert) {
        out.error = u"OpenSSL could not make a key"_s;
        return out;
    }
    unsigned char serial[16];
    RAND_bytes(serial, sizeof serial);
    // With the top bit clear the serial encodes as a positive integer with no padding byte: 0xff
    // becomes 0x7f.
    serial[0] &= 0x7f;
    BIGNUM *number = BN_bin2bn(serial, sizeof serial, nullptr);
    const bool serialSet = number && BN_to_ASN1_INTEGER(number, X509_get_serialNumber(cert.get()));
    BN_free(number);

    QStringList names;
    for (const QString &name : dnsNames)
        names.append(u"DNS:"_s + name);
    for (const QString &address : ipAddresses)
        names.append(u"IP:"_s + address);

    X509_NAME *subject = X509_get_subject_name(cert.get());
    // The chain stops at the first step that fails, and its order matters: the issuer is copied
    // from the subject after the name is filled in, and the signature comes last because it covers
    // everything before it. Version 2 means X.509 v3, which extensions need. The start an hour
    // back allows for a client whose clock is behind.
    const bool ok = serialSet && X509_set_version(cert.get(), 2) == 1
        && X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600)
        && X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600)
        && X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC,
               reinterpret_cast<const unsigned char *>("kestrava service simulator"), -1, -1, 0) == 1
        && X509_set_issuer_name(cert.get(), subject) == 1 && X509_set_pubkey(cert.get(), key.get()) == 1
        && addExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE")
        && addExtension(cert.get(), NID_key_usage, "critical,digitalSignature,keyCertSign")
        && addExtension(cert.get(), NID_ext_key_usage, "serverAuth")
        && addExtension(cert.get(), NID_subject_alt_name, names.join(u',').toLatin1())
        && X509_sign(cert.get(), key.get(), EVP_sha256()) > 0;
    if (!ok) {
        out.error = u"OpenSSL could not make the certificate"_s;
        return out;
    }
    out.certificate = QSslCertificate(pem([&](BIO *bio) { return PEM_write_bio_X509(bio, cert.get()); }), QSsl::Pem);
    // No cipher and no password, so QSslKey can read the key without a passphrase.
    out.key = QSslKey(pem([&](BIO *bio) {
        return PEM_write_bio_PrivateKey(bio, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    }),
        QSsl::Ec, QSsl::Pem);
    if (out.certificate.isNull() || out.key.isNull())
        out.error = u"the certificate could not be read back"_s;
    return out;
}

} // namespace servicesim
