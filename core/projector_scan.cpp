#include "core/projector_scan.h"

#include "core/ipv4_address.h"
#include "core/ntcontrol_commands.h"
#include "core/project_codec.h"
#include "core/projector_service.h"
#include "core/record_ids.h"
#include "core/workspace_notifier.h"

#include <QRandomGenerator>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace core {

namespace {

constexpr quint32 idRandomBound = 100000; // 0 to 99999
constexpr QLatin1StringView refusedLogin { "ERRA" };

bool coversSlot(const ProjectorNode &card, double x, double y)
{
    return card.x < x + workspace::cardWidth && x < card.x + workspace::cardWidth && card.y < y + workspace::cardHeight
        && y < card.y + workspace::cardHeight;
}

// Moves each new card to the first place of the import grid that no card covers, in grid order.
// Placed by its number in the import alone, a second import would lie exactly over the first and
// hide it. When the grid within the canvas is full, the rest keep their places.
void placeOnFreeSlots(const QList<ProjectorNode> &present, QList<ProjectorNode> &added)
{
    const int rowsOnCanvas = int((workspace::maxY - scan::gridOrigin) / scan::gridPitch) + 1;
    const int slots = scan::gridColumns * rowsOnCanvas;
    std::vector<const ProjectorNode *> cards;
    cards.reserve(size_t(present.size() + added.size()));
    for (const ProjectorNode &node : present)
        cards.push_back(&node);
    int slot = 0;
    for (ProjectorNode &node : added) {
        double x = 0;
        double y = 0;
        for (; slot < slots; ++slot) {
            x = (slot % scan::gridColumns) * scan::gridPitch + scan::gridOrigin;
            y = (slot / scan::gridColumns) * scan::gridPitch + scan::gridOrigin;
            if (std::none_of(
                    cards.begin(), cards.end(), [x, y](const ProjectorNode *card) { return coversSlot(*card, x, y); }))
                break;
        }
        if (slot >= slots)
            return;
        node.x = x;
        node.y = y;
        cards.push_back(&node);
        ++slot;
    }
}

} // namespace

ConnectionStatus connectionStatusFor(DiscoveryStatus status)
{
    switch (status) {
    case DiscoveryStatus::online:
        return ConnectionStatus::connected;
    case DiscoveryStatus::unprotected:
        return ConnectionStatus::unprotected;
    case DiscoveryStatus::authError:
        return ConnectionStatus::unauthorized;
    case DiscoveryStatus::offline:
        break;
    }
    return ConnectionStatus::offline;
}

QCoro::Task<std::optional<ScanResult>> probeScanHost(
    const ProjectorLink &link, QString ip, int port, QString login, QString password)
{
    const NtcontrolReply answer = co_await link.exchange(ip, port, login, password, QString(ntcontrol::identifyQuery));
    const QString &reply = answer.reply;
    if (reply == ntcontrol::timeoutText || reply.contains(u"Error"_s) || reply.isEmpty())
        co_return std::nullopt;
    if (reply == refusedLogin)
        co_return ScanResult { ip, ip, DiscoveryStatus::authError };
    if (reply.startsWith(u"ER"_s))
        co_return std::nullopt;
    co_return ScanResult { ip, reply, answer.protectedMode ? DiscoveryStatus::online : DiscoveryStatus::unprotected };
}

ProjectorScan::~ProjectorScan() = default;

void ProjectorScan::cancel()
{
    m_running = false;
}

QCoro::Task<void> ProjectorScan::run(
    QPointer<ProjectorScan> scan, ProjectorLink link, QString prefix, int port, QString login, QString password)
{
    try {
        for (int first = scan::firstHost; first <= scan::lastHost; first += scan::batchSize) {
            const int last = std::min(first + scan::batchSize - 1, scan::lastHost);
            // All probes of the batch are in flight before the first is awaited.
            std::vector<QCoro::Task<std::optional<ScanResult>>> probes;
            probes.reserve(std::size_t(last - first + 1));
            for (int host = first; host <= last; ++host)
                probes.push_back(probeScanHost(link, prefix + u'.' + QString::number(host), port, login, password));
            QList<ScanResult> results;
            for (auto &probe : probes) {
                auto result = co_await probe;
                if (!scan || !scan->m_running)
                    co_return;
                if (result)
                    results.append(std::move(*result));
            }
            Q_EMIT scan->batchDelivered(results);
            if (!scan || !scan->m_running)
                co_return;
        }
        scan->m_running = false;
        Q_EMIT scan->finished();
    } catch (...) {
        // A scan never fails; whatever went wrong ends it like a finished one.
        if (scan && scan->m_running) {
            scan->m_running = false;
            Q_EMIT scan->finished();
        }
    }
}

std::unique_ptr<ProjectorScan> scanSubnet(ProjectorLink link, QString prefix, int port, QString login, QString password)
{
    std::unique_ptr<ProjectorScan> scan(new ProjectorScan);
    ProjectorScan::run(scan.get(), std::move(link), std::move(prefix), port, std::move(login), std::move(password));
    return scan;
}

ProjectorNode projectorFromScanResult(
    const ProjectorEntry &entry, int index, QRandomGenerator &random, qsizetype projectorsBefore, const Clock &clock)
{
    ProjectorNode node;
    node.id = u"%1_%2_%3"_s.arg(epochMicroseconds(clock)).arg(random.bounded(idRandomBound)).arg(index + 1);
    node.name = entry.name.value_or(u"Projector %1"_s.arg(projectorsBefore + index + 1));
    node.ipAddress = comparableIpv4(entry.ip);
    node.port = entry.port.value_or(ProjectorNode::defaultPort);
    node.login = entry.login.value_or(QString());
    node.password = entry.password.value_or(QString());
    // Past the twentieth row the grid would leave the canvas; such cards wait at its edge, as a
    // dragged card does.
    node.x = std::clamp((index % scan::gridColumns) * scan::gridPitch + scan::gridOrigin, 0.0, workspace::maxX);
    node.y = std::clamp((index / scan::gridColumns) * scan::gridPitch + scan::gridOrigin, 0.0, workspace::maxY);
    node.connectionStatus = connectionStatusFor(entry.status);
    return node;
}

ImportOutcome importScanResults(ProjectorService &projectors, const Clock &clock, const QList<ProjectorEntry> &entries)
{
    WorkspaceNotifier &store = projectors.store();
    if (entries.isEmpty())
        return ImportOutcome::imported;
    // A project file holds at most this many; more could be saved but never opened again.
    if (store.state().size() + entries.size() > maxProjectNodes)
        return ImportOutcome::overProjectLimit;
    QRandomGenerator random(QRandomGenerator::global()->generate());
    const qsizetype before = store.state().size();
    QList<ProjectorNode> added;
    added.reserve(entries.size());
    for (int i = 0; i < entries.size(); ++i)
        added.append(projectorFromScanResult(entries.at(i), i, random, before, clock));
    placeOnFreeSlots(store.state(), added);

    store.pushUndoSnapshot();
    store.setProjectors(store.state() + added);
    store.notifyStateChanged(projectorIds(added));

    // Started, not awaited: each read writes its answer into the live list when it comes.
    for (const ProjectorNode &node : std::as_const(added)) {
        switch (node.connectionStatus) {
        case ConnectionStatus::offline:
            projectors.reconnectProjector(node.id, node.ipAddress, node.port);
            break;
        case ConnectionStatus::unauthorized:
            break; // the next poll pass reads it
        case ConnectionStatus::connected:
        case ConnectionStatus::unprotected:
            projectors.pollProjector(node);
            break;
        }
    }
    return ImportOutcome::imported;
}

} // namespace core
