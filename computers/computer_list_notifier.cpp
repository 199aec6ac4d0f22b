#include "computers/computer_list_notifier.h"

#include "core/app_closing.h"
#include "core/clock.h"
#include "platform/host_tools.h"
#include "platform/race.h"

#include <QTimer>

using namespace Qt::StringLiterals;

namespace computers {

namespace {

bool sameDocumentFields(const core::ComputerNode &a, const core::ComputerNode &b)
{
    return a.id == b.id && a.name == b.name && a.ipAddress == b.ipAddress && a.macAddress == b.macAddress
        && a.notes == b.notes && a.groupId == b.groupId;
}

} // namespace

bool computerListsDifferInDocument(const QList<core::ComputerNode> &previous, const QList<core::ComputerNode> &current)
{
    if (previous.size() != current.size())
        return true;
    for (qsizetype i = 0; i < current.size(); ++i) {
        if (!sameDocumentFields(previous.at(i), current.at(i)))
            return true;
    }
    return false;
}

ComputerListNotifier::ComputerListNotifier(QObject *parent)
    : ComputerListNotifier(Services {}, parent)
{
}

ComputerListNotifier::ComputerListNotifier(Services services, QObject *parent)
    : core::ComputerDocument(parent)
    , m_services(std::move(services))
{
    if (!m_services.prober)
        return;
    m_services.prober->start();
    m_probeTimer = new QTimer(this);
    connect(m_probeTimer, &QTimer::timeout, this, [this] { probeAllComputers(); });
    m_probeTimer->start(m_services.timings.probePeriod);
}

// The worker goes first: its pending probes fail, and what awaited them finds the store gone.
ComputerListNotifier::~ComputerListNotifier()
{
    if (m_probeTimer)
        m_probeTimer->stop();
    m_services.prober.reset();
}

std::optional<core::ComputerNode> ComputerListNotifier::computer(QStringView id) const
{
    for (const core::ComputerNode &node : m_computers) {
        if (node.id == id)
            return node;
    }
    return std::nullopt;
}

bool ComputerListNotifier::closing() const
{
    return m_services.appClosing && m_services.appClosing->isSet();
}

qint64 ComputerListNotifier::monotonicMs() const
{
    return m_services.clock ? m_services.clock->monotonicMs() : 0;
}

QCoro::Task<void> ComputerListNotifier::sleep(std::chrono::milliseconds duration)
{
    return m_services.sleep ? m_services.sleep(duration) : platform::pauseFor(duration);
}

void ComputerListNotifier::log(core::LogSeverity severity, core::LogEventType type, core::LogMessage message, const core::ComputerNode *device)
{
    if (!m_services.logEvent)
        return;
    const QDateTime now = m_services.clock ? m_services.clock->now() : QDateTime::currentDateTime();
    if (device)
        m_services.logEvent(core::LogEntry(now, severity, type, std::move(message), device->ipAddress, device->name));
    else
        m_services.logEvent(core::LogEntry(now, severity, type, std::move(message)));
}

void ComputerListNotifier::replaceAll(QList<core::ComputerNode> computers, QList<core::ComputerGroup> groups)
{
    const bool document = computerListsDifferInDocument(m_computers, computers) || m_groups != groups;
    m_computers = std::move(computers);
    m_groups = std::move(groups);
    Q_EMIT changed();
    if (document)
        Q_EMIT documentChanged();
    Q_EMIT loaded();
    // The states are not in the file: every computer is probed at once.
    const QList<core::ComputerNode> loadedComputers = m_computers;
    for (const core::ComputerNode &node : loadedComputers)
        probeComputer(node);
}

void ComputerListNotifier::setComputers(QList<core::ComputerNode> computers)
{
    if (computers == m_computers)
        return;
    const bool document = computerListsDifferInDocument(m_computers, computers);
    m_computers = std::move(computers);
    Q_EMIT changed();
    if (document)
        Q_EMIT documentChanged();
}

// Changes the records in place: a copy of the list held elsewhere keeps the old records, and a
// probe result (200 of them may arrive in one turn of the loop) costs no copy of the whole list.
void ComputerListNotifier::updateWhere(const QString &id, const std::function<core::ComputerNode(const core::ComputerNode &)> &change)
{
    bool changedAny = false;
    bool document = false;
    for (qsizetype i = 0; i < m_computers.size(); ++i) {
        const core::ComputerNode &node = m_computers.at(i);
        if (node.id != id)
            continue;
        core::ComputerNode next = change(node);
        if (next == node)
            continue;
        document = document || !sameDocumentFields(node, next);
        m_computers[i] = std::move(next);
        changedAny = true;
    }
    if (changedAny)
        Q_EMIT changed();
    if (document)
        Q_EMIT documentChanged();
}

QList<core::ComputerNode> ComputerListNotifier::selectedComputers() const
{
    QList<core::ComputerNode> selected;
    for (const core::ComputerNode &node : m_computers) {
        if (node.isSelected)
            selected.append(node);
    }
    return selected;
}

// --- Edits ---

bool ComputerListNotifier::addComputer(core::ComputerNode computer)
{
    setComputers(m_computers + QList { computer });
    probeComputer(computer);
    log(core::LogSeverity::success, core::LogEventType::command, { u"logComputerAdded"_s, { { u"name"_s, computer.name } } },
        &computer);
    return true;
}

bool ComputerListNotifier::addComputers(QList<core::ComputerNode> computers)
{
    setComputers(m_computers + computers);
    for (const core::ComputerNode &node : std::as_const(computers))
        probeComputer(node);
    log(core::LogSeverity::success, core::LogEventType::command,
        { u"logComputersAdded"_s, { { u"count"_s, core::LogValue(qint64(computers.size())) } } });
    return true;
}

void ComputerListNotifier::updateComputer(const QString &id, std::optional<QString> name,
    std::optional<QString> ipAddress, std::optional<QString> macAddress, std::optional<QString> notes)
{
    updateWhere(id, [&](const core::ComputerNode &node) {
        return node.withName(name.value_or(node.name))
            .withIpAddress(ipAddress.value_or(node.ipAddress))
            .withMacAddress(macAddress.value_or(node.macAddress))
            .withNotes(notes.value_or(node.notes));
    });
    if (const auto updated = computer(id)) {
        log(core::LogSeverity::info, core::LogEventType::command, { u"logComputerUpdated"_s, { { u"name"_s, updated->name } } },
            &*updated);
    }
}

void ComputerListNotifier::removeSelectedComputers()
{
    QList<core::ComputerNode> kept;
    for (const core::ComputerNode &node : std::as_const(m_computers)) {
        if (!node.isSelected)
            kept.append(node);
    }
    const qsizetype removed = m_computers.size() - kept.size();
    setComputers(std::move(kept));
    if (removed > 0) {
        log(core::LogSeverity::warning, core::LogEventType::command,
            { u"logComputersRemoved"_s, { { u"count"_s, core::LogValue(qint64(removed)) } } });
    }
}

// --- Selection ---

void ComputerListNotifier::selectAllComputers()
{
    QList<core::ComputerNode> next = m_computers;
    for (core::ComputerNode &node : next)
        node.isSelected = true;
    setComputers(std::move(next));
}

void ComputerListNotifier::deselectAllComputers()
{
    QList<core::ComputerNode> next = m_computers;
    for (core::ComputerNode &node : next)
        node.isSelected = false;
    setComputers(std::move(next));
}

void ComputerListNotifier::selectComputer(const QString &id, bool additive)
{
    if (additive)
        toggleComputerSelection(id);
    else
        selectOnlyComputer(id);
}

void ComputerListNotifier::toggleComputerSelection(const QString &id)
{
    updateWhere(id, [](const core::ComputerNode &node) { return node.withIsSelected(!node.isSelected); });
}

void ComputerListNotifier::selectOnlyComputer(const QString &id)
{
    QList<core::ComputerNode> next = m_computers;
    for (core::ComputerNode &node : next)
        node.isSelected = node.id == id;
    setComputers(std::move(next));
}

} // namespace computers
