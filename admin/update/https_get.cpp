/*
 * Narrows webTransfer() to one kind of request: the address rule, the header and the demand for a
 * 200 are fixed here, and the rest is passed through from the caller.
 */
#include "admin/update/https_get.h"

using namespace Qt::StringLiterals;

namespace admin {

QString refuseInsecureAddress(const QUrl &url)
{
    if (!url.isValid() || url.scheme().compare(u"https"_s, Qt::CaseInsensitive) != 0 || url.host().isEmpty())
        return u"refused to fetch \"%1\": only https addresses are allowed"_s.arg(url.toDisplayString());
    return {};
}

QCoro::Task<HttpsOutcome> httpsGet(
    QUrl url, HttpsTrust trust, HttpsLimits limits, HeadCheck checkHead, ChunkSink sink, TransferCancelPtr cancel)
{
    WebRequest request;
    request.url = std::move(url);
    request.headers = { { "cache-control", "no-cache" } };
    request.trust = std::move(trust);
    // The rule itself is handed over, not its result: httpsGet() does not check the address
    // beforehand.
    request.rule = refuseInsecureAddress;
    request.limits = limits;
    request.cancel = std::move(cancel);
    request.onlyOk = true;
    const HttpsOutcome outcome = co_await webTransfer(std::move(request), std::move(checkHead), std::move(sink));
    co_return outcome;
}

} // namespace admin
