#include "panels/adjustment_session.h"

#include "core/detached_task.h"

#include <QCoro/QCoroTimer>
#include <QPointer>

#include <chrono>

namespace panels {

AdjustmentSession::AdjustmentSession(core::ProjectorNode node, core::ProjectorLink link, QObject *parent)
    : QObject(parent)
    , m_link(std::move(node), std::move(link))
{
}

void AdjustmentSession::retry()
{
    m_link.forgetRefusedLogin();
    m_health = {};
    Q_EMIT problemChanged();
    readAgain();
}

QCoro::Task<std::optional<QList<LinkReply>>> AdjustmentSession::read(QStringList queries)
{
    QPointer self = this;
    if (isLoginRefused()) {
        // Answered as the projector did last time, on a later turn as every read's answer is.
        QList<LinkReply> refused(queries.size(), LinkReply { LinkOutcome::wrongLogin, std::nullopt, QStringLiteral("ERRA") });
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        co_return self ? std::optional(std::move(refused)) : std::nullopt;
    }
    try {
        // Copied: the session may go while the queries run.
        const AdjustmentLink link = m_link;
        auto replies = co_await link.queryAll(std::move(queries));
        if (!self)
            co_return std::nullopt;
        self->noteRead(replies);
        co_return replies;
    } catch (...) {
        co_return std::nullopt;
    }
}

void AdjustmentSession::send(QString command)
{
    if (isLoginRefused())
        return;
    // Nothing waits for the change; its outcome shows in the session's problem line, and anything
    // thrown on the way goes to the log instead of vanishing.
    core::startDetached([this, command = std::move(command)] { return sendInOrder({ command }); },
        QStringLiteral("Adjustment"));
}

QCoro::Task<void> AdjustmentSession::sendInOrder(QStringList commands)
{
    QPointer self = this;
    const AdjustmentLink link = m_link;
    for (const QString &command : commands) {
        if (self && self->isLoginRefused())
            co_return;
        const LinkReply reply = co_await link.exchange(command);
        if (self)
            self->noteChange(reply);
    }
}

void AdjustmentSession::noteRead(const QList<LinkReply> &replies)
{
    const auto before = m_health.problem();
    m_health.readFinished(replies);
    if (m_health.problem() != before)
        Q_EMIT problemChanged();
}

void AdjustmentSession::noteOutOfRange(const QStringList &queries)
{
    const auto before = m_health.problem();
    m_health.valuesChecked(queries);
    if (m_health.problem() != before)
        Q_EMIT problemChanged();
}

void AdjustmentSession::noteChange(const LinkReply &reply)
{
    const auto before = m_health.problem();
    m_health.changeFinished(reply);
    if (m_health.problem() != before)
        Q_EMIT problemChanged();
}

} // namespace panels
