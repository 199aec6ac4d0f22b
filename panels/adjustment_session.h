#pragma once

#include "panels/adjustment_link.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <optional>

namespace panels {

// What the three adjustment dialogs share: one projector, the link that reaches it, and what the operator
// is told when the projector does not answer or refuses. Reads and settings that are under way
// when the session goes finish on their own; their results are dropped.
class AdjustmentSession : public QObject {
    Q_OBJECT
public:
    AdjustmentSession(core::ProjectorNode node, core::ProjectorLink link, QObject *parent = nullptr);

    const core::ProjectorNode &node() const { return m_link.node(); }
    std::optional<LinkProblem> problem() const { return m_health.problem(); }
    // While the projector is known to refuse the login, nothing is sent or read: each try would
    // cost refused logins, and some firmware locks the login after a few.
    bool isLoginRefused() const { return m_health.isLoginRefused(); }
    // The operator tries again: the login is offered once more and the values are read again.
    void retry();

Q_SIGNALS:
    void changed();
    void problemChanged();

protected:
    // Reads the values again, from the start (after a retry).
    virtual void readAgain() { }
    // Reads every query; none when the session went away meanwhile.
    QCoro::Task<std::optional<QList<LinkReply>>> read(QStringList queries);
    // One setting, not awaited.
    void send(QString command);
    // Settings strictly one after another; each is under way only once the previous one ended.
    QCoro::Task<void> sendInOrder(QStringList commands);
    void publish() { Q_EMIT changed(); }
    // What the latest read gave outside the controls' ranges (the queries); empty clears it.
    void noteOutOfRange(const QStringList &queries);

private:
    void noteRead(const QList<LinkReply> &replies);
    void noteChange(const LinkReply &reply);

    AdjustmentLink m_link;
    LinkHealth m_health;
};

} // namespace panels
