#pragma once

#include "core/project_state_notifier.h"

#include <QCoro/QCoroTask>

#include <functional>

namespace core {
class AppSettingsNotifier;
}

namespace admin {

class UpdateNotifier;

// What the update banner, the update dialog and the About panel work with.
struct UpdateScreens {
    UpdateNotifier &updates;
    core::AppSettingsNotifier &settings;
    // The open project, for the question before installing.
    std::function<bool()> hasUnsavedChanges;
    std::function<QCoro::Task<core::SaveOutcome>()> saveProject;
};

} // namespace admin
