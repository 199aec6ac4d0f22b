#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>

namespace core {
class AppSettingsNotifier;
}

namespace admin {

class UpdateNotifier;

// Empties the updates folder once per run, then checks for an update once, after a delay, when
// the settings allow it at that moment. Owned by the update banner: when the banner goes, the
// pending check goes with it.
class AutomaticUpdateCheck : public QObject {
    Q_OBJECT
public:
    AutomaticUpdateCheck(UpdateNotifier &updates, const core::AppSettingsNotifier &settings,
        std::chrono::milliseconds delay, QObject *parent = nullptr);

    bool pending() const { return m_timer.isActive(); }

private:
    void fire();

    UpdateNotifier &m_updates;
    const core::AppSettingsNotifier &m_settings;
    QTimer m_timer;
};

} // namespace admin
