#pragma once

#include <QByteArrayView>
#include <QCoro/QCoroTask>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>

namespace admin {

// Who the update client trusts: the system's certificate authorities, plus any given here (the
// test service's own certificate). Verification is never switched off.
struct HttpsTrust {
    QList<QSslCertificate> extraAuthorities;
};

struct HttpsLimits {
    std::chrono::milliseconds connect { 6000 };
    // From the request sent to the response head; the connection's own limit comes on top,
    // since the client does not report when the connection stands.
    std::chrono::milliseconds head { 6000 };
    // The whole body must arrive within this after the head...
    std::chrono::milliseconds body { 6000 };
    // ...or, when set, only each next chunk must (a large download may take long).
    bool bodyLimitIsStall = false;
};

struct HttpsHead {
    int status = 0;
    qint64 contentLength = -1; // -1 when the response carries none
};

// An error text to stop the transfer, or an empty text to go on.
using HeadCheck = std::function<QString(const HttpsHead &head)>;
using ChunkSink = std::function<QString(QByteArrayView chunk)>;

// Refuses anything but an https address with a host, before a byte is sent: a plain-text
// download could be replaced on the way. Empty when the address is acceptable.
QString refuseInsecureAddress(const QUrl &url);

struct HttpsOutcome {
    QString error; // empty on success
    bool closedEarly = false; // the peer hung up in the middle of the body
};

// One GET on a client of its own, closed on every path. "cache-control: no-cache" is sent; a
// status other than 200 fails with "HTTP <status> (<address>)". The body goes chunk by chunk
// into `sink`.
QCoro::Task<HttpsOutcome> httpsGet(QUrl url, HttpsTrust trust, HttpsLimits limits, HeadCheck checkHead, ChunkSink sink);

} // namespace admin
