#include "shell/ui/canvas_sender.h"

#include "core/detached_task.h"

#include <QPointer>
#include <QScopeGuard>

using namespace Qt::StringLiterals;

namespace shell {

CanvasSender::CanvasSender(SendToSelected sendToSelected, QObject *parent)
    : QObject(parent)
    , m_sendToSelected(std::move(sendToSelected))
{
}

void CanvasSender::send(const QString &command)
{
    core::startDetached([this, command] { return sendToSelected(command); }, u"Canvas command"_s);
}

QCoro::Task<void> CanvasSender::sendToSelected(const QString &command)
{
    if (m_sendToSelected)
        return m_sendToSelected(command);
    return []() -> QCoro::Task<void> { co_return; }(); // no sender: nothing to reach
}

void CanvasSender::sendLens(const QString &command)
{
    // A held arrow repeats faster than projectors answer; queueing every repeat would keep
    // the lens moving long after the key is released, so a repeat is dropped while the
    // previous lens command is still on its way.
    if (m_lensInFlight)
        return;
    m_lensInFlight = true;
    core::startDetached([this, command] { return runLens(command); }, u"Lens command"_s);
}

QCoro::Task<void> CanvasSender::runLens(QString command)
{
    // Released however the send ends, or the arrow keys would stay dead.
    const auto release = qScopeGuard([self = QPointer(this)] {
        if (self)
            self->m_lensInFlight = false;
    });
    co_await sendToSelected(command);
}

} // namespace shell
