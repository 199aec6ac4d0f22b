#pragma once

#include "computers/computer_counts.h"
#include "computers/computer_probe_isolate.h"
#include "computers/computer_settings.h"
#include "computers/computers_refreshing_notifier.h"
#include "computers/wake_on_lan_service.h"
#include "core/computer_document.h"
#include "core/computer_node.h"
#include "core/log_entry.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTimer;

namespace platform {
class HostTools;
}
namespace core {
class AppClosing;
class Clock;
} // namespace core

namespace computers {

// The show computers and their groups. The project file reads and writes both lists; the store
// keeps the computers' reachability current through the probe worker, and wakes and shuts
// them down. It runs on the UI loop. A probe result or an edit of one computer changes that
// record in place, found through an index by id, and the counts follow it: no change of one
// computer passes over the whole list.
class ComputerListNotifier : public core::ComputerDocument {
    Q_OBJECT
public:
    // Resumes after the duration; tests move a fake clock instead of waiting.
    using Sleep = std::function<QCoro::Task<void>(std::chrono::milliseconds)>;

    struct Services {
        const core::Clock *clock = nullptr;
        core::AppClosing *appClosing = nullptr;
        std::function<void(core::LogEntry)> logEvent;
        std::unique_ptr<ComputerProber> prober;
        std::unique_ptr<WakeOnLanService> network;
        // The remote shut-down, awaited on the UI loop; shared so that a run outlives the store.
        std::shared_ptr<platform::HostTools> hostTools;
        Sleep sleep;
        Timings timings;
        ProbeSettings probe;
    };

    // Lists only: nothing is probed, woken or shut down.
    explicit ComputerListNotifier(QObject *parent = nullptr);
    // Starts the probe worker and the periodic probe.
    explicit ComputerListNotifier(Services services, QObject *parent = nullptr);
    ~ComputerListNotifier() override;

    const QList<core::ComputerNode> &state() const override { return m_computers; }
    const QList<core::ComputerGroup> &groups() const override { return m_groups; }
    // The first listed computer with that id.
    std::optional<core::ComputerNode> computer(const QString &id) const;
    // Kept up to date with every change.
    const ComputerCounts &counts() const { return m_counts; }
    ComputersRefreshingNotifier &refreshing() { return m_refreshing; }
    WakeOnLanService *network() const { return m_services.network.get(); }

    // Replaces both lists as one step, e.g. when a project is opened, and probes every computer
    // without waiting. Emits loaded() with the new computers in place.
    void replaceAll(QList<core::ComputerNode> computers, QList<core::ComputerGroup> groups) override;
    void setComputers(QList<core::ComputerNode> computers);

    // Probing. A probe that could not be made (no worker) yields false and changes nothing.
    QCoro::Task<bool> probeComputer(core::ComputerNode computer);
    // `computer` is the record as it was when the probe was asked for: the change is judged
    // against its status, and the result lands in the listed record with the same id.
    void applyProbeResult(const core::ComputerNode &computer, core::ComputerConnectionStatus status, int latencyMs);
    QCoro::Task<void> followBootingComputer(core::ComputerNode computer);
    // The periodic probe; a tick that finds the previous round still running does nothing.
    QCoro::Task<void> probeAllComputers();
    bool isProbingAll() const { return m_probingAll; }
    // The operator's refresh, with a summary entry. False when a probe could not be made.
    QCoro::Task<bool> refreshAllComputers();

    // Edits; each is logged.
    bool addComputer(core::ComputerNode computer);
    bool addComputers(QList<core::ComputerNode> computers);
    void updateComputer(const QString &id, std::optional<QString> name, std::optional<QString> ipAddress,
        std::optional<QString> macAddress, std::optional<QString> notes);
    void removeSelectedComputers();

    // Selection.
    void selectAllComputers();
    void deselectAllComputers();
    void selectComputer(const QString &id, bool additive);
    void toggleComputerSelection(const QString &id);
    void selectOnlyComputer(const QString &id);

    // Wake-on-LAN and shut-down of the selected computers, one after another, then a wait,
    // probing, for the expected state.
    QCoro::Task<void> wakeSelectedComputers();
    QCoro::Task<void> shutdownSelectedComputers();
    QCoro::Task<bool> shutdownRemote(QString ipAddress);
    QCoro::Task<void> waitForComputerState(QList<core::ComputerNode> computers,
        std::function<bool(const core::ComputerNode &)> wanted, std::chrono::milliseconds pause,
        std::chrono::milliseconds limit, QString timeoutKey);

Q_SIGNALS:
    // Each change is told first by one of the four signals below, then by changed().
    void changed();
    // Records changed in place: the same ids at the same places, other fields new.
    void computersUpdated(const QList<qsizetype> &positions);
    // Computers were appended: the list from `first` on is new; the rest stayed as it was.
    void computersAppended(qsizetype first);
    // The computers at these places (ascending, as they were) were removed; the others kept
    // their order and moved up.
    void computersRemoved(const QList<qsizetype> &positions);
    // The list was replaced by one of other ids, length or order.
    void computersReplaced();
    // A new list was loaded.
    void loaded();

private:
    bool closing() const;
    qint64 monotonicMs() const;
    QCoro::Task<void> sleep(std::chrono::milliseconds duration);
    void log(core::LogSeverity severity, core::LogEventType type, core::LogMessage message, const core::ComputerNode *device = nullptr);
    void updateWhere(const QString &id, const std::function<core::ComputerNode(const core::ComputerNode &)> &change);
    // Sets each computer's selection to what `wanted` says, in place.
    void selectWhere(const std::function<bool(const core::ComputerNode &)> &wanted);
    void append(const QList<core::ComputerNode> &computers);
    void replaceList(QList<core::ComputerNode> computers, bool document);
    // Tells of records changed at these places (none: nothing changed).
    void publishUpdated(const QList<qsizetype> &positions, bool document);
    void rebuildIndex();
    void indexFrom(qsizetype first);
    // Takes the computers at these places (ascending) out of the list and of the index.
    void removeAt(const QList<qsizetype> &positions);
    // Probes the first computer listed under each of these ids now (its result lands on all of
    // them), once per id, a slice of the list per turn of the loop so that tens of thousands of
    // requests never hold the window; awaits them all. A computer removed before its turn is
    // skipped.
    QCoro::Task<bool> probeEach(QStringList ids);
    QStringList listedIds() const;
    QList<core::ComputerNode> selectedComputers() const;

    Services m_services;
    QList<core::ComputerNode> m_computers;
    QList<core::ComputerGroup> m_groups;
    // The places of the first and the last computer with each id, and from each place the next
    // one with the same id (-1: none); a project file may list an id twice, or thousands of times.
    struct PlacesOfId {
        qsizetype first = -1;
        qsizetype last = -1;
    };
    QHash<QString, PlacesOfId> m_placesOfId;
    std::vector<qsizetype> m_nextWithId;
    ComputerCounts m_counts;
    ComputersRefreshingNotifier m_refreshing;
    QTimer *m_probeTimer = nullptr;
    qint64 m_requestCounter = 0;
    // Per computer id, the number of probes asked when its last answer was taken: a probe that was
    // already in flight then must not undo what that answer found.
    QHash<QString, qint64> m_askedWhenApplied;
    bool m_probingAll = false;
};

// Whether two lists differ in what the project file keeps (ids, names, addresses, notes,
// groups, order of appearance by id), ignoring selection and probe states.
bool computerListsDifferInDocument(const QList<core::ComputerNode> &previous, const QList<core::ComputerNode> &current);

} // namespace computers
