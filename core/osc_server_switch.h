#pragma once

namespace core {

// Switches the OSC server on and off. The preferences dialog sees only this of the automation
// services, which own the server.
class OscServerSwitch {
public:
    virtual ~OscServerSwitch() = default;

    virtual void startOscServer() = 0;
    virtual void stopOscServer() = 0;
};

} // namespace core
