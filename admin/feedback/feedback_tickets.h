#pragma once

#include <QCborMap>
#include <QCborValue>
#include <QList>
#include <QString>

#include <optional>

// Reading the tickets as the feedback service returns them. Every field may be missing or of
// another type; each reader says what it makes of that.
namespace admin {

enum class FeedbackTicketStatus { waiting, approved, rejected };

// A JSON number as an integer (a fraction is cut off); nothing for anything else.
std::optional<qint64> feedbackInteger(const QCborValue &value);
// The value as text: a text as it is, a number or boolean written out, else empty.
QString feedbackText(const QCborValue &value);

// The elements of the answer's "items" that are objects, in the service's order.
QList<QCborMap> feedbackTickets(const QCborMap &answer);
// The elements of the ticket's "replies" that are objects, in order.
QList<QCborMap> feedbackReplies(const QCborMap &ticket);
FeedbackTicketStatus feedbackTicketStatus(const QCborMap &ticket);
// The ticket's "id" as the integer the service expects back; 0 when it has none.
qint64 feedbackTicketId(const QCborMap &ticket);
bool feedbackReplyFromUser(const QCborMap &reply);

// The largest reply id among the tickets; 0 when there is none.
qint64 highestFeedbackReplyId(const QList<QCborMap> &tickets);

// The tickets of one answer, each kept as its CBOR encoding, one after another in one block:
// tens of thousands of them cost their bytes, not a tree of values each, and take whole pages
// rather than scattering over those the parse used. A ticket is decoded when it is shown.
class FeedbackTicketList {
public:
    FeedbackTicketList() = default;
    // `bytesHint`: about how many bytes the tickets take (the answer's length).
    explicit FeedbackTicketList(const QList<QCborMap> &tickets, qsizetype bytesHint = 0);

    qsizetype size() const { return m_ends.size(); }
    bool isEmpty() const { return m_ends.isEmpty(); }
    QCborMap at(qsizetype index) const;
    // The ticket as it came, in CBOR: the same bytes for the same ticket.
    QByteArray encoded(qsizetype index) const;
    qint64 highestReplyId() const { return m_highestReplyId; }

private:
    QByteArray m_bytes;
    QList<qsizetype> m_ends;
    qint64 m_highestReplyId = 0;
};
// Replies newer than `lastSeenReplyId` in a successful answer; 0 for any other answer. A reply
// id that is not a number ends the counting there.
int unreadFeedbackReplies(const std::optional<QCborMap> &answer, qint64 lastSeenReplyId);

// "2024-03-07 09:05" in local time; text that is no date and time is shown with its first
// "T" as a blank.
QString formatReplyTime(const QCborValue &createdAt);

} // namespace admin
