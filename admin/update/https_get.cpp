#include "admin/update/https_get.h"

#include <QCoro/QCoroSignal>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

namespace admin {

QString refuseInsecureAddress(const QUrl &url)
{
    if (!url.isValid() || url.scheme().compare(u"https"_s, Qt::CaseInsensitive) != 0 || url.host().isEmpty())
        return u"refused to fetch \"%1\": only https addresses are allowed"_s.arg(url.toDisplayString());
    return {};
}

QCoro::Task<HttpsOutcome> httpsGet(QUrl url, HttpsTrust trust, HttpsLimits limits, HeadCheck checkHead, ChunkSink sink)
{
    if (const QString refused = refuseInsecureAddress(url); !refused.isEmpty())
        co_return HttpsOutcome { refused };

    // A client per transfer: destroying it closes its connections, whatever happened.
    auto client = std::make_unique<QNetworkAccessManager>();
    QNetworkRequest request(url);
    request.setRawHeader("cache-control", "no-cache");
    // Redirects are followed only towards https.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    if (!trust.extraAuthorities.isEmpty())
        tls.addCaCertificates(trust.extraAuthorities);
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    request.setSslConfiguration(tls);

    QNetworkReply *reply = client->get(request);
    QString error;
    bool headSeen = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    // Aborting from inside the reply's own signals upsets it; the abort comes on the next turn
    // and nothing more is taken meanwhile.
    const auto stop = [&error, reply](QString why) {
        if (!error.isEmpty())
            return;
        error = std::move(why);
        QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
    };
    const auto takeHead = [&] {
        if (headSeen)
            return true;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid())
            return false;
        const int code = status.toInt();
        // A redirect on its way is not the answer yet.
        if (code >= 300 && code < 400 && reply->hasRawHeader("location"))
            return false;
        headSeen = true;
        deadline.start(limits.body);
        if (code != 200) {
            stop(u"HTTP %1 (%2)"_s.arg(code).arg(reply->url().toDisplayString()));
            return false;
        }
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        HttpsHead head { code, length.isValid() ? length.toLongLong() : -1 };
        if (checkHead) {
            if (QString refused = checkHead(head); !refused.isEmpty()) {
                stop(std::move(refused));
                return false;
            }
        }
        return true;
    };
    const auto drain = [&] {
        if (!takeHead() || !error.isEmpty())
            return;
        while (reply->bytesAvailable() > 0 && error.isEmpty()) {
            const QByteArray chunk = reply->read(256 * 1024);
            if (chunk.isEmpty())
                break;
            if (QString refused = sink(chunk); !refused.isEmpty())
                stop(std::move(refused));
        }
        if (limits.bodyLimitIsStall && error.isEmpty())
            deadline.start(limits.body);
    };

    QObject::connect(&deadline, &QTimer::timeout, reply, [&] {
        stop(headSeen ? u"timed out while receiving the body of %1"_s.arg(url.toDisplayString())
                      : u"no answer from %1 in time"_s.arg(url.toDisplayString()));
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] { takeHead(); });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, drain);
    deadline.start(limits.connect + limits.head);

    co_await qCoro(reply, &QNetworkReply::finished);
    deadline.stop();
    if (error.isEmpty())
        drain();
    bool closedEarly = false;
    if (error.isEmpty() && reply->error() != QNetworkReply::NoError) {
        error = reply->errorString();
        closedEarly = headSeen && reply->error() == QNetworkReply::RemoteHostClosedError;
    }
    if (error.isEmpty() && !headSeen)
        error = u"no response from %1"_s.arg(url.toDisplayString());
    // This resumes inside the reply's finished signal: the client and its reply go on a later
    // turn of the loop, and nothing of this frame may be reached from them meanwhile.
    reply->disconnect();
    deadline.disconnect();
    client.release()->deleteLater();
    co_return HttpsOutcome { error, closedEarly };
}

} // namespace admin
