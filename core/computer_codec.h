#pragma once

#include "core/computer_node.h"
#include "core/expected.h"

#include <QCborArray>
#include <QCborMap>
#include <QList>

// The "computers" and "computerGroups" sections of a project file.
namespace core {

// Keys in file order: "id", "name", "ipAddress", "macAddress", "notes", "groupId" (null
// when the computer has no group). The probe states are never written.
QCborMap computerToJson(const ComputerNode &computer);
// {"id", "name", "color"}.
QCborMap computerGroupToJson(const ComputerGroup &group);
QCborArray computersToJson(const QList<ComputerNode> &computers);
QCborArray computerGroupsToJson(const QList<ComputerGroup> &groups);

// A computer read from the file starts offline, not selected, power unknown, latency 0.
Expected<ComputerNode> computerFromJson(const QCborValue &value, const QString &where = QStringLiteral("computer"));
Expected<ComputerGroup> computerGroupFromJson(
    const QCborValue &value, const QString &where = QStringLiteral("computerGroup"));
// The whole section; the first malformed element fails it.
Expected<QList<ComputerNode>> computersFromJson(const QCborArray &array);
Expected<QList<ComputerGroup>> computerGroupsFromJson(const QCborArray &array);

} // namespace core
