#include "panels/adjustment_link.h"

#include <QCoro/QCoroTimer>

#include <chrono>

#include <vector>

using namespace Qt::StringLiterals;

namespace panels {

namespace {

struct Target {
    QString ip;
    int port = 0;
    QString login;
    QString password;
};

QCoro::Task<LinkReply> runExchange(core::ProjectorLink link, Target target, QString command)
{
    const auto reply = co_await link.exchange(target.ip, target.port, target.login, target.password, command);
    co_return classifyLinkReply(reply);
}

QCoro::Task<void> appendAtOnce(
    core::ProjectorLink link, Target target, QStringList queries, qsizetype from, QList<LinkReply> *replies)
{
    // Tasks start when they are made, so all exchanges are under way before the first is awaited.
    std::vector<QCoro::Task<LinkReply>> running;
    running.reserve(std::size_t(queries.size() - from));
    for (qsizetype i = from; i < queries.size(); ++i)
        running.push_back(runExchange(link, target, queries.at(i)));
    for (auto &task : running)
        replies->append(co_await std::move(task));
}

QCoro::Task<QList<LinkReply>> runQueryAll(core::ProjectorLink link, Target target, QStringList queries)
{
    using core::ntcontrol::LoginStanding;
    QList<LinkReply> replies;
    replies.reserve(queries.size());
    const LoginStanding standing = link.loginStanding(target.ip, target.port, target.login, target.password);
    if (standing == LoginStanding::refused) {
        // Some firmware locks its network login after repeated failures: a login the projector
        // refused in both cases is not offered again by a dialog. The poll's next pass or new
        // credentials ask again.
        replies.fill(LinkReply { LinkOutcome::wrongLogin, std::nullopt, u"ERRA"_s }, queries.size());
        // The answer still comes on a later turn of the loop, as every read's does: a dialog asks
        // before it has built what shows the answer.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        co_return replies;
    }
    qsizetype from = 0;
    if (standing == LoginStanding::unknown && !queries.isEmpty()) {
        // Nothing tells yet whether the projector takes this login: one query learns it before the
        // others go, so a wrong password costs one refusal per letter case, not one per query.
        // No temporaries inside the awaited expressions: GCC 12 mis-destroys them.
        auto learning = runExchange(link, target, queries.first());
        const LinkReply first = co_await std::move(learning);
        replies.append(first);
        if (first.outcome == LinkOutcome::wrongLogin || first.outcome == LinkOutcome::noAnswer) {
            // Refused, or not answering at all: the others would fare the same.
            replies.fill(first, queries.size());
            co_return replies;
        }
        from = 1;
    }
    auto rest = appendAtOnce(std::move(link), std::move(target), std::move(queries), from, &replies);
    co_await std::move(rest);
    co_return replies;
}

int severity(LinkOutcome outcome)
{
    switch (outcome) {
    case LinkOutcome::wrongLogin:
        return 3;
    case LinkOutcome::noAnswer:
        return 2;
    case LinkOutcome::refused:
        return 1;
    case LinkOutcome::answered:
        break;
    }
    return 0;
}

} // namespace

LinkReply classifyLinkReply(const core::NtcontrolReply &reply)
{
    const QString &text = reply.reply;
    if (text == core::ntcontrol::timeoutText || text == core::ntcontrol::invalidHandshakeText)
        return { LinkOutcome::noAnswer, std::nullopt, {} };
    if (core::ntcontrol::isRefusedLogin(text))
        return { LinkOutcome::wrongLogin, std::nullopt, text };
    if (core::ntcontrol::isErrorReply(text))
        return { LinkOutcome::refused, std::nullopt, text };
    return { LinkOutcome::answered, text, {} };
}

QList<std::optional<QString>> replyValues(const QList<LinkReply> &replies)
{
    QList<std::optional<QString>> values;
    values.reserve(replies.size());
    for (const LinkReply &reply : replies)
        values.append(reply.value);
    return values;
}

std::optional<LinkProblem> readProblem(const QList<LinkReply> &replies)
{
    const LinkReply *worst = nullptr;
    for (const LinkReply &reply : replies) {
        if (!worst || severity(reply.outcome) > severity(worst->outcome))
            worst = &reply;
    }
    if (!worst)
        return std::nullopt;
    switch (worst->outcome) {
    case LinkOutcome::wrongLogin:
        return LinkProblem { LinkProblem::Kind::wrongLogin, {} };
    case LinkOutcome::noAnswer:
        return LinkProblem { LinkProblem::Kind::noAnswer, {} };
    case LinkOutcome::refused:
        return LinkProblem { LinkProblem::Kind::readRefused, worst->code };
    case LinkOutcome::answered:
        break;
    }
    return std::nullopt;
}

std::optional<LinkProblem> changeProblem(const LinkReply &reply)
{
    if (reply.outcome == LinkOutcome::refused)
        return LinkProblem { LinkProblem::Kind::changeRefused, reply.code };
    return readProblem({ reply });
}

std::optional<LinkProblem> outOfRangeProblem(const QStringList &queries)
{
    if (queries.isEmpty())
        return std::nullopt;
    return LinkProblem { LinkProblem::Kind::outOfRange, queries.join(u", "_s) };
}

AdjustmentLink::AdjustmentLink(core::ProjectorNode node, core::ProjectorLink link)
    : m_node(std::move(node))
    , m_link(std::move(link))
{
}

QCoro::Task<LinkReply> AdjustmentLink::exchange(QString command) const
{
    return runExchange(m_link, { m_node.ipAddress, m_node.port, m_node.login, m_node.password }, std::move(command));
}

QCoro::Task<QList<LinkReply>> AdjustmentLink::queryAll(QStringList queries) const
{
    return runQueryAll(m_link, { m_node.ipAddress, m_node.port, m_node.login, m_node.password }, std::move(queries));
}

void AdjustmentLink::forgetRefusedLogin() const
{
    m_link.forgetRefusedLogin(m_node.ipAddress, m_node.port, m_node.login, m_node.password);
}

} // namespace panels
