#include "admin/web_transfer.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace admin {
namespace {

constexpr qint64 readAheadBytes = 1024 * 1024;

bool isHttps(const QUrl &url)
{
    return url.scheme().compare(u"https"_s, Qt::CaseInsensitive) == 0;
}

// Errors below HTTP, or an answer HTTP could not make sense of; an error status is an answer.
bool transportFailed(QNetworkReply::NetworkError error)
{
    const int code = int(error);
    return (code > 0 && code < 200) || (code >= 300 && code < 400);
}

// The extra authorities of `trust`, every one of them readable, or why not.
std::optional<QList<QSslCertificate>> readAuthorities(const HttpsTrust &trust, QString &why)
{
    if (trust.extraAuthoritiesPem.trimmed().isEmpty())
        return QList<QSslCertificate> {};
    const QList<QSslCertificate> certificates = QSslCertificate::fromData(trust.extraAuthoritiesPem, QSsl::Pem);
    // A block that does not read is dropped by the parse: counting the blocks finds it.
    const qsizetype blocks = trust.extraAuthoritiesPem.count("-----BEGIN CERTIFICATE-----");
    const bool allRead = std::none_of(
        certificates.cbegin(), certificates.cend(), [](const QSslCertificate &c) { return c.isNull(); });
    if (certificates.isEmpty() || certificates.size() != blocks || !allRead) {
        why = u"the extra certificate authorities are not readable PEM certificates "
              u"(%1 of %2 certificate blocks read)"_s.arg(certificates.size())
                  .arg(blocks);
        return std::nullopt;
    }
    return certificates;
}

// The first use of TLS loads Qt's backend and OpenSSL with its configuration, some 15 ms of work
// that would hold the UI loop once: it is done beside the loop, once per process, before the
// first transfer touches TLS. Later transfers find it done and do not wait.
QCoro::Task<void> tlsLoaded()
{
    static const QFuture<void> loaded = QtConcurrent::run([] {
        QSslSocket::supportsSsl();
        (void)QSslConfiguration::defaultConfiguration();
    });
    co_await loaded;
}

} // namespace

HttpsTrust trustWithAuthorityFile(const QString &path)
{
    HttpsTrust trust;
    if (path.isEmpty())
        return trust;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        trust.unreadable = u"the certificate authorities in %1 cannot be read: %2"_s.arg(
            QDir::toNativeSeparators(path), file.errorString());
        return trust;
    }
    trust.extraAuthoritiesPem = file.read(maxAuthorityFileBytes);
    return trust;
}

QCoro::Task<WebOutcome> webTransfer(WebRequest request, WebHeadCheck checkHead, WebChunkSink sink)
{
    WebOutcome outcome;
    if (request.rule) {
        if (QString why = request.rule(request.url); !why.isEmpty()) {
            outcome.error = why;
            outcome.refused = true;
            co_return outcome;
        }
    }
    co_await tlsLoaded();
    if (request.cancel && request.cancel->isCancelled()) {
        outcome.error = u"cancelled"_s;
        outcome.cancelled = true;
        co_return outcome;
    }

    QString unreadable = request.trust.unreadable;
    const std::optional<QList<QSslCertificate>> authorities
        = unreadable.isEmpty() ? readAuthorities(request.trust, unreadable) : std::nullopt;
    if (!authorities) {
        outcome.error = unreadable;
        outcome.refused = true;
        co_return outcome;
    }

    const WebLimits limits = request.limits;
    // A client per transfer: destroying it closes its connections, whatever happened.
    auto client = std::make_unique<QNetworkAccessManager>();
    QNetworkReply *reply = nullptr;
    bool headSeen = false;
    std::optional<QUrl> redirectTo;
    int redirectStatus = 0;
    qint64 bytesThisSpan = 0;
    QTimer deadline;
    deadline.setSingleShot(true);

    // Aborting from inside the reply's own signals upsets it; the abort comes on the next turn,
    // and nothing more is taken meanwhile.
    const auto stop = [&](QString why) {
        if (!outcome.error.isEmpty())
            return;
        outcome.error = std::move(why);
        if (reply)
            QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
    };
    const auto refuse = [&](QString why) {
        if (outcome.error.isEmpty())
            outcome.refused = true;
        stop(std::move(why));
    };
    const auto takeHead = [&] {
        if (headSeen || redirectTo)
            return headSeen;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid() || status.toInt() < 200) // an interim answer is not the answer
            return false;
        const int code = status.toInt();
        if (code >= 300 && code < 400 && reply->hasRawHeader("location")) {
            // Followed by hand once this reply is over; its body is of no use.
            redirectTo = reply->url().resolved(QUrl::fromEncoded(reply->rawHeader("location")));
            redirectStatus = code;
            QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
            return false;
        }
        headSeen = true;
        outcome.status = code;
        deadline.start(limits.body);
        if (request.onlyOk && code != 200) {
            stop(u"HTTP %1 (%2)"_s.arg(code).arg(reply->url().toDisplayString()));
            return false;
        }
        if (checkHead) {
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            if (QString why = checkHead(WebHead { code, length.isValid() ? length.toLongLong() : -1, reply->url() });
                !why.isEmpty()) {
                refuse(std::move(why));
                return false;
            }
        }
        return true;
    };
    const auto drain = [&] {
        if (!takeHead() || !outcome.error.isEmpty())
            return;
        while (reply->bytesAvailable() > 0 && outcome.error.isEmpty()) {
            const QByteArray chunk = reply->read(256 * 1024);
            if (chunk.isEmpty())
                break;
            bytesThisSpan += chunk.size();
            if (sink) {
                if (QString why = sink(chunk); !why.isEmpty())
                    refuse(std::move(why));
            }
        }
    };

    QObject::connect(&deadline, &QTimer::timeout, &deadline, [&] {
        const QString where = request.url.toDisplayString();
        if (!headSeen) {
            stop(u"no answer from %1 in time"_s.arg(where));
            return;
        }
        const qint64 floor = limits.floorBytesPerSecond * limits.body.count() / 1000;
        if (limits.floorBytesPerSecond <= 0 || bytesThisSpan == 0) {
            stop(u"timed out while receiving the body of %1"_s.arg(where));
        } else if (bytesThisSpan < floor) {
            stop(u"timed out: the body of %1 came at %2 bytes in %3 ms, fewer than %4"_s.arg(where)
                     .arg(bytesThisSpan)
                     .arg(limits.body.count())
                     .arg(floor));
        } else {
            bytesThisSpan = 0;
            deadline.start(limits.body);
        }
    });
    if (request.cancel) {
        request.cancel->setStop([&] {
            if (outcome.error.isEmpty())
                outcome.cancelled = true;
            stop(u"cancelled"_s);
        });
    }
    deadline.start(limits.connect + limits.head);

    QUrl url = request.url;
    QByteArray method = request.method;
    QByteArray body = request.body;
    for (int hop = 0;; ++hop) {
        QNetworkRequest next(url);
        next.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        for (const auto &[name, value] : request.headers)
            next.setRawHeader(name, value);
        if (isHttps(url)) {
            QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
            if (!authorities->isEmpty())
                tls.addCaCertificates(*authorities);
            tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
            next.setSslConfiguration(tls);
        }
        if (method == "POST") {
            next.setHeader(QNetworkRequest::ContentTypeHeader, request.contentType);
            reply = client->post(next, body);
        } else {
            reply = client->get(next);
        }
        redirectTo.reset();
        // The network is read only as fast as the answer is taken, and never far ahead of it.
        reply->setReadBufferSize(readAheadBytes);
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] { takeHead(); });
        QObject::connect(reply, &QNetworkReply::readyRead, reply, drain);
        if (!reply->isFinished())
            co_await qCoro(reply, &QNetworkReply::finished);
        if (outcome.error.isEmpty())
            drain();
        const QNetworkReply::NetworkError failure = reply->error();
        const QString failureText = reply->errorString();
        // This resumes inside the reply's finished signal: it goes on a later turn of the loop.
        reply->disconnect();
        reply->deleteLater();
        reply = nullptr;
        if (!outcome.error.isEmpty())
            break;
        if (!redirectTo) {
            if (failure != QNetworkReply::NoError && transportFailed(failure)) {
                outcome.error = failureText;
                outcome.closedEarly = headSeen && failure == QNetworkReply::RemoteHostClosedError;
            } else if (!headSeen) {
                outcome.error = u"no response from %1"_s.arg(request.url.toDisplayString());
            }
            break;
        }
        // Nothing goes to a target before it has passed the same rule as the first address.
        if (hop + 1 > maxRedirects) {
            refuse(u"more than %1 redirects from %2"_s.arg(maxRedirects).arg(request.url.toDisplayString()));
            break;
        }
        QString why = request.rule ? request.rule(*redirectTo) : QString();
        if (why.isEmpty() && isHttps(url) && !isHttps(*redirectTo))
            why = u"it leaves https"_s;
        if (!why.isEmpty()) {
            refuse(u"redirect refused from %1 to %2: %3"_s.arg(url.toDisplayString(), redirectTo->toDisplayString(), why));
            break;
        }
        // As browsers do: a POST redirected by 301, 302 or 303 becomes a GET; 307 and 308 keep it.
        if (method == "POST" && redirectStatus >= 301 && redirectStatus <= 303) {
            method = "GET";
            body.clear();
        }
        url = *redirectTo;
    }
    deadline.stop();
    deadline.disconnect();
    if (request.cancel)
        request.cancel->setStop({});
    client.release()->deleteLater();
    co_return outcome;
}

} // namespace admin
