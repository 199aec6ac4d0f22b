#pragma once

#include "automation/osc_server.h"
#include "core/osc_server_switch.h"

#include <QObject>
#include <QPointer>

namespace core {
class AppSettingsNotifier;
class Clock;
class WorkspaceNotifier;
} // namespace core

namespace automation {

// The running state of the OSC server (true while it listens). Nothing starts it when the
// application starts; the settings dialog calls start and stop.
class OscServerNotifier : public QObject, public core::OscServerSwitch {
    Q_OBJECT
public:
    struct Stores {
        core::AppSettingsNotifier &settings;
        core::WorkspaceNotifier &workspace;
        const core::Clock &clock;
    };

    explicit OscServerNotifier(Stores stores, QObject *parent = nullptr);
    // Closes the socket and takes the state callback back from the workspace.
    ~OscServerNotifier() override;

    bool state() const { return m_state; }
    OscServer &server() { return m_server; }

    // Binds with the stored settings; stores the switch as on even when the bind failed.
    void startOscServer() override;
    void stopOscServer() override;

Q_SIGNALS:
    void changed();

private:
    void wireOscCallbacks();
    void setState(bool running);
    void releaseWorkspaceCallback();

    core::AppSettingsNotifier &m_settings;
    QPointer<core::WorkspaceNotifier> m_workspace;
    OscServer m_server;
    bool m_state = false;
    bool m_callbackInstalled = false;
};

} // namespace automation
