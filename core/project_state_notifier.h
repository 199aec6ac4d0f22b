#pragma once

#include "core/computer_document.h"
#include "core/computer_node.h"
#include "core/projector_group.h"
#include "core/projector_node.h"
#include "core/scheduled_task.h"
#include "core/user_file.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <optional>

namespace platform {
class FileDialogs;
struct Folders;
}

namespace core {

class EventLogNotifier;
class ScheduledTasksNotifier;
class ProjectorService;
class WorkspaceNotifier;
struct WorkspaceChange;

// Which project file is open, whether it has unsaved changes, and the recent files.
struct ProjectState {
    std::optional<QString> filePath; // none while untitled
    bool isDirty = false;
    QStringList recentProjects; // newest first, at most maxRecentProjects

    ProjectState withFilePath(QString v) const
    {
        auto c = *this;
        c.filePath = std::move(v);
        return c;
    }
    ProjectState withoutFilePath() const
    {
        auto c = *this;
        c.filePath.reset();
        return c;
    }
    ProjectState withIsDirty(bool v) const
    {
        auto c = *this;
        c.isDirty = v;
        return c;
    }
    ProjectState withRecentProjects(QStringList v) const
    {
        auto c = *this;
        c.recentProjects = std::move(v);
        return c;
    }

    bool operator==(const ProjectState &) const = default;
};

// What became of a save: a failed write is news to the operator, a cancelled file choice is not.
enum class SaveOutcome { saved, cancelled, failed };

inline constexpr qsizetype maxRecentProjects = 10;
// No project comes near this (500 projectors take well under a megabyte); a larger file is
// refused before it is read whole.
inline constexpr qint64 maxProjectFileBytes = 64 * 1024 * 1024;
inline constexpr auto projectFileExtension = ".brixo";
inline constexpr auto untitledProjectFileName = "project.brixo";

// The part after the last "/" or "\".
QString projectFileName(const QString &path);
// The path first, then the other entries that differ from it, at most maxRecentProjects.
QStringList pushRecentProject(const QString &path, const QStringList &list);
QStringList removeRecentProject(const QString &path, const QStringList &list);
// recent.json in the per-user folder.
QString recentProjectsFilePath(const platform::Folders &folders);
// The paths of a decoded recent.json whose file exists, in order. An element that is not a path is
// left out and `unreadable` gets why; a document that is no list gives none.
QStringList recentProjectsFromJson(const QCborValue &document, QStringList *unreadable = nullptr);
// The stored list as recent.json holds it (its usable paths); nothing is kept aside.
QStringList loadRecentProjects(const QString &recentFilePath);
// False when the file could not be written.
bool saveRecentProjects(const QString &recentFilePath, const QStringList &list);

class ProjectStateNotifier : public QObject {
    Q_OBJECT
public:
    struct Services {
        WorkspaceNotifier *workspace = nullptr;
        // Reads every projector once a project is open.
        ProjectorService *projectors = nullptr;
        ScheduledTasksNotifier *scheduledTasks = nullptr;
        // What the project file keeps of the show computers; none leaves them out of the file.
        ComputerDocument *computers = nullptr;
        EventLogNotifier *eventLog = nullptr;
        QString recentProjectsFilePath; // <user folder>/recent.json
        // Told when recent.json cannot be written or read whole.
        UserFileReports *fileReports = nullptr;
    };

    explicit ProjectStateNotifier(Services services, QObject *parent = nullptr);

    const ProjectState &state() const { return m_state; }
    bool loadingProject() const { return m_loadingProject; }
    // A file is being opened: from the start of its read until its content is in place or
    // refused. The window stays usable meanwhile and shows that the open is under way.
    bool isOpening() const { return !m_opening.isEmpty(); }
    // The file of the latest open under way.
    QString openingPath() const { return m_opening.isEmpty() ? QString() : m_opening.constLast(); }

    // The dialogs belong to the window; until it sets them, Save As fails and Open does nothing.
    void setFileDialogs(platform::FileDialogs *dialogs) { m_dialogs = dialogs; }

    void newProject();
    QCoro::Task<SaveOutcome> saveProject();
    QCoro::Task<SaveOutcome> saveProjectAs();
    // False when the file could not be written; the state is then left as it was, and
    // lastSaveError() says what the system gave as the reason.
    bool saveProjectTo(const QString &path);
    const QString &lastSaveError() const { return m_lastSaveError; }
    // True when the operator chose a file (also when opening it failed: the log says why).
    QCoro::Task<bool> openProjectWithDialog();
    // Reads and checks the whole file first, on a worker thread; a file that fails any check
    // changes nothing but the event log. Completes with whether the project was replaced.
    QCoro::Task<bool> openProject(QString path);
    void clearRecentProjects();

Q_SIGNALS:
    void changed();
    void openingChanged();
    // A file the operator asked to open was refused; `error` says why (also in the event log).
    void openFailed(const QString &error);

private:
    void setState(ProjectState state);
    void markDirty();
    void watchProjectors(const WorkspaceChange &change);
    void rememberProjectors();
    void watchTasks(const QList<ScheduledTask> &previous, const QList<ScheduledTask> &current);
    void logOpenFailure(const QString &error);
    // The list holds in memory whatever the file does; a failed write is reported.
    void storeRecent(const QStringList &recent);

    Services m_services;
    // Made and owned by another subsystem, which may go first when the application ends.
    QPointer<ComputerDocument> m_computers;
    UserFile m_recentFile;
    platform::FileDialogs *m_dialogs = nullptr;
    ProjectState m_state;
    bool m_loadingProject = false;
    QStringList m_opening; // the files being opened, oldest first
    QString m_lastSaveError;
    QHash<QString, ProjectorNode> m_seenProjectors;
    QList<ProjectorGroup> m_seenGroups;
    // Not kept up while the project is marked changed; taken anew when it is saved.
    bool m_seenStale = false;
};

} // namespace core
