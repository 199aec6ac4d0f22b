#pragma once

#include "widgets/unsaved_choice.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace admin {

class UpdateNotifier;

// What the install's start needs from the screens and the project.
struct InstallStartContext {
    std::function<bool()> hasUnsavedChanges;
    // The question about unsaved changes; none when it was closed without a choice.
    std::function<QCoro::Task<std::optional<widgets::UnsavedChoice>>()> askUnsaved;
    // True when the project was written.
    std::function<QCoro::Task<bool>()> saveProject;
    // Whether the update dialog that started this is still open.
    std::function<bool()> dialogOpen;
};

// The update dialog's main button: asks about unsaved changes first, saves when told to, and
// installs unless the operator cancelled or the save failed.
QCoro::Task<void> startUpdateInstall(UpdateNotifier &updates, InstallStartContext context, bool resetFirst);

} // namespace admin
