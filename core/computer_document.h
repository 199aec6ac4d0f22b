#pragma once

#include "core/computer_node.h"

#include <QList>
#include <QObject>

namespace core {

// The show computers as the project file keeps them. The computer store (computers/) is one;
// the project store reads, replaces and watches the computers only through this.
class ComputerDocument : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual const QList<ComputerNode> &state() const = 0;
    virtual const QList<ComputerGroup> &groups() const = 0;
    // Both lists as one step, as an opened project holds them.
    virtual void replaceAll(QList<ComputerNode> computers, QList<ComputerGroup> groups) = 0;

Q_SIGNALS:
    // Something the project file keeps changed (not a selection or a probe's finding).
    void documentChanged();
};

} // namespace core
