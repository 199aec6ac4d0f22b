#pragma once

#include <QString>

namespace core {

// Switches the OSC server on and off. The preferences dialog sees only this of the automation
// services, which own the server.
class OscServerSwitch {
public:
    virtual ~OscServerSwitch() = default;

    virtual void startOscServer() = 0;
    virtual void stopOscServer() = 0;
    // While the server runs: listens on the stored address and port, and sends to the stored
    // target, from now on. A port it cannot take leaves it stopped, as a failed start does.
    virtual void applyOscSettings() = 0;
    virtual bool isRunning() const = 0;
    // Why the last start failed, while the server is off because of it; else empty.
    virtual QString startFailure() const = 0;
};

} // namespace core
