#include "admin/feedback/service_call.h"

#include <QCoro/QCoroSignal>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

namespace admin {
namespace {

// Errors below the HTTP layer, or a reply HTTP could not make sense of, leave no answer; an
// error status still has its body, which the caller judges.
bool transportFailed(QNetworkReply::NetworkError error)
{
    const int code = int(error);
    return (code > 0 && code < 200) || (code >= 300 && code < 400);
}

} // namespace

QString refuseUnsafeServiceAddress(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return u"\"%1\" is not an address with a host"_s.arg(url.toDisplayString());
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https")
        return {};
    if (scheme == u"http" && QHostAddress(url.host()).isLoopback())
        return {};
    return u"refused \"%1\": only https, or http on this machine"_s.arg(url.toDisplayString());
}

QCoro::Task<std::optional<ServiceAnswer>> callService(ServiceCall call, HttpsTrust trust, ServiceCallLimits limits)
{
    if (!refuseUnsafeServiceAddress(call.url).isEmpty())
        co_return std::nullopt;

    // A client per call: destroying it closes its connection, whatever happened.
    auto client = std::make_unique<QNetworkAccessManager>();
    QNetworkRequest request(call.url);
    // A redirect may never lead from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    if (call.url.scheme().compare(u"https"_s, Qt::CaseInsensitive) == 0) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        if (!trust.extraAuthorities.isEmpty())
            tls.addCaCertificates(trust.extraAuthorities);
        tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
        request.setSslConfiguration(tls);
    }
    QNetworkReply *reply = nullptr;
    if (call.method == "POST") {
        request.setHeader(QNetworkRequest::ContentTypeHeader, call.contentType);
        reply = client->post(request, call.body);
    } else {
        reply = client->get(request);
    }

    bool headSeen = false;
    bool timedOut = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply, [&] {
        timedOut = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
        if (headSeen || !reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
            return;
        headSeen = true;
        deadline.start(limits.body);
    });
    deadline.start(limits.connect + limits.head);
    if (!reply->isFinished())
        co_await qCoro(reply, &QNetworkReply::finished);
    deadline.stop();

    std::optional<ServiceAnswer> answer;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!timedOut && status.isValid() && !transportFailed(reply->error()))
        answer = ServiceAnswer { status.toInt(), reply->readAll() };
    // This resumes inside the reply's finished signal: the client and its reply go on a later
    // turn of the loop.
    reply->disconnect();
    deadline.disconnect();
    client.release()->deleteLater();
    co_return answer;
}

} // namespace admin
