#include "admin/app_lock_hashing.h"

#include "core/openssl_functions.h"

#include <QByteArray>
#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

namespace admin::lockhash {

std::optional<QString> newSalt()
{
    QByteArray salt(saltBytes, Qt::Uninitialized);
    const core::openssl::Functions *f = core::openssl::functions();
    if (!f || f->randBytes(reinterpret_cast<unsigned char *>(salt.data()), saltBytes) != 1)
        return std::nullopt;
    return QString::fromLatin1(salt.toBase64());
}

QString pbkdf2Sha256(const QString &secret, const QString &saltText, int iterations)
{
    if (iterations < 1)
        return {};
    const QByteArray password = secret.toUtf8();
    const QByteArray salt = QByteArray::fromBase64(saltText.toLatin1());
    QByteArray key(keyBytes, Qt::Uninitialized);
    const core::openssl::Functions *f = core::openssl::functions();
    if (!f
        || f->pbkdf2Hmac(password.constData(), int(password.size()),
            reinterpret_cast<const unsigned char *>(salt.constData()), int(salt.size()), iterations, f->sha256(),
            keyBytes, reinterpret_cast<unsigned char *>(key.data()))
        != 1)
        return {};
    return QString::fromLatin1(key.toBase64());
}

namespace {

// Pool threads outlive the hash; OpenSSL's per-thread state is released here rather than left
// for a thread exit that may come only after the leak check at process end.
QString pbkdf2Sha256OnWorker(const QString &secret, const QString &saltText, int iterations)
{
    QString key = pbkdf2Sha256(secret, saltText, iterations);
    if (const core::openssl::Functions *f = core::openssl::functions())
        f->threadStop();
    return key;
}

} // namespace

QCoro::Task<QString> hashSecret(QString secret, QString saltText, int iterations)
{
    try {
        // The worker gets copies; nothing it touches is shared with the UI thread.
        co_return co_await QtConcurrent::run(&pbkdf2Sha256OnWorker, secret, saltText, iterations);
    } catch (...) {
    }
    co_return pbkdf2Sha256(secret, saltText, iterations);
}

bool constantTimeEquals(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    char16_t difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= char16_t(a[i].unicode() ^ b[i].unicode());
    return difference == 0;
}

} // namespace admin::lockhash
