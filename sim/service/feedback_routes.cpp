/*
 * Plays a feedback service over HTTP, with tickets kept in memory and a mode that makes it fail in
 * chosen ways. A call enters through the routes set up by install() and reaches handle(), which
 * records it, lets misbehave() take it over, and otherwise answers a ping, sends a canned body or
 * passes it to answer(). The control routes and the public ticket functions work on the same
 * ticket list without going through the mode, so a test can play the staff's part while the
 * client's side misbehaves.
 */
#include "sim/service/feedback_routes.h"

#include "sim/service/mode_names.h"
#include "sim/service/stream_answers.h"

#include <QDateTime>
#include <QHttpServer>
#include <QHttpServerResponder>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

#include <memory>

using namespace Qt::StringLiterals;

namespace servicesim {
namespace {

// Both modeFromName() and modeNames() draw on this table, so a new mode needs a row here to be
// selectable by name.
const QList<std::pair<FeedbackRoutes::Mode, QString>> &modeTable()
{
    using M = FeedbackRoutes::Mode;
    static const QList<std::pair<M, QString>> table {
        { M::good, u"good"_s },
        { M::unreachable, u"unreachable"_s },
        { M::refusing, u"refusing"_s },
        { M::wrongShape, u"wrong-shape"_s },
        { M::html, u"html"_s },
        { M::longReply, u"long-reply"_s },
        { M::manyTickets, u"many-tickets"_s },
        { M::endless, u"endless"_s },
        { M::trickle, u"trickle"_s },
        { M::redirectElsewhere, u"redirect-elsewhere"_s },
        { M::redirectPlain, u"redirect-plain"_s },
        { M::redirectChain, u"redirect-chain"_s },
        { M::redirectLoop, u"redirect-loop"_s },
    };
    return table;
}

// Each name becomes a route in install(). answer() tests for submit, mine and delete and treats
// what is left as a reply, so a name added here needs its own branch there.
const QStringList calls { u"submit"_s, u"mine"_s, u"reply"_s, u"delete"_s };

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Sets the status through the reference and returns the body, so a caller can refuse in a single
// return statement.
QByteArray refusal(const QString &message, int &status, int code = 400)
{
    status = code;
    return json({ { u"ok"_s, false }, { u"message"_s, message } });
}

// Expects 32 hex digits in lowercase; the same code in uppercase is refused.
bool validMachineCode(const QString &code)
{
    static const QRegularExpression hex(u"^[0-9a-f]{32}$"_s);
    return hex.match(code).hasMatch();
}

QString nowText()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
}

// The machine code is left out and images appear only as a count. Ids pass through double, which
// holds whole numbers exactly up to 2^53.
QJsonObject ticketJson(const FeedbackRoutes::Ticket &ticket)
{
    QJsonArray replies;
    for (const auto &reply : ticket.replies) {
        replies.append(QJsonObject { { u"id"_s, double(reply.id) }, { u"sender"_s, reply.sender },
            { u"content"_s, reply.content }, { u"created_at"_s, reply.createdAt } });
    }
    return { { u"id"_s, double(ticket.id) }, { u"status"_s, ticket.status }, { u"ticket_no"_s, ticket.ticketNo },
        { u"type"_s, ticket.type }, { u"content"_s, ticket.content }, { u"muted"_s, ticket.muted },
        { u"images"_s, int(ticket.images.size()) }, { u"replies"_s, replies } };
}

struct Part {
    QByteArray name;
    QByteArray fileName; // empty for a text field
    QByteArray contentType;
    QByteArray data;
};

// Finds the parameter by plain text search and returns what stands between its quotes, or nothing
// if it is absent or the closing quote is missing. Since `filename="` itself contains `name="`,
// the name has to stand before the file name in the header.
QByteArray headerParameter(const QByteArray &header, const QByteArray &parameter)
{
    const QByteArray key = parameter + "=\"";
    const qsizetype start = header.indexOf(key);
    if (start < 0)
        return {};
    const qsizetype from = start + key.size();
    const qsizetype end = header.indexOf('"', from);
    return end < 0 ? QByteArray() : header.mid(from, end - from);
}

// multipart/form-data as the application writes it; nothing when the body does not follow it.
std::optional<QList<Part>> parseMultipart(const QByteArray &contentType, const QByteArray &body)
{
    const QByteArray marker = "boundary=";
    const qsizetype at = contentType.indexOf(marker);
    if (!contentType.startsWith("multipart/form-data") || at < 0)
        return std::nullopt;
    // The boundary is the whole rest of the header after the marker, so it has to be the last
    // parameter and written without quotes.
    const QByteArray boundary = contentType.mid(at + marker.size()).trimmed();
    const QByteArray delimiter = "\r\n--" + boundary;
    // The first boundary has no line break before it in the body. Putting one in front lets the
    // same delimiter match there as between parts, and makes position 0 the only valid start: text
    // ahead of the first boundary fails.
    const QByteArray text = "\r\n" + body;
    QList<Part> parts;
    qsizetype pos = text.indexOf(delimiter);
    if (pos != 0)
        return std::nullopt;
    // At the top of each round, pos is at the start of a delimiter. What follows it decides: "--"
    // ends the form, a line break opens another part, and anything else rejects the body.
    while (true) {
        pos += delimiter.size();
        if (text.mid(pos, 2) == "--")
            return parts; // the closing delimiter
        if (text.mid(pos, 2) != "\r\n")
            return std::nullopt;
        pos += 2;
        // The blank line that ends the part's headers must come before the next delimiter;
        // otherwise it belongs to a later part. A body cut off before its closing delimiter has no
        // next one and yields nothing, not the parts read so far.
        const qsizetype headEnd = text.indexOf("\r\n\r\n", pos);
        const qsizetype next = text.indexOf(delimiter, pos);
        if (headEnd < 0 || next < 0 || headEnd > next)
            return std::nullopt;
        Part part;
        // Splitting at the line feed leaves a carriage return on the line, which trimmed()
        // removes. Only the comparison uses lowercase, so names and file names keep their case.
        for (const QByteArray &line : text.mid(pos, headEnd - pos).split('\n')) {
            const QByteArray header = line.trimmed();
            if (header.toLower().startsWith("content-disposition:")) {
                part.name = headerParameter(header, "name");
                part.fileName = headerParameter(header, "filename");
            } else if (header.toLower().startsWith("content-type:")) {
                part.contentType = header.mid(13).trimmed();
            }
        }
        // The data starts after the four bytes of the blank line and stops at the delimiter. The
        // line break before the boundary is part of the delimiter, so it does not end up in an
        // uploaded image.
        part.data = text.mid(headEnd + 4, next - headEnd - 4);
        parts.append(part);
        pos = next;
    }
}

} // namespace

std::optional<FeedbackRoutes::Mode> FeedbackRoutes::modeFromName(const QString &name)
{
    return modeByName(modeTable(), name);
}

QStringList FeedbackRoutes::modeNames()
{
    return namesOf(modeTable());
}

FeedbackRoutes::FeedbackRoutes(QObject *parent)
    : QObject(parent)
{
}

QUrl FeedbackRoutes::baseUrl() const
{
    return m_origin.resolved(QUrl(QString::fromLatin1(pathPrefix)));
}

QUrl FeedbackRoutes::plainBaseUrl() const
{
    return m_plainOrigin.resolved(QUrl(QString::fromLatin1(pathPrefix)));
}

void FeedbackRoutes::install(QHttpServer &server)
{
    // The handlers capture this object by pointer, so it has to live as long as the server can
    // still call them. The call name is captured by value because the loop variable is gone by
    // then.
    const QString api = QString::fromLatin1(pathPrefix) + u"/api/feedback/"_s;
    for (const QString &call : calls) {
        server.route(api + call, [this, call](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
            handle(call, request, std::move(responder));
        });
    }
    server.route(api + u"ping"_s, [this](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
        handle(u"ping"_s, request, std::move(responder));
    });
    const QString control = QString::fromLatin1(pathPrefix) + u"/control/"_s;
    // These calls go to handleControl() directly: they are not recorded among the requests, and
    // the current mode does not affect them.
    for (const QString &call : { u"reply"_s, u"status"_s, u"tickets"_s }) {
        server.route(control + call, [this, call](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
            handleControl(call, request, std::move(responder));
        });
    }
}

void FeedbackRoutes::handle(const QString &call, const QHttpServerRequest &request, QHttpServerResponder &&responder)
{
    const bool post = request.method() == QHttpServerRequest::Method::Post;
    // Recorded before the mode is looked at, so calls that are dropped or redirected are counted
    // too. Methods other than POST are noted as "GET".
    m_requests.append({ post ? u"POST"_s : u"GET"_s, request.url().path(), request.value("content-type"),
        request.body(), request.value("accept-encoding") });
    // The connection is cut without a single byte of answer, which the client sees as a network
    // error and not as an HTTP status.
    if (m_mode == Mode::unreachable) {
        responder.socket()->abort();
        return;
    }
    // True means that the answer has been sent or is still being streamed on the socket, so
    // nothing more may be written here.
    if (misbehave(request, responder))
        return;
    if (call == u"ping") {
        const auto status = QHttpServerResponder::StatusCode(m_pingStatus);
        if (m_pingDelayMs <= 0) {
            responder.write(status);
            return;
        }
        // The responder can be moved but not copied; the shared pointer lets the timer's lambda
        // hold it until the delay is over. The socket is taken from the held responder because the
        // original has been moved from.
        auto held = std::make_shared<QHttpServerResponder>(std::move(responder));
        QPointer<QTcpSocket> socket = held->socket();
        QTimer::singleShot(m_pingDelayMs, this, [held, socket, status] {
            // The client may have given up during the delay. The guarded pointer turns null when
            // the socket is deleted, and a socket that is closing is left alone as well.
            if (socket && socket->state() == QAbstractSocket::ConnectedState)
                held->write(status);
        });
        return;
    }
    // Comes after the ping, which may therefore be a GET; the ticket calls must be POST.
    if (!post) {
        responder.write(QHttpServerResponder::StatusCode::MethodNotAllowed);
        return;
    }
    int status = 200;
    QByteArray body;
    switch (m_mode) {
    case Mode::refusing:
        body = refusal(u"The feedback service is closed for maintenance."_s, status, 500);
        break;
    case Mode::wrongShape:
        body = R"([{"ok":true,"ticket_no":"FB-9999"}])";
        break;
    case Mode::html:
        reply(responder, "<html><body><h1>500 Internal Server Error</h1></body></html>", "text/html", 500);
        return;
    // The modes for long replies and many tickets also arrive here and differ only in
    // mineAnswer(). So do calls that have followed a redirect to its end.
    default:
        body = answer(call, request, status);
        break;
    }
    reply(responder, body, "application/json", status);
}

void FeedbackRoutes::reply(QHttpServerResponder &responder, const QByteArray &body, const QByteArray &contentType, int status)
{
    // A compressed answer is written to the socket by hand, with its encoding header in the head.
    // The size given there is that of the encoded bytes, not of the body. disconnectFromHost()
    // still sends what is waiting before it closes the connection.
    if (m_compression == Compression::none) {
        responder.write(body, contentType, QHttpServerResponder::StatusCode(status));
        return;
    }
    const QByteArray bytes = encodedBody(m_compression, body);
    QTcpSocket *socket = responder.socket();
    socket->write(answerHead(status, contentType, bytes.size(), encodingHeaders(m_compression)) + bytes);
    socket->disconnectFromHost();
}

QByteArray FeedbackRoutes::answer(const QString &call, const QHttpServerRequest &request, int &status)
{
    // Handled first because its body is a multipart form, which the JSON check below would refuse.
    if (call == u"submit")
        return submit(request, status);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(request.body(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return refusal(u"The request is not a JSON object."_s, status);
    const QJsonObject object = document.object();
    const QString machineCode = object.value(u"machine_code"_s).toString();
    if (!validMachineCode(machineCode))
        return refusal(u"Unknown installation."_s, status);
    if (call == u"mine")
        return mineAnswer(machineCode);
    const QJsonValue id = object.value(u"feedback_id"_s);
    // The id must be a JSON number: "5" as a string finds nothing. A ticket of another
    // installation gets the same 404 as a missing one, so the answer does not reveal that it
    // exists.
    Ticket *found = id.isDouble() ? ticket(id.toInteger()) : nullptr;
    if (!found || found->machineCode != machineCode)
        return refusal(u"No such ticket."_s, status, 404);
    if (call == u"delete") {
        if (found->status != u"rejected")
            return refusal(u"Only rejected tickets can be deleted."_s, status);
        // The id is copied into the lambda because found points into the list that is being
        // changed. After this line found must not be used.
        m_tickets.removeIf([target = found->id](const Ticket &t) { return t.id == target; });
        return json({ { u"ok"_s, true } });
    }
    // reply
    const QString content = object.value(u"content"_s).toString().trimmed();
    // The order decides which refusal the client sees: a muted ticket that is not approved gets
    // 400 for its status, and only an approved one gets the 403 for being muted.
    if (found->status != u"approved")
        return refusal(u"This ticket does not take replies yet."_s, status);
    if (found->muted)
        return refusal(u"You have been muted on this ticket."_s, status, 403);
    if (content.isEmpty())
        return refusal(u"The reply is empty."_s, status);
    found->replies.append({ nextReplyId(), u"user"_s, content, nowText() });
    return json({ { u"ok"_s, true }, { u"message"_s, u"Reply sent."_s } });
}

QByteArray FeedbackRoutes::submit(const QHttpServerRequest &request, int &status)
{
    const auto parts = parseMultipart(request.value("content-type"), request.body());
    if (!parts)
        return refusal(u"The form could not be read."_s, status);
    // The ticket is built in a local variable and joins the list only after the last check, so a
    // refused form leaves no ticket behind and uses up no number.
    Ticket made;
    for (const Part &part : *parts) {
        if (part.name == "images[]") {
            // Tested before appending: the third image is still taken, the fourth refuses the
            // whole form.
            if (made.images.size() == 3)
                return refusal(u"At most 3 screenshots."_s, status);
            if (part.data.size() > maxImageBytes)
                return refusal(u"A screenshot is larger than 10 MB."_s, status, 413);
            made.images.append(
                { QString::fromUtf8(part.fileName), QString::fromUtf8(part.contentType), part.data });
            continue;
        }
        const QString value = QString::fromUtf8(part.data);
        // Text fields are kept in the order sent, unknown ones included. If a known field is sent
        // twice, both are kept here but the later value is the one used.
        made.fields.append({ QString::fromUtf8(part.name), value });
        if (part.name == "machine_code")
            made.machineCode = value;
        else if (part.name == "type")
            made.type = value;
        else if (part.name == "content")
            made.content = value;
    }
    if (!validMachineCode(made.machineCode))
        return refusal(u"Unknown installation."_s, status);
    if (!QStringList { u"usage"_s, u"feature"_s, u"other"_s }.contains(made.type))
        return refusal(u"Unknown feedback type."_s, status);
    // Blanks at either end do not count, so " abcd " has 4 characters and is refused. The content
    // is stored as it was sent, untrimmed.
    if (made.content.trimmed().size() < 5)
        return refusal(u"Please describe the problem in a few words."_s, status);
    made.id = ++m_lastTicketId;
    // Four digits are the minimum width, not a limit: id 7 becomes "FB-0007" and id 12345 becomes
    // "FB-12345".
    made.ticketNo = u"FB-%1"_s.arg(made.id, 4, 10, QChar(u'0'));
    m_tickets.append(made);
    const qint64 id = made.id;
    if (m_autoReplyMs > 0) {
        // The timer keeps the id and not a pointer, since the list may change before it fires. If
        // the ticket has been deleted by then, both calls find nothing and do nothing.
        QTimer::singleShot(m_autoReplyMs, this, [this, id] {
            setTicketStatus(id, u"approved"_s);
            addStaffReply(id, u"Thank you, we can reproduce it and are working on a fix."_s);
        });
    }
    // Emitted with the ticket already in the list but the answer not yet written, so a directly
    // connected slot can look the ticket up and runs before the client hears of it.
    Q_EMIT ticketSubmitted(id);
    return json({ { u"ok"_s, true }, { u"ticket_no"_s, made.ticketNo }, { u"message"_s, u"Thank you!"_s } });
}

// Lists the stored tickets of one installation. Two modes put generated tickets in front of them;
// those exist only in this answer and are not added to m_tickets.
QByteArray FeedbackRoutes::mineAnswer(const QString &machineCode) const
{
    QJsonArray items;
    if (m_mode == Mode::longReply) {
        // Words and blanks without a line break: the hardest text to wrap.
        QString text;
        text.reserve(m_longReplyBytes);
        // Whole sentences are added until the length is reached or passed, then the surplus is
        // cut. The text is plain ASCII, so its length in characters is also its length in bytes as
        // UTF-8.
        while (text.size() < m_longReplyBytes)
            text += u"The staff wrote a very long answer to this ticket. "_s;
        text.truncate(m_longReplyBytes);
        Ticket ticket;
        ticket.id = 900000;
        ticket.ticketNo = u"FB-LONG"_s;
        ticket.content = u"A ticket with a very long staff reply"_s;
        ticket.status = u"approved"_s;
        ticket.replies.append({ 900001, u"admin"_s, text, u"2024-03-07T09:05:00Z"_s });
        items.append(ticketJson(ticket));
    } else if (m_mode == Mode::manyTickets) {
        static const QStringList statuses { u"approved"_s, u"rejected"_s, u"unread"_s };
        // Everything derives from i. Number 4 gets id 1000004, "FB-M00004", hall 4 and status 4 %
        // 3 = 1, "rejected".
        for (int i = 0; i < m_manyTickets; ++i) {
            Ticket ticket;
            ticket.id = 1000000 + i;
            ticket.ticketNo = u"FB-M%1"_s.arg(i, 5, 10, QChar(u'0'));
            ticket.content = u"Generated ticket %1: the projector in hall %2 shows a blue frame after power on."_s.arg(i).arg(i % 7);
            ticket.status = statuses.at(i % statuses.size());
            // Fixed times: a reload finds the same tickets.
            if (i % m_manyTicketRepliesEvery == 0) {
                // Two ids are set aside per ticket, so they do not collide: ticket 3 would use
                // 2000006 and 2000007. The interval tested above must not be zero.
                ticket.replies.append({ 2000000 + 2 * i, u"admin"_s, u"Thank you, which firmware does it run?"_s,
                    u"2024-03-07T09:05:00Z"_s });
                ticket.replies.append({ 2000001 + 2 * i, u"user"_s, u"The latest one, installed last week."_s,
                    u"2024-03-07T10:40:00Z"_s });
            }
            items.append(ticketJson(ticket));
        }
    }
    // Newest first, as a service lists them.
    for (auto it = m_tickets.crbegin(); it != m_tickets.crend(); ++it) {
        if (it->machineCode == machineCode)
            items.append(ticketJson(*it));
    }
    return json({ { u"ok"_s, true }, { u"items"_s, items } });
}

// Returns true when it has taken over the answer, and false when handle() should go on as usual.
// Because it runs before the ping is handled, pings are redirected, trickled or streamed like the
// other calls.
bool FeedbackRoutes::misbehave(const QHttpServerRequest &request, QHttpServerResponder &responder)
{
    const QUrlQuery query = request.query();
    // Looked at before the mode, which is still a redirecting one when the redirected call
    // arrives; without this the call would be sent away again.
    if (query.hasQueryItem(u"away"_s)) {
        // Reached only by a client that followed a redirect away from the service.
        ++m_followedAway;
        return false;
    }
    // 307: the call is sent again as it was, a POST with its body.
    const auto redirect = [&responder](const QByteArray &location) { redirectBy(responder, location, 307); };
    QPointer<QTcpSocket> socket = responder.socket();
    const auto head = answerHead(200, "application/json", -1, encodingHeaders(m_compression));
    switch (m_mode) {
    case Mode::endless: {
        // The prefix opens the item list and the unit is one ticket with its comma, so the text
        // remains the beginning of a valid answer however often the unit is repeated.
        const EndlessEncoding stream = endlessEncoding(
            m_compression, R"({"ok":true,"items":[)", R"({"id":1,"status":"unread","content":"again"},)");
        streamEndlessly(this, socket, head + stream.start, stream.unit);
        return true;
    }
    case Mode::trickle:
        // The head goes out at once; only the body, complete and valid in itself, is held back by
        // the delay.
        socket->write(head);
        servicesim::trickle(this, socket, encodedBody(m_compression, R"({"ok":true,"items":[]})"), m_trickleDelayMs);
        return true;
    case Mode::redirectElsewhere: {
        QUrl away = m_plainOrigin;
        away.setHost(u"localhost"_s);
        away.setPath(request.url().path());
        away.setQuery(u"away=1"_s);
        redirect(away.toEncoded());
        return true;
    }
    case Mode::redirectPlain: {
        QUrl away = m_plainOrigin;
        away.setHost(m_plainRedirectHost);
        away.setPath(request.url().path());
        away.setQuery(u"away=1"_s);
        redirect(away.toEncoded());
        return true;
    }
    case Mode::redirectChain:
    case Mode::redirectLoop: {
        // A call without the item counts as hop 0, since an empty text converts to 0. It is sent
        // to "?hop=1", that one to "?hop=2", and so on. The chain stops once hop reaches
        // redirectHops and is then answered normally; the loop has no such stop.
        const int hop = query.queryItemValue(u"hop"_s).toInt();
        if (m_mode == Mode::redirectChain && hop >= redirectHops)
            return false;
        // Relative, so the chain stays on the scheme and address the call came in on.
        redirect(request.url().path().toUtf8() + "?hop=" + QByteArray::number(hop + 1));
        return true;
    }
    default:
        return false;
    }
}

void FeedbackRoutes::handleControl(
    const QString &call, const QHttpServerRequest &request, QHttpServerResponder &&responder)
{
    int status = 200;
    QByteArray body;
    // A body that is no JSON object gives an empty object, so the call falls back to the newest
    // ticket and the default values below.
    const QJsonObject object = QJsonDocument::fromJson(request.body()).object();
    // The ticket named by id or number, else the newest.
    Ticket *target = m_tickets.isEmpty() ? nullptr : &m_tickets.last();
    if (object.contains(u"feedback_id"_s))
        target = ticket(object.value(u"feedback_id"_s).toInteger());
    else if (object.contains(u"ticket_no"_s)) {
        // Cleared first, so that an unknown number leads to the 404 and does not change the newest
        // ticket by mistake.
        target = nullptr;
        for (Ticket &t : m_tickets) {
            if (t.ticketNo == object.value(u"ticket_no"_s).toString())
                target = &t;
        }
    }
    if (call == u"tickets") {
        QJsonArray all;
        for (const Ticket &t : m_tickets)
            all.append(ticketJson(t));
        body = json({ { u"ok"_s, true }, { u"items"_s, all } });
    } else if (!target) {
        body = refusal(u"No such ticket."_s, status, 404);
    } else {
        const qint64 id = target->id;
        // A field that is not sent keeps its present value: {"muted": true} alone leaves the
        // status as it is. This applies to the reply call too, so one request can approve a ticket
        // and answer it.
        if (object.contains(u"status"_s) || object.contains(u"muted"_s))
            setTicketStatus(id, object.value(u"status"_s).toString(target->status),
                object.value(u"muted"_s).toBool(target->muted));
        if (call == u"reply")
            addStaffReply(id, object.value(u"content"_s).toString(u"Thank you for the report."_s));
        // The ticket is serialised after the changes, so the caller sees the new status and the
        // added reply.
        body = json({ { u"ok"_s, true }, { u"ticket"_s, ticketJson(*ticket(id)) } });
    }
    responder.write(body, "application/json", QHttpServerResponder::StatusCode(status));
}

// The pointer leads into m_tickets and holds only until a ticket is added or removed. Callers keep
// the id for anything that happens later.
FeedbackRoutes::Ticket *FeedbackRoutes::ticket(qint64 id)
{
    for (Ticket &t : m_tickets) {
        if (t.id == id)
            return &t;
    }
    return nullptr;
}

// Does not look at status or muting, which hold back only the user's own replies in answer().
bool FeedbackRoutes::addStaffReply(qint64 ticketId, const QString &content)
{
    Ticket *t = ticket(ticketId);
    if (!t)
        return false;
    t->replies.append({ nextReplyId(), u"admin"_s, content, nowText() });
    return true;
}

// Writes both values, so a caller that wants to keep one has to pass its present value, as
// handleControl() does. The status is stored unchecked; answer() takes replies only for "approved"
// and deletes only "rejected".
bool FeedbackRoutes::setTicketStatus(qint64 ticketId, const QString &status, bool muted)
{
    Ticket *t = ticket(ticketId);
    if (!t)
        return false;
    t->status = status;
    t->muted = muted;
    return true;
}

// Places a ticket directly, without the checks, the signal or the automatic reply of submit(). It
// draws on the same counter, so ids stay unique across both ways. The machine code has to satisfy
// validMachineCode() for a client to be able to list the ticket.
qint64 FeedbackRoutes::addTicket(const QString &machineCode, const QString &content, const QString &status)
{
    Ticket made;
    made.id = ++m_lastTicketId;
    made.ticketNo = u"FB-%1"_s.arg(made.id, 4, 10, QChar(u'0'));
    made.machineCode = machineCode;
    made.type = u"usage"_s;
    made.content = content;
    made.status = status;
    m_tickets.append(made);
    return made.id;
}

} // namespace servicesim
