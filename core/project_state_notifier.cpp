#include "core/project_state_notifier.h"

#include "core/computer_codec.h"
#include "core/computer_document.h"
#include "core/event_log_notifier.h"
#include "core/json_text.h"
#include "core/project_codec.h"
#include "core/projector_service.h"
#include "core/release_later.h"
#include "core/scheduled_tasks_notifier.h"
#include "core/workspace_notifier.h"
#include "platform/file_dialogs.h"
#include "platform/folders.h"
#include "platform/regular_file.h"

#include <QCborArray>
#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QScopeGuard>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>

using namespace Qt::StringLiterals;

namespace core {
namespace {

// What the project file keeps of a projector; selection, states and display texts are
// not part of the document.
bool sameStoredProjector(const ProjectorNode &a, const ProjectorNode &b)
{
    return a.name == b.name && a.ipAddress == b.ipAddress && a.port == b.port && a.login == b.login
        && a.password == b.password && a.x == b.x && a.y == b.y && a.groupId == b.groupId;
}

QHash<QString, ProjectorNode> byId(const QList<ProjectorNode> &nodes)
{
    QHash<QString, ProjectorNode> result;
    result.reserve(nodes.size());
    for (const ProjectorNode &node : nodes)
        result.insert(node.id, node);
    return result;
}

// Only the projectors a change names are compared; a poll pass touches no stored field.
bool projectorsDiffer(
    const QHash<QString, ProjectorNode> &previous, const WorkspaceNotifier &workspace, const WorkspaceChange &change)
{
    if (previous.size() != workspace.state().size())
        return true;
    bool differ = false;
    workspace.forEachChanged(change, [&](const ProjectorNode &node) {
        const auto it = previous.constFind(node.id);
        differ = differ || it == previous.cend() || !sameStoredProjector(*it, node);
    });
    return differ;
}

bool taskListsDiffer(const QList<ScheduledTask> &previous, const QList<ScheduledTask> &current)
{
    if (previous.size() != current.size())
        return true;
    QHash<QString, const ScheduledTask *> byId;
    for (const ScheduledTask &task : previous)
        byId.insert(task.id, &task);
    for (const ScheduledTask &task : current) {
        const auto it = byId.constFind(task.id);
        // Running a task only stamps lastRunAt; that is no change of the document.
        if (it == byId.cend() || (*it)->withoutLastRunAt() != task.withoutLastRunAt())
            return true;
    }
    return false;
}

// Everything of a project file, read and checked: plain values that a worker thread hands back.
struct ReadProject {
    QString error; // empty when the file can be opened
    QList<ProjectorNode> nodes;
    NormalizedGroups groups;
    QList<ScheduledTask> tasks;
    // None when the file has no such section: the store keeps what it holds.
    std::optional<QList<ComputerNode>> computers;
    std::optional<QList<ComputerGroup>> computerGroups;
};

// Takes every section out of the file's tree into `read`, the groups (not yet checked) into
// `groups`; false with read.error set when a section cannot be read. The tree is taken out of
// `tree` and freed when this returns: a map has no move, a copy would share it.
bool takeSections(QCborMap &tree, ReadProject &read, QList<ProjectorGroup> &groups)
{
    QCborMap project;
    project.swap(tree);
    const auto nodes = projectNodesFromJson(project);
    const auto groupSection = projectGroupsFromJson(project);
    const auto tasks = scheduledTasksFromJson(project);
    const auto computerSection = projectArraySection(project, "computers"_L1);
    const auto computerGroupSection = projectArraySection(project, "computerGroups"_L1);
    for (const QString &error : { nodes.error(), groupSection.error(), tasks.error(), computerSection.error(),
             computerGroupSection.error() }) {
        if (!error.isEmpty()) {
            read.error = error;
            return false;
        }
    }
    if (computerSection->has_value()) {
        const auto computers = computersFromJson(**computerSection);
        if (!computers) {
            read.error = computers.error();
            return false;
        }
        read.computers = *computers;
    }
    if (computerGroupSection->has_value()) {
        const auto computerGroups = computerGroupsFromJson(**computerGroupSection);
        if (!computerGroups) {
            read.error = computerGroups.error();
            return false;
        }
        read.computerGroups = *computerGroups;
    }
    read.nodes = *nodes;
    read.tasks = *tasks;
    groups = *groupSection;
    return true;
}

// The file's text turned into its tree, or why it cannot be.
struct ParsedProject {
    QString error; // empty when the file could be parsed
    QCborMap tree;
};

// Runs on a worker thread, so a large or slow file never holds the window. The text is let go
// of as soon as its tree is made: a venue of 60 MB never holds the text, the tree and the records
// at once.
ParsedProject parseProjectFile(const QString &path)
{
    ParsedProject parsed;
    QFile file(path);
    if (!platform::openRegularFile(file, &parsed.error))
        return parsed;
    // Read no further than the limit, whatever size the file claims or grows to meanwhile.
    const QByteArray text = file.read(maxProjectFileBytes + 1);
    if (text.size() > maxProjectFileBytes) {
        parsed.error
            = u"The file is larger than %1 MB, more than any project holds"_s.arg(maxProjectFileBytes / (1024 * 1024));
        return parsed;
    }
    auto document = decodeProjectDocument(text);
    if (!document)
        parsed.error = document.error();
    else
        parsed.tree = std::move(document).value();
    return parsed;
}

// The records are made on a thread of their own, never on the one that parsed the text: the
// allocator gives each thread its own pool, so the records of a venue lie together in one pool
// and the text and the tree in another. Once the tree is freed, its memory goes back to the
// system whole, instead of staying behind as holes between records that live on (hundreds of
// megabytes that no trim can give back, and that a trim takes long to walk).
QThreadPool &recordsThread()
{
    static QThreadPool *const pool = [] {
        auto *created = new QThreadPool; // lives as long as the program: a file may be opened until its end
        created->setObjectName(u"records"_s);
        created->setMaxThreadCount(1);
        created->setExpiryTimeout(-1); // one thread, one pool, for every file
        return created;
    }();
    return *pool;
}

// Takes the records out of the tree and checks them, on the records thread. The tree comes in a
// holder that every copy of the call shares, so it is freed here, never where it was handed over.
ReadProject takeRecords(const std::shared_ptr<QCborMap> &tree)
{
    ReadProject read;
    QList<ProjectorGroup> groups;
    if (!takeSections(*tree, read, groups))
        return read;
    read.groups = normalizedGroups(groups);
    return read;
}

} // namespace

QString projectFileName(const QString &path)
{
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(cut + 1);
}

QStringList pushRecentProject(const QString &path, const QStringList &list)
{
    QStringList result { path };
    for (const QString &entry : list) {
        if (result.size() >= maxRecentProjects)
            break;
        if (entry != path)
            result.append(entry);
    }
    return result;
}

QStringList removeRecentProject(const QString &path, const QStringList &list)
{
    QStringList result;
    for (const QString &entry : list)
        if (entry != path)
            result.append(entry);
    return result;
}

QString recentProjectsFilePath(const platform::Folders &folders)
{
    return QDir(folders.user).filePath(u"recent.json"_s);
}

QStringList recentProjectsFromJson(const QCborValue &document, QStringList *unreadable)
{
    if (!document.isArray()) {
        if (unreadable)
            unreadable->append(u"the file holds no list of projects"_s);
        return {};
    }
    QStringList paths;
    const QCborArray array = document.toArray();
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QCborValue value = array.at(i);
        if (!value.isString()) {
            if (unreadable)
                unreadable->append(u"entry %1 is no path"_s.arg(i + 1));
            continue;
        }
        // A project moved or deleted since simply leaves the list.
        if (QFileInfo::exists(value.toString()))
            paths.append(value.toString());
    }
    return paths;
}

QStringList loadRecentProjects(const QString &recentFilePath)
{
    const auto document = json::readFile(recentFilePath);
    return document ? recentProjectsFromJson(*document) : QStringList();
}

bool saveRecentProjects(const QString &recentFilePath, const QStringList &list)
{
    return json::writeFile(recentFilePath, QCborArray::fromStringList(list));
}

ProjectStateNotifier::ProjectStateNotifier(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_computers(m_services.computers)
    , m_recentFile(m_services.recentProjectsFilePath, m_services.fileReports)
{
    if (const auto document = m_recentFile.readJson()) {
        QStringList unreadable;
        m_state.recentProjects = recentProjectsFromJson(*document, &unreadable);
        if (!unreadable.isEmpty())
            m_recentFile.damaged(
                unreadable.join(u"; "_s), document->isArray() ? UserFile::Used::part : UserFile::Used::nothing);
    }
    if (m_services.workspace) {
        m_seenProjectors = byId(m_services.workspace->state());
        m_seenGroups = m_services.workspace->groups();
        connect(
            m_services.workspace, &WorkspaceNotifier::changesPublished, this, &ProjectStateNotifier::watchProjectors);
    }
    if (m_services.scheduledTasks)
        connect(m_services.scheduledTasks, &ScheduledTasksNotifier::replaced, this, &ProjectStateNotifier::watchTasks);
    if (m_computers)
        connect(m_computers, &ComputerDocument::documentChanged, this, [this] {
            if (!m_loadingProject)
                markDirty();
        });
}

void ProjectStateNotifier::setState(ProjectState state)
{
    if (state == m_state)
        return;
    m_state = std::move(state);
    Q_EMIT changed();
}

void ProjectStateNotifier::markDirty()
{
    if (!m_state.isDirty)
        setState(m_state.withIsDirty(true));
}

void ProjectStateNotifier::rememberProjectors()
{
    if (!m_services.workspace)
        return;
    m_seenProjectors = byId(m_services.workspace->state());
    m_seenGroups = m_services.workspace->groups();
    m_seenStale = false;
}

void ProjectStateNotifier::watchProjectors(const WorkspaceChange &change)
{
    // A project already marked changed cannot become more so: nothing is compared (a drag of
    // thousands of cards would copy each one, every step) until it is saved, which takes what
    // is seen anew.
    if (m_state.isDirty && !m_loadingProject) {
        m_seenStale = true;
        return;
    }
    if (m_seenStale) {
        rememberProjectors();
        return;
    }
    const WorkspaceNotifier &workspace = *m_services.workspace;
    const QList<ProjectorGroup> &groups = workspace.groups();
    // What a project brings is seen, not compared; groups are compared only when they changed
    // (a venue of many groups compared text by text holds the window).
    const bool differ = !m_loadingProject
        && (projectorsDiffer(m_seenProjectors, workspace, change) || (change.groupsChanged && m_seenGroups != groups));
    if (change.listChanged) {
        m_seenProjectors = byId(workspace.state());
    } else {
        for (const QString &id : change.removedIds)
            m_seenProjectors.remove(id);
        workspace.forEachChanged(change, [&](const ProjectorNode &node) { m_seenProjectors.insert(node.id, node); });
    }
    m_seenGroups = groups;
    if (differ)
        markDirty();
}

void ProjectStateNotifier::watchTasks(const QList<ScheduledTask> &previous, const QList<ScheduledTask> &current)
{
    if (!m_loadingProject && taskListsDiffer(previous, current))
        markDirty();
}

void ProjectStateNotifier::newProject()
{
    // Edits made before count as edits; what the new project brings does not.
    if (m_services.workspace)
        m_services.workspace->flushChanges();
    m_loadingProject = true;
    if (m_services.workspace) {
        m_services.workspace->setProjectors({});
        m_services.workspace->setGroups({});
        m_services.workspace->clearHistory();
        m_services.workspace->flushChanges();
    }
    if (m_services.scheduledTasks)
        m_services.scheduledTasks->setTasks({});
    m_loadingProject = false;
    setState(m_state.withIsDirty(false).withoutFilePath());
}

QCoro::Task<SaveOutcome> ProjectStateNotifier::saveProject()
{
    if (m_state.filePath)
        co_return saveProjectTo(*m_state.filePath) ? SaveOutcome::saved : SaveOutcome::failed;
    auto pending = saveProjectAs();
    co_return co_await std::move(pending);
}

QCoro::Task<SaveOutcome> ProjectStateNotifier::saveProjectAs()
{
    if (!m_dialogs)
        co_return SaveOutcome::failed;
    const QString extension = QString::fromLatin1(projectFileExtension);
    QString proposed = QString::fromLatin1(untitledProjectFileName);
    if (m_state.filePath)
        proposed = projectFileName(*m_state.filePath);
    if (!proposed.endsWith(extension))
        proposed += extension;
    // No temporaries inside the awaited expression: GCC 12 mis-destroys them.
    QPointer self = this;
    auto pending = m_dialogs->pickSavePath(proposed);
    const std::optional<QString> chosen = co_await std::move(pending);
    if (!self)
        co_return SaveOutcome::failed;
    if (!chosen)
        co_return SaveOutcome::cancelled;
    QString path = *chosen;
    if (!path.endsWith(extension))
        path += extension;
    co_return saveProjectTo(path) ? SaveOutcome::saved : SaveOutcome::failed;
}

bool ProjectStateNotifier::saveProjectTo(const QString &path)
{
    // Edits of this turn count before the saved file clears them.
    if (m_services.workspace)
        m_services.workspace->flushChanges();
    ProjectDocument document;
    if (m_services.workspace) {
        document.nodes = m_services.workspace->state();
        document.groups = m_services.workspace->groups();
    }
    if (m_services.scheduledTasks)
        document.scheduledTasks = m_services.scheduledTasks->state();
    if (m_computers) {
        document.computers = computersToJson(m_computers->state());
        document.computerGroups = computerGroupsToJson(m_computers->groups());
    }
    const auto parsed = json::parse(encodeProjectDocument(document));
    if (!parsed) {
        m_lastSaveError = parsed.error();
        return false;
    }
    if (!json::writeFile(path, *parsed, &m_lastSaveError)) {
        // The window says it in its message bar; the log keeps it.
        if (m_services.eventLog)
            m_services.eventLog->log(LogSeverity::error, LogEventType::command,
                UserFileReports::notSavedMessage(path, m_lastSaveError));
        return false;
    }
    m_lastSaveError.clear();
    rememberProjectors();
    const QStringList recent = pushRecentProject(path, m_state.recentProjects);
    setState(m_state.withRecentProjects(recent).withIsDirty(false).withFilePath(path));
    storeRecent(recent);
    return true;
}

QCoro::Task<bool> ProjectStateNotifier::openProjectWithDialog()
{
    if (!m_dialogs)
        co_return false;
    QPointer self = this;
    auto pending = m_dialogs->pickOpenPath();
    const std::optional<QString> chosen = co_await std::move(pending);
    if (!self || !chosen)
        co_return false;
    auto opening = openProject(*chosen);
    co_await std::move(opening); // a failure is in the event log
    co_return true;
}

QCoro::Task<bool> ProjectStateNotifier::openProject(QString path)
{
    if (!QFileInfo::exists(path)) {
        const QStringList recent = removeRecentProject(path, m_state.recentProjects);
        setState(m_state.withRecentProjects(recent));
        storeRecent(recent);
        co_return false;
    }

    // Every section is read and checked before anything changes, off the window's thread.
    QPointer self = this;
    m_opening.append(path);
    Q_EMIT openingChanged();
    const auto done = qScopeGuard([self, &path] {
        if (!self)
            return;
        self->m_opening.removeOne(path);
        Q_EMIT self->openingChanged();
    });
    QFuture<ParsedProject> parsing = QtConcurrent::run(&parseProjectFile, path);
    co_await QFuture<void>(parsing);
    if (!self)
        co_return false;
    // Taken out of each future, whose last copy goes with its watcher in a later turn.
    ParsedProject parsed = parsing.takeResult();
    if (!parsed.error.isEmpty()) {
        logOpenFailure(parsed.error);
        co_return false;
    }
    auto tree = std::make_shared<QCborMap>();
    tree->swap(parsed.tree);
    QFuture<ReadProject> taking = QtConcurrent::run(&recordsThread(), &takeRecords, std::move(tree));
    co_await QFuture<void>(taking);
    if (!self)
        co_return false;
    ReadProject read = taking.takeResult();
    if (!read.error.isEmpty()) {
        logOpenFailure(read.error);
        co_return false;
    }

    if (m_services.workspace)
        m_services.workspace->flushChanges();
    m_loadingProject = true;
    if (m_services.workspace) {
        m_services.workspace->setProjectors(read.nodes);
        m_services.workspace->setCheckedGroups(read.groups);
        m_services.workspace->clearHistory();
        m_services.workspace->flushChanges();
    }
    if (m_services.scheduledTasks)
        m_services.scheduledTasks->setTasks(read.tasks);
    // A file without computer sections leaves the computers as they are.
    if (m_computers && (read.computers || read.computerGroups)) {
        m_computers->replaceAll(read.computers.value_or(m_computers->state()),
            read.computerGroups.value_or(m_computers->groups()));
    }
    m_loadingProject = false;

    const QStringList recent = pushRecentProject(path, m_state.recentProjects);
    setState(m_state.withRecentProjects(recent).withIsDirty(false).withFilePath(path));
    storeRecent(recent);
    if (m_services.projectors)
        m_services.projectors->refreshAllStatus(); // runs on; its results arrive as they come
    // What the file held and no store took (groups equal to those shown, say) is freed on the
    // release thread. The file was read on a worker thread: what its reading left free sits in
    // that thread's memory pool, which this thread never draws on; it is given back to the system
    // after that release.
    releaseAfterThisTurn(std::move(read));
    co_return true;
}

void ProjectStateNotifier::clearRecentProjects()
{
    setState(m_state.withRecentProjects({}));
    storeRecent({});
}

void ProjectStateNotifier::storeRecent(const QStringList &recent)
{
    if (!m_services.recentProjectsFilePath.isEmpty())
        m_recentFile.writeJsonLater(QCborArray::fromStringList(recent));
}

void ProjectStateNotifier::logOpenFailure(const QString &error)
{
    if (m_services.eventLog) {
        m_services.eventLog->log(LogSeverity::error, LogEventType::command,
            LogMessage { u"logProjectOpenFailed"_s, { { u"error"_s, LogValue(error) } } });
    }
    Q_EMIT openFailed(error);
}

} // namespace core
