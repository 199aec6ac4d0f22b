#pragma once

#include "core/project_state_notifier.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace shell {

using SaveOutcome = core::SaveOutcome;

// The open project as the shell sees it: the document side (path, unsaved changes, recent
// files) and the operations behind the File menu. The shell decides when they run.
class ProjectStore : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual std::optional<QString> filePath() const = 0;
    virtual bool isDirty() const = 0;
    virtual QStringList recentProjects() const = 0;

    virtual void newProject() = 0;
    virtual QCoro::Task<SaveOutcome> saveProject() = 0;
    virtual QCoro::Task<SaveOutcome> saveProjectAs() = 0;
    // True when the operator chose a file (also when opening it then failed).
    virtual QCoro::Task<bool> openProjectWithDialog() = 0;
    virtual QCoro::Task<void> openProject(QString path) = 0;
    virtual void clearRecentProjects() = 0;
    // Why the last save failed, when the system said; empty otherwise.
    virtual QString lastSaveError() const { return {}; }
    // A file is being read to be opened; the window stays usable and says so.
    virtual bool isOpening() const { return false; }
    virtual QString openingPath() const { return {}; }

Q_SIGNALS:
    void changed();
    void openingChanged();
    // A file the operator asked to open was refused, and why.
    void openFailed(const QString &error);
};

using core::projectFileName;

} // namespace shell
