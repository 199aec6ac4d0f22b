#pragma once

#include "automation/osc_server.h"
#include "core/osc_server_switch.h"

#include <QObject>
#include <QPointer>

namespace core {
class AppSettingsNotifier;
class Clock;
class EventLogNotifier;
class ProjectorService;
class WorkspaceNotifier;
} // namespace core

namespace automation {

// The running state of the OSC server (true while it listens). The stored switch is the
// operator's intent: the application starts the server when it is stored on, and the settings
// dialog starts and stops it. A start that cannot bind says why in the event log.
class OscServerNotifier : public QObject, public core::OscServerSwitch {
    Q_OBJECT
public:
    struct Stores {
        core::AppSettingsNotifier &settings;
        core::ProjectorService &projectors;
        const core::Clock &clock;
        core::EventLogNotifier *eventLog = nullptr;
    };

    explicit OscServerNotifier(Stores stores, QObject *parent = nullptr);
    // Closes the socket and stops listening to the workspace.
    ~OscServerNotifier() override;

    bool state() const { return m_state; }
    OscServer &server() { return m_server; }

    // Binds with the stored settings; stores the switch as on even when the bind failed.
    void startOscServer() override;
    void stopOscServer() override;
    void applyOscSettings() override;
    bool isRunning() const override { return m_state; }
    QString startFailure() const override { return m_failure; }
    // At launch: starts the server when the stored switch is on.
    void startIfSwitchedOn();

Q_SIGNALS:
    void changed();

private:
    void wireOscCallbacks();
    void setState(bool running);
    void stopWatchingWorkspace();

    core::AppSettingsNotifier &m_settings;
    QPointer<core::ProjectorService> m_projectors;
    QPointer<core::WorkspaceNotifier> m_workspace;
    QPointer<core::EventLogNotifier> m_eventLog;
    QString m_failure;
    OscServer m_server;
    bool m_state = false;
    // Only while the server runs.
    QMetaObject::Connection m_stateWatch;
};

} // namespace automation
