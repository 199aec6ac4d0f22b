#pragma once

#include "core/clock.h"
#include "core/projector_link.h"
#include "core/projector_node.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class QRandomGenerator;

namespace core {

class ProjectorService;

namespace scan {
inline constexpr int firstHost = 1;
inline constexpr int lastHost = 254;
inline constexpr int batchSize = 50;

// Imported projectors go in rows of ten cards from (40, 40).
inline constexpr int gridColumns = 10;
inline constexpr double gridOrigin = 40;
inline constexpr double gridPitch = 140;
} // namespace scan

// How a host answered the identification query, and the state an imported projector starts in.
enum class DiscoveryStatus { offline, online, unprotected, authError };

ConnectionStatus connectionStatusFor(DiscoveryStatus status);

// A host that answered like a projector. For a host that refused the credentials the name is
// its address.
struct ScanResult {
    QString ip;
    QString name;
    DiscoveryStatus status = DiscoveryStatus::online;

    bool operator==(const ScanResult &) const = default;
};

// One projector to add, built by hand or from a scan result.
struct ProjectorEntry {
    QString ip;
    std::optional<QString> name;
    std::optional<int> port;
    std::optional<QString> login;
    std::optional<QString> password;
    DiscoveryStatus status = DiscoveryStatus::offline;

    bool operator==(const ProjectorEntry &) const = default;
};

// Identifies one host; none when it is not a projector (no answer, no NTCONTROL greeting, an
// error reply other than a refused login).
QCoro::Task<std::optional<ScanResult>> probeScanHost(
    const ProjectorLink &link, QString ip, int port, QString login, QString password);

// A scan of prefix.1 to prefix.254 in batches of 50 hosts probed at once. Each batch is
// delivered, in host order, only when every host of it has answered or timed out; the next
// batch starts after that. Destroying or cancelling the scan ends delivery at once; exchanges
// already started run to their end on their own.
class ProjectorScan : public QObject {
    Q_OBJECT
public:
    ~ProjectorScan() override;

    void cancel();
    bool isRunning() const { return m_running; }

Q_SIGNALS:
    // One per batch, with the hosts of that batch that answered (possibly none).
    void batchDelivered(const QList<core::ScanResult> &results);
    // After the last batch; never after cancel().
    void finished();

private:
    ProjectorScan() = default;
    friend std::unique_ptr<ProjectorScan> scanSubnet(
        ProjectorLink link, QString prefix, int port, QString login, QString password);
    static QCoro::Task<void> run(
        QPointer<ProjectorScan> scan, ProjectorLink link, QString prefix, int port, QString login, QString password);

    bool m_running = true;
};

// `prefix` is the first three octets as dotted text. The scan starts at once.
std::unique_ptr<ProjectorScan> scanSubnet(
    ProjectorLink link, QString prefix, int port, QString login, QString password);

// The record for entry number `index` of one import into a workspace that held
// `projectorsBefore` projectors.
ProjectorNode projectorFromScanResult(
    const ProjectorEntry &entry, int index, QRandomGenerator &random, qsizetype projectorsBefore, const Clock &clock);

enum class ImportOutcome {
    imported,
    // Nothing was added: the workspace would pass the projectors a project file holds.
    overProjectLimit,
};

// Appends the entries as new projectors in one undo step, then starts reading each one's
// state without waiting: a reconnection for offline ones, a status read for reachable ones.
// An import that would pass maxProjectNodes adds nothing.
ImportOutcome importScanResults(ProjectorService &projectors, const Clock &clock, const QList<ProjectorEntry> &entries);

} // namespace core
