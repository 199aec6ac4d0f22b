#pragma once

#include "core/expected.h"
#include "core/projector_group.h"
#include "core/projector_node.h"
#include "core/scheduled_task.h"

#include <QByteArray>
#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QList>

#include <optional>

// The sections of a project file (".brixo") and the records they hold. Records are written
// as JSON objects with their keys in file order; see core/json_text.h for why QCbor types
// carry the JSON here.
namespace core {

inline constexpr int projectFileVersion = 3;
inline constexpr qsizetype maxProjectNodes = 500;

QCborMap projectorToJson(const ProjectorNode &node);
QCborMap groupToJson(const ProjectorGroup &group);
QCborMap scheduledTaskToJson(const ScheduledTask &task);

// The decoded top-level object of a project file, or why the text is none.
Expected<QCborMap> decodeProjectDocument(QByteArrayView text);

// The projectors in file order, each with the run-time start values. Fails when "nodes" is
// missing, not an array, longer than maxProjectNodes, or holds a malformed projector.
Expected<QList<ProjectorNode>> projectNodesFromJson(const QCborMap &project);
// The groups in file order; addresses are not yet normalised.
Expected<QList<ProjectorGroup>> projectGroupsFromJson(const QCborMap &project);
Expected<QList<ScheduledTask>> scheduledTasksFromJson(const QCborMap &project);
// A section the computer store reads ("computers", "computerGroups"): none when absent or
// null (the current computers stay), the array otherwise; any other value fails the file.
Expected<std::optional<QCborArray>> projectArraySection(const QCborMap &project, QLatin1StringView key);

// A position read leniently: any number as a real, a string parsed as a real, else the fallback.
double readProjectNumber(const QCborValue &value, double fallback = 0);

struct ProjectDocument {
    QList<ProjectorNode> nodes;
    QList<ProjectorGroup> groups;
    QList<ScheduledTask> scheduledTasks;
    QCborArray computers; // already encoded by the computer store
    QCborArray computerGroups;
};

// The whole file text: compact, keys in file order, "version" first.
QByteArray encodeProjectDocument(const ProjectDocument &document);

} // namespace core
