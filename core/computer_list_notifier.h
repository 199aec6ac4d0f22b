#pragma once

#include "core/computer_node.h"

#include <QList>
#include <QObject>

namespace core {

// The show computers and their groups. The project file reads and writes both lists;
// probing, waking and shutting down act on the computers through this store.
class ComputerListNotifier : public QObject {
    Q_OBJECT
public:
    explicit ComputerListNotifier(QObject *parent = nullptr);

    const QList<ComputerNode> &state() const { return m_computers; }
    const QList<ComputerGroup> &groups() const { return m_groups; }

    // Replaces both lists as one step, e.g. when a project is opened or a new one started.
    // Emits loaded() with the new computers so that each gets probed.
    void replaceAll(QList<ComputerNode> computers, QList<ComputerGroup> groups);
    void setComputers(QList<ComputerNode> computers);

Q_SIGNALS:
    void changed();
    // The identity of the computers changed (anything the project file keeps).
    void documentChanged();
    // A new list was loaded; its computers have not been probed yet.
    void loaded();

private:
    QList<ComputerNode> m_computers;
    QList<ComputerGroup> m_groups;
};

// Whether two lists differ in what the project file keeps (ids, names, addresses, notes,
// groups, order of appearance by id), ignoring selection and probe states.
bool computerListsDifferInDocument(const QList<ComputerNode> &previous, const QList<ComputerNode> &current);

} // namespace core
