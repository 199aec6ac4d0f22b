/*
 * Answers the shell's project interface by forwarding to a shared project state, which holds the
 * path, the dirty flag and the recent list. Nothing is cached here, so a getter reads the state of
 * the moment.
 */
#pragma once

#include "shell/project_store.h"
#include "widgets/project_file_dialogs.h"

namespace shell {

// The shell's view of the project, served by the project state store with the window's
// own file dialogs.
class CoreProjectStore final : public ProjectStore {
    Q_OBJECT
public:
    CoreProjectStore(core::ProjectStateNotifier &state, QWidget *window);
    ~CoreProjectStore() override;

    std::optional<QString> filePath() const override { return m_state.state().filePath; }
    bool isDirty() const override { return m_state.state().isDirty; }
    QStringList recentProjects() const override { return m_state.state().recentProjects; }

    void newProject() override { m_state.newProject(); }
    QCoro::Task<SaveOutcome> saveProject() override { return m_state.saveProject(); }
    QCoro::Task<SaveOutcome> saveProjectAs() override { return m_state.saveProjectAs(); }
    QCoro::Task<bool> openProjectWithDialog() override { return m_state.openProjectWithDialog(); }
    QCoro::Task<void> openProject(QString path) override;
    void clearRecentProjects() override { m_state.clearRecentProjects(); }
    QString lastSaveError() const override { return m_state.lastSaveError(); }
    bool isOpening() const override { return m_state.isOpening(); }
    QString openingPath() const override { return m_state.openingPath(); }

private:
    // Not owned: it must outlive this object, whose destructor still calls it.
    core::ProjectStateNotifier &m_state;
    // The state holds this member's address while the store lives, so the store has to stay where
    // it was built.
    widgets::ProjectFileDialogs m_dialogs;
};

} // namespace shell
