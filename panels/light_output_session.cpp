/*
 * Keeps one projector's light state, passing user actions through the functions of light_output
 * and publishing the result. Dragging changes the state alone; releasing sends the value it is
 * given and leaves the state as the drag left it.
 */
#include "panels/light_output_session.h"

#include <QPointer>

namespace panels {

LightOutputSession::LightOutputSession(core::ProjectorNode node, core::ProjectorLink link, QObject *parent)
    : AdjustmentSession(std::move(node), std::move(link), parent)
{
}

QCoro::Task<void> LightOutputSession::readLightOutput()
{
    // The session may be destroyed while the read is awaited, so afterwards its members are
    // reached through this pointer.
    QPointer self = this;
    const auto replies = co_await read(lightOutputQueries());
    if (!self || !replies)
        co_return;
    QStringList outOfRange;
    self->setState(applyLightOutputReadBack(self->m_state, replyValues(*replies), &outOfRange));
    self->noteOutOfRange(outOfRange);
}

void LightOutputSession::readAgain()
{
    auto next = m_state;
    next.isLoading = true;
    setState(next);
    // The task object is dropped here; the QCoro coroutine runs on without it.
    auto reading = readLightOutput();
    Q_UNUSED(reading);
}

void LightOutputSession::chooseMode(OperatingMode mode)
{
    setState(chooseOperatingMode(m_state, mode));
    send(operatingModeCommand(mode));
}

void LightOutputSession::dragLightOutput(double percent)
{
    auto next = m_state;
    next.lightOutput2 = percent;
    setState(next);
}

void LightOutputSession::releaseLightOutput(double percent)
{
    send(lightOutputCommand(percent));
}

void LightOutputSession::dragMaxLightOutput(double percent)
{
    // The qualifier is needed because the member of the same name hides the free function.
    setState(panels::dragMaxLightOutput(m_state, percent));
}

void LightOutputSession::releaseMaxLightOutput(double percent)
{
    // A light output lowered with the maximum is shown only; the projector limits it itself.
    send(maxLightOutputCommand(percent));
}

void LightOutputSession::setState(LightOutputDialogState state)
{
    if (state == m_state)
        return;
    m_state = std::move(state);
    publish();
}

} // namespace panels
