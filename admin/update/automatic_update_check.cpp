/*
 * Purges old downloads on construction, then arms a single-shot timer that leads to at most one
 * check. The notifier and the settings are held by reference, so both must outlive this object.
 */
#include "admin/update/automatic_update_check.h"

#include "admin/update/update_notifier.h"
#include "core/app_settings_notifier.h"

namespace admin {

AutomaticUpdateCheck::AutomaticUpdateCheck(UpdateNotifier &updates, const core::AppSettingsNotifier &settings,
    std::chrono::milliseconds delay, QObject *parent)
    : QObject(parent)
    , m_updates(updates)
    , m_settings(settings)
{
    m_updates.purgeUpdateDownloads();
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &AutomaticUpdateCheck::fire);
    m_timer.start(delay);
}

void AutomaticUpdateCheck::fire()
{
    // The switch is read now, not when the timer was armed.
    if (m_settings.state().autoUpdateCheck)
        m_updates.checkForUpdate();
}

} // namespace admin
