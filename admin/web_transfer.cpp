#include "admin/web_transfer.h"

#include "platform/regular_file.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QThread>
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
        const QString which = trust.source.isEmpty()
            ? u"the extra certificate authorities"_s
            : u"the certificate authorities in %1"_s.arg(QDir::toNativeSeparators(trust.source));
        why = u"%1 are not readable PEM certificates (%2 of %3 certificate blocks read)"_s.arg(which)
                  .arg(certificates.size())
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
    QString error;
    if (!platform::openRegularFile(file, &error)) {
        trust.unreadable = u"the certificate authorities in %1 cannot be read: %2"_s.arg(
            QDir::toNativeSeparators(path), error);
        return trust;
    }
    trust.extraAuthoritiesPem = file.read(maxAuthorityFileBytes);
    trust.source = path;
    return trust;
}

namespace {

// One transfer, from its first request to the end of its last redirect. It lives in the frame of
// webTransfer, so everything the reply's signals and the timer reach stays put while they run.
class WebTransfer {
public:
    WebTransfer(WebRequest request, WebHeadCheck checkHead, WebChunkSink sink)
        : m_request(std::move(request))
        , m_checkHead(std::move(checkHead))
        , m_sink(std::move(sink))
    {
        m_deadline.setSingleShot(true);
        QObject::connect(&m_deadline, &QTimer::timeout, &m_deadline, [this] { onDeadline(); });
    }
    ~WebTransfer() { finish(); }
    WebTransfer(const WebTransfer &) = delete;
    WebTransfer &operator=(const WebTransfer &) = delete;

    QCoro::Task<WebOutcome> run();

private:
    // Where the next request goes, and how.
    struct Hop {
        QUrl url;
        QByteArray method;
        QByteArray body;
    };

    bool refusedBeforeSending();
    void listenForCancel();
    QNetworkReply *send(const Hop &hop);
    QCoro::Task<void> receive(QNetworkReply *reply);
    bool takeHead();
    // The head's refusal, or an empty text when the answer may be read.
    QString headRefusal(int status);
    void drain();
    void onDeadline();
    // Ends the transfer with `why`; the first reason stays.
    void stop(QString why);
    void refuse(QString why);
    // The next hop of a redirect, or none when the transfer is over.
    std::optional<Hop> followRedirect(const Hop &from);
    void endWith(QNetworkReply::NetworkError failure, const QString &failureText);
    void finish();
    QString shownAddress() const { return m_request.url.toDisplayString(); }

    WebRequest m_request;
    WebHeadCheck m_checkHead;
    WebChunkSink m_sink;
    WebOutcome m_outcome;
    QList<QSslCertificate> m_authorities;
    // A client per transfer: destroying it closes its connections, whatever happened. Its parent
    // is the application, so that one let go of when the loop no longer runs (a transfer ended as
    // the program quits) is still destroyed, and its thread ended, before the process exits.
    std::unique_ptr<QNetworkAccessManager> m_client;
    QNetworkReply *m_reply = nullptr;
    QTimer m_deadline;
    bool m_headSeen = false;
    std::optional<QUrl> m_redirectTo;
    int m_redirectStatus = 0;
    // Bytes of the body since the deadline was last set.
    qint64 m_bytesThisSpan = 0;
};

bool WebTransfer::refusedBeforeSending()
{
    if (m_request.rule) {
        if (QString why = m_request.rule(m_request.url); !why.isEmpty()) {
            m_outcome.error = why;
            m_outcome.refused = true;
            return true;
        }
    }
    QString unreadable = m_request.trust.unreadable;
    const std::optional<QList<QSslCertificate>> authorities
        = unreadable.isEmpty() ? readAuthorities(m_request.trust, unreadable) : std::nullopt;
    if (!authorities) {
        m_outcome.error = unreadable;
        m_outcome.refused = true;
        return true;
    }
    m_authorities = *authorities;
    return false;
}

QCoro::Task<WebOutcome> WebTransfer::run()
{
    if (refusedBeforeSending())
        co_return m_outcome;
    co_await tlsLoaded();
    if (m_request.cancel && m_request.cancel->isCancelled()) {
        m_outcome.error = u"cancelled"_s;
        m_outcome.cancelled = true;
        co_return m_outcome;
    }
    listenForCancel();
    QObject *const application = QCoreApplication::instance();
    m_client = std::make_unique<QNetworkAccessManager>(
        application && application->thread() == QThread::currentThread() ? application : nullptr);
    m_deadline.start(m_request.limits.connect + m_request.limits.head);
    std::optional<Hop> hop = Hop { m_request.url, m_request.method, m_request.body };
    for (int hops = 0; hop; ++hops) {
        // Nothing goes to a target before it has passed the same rule as the first address.
        if (hops > maxRedirects) {
            refuse(u"more than %1 redirects from %2"_s.arg(maxRedirects).arg(shownAddress()));
            break;
        }
        co_await receive(send(*hop));
        hop = followRedirect(*hop);
    }
    finish();
    co_return m_outcome;
}

void WebTransfer::listenForCancel()
{
    if (!m_request.cancel)
        return;
    m_request.cancel->setStop([this] {
        if (m_outcome.error.isEmpty())
            m_outcome.cancelled = true;
        stop(u"cancelled"_s);
    });
}

QNetworkReply *WebTransfer::send(const Hop &hop)
{
    QNetworkRequest next(hop.url);
    next.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (const auto &[name, value] : m_request.headers)
        next.setRawHeader(name, value);
    // Asked for as it is: the network layer would otherwise offer every encoding it knows and
    // inflate what comes on the UI thread, without bound.
    next.setRawHeader("Accept-Encoding", "identity");
    if (isHttps(hop.url)) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        if (!m_authorities.isEmpty())
            tls.addCaCertificates(m_authorities);
        tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
        next.setSslConfiguration(tls);
    }
    m_redirectTo.reset();
    if (hop.method == "POST") {
        next.setHeader(QNetworkRequest::ContentTypeHeader, m_request.contentType);
        return m_client->post(next, hop.body);
    }
    return m_client->get(next);
}

QCoro::Task<void> WebTransfer::receive(QNetworkReply *reply)
{
    m_reply = reply;
    // The network is read only as fast as the answer is taken, and never far ahead of it.
    reply->setReadBufferSize(readAheadBytes);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [this] { takeHead(); });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [this] { drain(); });
    if (!reply->isFinished())
        co_await qCoro(reply, &QNetworkReply::finished);
    if (m_outcome.error.isEmpty())
        drain();
    const QNetworkReply::NetworkError failure = reply->error();
    const QString failureText = reply->errorString();
    // This resumes inside the reply's finished signal: it goes on a later turn of the loop.
    reply->disconnect();
    reply->deleteLater();
    m_reply = nullptr;
    if (!m_redirectTo)
        endWith(failure, failureText);
}

void WebTransfer::endWith(QNetworkReply::NetworkError failure, const QString &failureText)
{
    if (!m_outcome.error.isEmpty())
        return;
    if (answerFailed(failure, m_outcome.status)) {
        m_outcome.error = failureText;
        m_outcome.closedEarly = m_headSeen && failure == QNetworkReply::RemoteHostClosedError;
    } else if (!m_headSeen) {
        m_outcome.error = u"no response from %1"_s.arg(shownAddress());
    }
}

bool WebTransfer::takeHead()
{
    if (m_headSeen || m_redirectTo)
        return m_headSeen;
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || status.toInt() < 200) // an interim answer is not the answer
        return false;
    const int code = status.toInt();
    if (code >= 300 && code < 400 && m_reply->hasRawHeader("location")) {
        // Followed by hand once this reply is over; its body is of no use. Aborting from inside
        // the reply's own signals upsets it: the abort comes on the next turn.
        m_redirectTo = m_reply->url().resolved(QUrl::fromEncoded(m_reply->rawHeader("location")));
        m_redirectStatus = code;
        QMetaObject::invokeMethod(m_reply, &QNetworkReply::abort, Qt::QueuedConnection);
        return false;
    }
    m_headSeen = true;
    m_outcome.status = code;
    m_deadline.start(m_request.limits.body);
    if (QString why = headRefusal(code); !why.isEmpty()) {
        if (m_request.onlyOk && code != 200)
            stop(std::move(why));
        else
            refuse(std::move(why));
        return false;
    }
    return true;
}

QString WebTransfer::headRefusal(int status)
{
    if (m_request.onlyOk && status != 200)
        return u"HTTP %1 (%2)"_s.arg(status).arg(m_reply->url().toDisplayString());
    // Asked for as it is, the answer came encoded all the same: it is of no use here, and its
    // size says nothing of what it would inflate to.
    const QByteArray encoding = m_reply->rawHeader("content-encoding").trimmed().toLower();
    if (!encoding.isEmpty() && encoding != "identity")
        return u"the answer of %1 is encoded (%2), which was not asked for"_s.arg(
            m_reply->url().toDisplayString(), QString::fromLatin1(encoding));
    if (!m_checkHead)
        return {};
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    return m_checkHead(WebHead { status, length.isValid() ? length.toLongLong() : -1, m_reply->url() });
}

void WebTransfer::drain()
{
    if (!takeHead() || !m_outcome.error.isEmpty())
        return;
    while (m_reply->bytesAvailable() > 0 && m_outcome.error.isEmpty()) {
        const QByteArray chunk = m_reply->read(256 * 1024);
        if (chunk.isEmpty())
            break;
        m_bytesThisSpan += chunk.size();
        if (m_sink) {
            if (QString why = m_sink(chunk); !why.isEmpty())
                refuse(std::move(why));
        }
    }
}

void WebTransfer::onDeadline()
{
    if (!m_headSeen) {
        stop(u"no answer from %1 in time"_s.arg(shownAddress()));
        return;
    }
    const WebLimits &limits = m_request.limits;
    const qint64 floor = limits.floorBytesPerSecond * limits.body.count() / 1000;
    if (limits.floorBytesPerSecond <= 0 || m_bytesThisSpan == 0) {
        stop(u"timed out while receiving the body of %1"_s.arg(shownAddress()));
    } else if (m_bytesThisSpan < floor) {
        stop(u"timed out: the body of %1 came at %2 bytes in %3 ms, fewer than %4"_s.arg(shownAddress())
                 .arg(m_bytesThisSpan)
                 .arg(limits.body.count())
                 .arg(floor));
    } else {
        m_bytesThisSpan = 0;
        m_deadline.start(limits.body);
    }
}

void WebTransfer::stop(QString why)
{
    if (!m_outcome.error.isEmpty())
        return;
    m_outcome.error = std::move(why);
    // Nothing more is taken meanwhile; the abort comes on the next turn (see takeHead).
    if (m_reply)
        QMetaObject::invokeMethod(m_reply, &QNetworkReply::abort, Qt::QueuedConnection);
}

void WebTransfer::refuse(QString why)
{
    if (m_outcome.error.isEmpty())
        m_outcome.refused = true;
    stop(std::move(why));
}

std::optional<WebTransfer::Hop> WebTransfer::followRedirect(const Hop &from)
{
    if (!m_outcome.error.isEmpty() || !m_redirectTo)
        return std::nullopt;
    const QUrl to = *m_redirectTo;
    QString why = m_request.rule ? m_request.rule(to) : QString();
    if (why.isEmpty() && isHttps(from.url) && !isHttps(to))
        why = u"it leaves https"_s;
    if (!why.isEmpty()) {
        refuse(u"redirect refused from %1 to %2: %3"_s.arg(from.url.toDisplayString(), to.toDisplayString(), why));
        return std::nullopt;
    }
    // As browsers do: a POST redirected by 301, 302 or 303 becomes a GET; 307 and 308 keep it.
    if (from.method == "POST" && m_redirectStatus >= 301 && m_redirectStatus <= 303)
        return Hop { to, "GET", {} };
    return Hop { to, from.method, from.body };
}

void WebTransfer::finish()
{
    m_deadline.stop();
    if (m_request.cancel)
        m_request.cancel->setStop({});
    if (m_reply) {
        m_reply->disconnect();
        m_reply->abort();
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    if (m_client)
        m_client.release()->deleteLater();
}

} // namespace

bool answerFailed(QNetworkReply::NetworkError error, int status)
{
    if (error == QNetworkReply::NoError)
        return false;
    if (status < 400)
        return true;
    const int code = int(error);
    const bool fromStatus = (code >= 201 && code <= 299) || (code >= 401 && code <= 499)
        || error == QNetworkReply::ProtocolInvalidOperationError
        || error == QNetworkReply::ProxyAuthenticationRequiredError;
    return !fromStatus;
}

QCoro::Task<WebOutcome> webTransfer(WebRequest request, WebHeadCheck checkHead, WebChunkSink sink)
{
    WebTransfer transfer(std::move(request), std::move(checkHead), std::move(sink));
    co_return co_await transfer.run();
}

} // namespace admin
