/*
 * Holds the computer and group lists and works out which signals a replacement needs. The old and
 * new lists are compared before the new one is moved in, and signals go out only after the members
 * are set, so listeners that read the state see the new lists.
 */
#include "core/computer_list_notifier.h"

namespace core {

namespace {

bool sameDocumentFields(const ComputerNode &a, const ComputerNode &b)
{
    return a.id == b.id && a.name == b.name && a.ipAddress == b.ipAddress && a.macAddress == b.macAddress
        && a.notes == b.notes && a.groupId == b.groupId;
}

} // namespace

bool computerListsDifferInDocument(const QList<ComputerNode> &previous, const QList<ComputerNode> &current)
{
    if (previous.size() != current.size())
        return true;
    // Compared position by position, so the same computers in another order count as a difference.
    for (qsizetype i = 0; i < current.size(); ++i) {
        if (!sameDocumentFields(previous.at(i), current.at(i)))
            return true;
    }
    return false;
}

ComputerListNotifier::ComputerListNotifier(QObject *parent)
    : QObject(parent)
{
}

void ComputerListNotifier::replaceAll(QList<ComputerNode> computers, QList<ComputerGroup> groups)
{
    const bool document = computerListsDifferInDocument(m_computers, computers) || m_groups != groups;
    m_computers = std::move(computers);
    m_groups = std::move(groups);
    // Sent even when both lists are equal to the old ones, as is loaded() below.
    Q_EMIT changed();
    if (document)
        Q_EMIT documentChanged();
    Q_EMIT loaded();
}

void ComputerListNotifier::setComputers(QList<ComputerNode> computers)
{
    // This equality includes selection and probe states: a new latency alone passes it and emits
    // changed() without documentChanged().
    if (computers == m_computers)
        return;
    const bool document = computerListsDifferInDocument(m_computers, computers);
    m_computers = std::move(computers);
    Q_EMIT changed();
    if (document)
        Q_EMIT documentChanged();
}

} // namespace core
