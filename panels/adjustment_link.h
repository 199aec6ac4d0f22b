#pragma once

#include "core/projector_link.h"
#include "core/projector_node.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace panels {

// How one exchange of an adjustment dialog ended.
enum class LinkOutcome {
    answered,
    noAnswer, // no connection, no greeting, no reply, or something that is no projector
    wrongLogin, // "ERRA": the projector refused the user name or password
    refused, // any other error code, e.g. "ER401" for a function the model lacks
};

struct LinkReply {
    LinkOutcome outcome = LinkOutcome::noAnswer;
    // The projector's text: present exactly when it answered.
    std::optional<QString> value;
    // The error code for wrongLogin and refused ("ERRA", "ER401").
    QString code;

    bool operator==(const LinkReply &) const = default;
};

LinkReply classifyLinkReply(const core::NtcontrolReply &reply);
// Only the values, in order: what the dialogs' read-back rules take.
QList<std::optional<QString>> replyValues(const QList<LinkReply> &replies);

// What the operator is told about the projector in an adjustment dialog.
struct LinkProblem {
    enum class Kind {
        noAnswer, // values may not be the projector's own
        wrongLogin,
        readRefused, // some values were refused; they show their defaults
        changeRefused, // the last change was refused
        outOfRange, // values read back lay outside what their controls take; they show the nearest limit
    };
    Kind kind = Kind::noAnswer;
    QString code; // the error code for readRefused and changeRefused; the queries for outOfRange

    bool operator==(const LinkProblem &) const = default;
};

// The worst problem of one read: a wrong login before silence before a refusal; none when every
// query was answered.
std::optional<LinkProblem> readProblem(const QList<LinkReply> &replies);
std::optional<LinkProblem> changeProblem(const LinkReply &reply);

// None when nothing was out of range.
std::optional<LinkProblem> outOfRangeProblem(const QStringList &queries);

// The latest read's problem, unless a later change failed: the change's problem wins until a
// change succeeds again. Values out of range come last: a reply that failed tells more.
class LinkHealth {
public:
    void readFinished(const QList<LinkReply> &replies) { m_read = readProblem(replies); }
    void valuesChecked(const QStringList &outOfRange) { m_range = outOfRangeProblem(outOfRange); }
    void changeFinished(const LinkReply &reply) { m_change = changeProblem(reply); }
    std::optional<LinkProblem> problem() const { return m_change ? m_change : m_read ? m_read : m_range; }
    // A refused login is known: the projector would only refuse again.
    bool isLoginRefused() const
    {
        const auto known = problem();
        return known && known->kind == LinkProblem::Kind::wrongLogin;
    }

private:
    std::optional<LinkProblem> m_read;
    std::optional<LinkProblem> m_range;
    std::optional<LinkProblem> m_change;
};

// One projector as an adjustment dialog reaches it: an NTCONTROL client and the node's address
// and credentials. The client is given, so that it shares the program's memory of which answer
// case each projector takes. Every operation copies what it needs, so it may outlive the link.
class AdjustmentLink {
public:
    AdjustmentLink(core::ProjectorNode node, core::ProjectorLink link);

    const core::ProjectorNode &node() const { return m_node; }

    QCoro::Task<LinkReply> exchange(QString command) const;
    // Every query at once, each on its own connection; the replies in the order of the queries.
    // Unless the link's memory says the projector takes this login (or asks for none), one query
    // goes first: refused, or unanswered, it ends the read. A login already refused in both
    // cases is not offered at all.
    QCoro::Task<QList<LinkReply>> queryAll(QStringList queries) const;
    // The operator asks to try a refused login again.
    void forgetRefusedLogin() const;

private:
    core::ProjectorNode m_node;
    core::ProjectorLink m_link;
};

} // namespace panels
