/*
 * Connects the project state to the shell by registering this object's file dialogs with it and
 * passing its signals on. The dialogs stay registered from the constructor to the destructor.
 */
#include "shell/core_project_store.h"

#include "l10n/app_localizations.h"

namespace shell {

CoreProjectStore::CoreProjectStore(core::ProjectStateNotifier &state, QWidget *window)
    : ProjectStore(window)
    , m_state(state)
    , m_dialogs(window, [this] {
        // Looked up when the callback runs, so the labels come from the catalogue in force then,
        // not at construction.
        const auto &messages = l10n::AppLocalizations::of(this);
        return widgets::FileDialogTexts {
            messages.openProjectLabel(), messages.saveAs(), messages.projectFileType(), messages.fileTypeFolder()
        };
    })
{
    m_state.setFileDialogs(&m_dialogs);
    connect(&m_state, &core::ProjectStateNotifier::changed, this, &ProjectStore::changed);
    connect(&m_state, &core::ProjectStateNotifier::openFailed, this, &ProjectStore::openFailed);
    connect(&m_state, &core::ProjectStateNotifier::openingChanged, this, &ProjectStore::openingChanged);
}

CoreProjectStore::~CoreProjectStore()
{
    // The dialogs die with this object, so the state must drop its pointer first.
    m_state.setFileDialogs(nullptr);
}

QCoro::Task<void> CoreProjectStore::openProject(QString path)
{
    auto opening = m_state.openProject(std::move(path));
    co_await std::move(opening); // a failure is told through openFailed
}

} // namespace shell
