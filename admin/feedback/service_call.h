#pragma once

#include "admin/web_transfer.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QUrl>

#include <chrono>
#include <optional>

namespace admin {

struct ServiceCallLimits {
    // Until the connection stands and the request is on its way.
    std::chrono::milliseconds connect;
    // From then until the response head.
    std::chrono::milliseconds head;
    // From the head until the last byte of the body.
    std::chrono::milliseconds body;
};

// Answers of the feedback service are JSON of a few tickets; this leaves room for thousands.
inline constexpr qint64 maxServiceAnswerBytes = qint64(8) << 20;

struct ServiceCall {
    QByteArray method; // "GET" or "POST"
    QUrl url;
    QByteArray contentType; // for a POST
    QByteArray body;
    // A longer answer is cut off while it streams, and the call fails.
    qint64 maxAnswerBytes = maxServiceAnswerBytes;
    // Ends the call at once when its owner no longer wants the answer.
    TransferCancelPtr cancel;
};

struct ServiceAnswer {
    int status = 0;
    QByteArray body;
};

// Only https with a host, or plain http to a loopback address (a service on this machine):
// the installation id and the operator's text must not cross the network in the clear.
// Empty when the address is acceptable, else why not.
QString refuseUnsafeServiceAddress(const QUrl &url);

// One request on a client of its own, closed on every path, trusting the system's authorities
// and `trust`. The answer whatever its status; nothing when no whole answer arrived in time
// (name resolution, connection, TLS, time-out, a body cut short or too long, cancelled) or the
// address, or that of a redirect on the way, is refused.
QCoro::Task<std::optional<ServiceAnswer>> callService(ServiceCall call, HttpsTrust trust, ServiceCallLimits limits);

} // namespace admin
