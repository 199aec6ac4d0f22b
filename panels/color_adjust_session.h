#pragma once

#include "panels/adjustment_session.h"
#include "panels/color_adjust.h"

#include <QCoro/QCoroTask>

namespace panels {

// The colour settings of one projector: read when the session starts, each finished change sent.
// "Move" changes what is shown; "end" sends it.
class ColorAdjustSession : public AdjustmentSession {
    Q_OBJECT
public:
    ColorAdjustSession(core::ProjectorNode node, core::ProjectorLink link, QObject *parent = nullptr);

    const ColorAdjustDialogState &state() const { return m_state; }

    // The 18 reads at once; the defaults stay for what does not answer.
    QCoro::Task<void> readColorSettings();

    void setColorMatchingMode(int mode);
    // `colour` indexes colorChannelNames, `channel` the triple.
    void moveMatchingChannel(int colour, int channel, double value);
    void endMatchingChannel(int colour);

    void chooseTemperature(TempMode mode);
    void moveKelvin(double value);
    void endKelvin();
    // A committed kelvin field: its own snapping is enough.
    void commitKelvin(double value);

    void moveGain(int channel, double value);
    void endGain(int channel);
    void moveOffset(int channel, double value);
    void endOffset(int channel);

protected:
    void readAgain() override;

private:
    void setState(ColorAdjustDialogState state);

    ColorAdjustDialogState m_state;
};

} // namespace panels
