/*
 * Builds the addresses and the JSON or multipart bodies for the feedback service, sends them
 * through callService and parses the answers into CBOR maps. The base address is chosen beforehand
 * by feedbackBaseAddress, and feedbackEndpointAddress joins it to a path for each call. A request
 * that brings no usable answer yields an empty optional, or false for the ping; feedbackAnswerOk
 * and feedbackAnswerMessage accept that empty result directly. The requests run as coroutines that
 * take their inputs by value.
 */
#include "admin/feedback/site_api_client.h"

#include "admin/feedback/installation_id.h"
#include "core/json_text.h"
#include "platform/regular_file.h"

#include <QCoro/QCoroFuture>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QtConcurrent/QtConcurrentRun>

using namespace Qt::StringLiterals;

namespace admin {
namespace {

constexpr auto pathMine = u"/api/feedback/mine";
constexpr auto pathDelete = u"/api/feedback/delete";
constexpr auto pathReply = u"/api/feedback/reply";
constexpr auto pathSubmit = u"/api/feedback/submit";
constexpr auto pathPing = u"/api/feedback/ping";

// Answers longer than this are parsed beside the event loop, which they would hold up.
constexpr qsizetype parseInlineBytes = 64 * 1024;

std::optional<QCborMap> jsonObject(const QByteArray &body)
{
    // An answer whose top level is an array or a plain value is treated like one that does not
    // parse.
    const auto document = core::json::parse(body);
    if (!document || !document->isMap())
        return std::nullopt;
    return document->toMap();
}

// Temporaries inside a co_await expression are kept out of these coroutines: GCC 12 may destroy
// such a temporary twice.
QCoro::Task<std::optional<QCborMap>> callForObject(ServiceCall call, HttpsTrust trust, ServiceCallLimits limits)
{
    const std::optional<ServiceAnswer> answer = co_await callService(std::move(call), std::move(trust), limits);
    if (!answer)
        co_return std::nullopt;
    // A body of exactly 65536 bytes is still parsed here; one byte more sends it to the thread
    // pool.
    if (answer->body.size() <= parseInlineBytes)
        co_return jsonObject(answer->body);
    // The worker captures a QByteArray of its own, which shares the bytes without copying them and
    // does not depend on this coroutine's frame.
    QFuture<std::optional<QCborMap>> parsing = QtConcurrent::run([body = answer->body] { return jsonObject(body); });
    const std::optional<QCborMap> parsed = co_await parsing;
    co_return parsed;
}

// Nothing when a file cannot be read whole: the submission is not sent without it.
std::optional<QList<MultipartImage>> readImages(const QStringList &paths)
{
    QList<MultipartImage> images;
    // Paths beyond maxFeedbackImages are left out without failing the submission. The index also
    // serves to name an image whose path has no file name.
    for (int i = 0; i < paths.size() && i < maxFeedbackImages; ++i) {
        QFile file(paths.at(i));
        if (!platform::openRegularFile(file))
            return std::nullopt;
        const QByteArray bytes = file.readAll();
        // readAll returns what it got even after an error, so only this check tells a whole file
        // from a cut one.
        if (file.error() != QFileDevice::NoError)
            return std::nullopt;
        const QString name = feedbackImageName(paths.at(i), i);
        images.append({ name, feedbackImageContentType(name), bytes });
    }
    return images;
}

QCoro::Task<std::optional<QCborMap>> submit(
    QString url, FeedbackSubmission submission, HttpsTrust trust, ServiceCallLimits limits)
{
    // Up to three images of 10 MiB are read and framed beside the event loop.
    const QByteArray boundary
        = feedbackMultipartBoundary(QDateTime::currentMSecsSinceEpoch() * 1000, submission.machineCode);
    // The worker has its own copies of the submission and the boundary. An unreadable image comes
    // back as an empty optional, and the coroutine then ends before any request is made.
    QFuture<std::optional<QByteArray>> framing = QtConcurrent::run([submission, boundary] {
        const auto images = readImages(submission.imageFiles);
        return images ? std::optional(feedbackMultipartBody(boundary, submission, *images)) : std::nullopt;
    });
    const std::optional<QByteArray> body = co_await framing;
    if (!body)
        co_return std::nullopt;
    // The header must name the same boundary the body was framed with, or the receiver cannot
    // split the parts. The answer limit keeps its default and no cancel handle is set.
    ServiceCall call { "POST", QUrl(url), "multipart/form-data; boundary=" + boundary, *body };
    const std::optional<QCborMap> answer = co_await callForObject(std::move(call), std::move(trust), limits);
    co_return answer;
}

QCoro::Task<bool> ping(QString url, HttpsTrust trust, ServiceCallLimits limits, TransferCancelPtr cancel)
{
    ServiceCall call { "GET", QUrl(url), {}, {}, maxPingAnswerBytes, std::move(cancel) };
    const std::optional<ServiceAnswer> answer = co_await callService(std::move(call), std::move(trust), limits);
    // Any status but 200 counts as unavailable, even when a whole answer arrived.
    co_return answer && answer->status == 200;
}

} // namespace

QString builtInFeedbackUrl()
{
    // The macro must expand to a string literal, since QStringLiteral takes nothing else.
    return QStringLiteral(KESTRAVA_FEEDBACK_URL);
}

FeedbackService feedbackServiceFromEnvironment()
{
    FeedbackService service { builtInFeedbackUrl(), {}, {} };
    // Takes the build's place as the default; the setting still wins over it.
    const QString url = qEnvironmentVariable("KESTRAVA_FEEDBACK_URL").trimmed();
    // A variable that is unset or holds only blanks leaves the built-in address in place.
    if (!url.isEmpty())
        service.builtInUrl = url;
    service.trust = trustWithAuthorityFile(qEnvironmentVariable("KESTRAVA_FEEDBACK_CA_FILE"));
    return service;
}

QString feedbackBaseAddress(const QString &setting, const QString &builtIn)
{
    const QString trimmed = setting.trimmed();
    // Strict mode rejects malformed text that QUrl's default tolerant mode would try to mend.
    const QUrl url(trimmed, QUrl::StrictMode);
    // An address every call would refuse (plain http to another machine, another scheme) is as
    // unusable as a malformed one: the feedback entries would vanish without a word.
    if (trimmed.isEmpty() || !url.isValid() || url.isRelative() || url.host().isEmpty()
        || !refuseUnsafeServiceAddress(url).isEmpty())
        return builtIn;
    // The text goes back as entered apart from the trimming, so a final slash may remain;
    // feedbackEndpointAddress deals with it.
    return trimmed;
}

QString feedbackEndpointAddress(const QString &baseUrl, QStringView path)
{
    QString base = baseUrl.trimmed();
    // The endpoint paths begin with a slash, so one at the end of the base would be doubled. Only
    // one is removed. With an empty path the result is the form SiteApiNotifier compares addresses
    // in.
    if (base.endsWith(u'/'))
        base.chop(1);
    return base + path.toString();
}

QString feedbackImageName(const QString &path, int number)
{
    // Takes what follows the last slash: "shots/a.png" gives "a.png". A path that ends in a slash
    // leaves nothing, and image 0 is then called "screenshot_0.png".
    const QString name = QDir::fromNativeSeparators(path).section(u'/', -1);
    return name.isEmpty() ? u"screenshot_%1.png"_s.arg(number) : name;
}

QByteArray feedbackImageContentType(const QString &fileName)
{
    // Goes by the ending alone, in either case; the bytes are not looked at, and an unknown ending
    // is declared as JPEG.
    const QString lower = fileName.toLower();
    if (lower.endsWith(u".png"))
        return "image/png";
    if (lower.endsWith(u".webp"))
        return "image/webp";
    return "image/jpeg";
}

QByteArray feedbackMultipartBoundary(qint64 microsecondsSinceEpoch, const QString &machineCode)
{
    // Seed 0 keeps Qt's random per-process hash seed out of the value. Eight characters of prefix
    // and two numbers of at most 20 characters each make 48 at most, within the 70 that multipart
    // allows.
    return "----kest" + QByteArray::number(microsecondsSinceEpoch) + QByteArray::number(quint64(qHash(machineCode, 0)));
}

QByteArray feedbackMultipartBody(
    const QByteArray &boundary, const FeedbackSubmission &submission, const QList<MultipartImage> &images)
{
    QByteArray body;
    // Writes one text part: the delimiter, a header, a blank line and the value in UTF-8. The
    // closing line break is needed because the next delimiter must begin on a line of its own.
    const auto field = [&](const char *name, const QString &value) {
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value.toUtf8()
            + "\r\n";
    };
    // These three are sent even when empty; the optional fields after them are left out instead.
    field("machine_code", submission.machineCode);
    field("type", submission.type);
    field("content", submission.content);
    if (!submission.clientVersion.isEmpty())
        field("client_version", submission.clientVersion);
    if (!submission.os.isEmpty())
        field("os", submission.os);
    if (!submission.locale.isEmpty())
        field("locale", submission.locale);
    if (!submission.diagnostics.isEmpty()) {
        QCborMap diagnostics;
        // The pairs become one JSON object in a single form field. Inserting overwrites, so of two
        // pairs with the same key the later value stays.
        for (const auto &[key, value] : submission.diagnostics)
            diagnostics.insert(key, value);
        field("diagnostics", QString::fromUtf8(core::json::compact(diagnostics)));
    }
    for (const MultipartImage &image : images) {
        // A quotation mark or line break in a name would end the header early.
        QString name = image.fileName;
        // For example, a"b.png is sent as a_b.png.
        name.replace(u'"', u'_').replace(u'\r', u'_').replace(u'\n', u'_');
        // All images share the field name "images[]", and their bytes go in as they are, without
        // any text encoding.
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"images[]\"; filename=\"" + name.toUtf8()
            + "\"\r\nContent-Type: " + image.contentType + "\r\n\r\n" + image.bytes + "\r\n";
    }
    // The two dashes after the boundary mark the end of the whole body, so this line is needed
    // even when there are no images.
    body += "--" + boundary + "--\r\n";
    return body;
}

SiteApiClient::SiteApiClient(
    QString baseUrl, std::shared_ptr<InstallationId> installation, HttpsTrust trust, FeedbackTimings timings)
    : m_baseUrl(std::move(baseUrl))
    , m_installation(std::move(installation))
    , m_trust(std::move(trust))
    , m_timings(timings)
{
}

QCoro::Task<std::optional<QCborMap>> SiteApiClient::postJson(QString path, QCborMap body, TransferCancelPtr cancel) const
{
    // Not a coroutine itself: the trust and the time limits are copied into callForObject's
    // parameters before this returns, so the request does not depend on the client staying alive.
    return callForObject({ "POST", QUrl(feedbackEndpointAddress(m_baseUrl, path)), "application/json; charset=utf-8",
                             core::json::compact(body), maxServiceAnswerBytes, std::move(cancel) },
        m_trust, m_timings.call);
}

QCoro::Task<std::optional<QCborMap>> SiteApiClient::postFeedbackMultipart(FeedbackSubmission submission) const
{
    // The submission is moved along and its images are read only once submit runs, so the files
    // must still exist then.
    return submit(feedbackEndpointAddress(m_baseUrl, pathSubmit), std::move(submission), m_trust, m_timings.call);
}

QCoro::Task<bool> SiteApiClient::pingFeedbackService(TransferCancelPtr cancel) const
{
    // Uses the ping's own time limits, not those of the other calls.
    return ping(feedbackEndpointAddress(m_baseUrl, pathPing), m_trust, m_timings.ping, std::move(cancel));
}

QCoro::Task<std::optional<QCborMap>> SiteApiClient::fetchMyFeedback(QString machineCode, TransferCancelPtr cancel) const
{
    QCborMap body;
    body.insert(u"machine_code"_s, machineCode);
    return postJson(QString::fromUtf16(pathMine), body, std::move(cancel));
}

QCoro::Task<std::optional<QCborMap>> SiteApiClient::deleteFeedback(qint64 ticketId, QString machineCode) const
{
    QCborMap body;
    body.insert(u"machine_code"_s, machineCode);
    // Goes out as a JSON number, which is why ticket ids are read with feedbackTicketId and not as
    // text.
    body.insert(u"feedback_id"_s, ticketId);
    return postJson(QString::fromUtf16(pathDelete), body);
}

QCoro::Task<std::optional<QCborMap>> SiteApiClient::replyToFeedback(
    QString content, qint64 ticketId, QString machineCode) const
{
    QCborMap body;
    body.insert(u"machine_code"_s, machineCode);
    body.insert(u"feedback_id"_s, ticketId);
    body.insert(u"content"_s, content);
    return postJson(QString::fromUtf16(pathReply), body);
}

QString SiteApiClient::installationId() const
{
    // Though const, this may read or create the id file through the shared InstallationId. A
    // client without one gives an empty id.
    return m_installation ? m_installation->value() : QString();
}

bool feedbackAnswerOk(const std::optional<QCborMap> &answer)
{
    // Only a real boolean true will do; the number 1 or the text "true" does not count as success.
    return answer && answer->value(u"ok"_s).isTrue();
}

QString feedbackAnswerMessage(const std::optional<QCborMap> &answer, const QString &fallback)
{
    if (!answer)
        return fallback;
    // An empty text is returned as it is. The fallback serves for a missing message, null, an
    // array or a map, where feedbackText would give an empty text.
    const QCborValue message = answer->value(u"message"_s);
    if (message.isString())
        return message.toString();
    if (message.isInteger() || message.isDouble() || message.isBool())
        return message.toVariant().toString();
    return fallback;
}

} // namespace admin
