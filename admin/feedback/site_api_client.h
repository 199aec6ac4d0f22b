#pragma once

#include "admin/feedback/feedback_tickets.h"
#include "admin/feedback/service_call.h"

#include <QCborMap>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace admin {

class InstallationId;

struct FeedbackTimings {
    ServiceCallLimits call { std::chrono::seconds(20), std::chrono::seconds(20), std::chrono::seconds(20) };
    ServiceCallLimits ping { std::chrono::milliseconds(2500), std::chrono::milliseconds(2500),
        std::chrono::milliseconds(2500) };
    // The loops of the window and of the ticket list.
    std::chrono::milliseconds unreadPeriod { std::chrono::seconds(60) };
    std::chrono::milliseconds pingPeriod { std::chrono::seconds(120) };
    std::chrono::milliseconds listReload { std::chrono::seconds(30) };
};

// Where the maker's feedback service is by default, whom to trust for it and how long to wait.
struct FeedbackService {
    QString builtInUrl;
    HttpsTrust trust;
    FeedbackTimings timings;
};

// The build's address (the KESTRAVA_FEEDBACK_URL setting of CMake). For tests and for trying
// the screens against the local service simulator, the environment may name another default
// address (KESTRAVA_FEEDBACK_URL) and one more certificate authority to trust, as a PEM file
// (KESTRAVA_FEEDBACK_CA_FILE). A file that cannot be read fails every call.
FeedbackService feedbackServiceFromEnvironment();
QString builtInFeedbackUrl();

// The base address the client uses for the setting: the trimmed text when it is an absolute
// address with a host, else the built-in one.
QString feedbackBaseAddress(const QString &setting, const QString &builtIn);
// The base without surrounding blanks and without one trailing "/", followed by `path`.
QString feedbackEndpointAddress(const QString &baseUrl, QStringView path);

// The installation's text fields of a submission, in the order they are sent.
struct FeedbackSubmission {
    QString clientVersion;
    QString content;
    QList<std::pair<QString, QString>> diagnostics;
    QStringList imageFiles;
    QString locale;
    QString machineCode;
    QString os;
    QString type;
};

struct MultipartImage {
    QString fileName;
    QByteArray contentType;
    QByteArray bytes;
};

inline constexpr int maxFeedbackImages = 3;
// The ping's answer is read to its end and thrown away; a real one is a few bytes.
inline constexpr qint64 maxPingAnswerBytes = 64 * 1024;

// The file name sent for an image path, and its content type by that name.
QString feedbackImageName(const QString &path, int number);
QByteArray feedbackImageContentType(const QString &fileName);
QByteArray feedbackMultipartBoundary(qint64 microsecondsSinceEpoch, const QString &machineCode);
QByteArray feedbackMultipartBody(
    const QByteArray &boundary, const FeedbackSubmission &submission, const QList<MultipartImage> &images);

// The list of one's tickets as the service answered it: whether it said "ok", and its tickets.
struct MyFeedbackList {
    bool ok = false;
    FeedbackTicketList tickets;
};

// The only door to the feedback service. It holds its address and nothing of any call: each
// call opens its own connection and closes it, so calls may overlap freely, and a call goes on
// safely when the client that started it is gone.
class SiteApiClient {
public:
    SiteApiClient(QString baseUrl, std::shared_ptr<InstallationId> installation, HttpsTrust trust = {},
        FeedbackTimings timings = {});

    const QString &baseUrl() const { return m_baseUrl; }
    const FeedbackTimings &timings() const { return m_timings; }

    // The answer when it is a JSON object, whatever the HTTP status; nothing otherwise. A call
    // given a `cancel` ends with nothing as soon as that is cancelled.
    QCoro::Task<std::optional<QCborMap>> postJson(QString path, QCborMap body, TransferCancelPtr cancel = {}) const;
    QCoro::Task<std::optional<QCborMap>> postFeedbackMultipart(FeedbackSubmission submission) const;
    // True only for HTTP 200 with a body that ends in time and within a few KiB.
    QCoro::Task<bool> pingFeedbackService(TransferCancelPtr cancel = {}) const;

    QCoro::Task<std::optional<QCborMap>> fetchMyFeedback(QString machineCode, TransferCancelPtr cancel = {}) const;
    // The same list in the compact form, made where a long answer is parsed, beside the loop.
    // Nothing when the answer is no JSON object.
    QCoro::Task<std::optional<MyFeedbackList>> fetchMyFeedbackList(QString machineCode) const;
    // The replies in one's tickets newer than `lastSeenReplyId` (unreadFeedbackReplies), counted
    // where the answer is parsed; nothing when no whole answer came.
    QCoro::Task<std::optional<int>> countUnreadReplies(
        QString machineCode, qint64 lastSeenReplyId, TransferCancelPtr cancel = {}) const;
    QCoro::Task<std::optional<QCborMap>> deleteFeedback(qint64 ticketId, QString machineCode) const;
    QCoro::Task<std::optional<QCborMap>> replyToFeedback(QString content, qint64 ticketId, QString machineCode) const;

    QString installationId() const;

private:
    QString m_baseUrl;
    std::shared_ptr<InstallationId> m_installation;
    HttpsTrust m_trust;
    FeedbackTimings m_timings;
};

// A call succeeded only when its answer says "ok": true.
bool feedbackAnswerOk(const std::optional<QCborMap> &answer);
// The answer's "message" as text, or `fallback` when it has none.
QString feedbackAnswerMessage(const std::optional<QCborMap> &answer, const QString &fallback);

} // namespace admin
