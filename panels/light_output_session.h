#pragma once

#include "panels/adjustment_session.h"
#include "panels/light_output.h"

#include <QCoro/QCoroTask>

namespace panels {

// The light output of one projector: read when the session starts, each finished change sent.
class LightOutputSession : public AdjustmentSession {
    Q_OBJECT
public:
    LightOutputSession(core::ProjectorNode node, core::ProjectorLink link, QObject *parent = nullptr);

    const LightOutputDialogState &state() const { return m_state; }

    // The three reads at once; the defaults stay for what does not answer.
    QCoro::Task<void> readLightOutput();

    void chooseMode(OperatingMode mode);
    void dragLightOutput(double percent);
    void releaseLightOutput(double percent);
    void dragMaxLightOutput(double percent);
    void releaseMaxLightOutput(double percent);

protected:
    void readAgain() override;

private:
    void setState(LightOutputDialogState state);

    LightOutputDialogState m_state;
};

} // namespace panels
