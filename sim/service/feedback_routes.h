#pragma once

#include "sim/service/compression.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <optional>

class QHttpServer;
class QHttpServerRequest;
class QHttpServerResponder;

namespace servicesim {

// The feedback service: tickets per installation ("machine_code"), staff replies, approved and
// rejected tickets, and the five calls of the application under "<base>/api/feedback/". Staff
// act through the control calls under "<base>/control/" (or from the program, below).
class FeedbackRoutes : public QObject {
    Q_OBJECT
public:
    enum class Mode {
        good,
        unreachable, // every connection is dropped without an answer
        refusing, // every call answers HTTP 500 {"ok": false, "message": "..."}
        wrongShape, // every call answers a JSON array
        html, // every call answers HTTP 500 with an HTML page
        longReply, // "mine" adds an approved ticket whose staff reply is very long (setLongReplyBytes)
        manyTickets, // "mine" adds many generated tickets with replies (setManyTicketCount)
        endless, // every call answers 200 with a body that never ends
        trickle, // every call answers 200 with a body of one byte per trickle delay
        redirectElsewhere, // every call is redirected to plain http on "localhost", a name, not an address
        redirectPlain, // every call is redirected to the same service over plain http on a loopback address
        redirectChain, // every call reaches its answer through 3 redirects on the same address
        redirectLoop, // every call is redirected again, without end
    };
    static std::optional<Mode> modeFromName(const QString &name);
    static QStringList modeNames();

    static constexpr auto pathPrefix = "/feedback";
    static constexpr qint64 maxImageBytes = 10 * 1024 * 1024;
    static constexpr int redirectHops = 3;

    struct Reply {
        qint64 id = 0;
        QString sender; // "user" or "admin"
        QString content;
        QString createdAt; // ISO 8601, UTC
    };
    struct Image {
        QString fileName;
        QString contentType;
        QByteArray bytes;
    };
    struct Ticket {
        qint64 id = 0;
        QString ticketNo;
        QString machineCode;
        QString type;
        QString content;
        QString status = QStringLiteral("unread"); // "unread", "approved" or "rejected"
        bool muted = false;
        QList<Reply> replies;
        QList<Image> images;
        QList<std::pair<QString, QString>> fields; // every text field of the submission, in order
    };
    // One call as it arrived, for tests.
    struct Request {
        QString method;
        QString path;
        QByteArray contentType;
        QByteArray body;
        QByteArray acceptEncoding; // empty when none was sent
    };

    explicit FeedbackRoutes(QObject *parent = nullptr);

    void install(QHttpServer &server);
    void setOrigin(const QUrl &origin) { m_origin = origin; }
    void setPlainOrigin(const QUrl &origin) { m_plainOrigin = origin; }
    // The service's base address, as the application's feedbackServiceUrl.
    QUrl baseUrl() const;
    // The same service over plain http on this machine.
    QUrl plainBaseUrl() const;

    void setMode(Mode mode) { m_mode = mode; }
    Mode mode() const { return m_mode; }
    void setCompression(Compression compression) { m_compression = compression; }
    // Where redirectPlain points: 127.0.0.1 unless told ("::1").
    void setPlainRedirectHost(const QString &host) { m_plainRedirectHost = host; }
    void setPingStatus(int status) { m_pingStatus = status; }
    void setPingDelayMs(int ms) { m_pingDelayMs = ms; }
    // Every new ticket is approved and answered by the staff this long after it arrived; 0 never.
    void setAutoReplyAfterMs(int ms) { m_autoReplyMs = ms; }
    void setLongReplyBytes(qint64 bytes) { m_longReplyBytes = bytes; }
    void setManyTicketCount(int count) { m_manyTickets = count; }
    // Every this many generated tickets, one carries a staff reply and the user's answer; 1: all.
    void setManyTicketRepliesEvery(int every) { m_manyTicketRepliesEvery = std::max(1, every); }
    void setTrickleDelayMs(int ms) { m_trickleDelayMs = ms; }

    // Staff actions; false when no ticket has the id.
    bool addStaffReply(qint64 ticketId, const QString &content);
    bool setTicketStatus(qint64 ticketId, const QString &status, bool muted = false);
    // A ticket made as the application would have sent it, for tests and the newcomer's tour.
    qint64 addTicket(const QString &machineCode, const QString &content, const QString &status = QStringLiteral("unread"));

    const QList<Ticket> &tickets() const { return m_tickets; }
    const QList<Request> &requests() const { return m_requests; }
    // Calls that arrived by following a redirect that pointed away from the service.
    int followedAway() const { return m_followedAway; }
    void clearRequests() { m_requests.clear(); }

Q_SIGNALS:
    void ticketSubmitted(qint64 id);

private:
    void handle(const QString &call, const QHttpServerRequest &request, QHttpServerResponder &&responder);
    void handleControl(const QString &call, const QHttpServerRequest &request, QHttpServerResponder &&responder);
    QByteArray answer(const QString &call, const QHttpServerRequest &request, int &status);
    // The misbehaving answers; false when the mode answers this call as usual.
    bool misbehave(const QHttpServerRequest &request, QHttpServerResponder &responder);
    QByteArray mineAnswer(const QString &machineCode) const;
    // A whole answer, encoded as the service is told to.
    void reply(QHttpServerResponder &responder, const QByteArray &body, const QByteArray &contentType, int status);
    QByteArray submit(const QHttpServerRequest &request, int &status);
    Ticket *ticket(qint64 id);
    qint64 nextReplyId() { return ++m_lastReplyId; }

    QUrl m_origin;
    QUrl m_plainOrigin;
    Mode m_mode = Mode::good;
    Compression m_compression = Compression::none;
    QString m_plainRedirectHost = QStringLiteral("127.0.0.1");
    qint64 m_longReplyBytes = 1024 * 1024;
    int m_manyTickets = 2000;
    int m_manyTicketRepliesEvery = 1;
    int m_trickleDelayMs = 1000;
    int m_followedAway = 0;
    int m_pingStatus = 200;
    int m_pingDelayMs = 0;
    int m_autoReplyMs = 0;
    QList<Ticket> m_tickets;
    QList<Request> m_requests;
    qint64 m_lastTicketId = 0;
    qint64 m_lastReplyId = 0;
};

} // namespace servicesim
