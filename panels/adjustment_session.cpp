#include "panels/adjustment_session.h"

#include <QPointer>

namespace panels {

AdjustmentSession::AdjustmentSession(core::ProjectorNode node, core::ntcontrol::Timeouts timeouts, QObject *parent)
    : QObject(parent)
    , m_link(std::move(node), timeouts)
{
}

QCoro::Task<std::optional<QList<LinkReply>>> AdjustmentSession::read(QStringList queries)
{
    QPointer self = this;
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
    auto sending = sendInOrder({ std::move(command) });
    Q_UNUSED(sending);
}

QCoro::Task<void> AdjustmentSession::sendInOrder(QStringList commands)
{
    QPointer self = this;
    try {
        const AdjustmentLink link = m_link;
        for (const QString &command : commands) {
            const LinkReply reply = co_await link.exchange(command);
            if (self)
                self->noteChange(reply);
        }
    } catch (...) {
    }
}

void AdjustmentSession::noteRead(const QList<LinkReply> &replies)
{
    const auto before = m_health.problem();
    m_health.readFinished(replies);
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
