/*
 * Holds the list of computers together with what is derived from it: an index by id, links between
 * records that share an id, and the counts. Edits and probe results pass through a few private
 * helpers that bring list, index and counts in step before they emit anything, so a slot reads a
 * consistent store. A signal for the kind of change comes first, then changed(), and
 * documentChanged() last, if something the project file keeps is different. The public edits call
 * such a helper first and then log, and those that bring in computers also start probes without
 * waiting for the answers.
 */
#include "computers/computer_list_notifier.h"

#include "core/app_closing.h"
#include "core/clock.h"
#include "platform/host_tools.h"
#include "platform/race.h"

#include <QTimer>

#include <utility>

using namespace Qt::StringLiterals;

namespace computers {

namespace {

// Selection, connection status, power status and latency are left out on purpose: they change with
// every probe or click and must not mark the project as changed.
bool sameDocumentFields(const core::ComputerNode &a, const core::ComputerNode &b)
{
    return a.id == b.id && a.name == b.name && a.ipAddress == b.ipAddress && a.macAddress == b.macAddress
        && a.notes == b.notes && a.groupId == b.groupId;
}

} // namespace

// Compares place by place, so the same computers in another order count as a difference: A, B
// against B, A differs at place 0. The size test comes first because the loop reads both lists at
// the same positions.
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
    // Without a prober there is no worker and no timer, and m_probeTimer stays null, which the
    // destructor allows for.
    if (!m_services.prober)
        return;
    m_services.prober->start();
    m_probeTimer = new QTimer(this);
    // The task is dropped, not awaited: the round runs on by itself, and probeAllComputers() turns
    // away a tick that comes too early.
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

std::optional<core::ComputerNode> ComputerListNotifier::computer(const QString &id) const
{
    const auto places = m_placesOfId.constFind(id);
    if (places == m_placesOfId.cend())
        return std::nullopt;
    // The index keeps no id without a place, since removeAt() erases an id that lost its last
    // computer, so `first` is a valid position here.
    return m_computers.at(places->first);
}

// An id listed twice appears twice; probeEach() drops the repeats. The ids are a copy, so the list
// may change while a round of probes is still under way.
QStringList ComputerListNotifier::listedIds() const
{
    QStringList ids;
    ids.reserve(m_computers.size());
    for (const core::ComputerNode &node : m_computers)
        ids.append(node.id);
    return ids;
}

void ComputerListNotifier::rebuildIndex()
{
    m_placesOfId.clear();
    // Links left from the previous list would chain its places into this one.
    m_nextWithId.clear();
    m_placesOfId.reserve(m_computers.size());
    indexFrom(0);
}

// Indexes the computers from `first` on; those before it are indexed already. Each computer is
// linked after the last one with its id, so a list of one id costs no more than one of many.
void ComputerListNotifier::indexFrom(qsizetype first)
{
    // Growing keeps the links already made and gives each new place -1, the end of a chain. For
    // the ids A, B, A the loop leaves A with first 0 and last 2, B with 1 and 1, and the links 2,
    // -1, -1.
    m_nextWithId.resize(std::size_t(m_computers.size()), -1);
    for (qsizetype at = first; at < m_computers.size(); ++at) {
        PlacesOfId &places = m_placesOfId[m_computers.at(at).id];
        if (places.first < 0)
            places.first = at;
        else
            m_nextWithId[std::size_t(places.last)] = at;
        places.last = at;
    }
}

// The index follows the removal without hashing a name: each id that lost a computer has its
// chain relinked past the removed places, then every place is moved up by the removed ones
// before it.
void ComputerListNotifier::removeAt(const QList<qsizetype> &positions)
{
    // Flags by place make each later test for a removed place a plain lookup instead of a search
    // through `positions`.
    std::vector<bool> removed(std::size_t(m_computers.size()), false);
    for (const qsizetype at : positions)
        removed[std::size_t(at)] = true;
    for (const qsizetype at : positions) {
        const core::ComputerNode &node = m_computers.at(at);
        // The counts are taken down while the record is still in the list; further below the kept
        // records are moved over the removed ones.
        m_counts.remove(node);
        const auto places = m_placesOfId.find(node.id);
        if (places == m_placesOfId.end() || places->first < 0)
            continue; // relinked already, with an earlier place of its id
        qsizetype previous = -1;
        // Walks the chain in the old numbering and joins the kept places. With A at 0, 1 and 2, B
        // at 3 and place 1 removed, A gets first 0, the link from 0 to 2, and last 2. Only links
        // behind the current one are rewritten, so the step to the next link still reads an
        // untouched entry.
        for (qsizetype link = std::exchange(places->first, -1); link >= 0; link = m_nextWithId[std::size_t(link)]) {
            if (removed[std::size_t(link)])
                continue;
            if (previous < 0)
                places->first = link;
            else
                m_nextWithId[std::size_t(previous)] = link;
            previous = link;
        }
        // No computer with this id is left, so the id leaves the index; otherwise computer() would
        // look up a place that is gone.
        if (previous < 0) {
            m_placesOfId.erase(places);
            continue;
        }
        // The last kept place may still point to a removed one, so the chain is ended here
        // explicitly.
        m_nextWithId[std::size_t(previous)] = -1;
        places->last = previous;
    }
    // Where each place goes: up by the number of removed places before it.
    std::vector<qsizetype> moved(removed.size(), -1);
    // In the example above the old places 0, 1, 2, 3 go to 0, -1, 1, 2, and `kept` ends as the new
    // length, 3.
    qsizetype kept = 0;
    for (std::size_t at = 0; at < removed.size(); ++at) {
        if (!removed[at])
            moved[at] = kept++;
    }
    // A negative place means none and passes through unchanged. Other places given to it must be
    // kept ones, which the relinking above ensures.
    const auto move = [&moved](qsizetype at) { return at < 0 ? at : moved[std::size_t(at)]; };
    for (PlacesOfId &places : m_placesOfId) {
        places.first = move(places.first);
        places.last = move(places.last);
    }
    // Both the position of a link and the place it points to are renumbered: the links 2, -1, -1,
    // -1 of the example become 1, -1, -1.
    std::vector<qsizetype> next;
    next.reserve(std::size_t(kept));
    for (std::size_t at = 0; at < removed.size(); ++at) {
        if (!removed[at])
            next.push_back(move(m_nextWithId[at]));
    }
    m_nextWithId = std::move(next);
    // Going upwards, a record only moves to a lower place whose own record was removed or has
    // already moved on, so nothing still needed is overwritten. Records before the first removed
    // place stay put.
    for (std::size_t at = 0; at < removed.size(); ++at) {
        if (!removed[at] && moved[at] != qsizetype(at))
            m_computers[moved[at]] = std::move(m_computers[qsizetype(at)]);
    }
    m_computers.resize(kept);
    // The positions are those from before the removal, while a slot that reads the list already
    // sees the shortened one.
    Q_EMIT computersRemoved(positions);
    Q_EMIT changed();
    Q_EMIT documentChanged();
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

// With a device the entry also carries its address and name. The time comes from the given clock,
// or from the system when there is none; without a log function the call does nothing.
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
    // Must be worked out before the moves below, which give up the old lists. A change in the
    // groups alone also counts as a change of the document.
    const bool document = computerListsDifferInDocument(m_computers, computers) || m_groups != groups;
    // The groups go in before replaceList() emits, so that its slots see the new computers
    // together with their groups.
    m_groups = std::move(groups);
    replaceList(std::move(computers), document);
    Q_EMIT loaded();
    // The states are not in the file: every computer is probed at once.
    probeEach(listedIds());
}

void ComputerListNotifier::setComputers(QList<core::ComputerNode> computers)
{
    // The same computers in the same order are told as changed records, so that a view keeps
    // its rows; a list that only grew is told as appended.
    const qsizetype common = std::min(m_computers.size(), computers.size());
    bool sameIds = true;
    for (qsizetype i = 0; i < common && sameIds; ++i)
        sameIds = m_computers.at(i).id == computers.at(i).id;
    // Equal ids at equal places leave the index valid, so only the counts of the changed records
    // need an update. An identical list emits nothing.
    if (sameIds && computers.size() == m_computers.size()) {
        QList<qsizetype> positions;
        bool document = false;
        for (qsizetype i = 0; i < common; ++i) {
            if (computers.at(i) == m_computers.at(i))
                continue;
            document = document || !sameDocumentFields(m_computers.at(i), computers.at(i));
            positions.append(i);
        }
        if (positions.isEmpty())
            return;
        // The old records are taken off the counts before the list is overwritten and the new ones
        // added after it; the order cannot be swapped, as each step reads m_computers.
        for (const qsizetype at : std::as_const(positions))
            m_counts.remove(m_computers.at(at));
        m_computers = std::move(computers);
        for (const qsizetype at : std::as_const(positions))
            m_counts.add(m_computers.at(at));
        publishUpdated(positions, document);
        return;
    }
    // The listed part must be equal in every field, not just in its ids, because the append signal
    // promises that those rows stayed as they were. With 3 listed and 5 given, the last 2 are
    // appended from place 3; if one of the first 3 differs, the whole list is replaced.
    if (sameIds && computers.size() > m_computers.size()
        && std::equal(m_computers.cbegin(), m_computers.cend(), computers.cbegin())) {
        append(computers.mid(m_computers.size()));
        return;
    }
    const bool document = computerListsDifferInDocument(m_computers, computers);
    replaceList(std::move(computers), document);
}

void ComputerListNotifier::replaceList(QList<core::ComputerNode> computers, bool document)
{
    // List, index and counts are all renewed before the first signal.
    m_computers = std::move(computers);
    rebuildIndex();
    m_counts = countComputers(m_computers);
    Q_EMIT computersReplaced();
    Q_EMIT changed();
    if (document)
        Q_EMIT documentChanged();
}

void ComputerListNotifier::append(const QList<core::ComputerNode> &computers)
{
    if (computers.isEmpty())
        return;
    // The old length is the place of the first new computer; both the index and the signal start
    // from it.
    const qsizetype first = m_computers.size();
    m_computers.append(computers);
    indexFrom(first);
    for (const core::ComputerNode &node : computers)
        m_counts.add(node);
    Q_EMIT computersAppended(first);
    Q_EMIT changed();
    Q_EMIT documentChanged();
}

void ComputerListNotifier::publishUpdated(const QList<qsizetype> &positions, bool document)
{
    if (positions.isEmpty())
        return;
    Q_EMIT computersUpdated(positions);
    Q_EMIT changed();
    if (document)
        Q_EMIT documentChanged();
}

// Changes the records in place: a copy of the list held elsewhere keeps the old records, and a
// probe result (200 of them may arrive in one turn of the loop) costs no copy of the whole list.
void ComputerListNotifier::updateWhere(const QString &id, const std::function<core::ComputerNode(const core::ComputerNode &)> &change)
{
    QList<qsizetype> changedAt;
    bool document = false;
    // An unknown id yields the default first place, -1, and the loop does not run. `change` must
    // leave the id alone, since the index is not touched here.
    for (qsizetype at = m_placesOfId.value(id).first; at >= 0; at = m_nextWithId[std::size_t(at)]) {
        const core::ComputerNode &node = m_computers.at(at);
        core::ComputerNode next = change(node);
        if (next == node)
            continue;
        // Compared while the old record is still in place. Once one record differs in a document
        // field, the flag stays set for the rest of the chain.
        document = document || !sameDocumentFields(node, next);
        m_counts.remove(node);
        m_counts.add(next);
        m_computers[at] = std::move(next);
        changedAt.append(at);
    }
    // Told once, after the loop, so that a slot which edits the list cannot disturb the walk along
    // the chain.
    publishUpdated(changedAt, document);
}

void ComputerListNotifier::selectWhere(const std::function<bool(const core::ComputerNode &)> &wanted)
{
    QList<qsizetype> changedAt;
    for (qsizetype at = 0; at < m_computers.size(); ++at) {
        const bool selected = wanted(m_computers.at(at));
        if (selected == m_computers.at(at).isSelected)
            continue;
        m_computers[at].isSelected = selected;
        // Selection is the only thing that changes, so one counter is adjusted directly instead of
        // removing and adding the whole record.
        m_counts.selected += selected ? 1 : -1;
        changedAt.append(at);
    }
    publishUpdated(changedAt, false);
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
    // The computer has to be listed before it is probed, because the result is written to the
    // listed record with its id.
    append({ computer });
    probeComputer(computer);
    log(core::LogSeverity::success, core::LogEventType::command, { u"logComputerAdded"_s, { { u"name"_s, computer.name } } },
        &computer);
    return true;
}

bool ComputerListNotifier::addComputers(QList<core::ComputerNode> computers)
{
    append(computers);
    QStringList ids;
    for (const core::ComputerNode &node : std::as_const(computers))
        ids.append(node.id);
    probeEach(std::move(ids));
    log(core::LogSeverity::success, core::LogEventType::command,
        { u"logComputersAdded"_s, { { u"count"_s, core::LogValue(qint64(computers.size())) } } });
    return true;
}

void ComputerListNotifier::updateComputer(const QString &id, std::optional<QString> name,
    std::optional<QString> ipAddress, std::optional<QString> macAddress, std::optional<QString> notes)
{
    // A missing value keeps the field of each record, while an empty string is a value and clears
    // it. With an id listed more than once, all its records get the new values.
    updateWhere(id, [&](const core::ComputerNode &node) {
        return node.withName(name.value_or(node.name))
            .withIpAddress(ipAddress.value_or(node.ipAddress))
            .withMacAddress(macAddress.value_or(node.macAddress))
            .withNotes(notes.value_or(node.notes));
    });
    // Read again after the change, so the entry carries the new name and address. An id that is
    // not listed leaves no entry.
    if (const auto updated = computer(id)) {
        log(core::LogSeverity::info, core::LogEventType::command, { u"logComputerUpdated"_s, { { u"name"_s, updated->name } } },
            &*updated);
    }
}

void ComputerListNotifier::removeSelectedComputers()
{
    // Collected from front to back, which gives the ascending order that removeAt() and its signal
    // rely on.
    QList<qsizetype> positions;
    for (qsizetype at = 0; at < m_computers.size(); ++at) {
        if (m_computers.at(at).isSelected)
            positions.append(at);
    }
    if (positions.isEmpty())
        return;
    removeAt(positions);
    log(core::LogSeverity::warning, core::LogEventType::command,
        { u"logComputersRemoved"_s, { { u"count"_s, core::LogValue(qint64(positions.size())) } } });
}

// --- Selection ---

void ComputerListNotifier::selectAllComputers()
{
    selectWhere([](const core::ComputerNode &) { return true; });
}

void ComputerListNotifier::deselectAllComputers()
{
    selectWhere([](const core::ComputerNode &) { return false; });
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
    // Each record with this id is flipped from its own state, so two that differ will still differ
    // afterwards.
    updateWhere(id, [](const core::ComputerNode &node) { return node.withIsSelected(!node.isSelected); });
}

void ComputerListNotifier::selectOnlyComputer(const QString &id)
{
    // One pass both selects the wanted computer and clears the others, so views hear of a single
    // change. An id that is not listed clears the whole selection.
    selectWhere([&id](const core::ComputerNode &node) { return node.id == id; });
}

} // namespace computers
