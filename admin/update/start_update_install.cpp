/*
 * Installs at once when nothing is unsaved, otherwise asks first. The question and the save can
 * outlast the notifier or the dialog, so the notifier is checked again after each wait and the
 * dialog just before installing.
 */
#include "admin/update/start_update_install.h"

#include "admin/update/update_notifier.h"

#include <QPointer>

namespace admin {

QCoro::Task<void> startUpdateInstall(UpdateNotifier &updates, InstallStartContext context, bool resetFirst)
{
    QPointer store = &updates;
    if (resetFirst)
        updates.resetInstall();
    if (!context.hasUnsavedChanges()) {
        co_await updates.installUpdate();
        co_return;
    }
    const std::optional<widgets::UnsavedChoice> choice = co_await context.askUnsaved();
    if (!choice || !store)
        co_return;
    if (*choice == widgets::UnsavedChoice::save) {
        const bool saved = co_await context.saveProject();
        if (!saved || !store)
            co_return;
    }
    if (context.dialogOpen())
        co_await store->installUpdate();
}

} // namespace admin
