/*
 * Sends one request through webTransfer and gathers the answer in memory up to a byte limit. The
 * address rule travels with the request, and a transfer error becomes an empty result, while the
 * HTTP status is left to the caller.
 */
#include "admin/feedback/service_call.h"

#include <QHostAddress>

using namespace Qt::StringLiterals;

namespace admin {

QString refuseUnsafeServiceAddress(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return u"\"%1\" is not an address with a host"_s.arg(url.toDisplayString());
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https")
        return {};
    // QHostAddress parses literal addresses and resolves no names, so "localhost" over plain http
    // is refused.
    if (scheme == u"http" && QHostAddress(url.host()).isLoopback())
        return {};
    return u"refused \"%1\": only https, or http on this machine"_s.arg(url.toDisplayString());
}

QCoro::Task<std::optional<ServiceAnswer>> callService(ServiceCall call, HttpsTrust trust, ServiceCallLimits limits)
{
    WebRequest request;
    request.method = call.method;
    request.url = call.url;
    request.contentType = call.contentType;
    request.body = std::move(call.body);
    request.trust = std::move(trust);
    request.rule = refuseUnsafeServiceAddress;
    request.limits = { limits.connect, limits.head, limits.body, 0 };
    request.cancel = call.cancel;
    QByteArray body;
    const qint64 cap = call.maxAnswerBytes;
    // The referenced body lives in the coroutine's frame and so outlasts the await. The check
    // precedes the append: with a cap of 10 and 8 bytes held, a chunk of 2 still fits and one of 3
    // is refused.
    WebChunkSink sink = [&body, cap](QByteArrayView chunk) -> QString {
        if (body.size() + chunk.size() > cap)
            return u"answer longer than %1 bytes"_s.arg(cap);
        body.append(chunk);
        return {};
    };
    const WebOutcome outcome = co_await webTransfer(std::move(request), {}, std::move(sink));
    if (!outcome.error.isEmpty())
        co_return std::nullopt;
    co_return ServiceAnswer { outcome.status, std::move(body) };
}

} // namespace admin
