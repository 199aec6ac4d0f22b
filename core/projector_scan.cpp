#include "core/projector_scan.h"

#include "core/ipv4_address.h"
#include "core/ntcontrol_commands.h"
#include "core/project_codec.h"
#include "core/projector_service.h"
#include "core/record_ids.h"
#include "core/workspace_notifier.h"

#include <QRandomGenerator>

#include <algorithm>
#include <limits>
#include <vector>

using namespace Qt::StringLiterals;

namespace core {

namespace {

constexpr quint32 idRandomBound = 100000; // 0 to 99999

bool coversSlot(const ProjectorNode &card, double x, double y)
{
    return card.x < x + workspace::cardWidth && x < card.x + workspace::cardWidth && card.y < y + workspace::cardHeight
        && y < card.y + workspace::cardHeight;
}

// A card at (x, y) would lie over part of `card`'s name line.
bool hidesName(const ProjectorNode &card, double x, double y)
{
    const double left = card.x + workspace::cardNameInset;
    const double right = card.x + workspace::cardWidth - workspace::cardNameInset;
    const double top = card.y + workspace::cardNameTop;
    const double bottom = card.y + workspace::cardNameBottom;
    return left < x + workspace::cardWidth && x < right && top < y + workspace::cardHeight && y < bottom;
}

// The places of the import grid on the whole canvas: the ten columns of an import first, row by
// row, so small imports keep their rows of ten; then the columns to the right of them.
QList<QPointF> gridPlaces()
{
    const int columnsOnCanvas = int((workspace::maxX - scan::gridOrigin) / scan::gridPitch) + 1;
    const int rowsOnCanvas = int((workspace::maxY - scan::gridOrigin) / scan::gridPitch) + 1;
    QList<QPointF> places;
    places.reserve(columnsOnCanvas * rowsOnCanvas);
    const auto addBlock = [&](int firstColumn, int endColumn) {
        for (int row = 0; row < rowsOnCanvas; ++row) {
            for (int column = firstColumn; column < endColumn; ++column)
                places.append(
                    QPointF(column * scan::gridPitch + scan::gridOrigin, row * scan::gridPitch + scan::gridOrigin));
        }
    };
    addBlock(0, std::min(scan::gridColumns, columnsOnCanvas));
    addBlock(std::min(scan::gridColumns, columnsOnCanvas), columnsOnCanvas);
    return places;
}

// Moves each new card to the first free place of the grid, so that a second import does not lie
// over the first. When the canvas has none left, a card goes over others but leaves every name
// in sight: the first spot, row by row on the canvas's grid, that covers no card's name line.
// Returns how many were placed over others.
int placeOnFreePlaces(const QList<ProjectorNode> &present, QList<ProjectorNode> &added)
{
    std::vector<const ProjectorNode *> cards;
    cards.reserve(size_t(present.size() + added.size()));
    for (const ProjectorNode &node : present)
        cards.push_back(&node);
    const auto isFree = [&cards](QPointF at) {
        return std::none_of(
            cards.begin(), cards.end(), [at](const ProjectorNode *card) { return coversSlot(*card, at.x(), at.y()); });
    };
    const auto namesHidden = [&cards](QPointF at) {
        return std::count_if(
            cards.begin(), cards.end(), [at](const ProjectorNode *card) { return hidesName(*card, at.x(), at.y()); });
    };
    const int columns = int(workspace::maxX / workspace::gridStep) + 1;
    const int spots = columns * (int(workspace::maxY / workspace::gridStep) + 1);
    const auto spot = [columns](int i) {
        return QPointF((i % columns) * workspace::gridStep, (i / columns) * workspace::gridStep);
    };

    // Cards only ever come, so a place refused once stays refused: each search goes on from
    // where the last one stopped.
    const QList<QPointF> places = gridPlaces();
    qsizetype place = 0;
    int next = 0;
    int overlapping = 0;
    for (ProjectorNode &node : added) {
        while (place < places.size() && !isFree(places.at(place)))
            ++place;
        QPointF at;
        if (place < places.size()) {
            at = places.at(place++);
        } else {
            ++overlapping;
            while (next < spots && namesHidden(spot(next)) > 0)
                ++next;
            if (next < spots) {
                at = spot(next);
            } else {
                // Cards set out by hand can leave no such spot: hide as few names as can be.
                qsizetype fewest = std::numeric_limits<qsizetype>::max();
                for (int i = 0; i < spots && fewest > 0; ++i) {
                    if (const qsizetype hidden = namesHidden(spot(i)); hidden < fewest) {
                        fewest = hidden;
                        at = spot(i);
                    }
                }
            }
        }
        node.x = at.x();
        node.y = at.y();
        // The new card is drawn above the ones it covers.
        cards.push_back(&node);
    }
    return overlapping;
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
    if (ntcontrol::isRefusedLogin(reply))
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
    node.ipAddress = typedAddress(entry.ip).value_or(entry.ip);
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
    const int overlapping = placeOnFreePlaces(store.state(), added);

    store.pushUndoSnapshot();
    store.setProjectors(store.state() + added);
    store.notifyStateChanged(projectorIds(added));
    if (overlapping > 0)
        Q_EMIT projectors.placedOverFullCanvas(overlapping);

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
