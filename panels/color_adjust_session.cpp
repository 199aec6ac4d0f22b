/*
 * Holds what the colour dialog shows and turns the operator's gestures into commands. A move
 * function changes a copy of the state and stores it through setState, which publishes it; the
 * matching end function sends whatever is stored, so the last move has to come first. Read-back
 * replies are laid over the same state.
 */
#include "panels/color_adjust_session.h"

#include <QPointer>

#include <cmath>

namespace panels {

ColorAdjustSession::ColorAdjustSession(core::ProjectorNode node, core::ProjectorLink link, QObject *parent)
    : AdjustmentSession(std::move(node), std::move(link), parent)
{
}

QCoro::Task<void> ColorAdjustSession::readColorSettings()
{
    // The session may be deleted during the wait, so after it members are reached only through
    // this guard.
    QPointer self = this;
    const auto replies = co_await read(colorReadBackQueries());
    if (!self || !replies)
        co_return;
    QStringList outOfRange;
    // The state is taken after the wait, so changes made meanwhile survive wherever no reply
    // replaces them.
    self->setState(applyColorReadBack(self->m_state, replyValues(*replies), &outOfRange));
    self->noteOutOfRange(outOfRange);
}

void ColorAdjustSession::readAgain()
{
    auto next = m_state;
    next.isLoading = true;
    setState(next);
    // Nothing waits here: a QCoro task starts at once and runs on after its handle is dropped.
    auto reading = readColorSettings();
    Q_UNUSED(reading);
}

void ColorAdjustSession::setColorMatchingMode(int mode)
{
    auto next = m_state;
    next.matchingMode = mode;
    setState(next);
    send(colorMatchingModeCommand(mode));
}

void ColorAdjustSession::moveMatchingChannel(int colour, int channel, double value)
{
    auto next = m_state;
    const auto index = std::size_t(colour);
    // Mode 1 has only three colours, so an index above 2 makes at() throw there.
    auto &triple = next.showsThreeColors() ? next.matching3.at(index) : next.matching7.at(index);
    triple.at(std::size_t(channel)) = int(std::round(value));
    setState(next);
}

void ColorAdjustSession::endMatchingChannel(int colour)
{
    const auto index = std::size_t(colour);
    const QString name(colorChannelNames.at(index).name);
    if (m_state.showsThreeColors()) {
        // The whole triple goes out, even when only one channel moved.
        send(colorMatching3Command(name, m_state.matching3.at(index)));
    } else if (const auto command = colorMatching7Command(name, m_state.matching7.at(index))) {
        send(*command);
    }
}

void ColorAdjustSession::chooseTemperature(TempMode mode)
{
    auto next = m_state;
    next.tempMode = mode;
    setState(next);
    send(colorTemperatureCommand(mode, m_state.kelvin));
}

void ColorAdjustSession::moveKelvin(double value)
{
    auto next = m_state;
    next.kelvin = kelvinFromSlider(value);
    setState(next);
}

void ColorAdjustSession::endKelvin()
{
    send(colorTemperatureCommand(TempMode::custom, m_state.kelvin));
}

void ColorAdjustSession::commitKelvin(double value)
{
    auto next = m_state;
    // Not cut to hundreds: 6540 stays 6540, where moveKelvin would store 6500.
    next.kelvin = int(std::round(value));
    setState(next);
    endKelvin();
}

void ColorAdjustSession::moveGain(int channel, double value)
{
    auto next = m_state;
    next.gain.at(std::size_t(channel)) = int(std::round(value));
    setState(next);
}

void ColorAdjustSession::endGain(int channel)
{
    send(colorGainCommand(channel, m_state.gain.at(std::size_t(channel))));
}

void ColorAdjustSession::moveOffset(int channel, double value)
{
    auto next = m_state;
    next.offset.at(std::size_t(channel)) = offsetFromSlider(value);
    setState(next);
}

void ColorAdjustSession::endOffset(int channel)
{
    send(colorOffsetCommand(channel, m_state.offset.at(std::size_t(channel))));
}

void ColorAdjustSession::setState(ColorAdjustDialogState state)
{
    // Slider movement that rounds to the same value ends here, so listeners are not told again.
    if (state == m_state)
        return;
    m_state = std::move(state);
    publish();
}

} // namespace panels
