/*
 * Reads tickets and replies out of loosely typed CBOR maps and packs a list of tickets into one
 * block of bytes. The field readers rest on feedbackInteger and feedbackText, which turn a value
 * of an unsuitable type into nothing or an empty text, so a missing field ends as a default
 * instead of an error. FeedbackTicketList writes the encodings back to back, remembers where each
 * ends and decodes one on demand.
 */
#include "admin/feedback/feedback_tickets.h"

#include "admin/feedback/site_api_client.h"
#include "core/date_time_text.h"

#include <QCborArray>

#include <cmath>

using namespace Qt::StringLiterals;

namespace admin {
namespace {

// Elements that are not maps are skipped, so a position in the result can differ from the position
// in the answer.
QList<QCborMap> objectsIn(const QCborValue &list)
{
    QList<QCborMap> objects;
    if (!list.isArray())
        return objects;
    for (const QCborValue &element : list.toArray()) {
        if (element.isMap())
            objects.append(element.toMap());
    }
    return objects;
}

} // namespace

std::optional<qint64> feedbackInteger(const QCborValue &value)
{
    // Taken directly, since a double holds integers exactly only up to 2^53.
    if (value.isInteger())
        return value.toInteger();
    if (value.isDouble()) {
        // Cuts towards zero: 7.9 gives 7 and -7.9 gives -7. The bound of 9.0e18 stays below the
        // qint64 maximum of about 9.22e18, because converting a double outside that range is
        // undefined.
        const double number = std::trunc(value.toDouble());
        // Beyond the range of an integer there is no id to take.
        if (!std::isfinite(number) || std::abs(number) > 9.0e18)
            return std::nullopt;
        return qint64(number);
    }
    return std::nullopt;
}

QString feedbackText(const QCborValue &value)
{
    if (value.isString())
        return value.toString();
    // Written out by QVariant: 12 gives "12" and true gives "true". Null, arrays and maps fall
    // through to the empty text.
    if (value.isInteger() || value.isDouble() || value.isBool())
        return value.toVariant().toString();
    return {};
}

QList<QCborMap> feedbackTickets(const QCborMap &answer)
{
    return objectsIn(answer.value(u"items"_s));
}

QList<QCborMap> feedbackReplies(const QCborMap &ticket)
{
    return objectsIn(ticket.value(u"replies"_s));
}

FeedbackTicketStatus feedbackTicketStatus(const QCborMap &ticket)
{
    const QString status = feedbackText(ticket.value(u"status"_s));
    if (status == u"approved")
        return FeedbackTicketStatus::approved;
    if (status == u"rejected")
        return FeedbackTicketStatus::rejected;
    // A missing status or an unknown word counts as waiting; the match is case-sensitive.
    return FeedbackTicketStatus::waiting;
}

qint64 feedbackTicketId(const QCborMap &ticket)
{
    return feedbackInteger(ticket.value(u"id"_s)).value_or(0);
}

bool feedbackReplyFromUser(const QCborMap &reply)
{
    return feedbackText(reply.value(u"sender"_s)) == u"user";
}

qint64 highestFeedbackReplyId(const QList<QCborMap> &tickets)
{
    qint64 highest = 0;
    for (const QCborMap &ticket : tickets) {
        for (const QCborMap &reply : feedbackReplies(ticket))
            highest = std::max(highest, feedbackInteger(reply.value(u"id"_s)).value_or(0));
    }
    return highest;
}

FeedbackTicketList::FeedbackTicketList(const QList<QCborMap> &tickets, qsizetype bytesHint)
    : m_highestReplyId(highestFeedbackReplyId(tickets))
{
    m_bytes.reserve(bytesHint);
    m_ends.reserve(tickets.size());
    for (const QCborMap &ticket : tickets) {
        m_bytes += ticket.toCborValue().toCbor();
        // Each end is also the next start: encodings of 40, 25 and 30 bytes give the ends 40, 65
        // and 95, so encoded(1) takes 25 bytes from offset 40.
        m_ends.append(m_bytes.size());
    }
    m_bytes.squeeze();
}

QByteArray FeedbackTicketList::encoded(qsizetype index) const
{
    // The index must be at least 0 and below size(). The first ticket has no predecessor and
    // starts at 0.
    const qsizetype start = index > 0 ? m_ends.at(index - 1) : 0;
    return m_bytes.mid(start, m_ends.at(index) - start);
}

QCborMap FeedbackTicketList::at(qsizetype index) const
{
    return QCborValue::fromCbor(encoded(index)).toMap();
}

int unreadFeedbackReplies(const std::optional<QCborMap> &answer, qint64 lastSeenReplyId)
{
    if (!feedbackAnswerOk(answer) || !answer->value(u"items"_s).isArray())
        return 0;
    int count = 0;
    for (const QCborMap &ticket : feedbackTickets(*answer)) {
        if (!ticket.value(u"replies"_s).isArray())
            continue;
        for (const QCborMap &reply : feedbackReplies(ticket)) {
            const QCborValue id = reply.value(u"id"_s);
            // A missing or null id counts as 0 and the loop goes on. With 5 as the last seen id,
            // the ids 7, null, 9 give 2, while 7, "x", 9 stop at the text and give 1.
            const auto number = id.isUndefined() || id.isNull() ? std::optional<qint64>(0) : feedbackInteger(id);
            if (!number)
                return count;
            if (*number > lastSeenReplyId)
                ++count;
        }
    }
    return count;
}

QString formatReplyTime(const QCborValue &createdAt)
{
    const QString text = feedbackText(createdAt);
    if (const auto parsed = core::tryParseDateTime(text))
        return parsed->toString(u"yyyy-MM-dd HH:mm"_s);
    // Text the parser does not take is still shown; without a "T" it stays unchanged.
    QString shown = text;
    if (const qsizetype t = shown.indexOf(u'T'); t >= 0)
        shown[t] = u' ';
    return shown;
}

} // namespace admin
