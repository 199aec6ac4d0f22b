/*
 * Gives shell tests a project store held in memory, a scripted answer to the unsaved-changes
 * question, and providers on a temporary folder. A test sets the answers first, lets the shell
 * call in, then reads the counters and recorded paths. The store's coroutines finish without
 * suspending, while the question can be held open until the test releases it.
 */
#pragma once

#include "core/providers.h"
#include "l10n/app_localizations.h"
#include "shell/project_store.h"
#include "tests/support/gate.h"
#include "tests/support/temporary_folders.h"
#include "tests/support/workspace_harness.h"

#include <QCoroSignal>

#include <memory>

namespace testing {

// A project whose answers the test sets, counting what the shell asked of it.
class FakeProjectStore : public shell::ProjectStore {
public:
    using ProjectStore::ProjectStore;

    // No value means a project that has no file yet.
    std::optional<QString> path;
    bool dirty = false;
    QStringList recent;
    shell::SaveOutcome saveOutcome = shell::SaveOutcome::saved;
    QString saveError;

    int newCalls = 0;
    int saveCalls = 0;
    int saveAsCalls = 0;
    int openDialogCalls = 0;
    QStringList opened;
    int clearRecentCalls = 0;

    std::optional<QString> opening; // the file being opened
    void setOpening(std::optional<QString> file)
    {
        opening = std::move(file);
        Q_EMIT openingChanged();
    }
    bool isOpening() const override { return opening.has_value(); }
    QString openingPath() const override { return opening.value_or(QString()); }

    // Use this once something listens to the store: assigning the fields directly emits no signal.
    void setState(std::optional<QString> filePath, bool isDirtyNow)
    {
        path = std::move(filePath);
        dirty = isDirtyNow;
        Q_EMIT changed();
    }

    std::optional<QString> filePath() const override { return path; }
    bool isDirty() const override { return dirty; }
    QStringList recentProjects() const override { return recent; }
    QString lastSaveError() const override { return saveError; }
    void newProject() override
    {
        ++newCalls;
        setState(std::nullopt, false);
    }
    QCoro::Task<shell::SaveOutcome> saveProject() override
    {
        ++saveCalls;
        co_return finishSave();
    }
    QCoro::Task<shell::SaveOutcome> saveProjectAs() override
    {
        ++saveAsCalls;
        co_return finishSave();
    }
    QCoro::Task<bool> openProjectWithDialog() override
    {
        ++openDialogCalls;
        co_return false;
    }
    QCoro::Task<void> openProject(QString p) override
    {
        // Only records the request; path and dirty stay as they were, so a test that wants the
        // project open calls setState() itself.
        opened << p;
        co_return;
    }
    void clearRecentProjects() override
    {
        ++clearRecentCalls;
        recent.clear();
        Q_EMIT changed();
    }

private:
    shell::SaveOutcome finishSave()
    {
        // Both ways of saving end here. With no path, a successful save gives
        // /shows/project.brixo; a path already set is kept, for saveProjectAs() too. Any other
        // outcome leaves path and dirty alone and emits nothing.
        if (saveOutcome == shell::SaveOutcome::saved)
            setState(path.value_or(QStringLiteral("/shows/project.brixo")), false);
        return saveOutcome;
    }
};

// The unsaved-changes question, answered when the test says so.
class ScriptedQuestion {
public:
    // Answer at once with this choice (nothing = cancelled, or the dialog was closed another way).
    void answerWith(std::optional<widgets::UnsavedChoice> choice, bool holdOpen = false)
    {
        m_choice = choice;
        m_holdOpen = holdOpen;
    }
    // Releases a question that is being held open.
    void release() { m_answer.open(); }

    int asked = 0;
    bool isOpen() const { return m_open; }

    // The returned function keeps a pointer to this object, which must outlive it and any question
    // still held open.
    std::function<QCoro::Task<std::optional<widgets::UnsavedChoice>>()> asker()
    {
        return [this]() -> QCoro::Task<std::optional<widgets::UnsavedChoice>> {
            ++asked;
            m_open = true;
            // While the question is held, isOpen() stays true. The choice is read after the wait,
            // so answerWith() can still change it before release().
            if (m_holdOpen)
                co_await qCoro(&m_answer, &testing::Gate::opened);
            m_open = false;
            co_return m_choice;
        };
    }

private:
    testing::Gate m_answer;
    std::optional<widgets::UnsavedChoice> m_choice; // cancelled
    bool m_holdOpen = false;
    bool m_open = false;
};

// Stores on a temporary folder, an English catalogue for the whole application.
struct StoresFixture {
    explicit StoresFixture(core::workspace::Timings timings = quickWorkspaceTimings())
        : providers(core::Environment {
            folders.folders(), std::make_shared<core::SystemClock>(), quickLinkTimeouts(), timings })
        , localization(l10n::AppLocale { QStringLiteral("en"), {}, {} })
    {
    }

    // Declared before the providers, which are built from its folders; being destroyed in reverse
    // order, they are gone before the folder object is.
    TemporaryFolders folders;
    core::Providers providers;
    l10n::LocalizationScope localization;
};

} // namespace testing
