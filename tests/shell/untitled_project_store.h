#pragma once

#include "shell/project_store.h"

namespace shell {

// Until projects can be opened and saved, the window works on one untitled project: nothing
// to lose, nothing that can be written.
class UntitledProjectStore : public ProjectStore {
public:
    using ProjectStore::ProjectStore;

    std::optional<QString> filePath() const override { return std::nullopt; }
    bool isDirty() const override { return false; }
    QStringList recentProjects() const override { return {}; }

    void newProject() override { }
    QCoro::Task<SaveOutcome> saveProject() override { co_return SaveOutcome::failed; }
    QCoro::Task<SaveOutcome> saveProjectAs() override { co_return SaveOutcome::failed; }
    QCoro::Task<bool> openProjectWithDialog() override { co_return false; }
    QCoro::Task<void> openProject(QString) override { co_return; }
    void clearRecentProjects() override { }
};

} // namespace shell
