#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QCoro/QCoroTask>
#include <QList>
#include <QNetworkReply>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <utility>

namespace admin {

// Who a web client trusts: the system's certificate authorities, plus any given here (the test
// service's own certificate) as PEM text of one or more certificates. Verification is never
// switched off; text that does not read as certificates fails every transfer it is given to.
struct HttpsTrust {
    QByteArray extraAuthoritiesPem;
    // Why the extra authorities could not be read at all; every transfer given it fails with it.
    QString unreadable;
    // The file the authorities were read from, named when they turn out not to be certificates.
    QString source;
};

// A file of extra authorities is read up to this; anything longer is cut, and so unreadable.
inline constexpr qint64 maxAuthorityFileBytes = qint64(1) << 20;

// The system's authorities plus those of the PEM file at `path`, when one is named. A file that
// cannot be read is not passed over: the transfers fail, saying so.
HttpsTrust trustWithAuthorityFile(const QString &path);

// Lets whoever started a transfer end it at any time; the transfer then ends soon after, as
// cancelled.
class TransferCancel {
public:
    void cancel()
    {
        m_cancelled = true;
        if (m_stop)
            m_stop();
    }
    bool isCancelled() const { return m_cancelled; }
    // Set by the running transfer, cleared when it ends; runs at once when already cancelled.
    void setStop(std::function<void()> stop)
    {
        m_stop = std::move(stop);
        if (m_cancelled && m_stop)
            m_stop();
    }

private:
    bool m_cancelled = false;
    std::function<void()> m_stop;
};
using TransferCancelPtr = std::shared_ptr<TransferCancel>;

// The address rule a request starts under: empty when an address may be called, else why not.
using AddressRule = std::function<QString(const QUrl &)>;

// A chain of redirects longer than this is a loop or a trap.
inline constexpr int maxRedirects = 10;

struct WebLimits {
    // Until the head of the answer, redirects included: the client does not report when the
    // connection stands, so the two count together.
    std::chrono::milliseconds connect { 6000 };
    std::chrono::milliseconds head { 6000 };
    // The whole body must arrive within this after the head...
    std::chrono::milliseconds body { 6000 };
    // ...or, when above 0, each span of `body` must bring at least this many bytes per second
    // (a large download may take long, but a trickle must end).
    qint64 floorBytesPerSecond = 0;
};

struct WebRequest {
    QByteArray method = "GET"; // or "POST"
    QUrl url;
    QByteArray contentType; // of a POST
    QByteArray body;
    QList<std::pair<QByteArray, QByteArray>> headers;
    HttpsTrust trust;
    // Checked before the first byte goes, and again for every redirect, which may also never
    // lead from https to plain http.
    AddressRule rule;
    WebLimits limits;
    TransferCancelPtr cancel;
    // An answer other than 200 ends the transfer at its head, with "HTTP <status> (<address>)".
    bool onlyOk = false;
};

struct WebHead {
    int status = 0;
    qint64 contentLength = -1; // -1 when the answer carries none
    QUrl url; // where the answer came from, after any redirect
};

// An error text to stop the transfer, or an empty text to go on.
using WebHeadCheck = std::function<QString(const WebHead &head)>;
using WebChunkSink = std::function<QString(QByteArrayView chunk)>;

struct WebOutcome {
    QString error; // empty when the whole answer came
    int status = 0; // of the answer, once its head came
    bool closedEarly = false; // the peer hung up in the middle of the body
    // Stopped by a rule another attempt would meet again: the address or a redirect's was
    // refused, or the head check or the sink refused, or the extra authorities cannot be used.
    bool refused = false;
    bool cancelled = false;
};

// One request on a client of its own, closed on every path, following redirects by hand so that
// each target is checked before anything is sent to it. The answer is asked for as it is
// ("Accept-Encoding: identity"): nothing is inflated here, and an answer encoded all the same is
// refused at its head. The final answer's head goes to `checkHead`, its body chunk by chunk into
// `sink`, whatever its status; the error says what stopped it (no answer, time-out, a refusal,
// the cancel).
QCoro::Task<WebOutcome> webTransfer(WebRequest request, WebHeadCheck checkHead, WebChunkSink sink);

// Whether the network layer's `error` at the end of an answer with HTTP `status` (0: none came)
// means the answer did not arrive whole. The network layer reports an answer of 400 or more as an
// error of its own (content, server, invalid operation, proxy authentication): that answer is
// still the answer. Any other error, and any error at all beside a lower status, is a failure.
bool answerFailed(QNetworkReply::NetworkError error, int status);

} // namespace admin
