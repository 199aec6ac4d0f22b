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
// Replies newer than `lastSeenReplyId` in a successful answer; 0 for any other answer. A reply
// id that is not a number ends the counting there.
int unreadFeedbackReplies(const std::optional<QCborMap> &answer, qint64 lastSeenReplyId);

// "2024-03-07 09:05" in local time; text that is no date and time is shown with its first
// "T" as a blank.
QString formatReplyTime(const QCborValue &createdAt);

} // namespace admin
