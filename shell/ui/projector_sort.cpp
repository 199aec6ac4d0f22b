/*
 * Orders projectors by one column of the monitoring table. A column is reduced to a three-way
 * comparison: ranks for states, octets for addresses, plain text for the rest. The test for equal
 * keys and the full sort share that comparison and so agree on what counts as a tie; the full sort
 * only swaps in an address comparison that reads octets parsed beforehand. The memo on top sorts
 * again when the list, the column or the direction differs from the last call.
 */
#include "shell/ui/projector_sort.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <array>
#include <numeric>

namespace shell {

namespace {

using Octets = std::array<int, 4>;

// Parts after the fourth are ignored: 10.0.x.5.9 gives 10, 0, 0, 5.
Octets octetsOf(const QString &address)
{
    Octets octets {};
    const auto parts = QStringView(address).split(u'.');
    for (int i = 0; i < 4 && i < parts.size(); ++i) {
        bool ok = false;
        const int value = parts[i].toInt(&ok, 10);
        octets[std::size_t(i)] = ok ? value : 0;
    }
    return octets;
}

int compareOctets(const Octets &a, const Octets &b)
{
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    }
    return 0;
}

int compareText(const QString &a, const QString &b)
{
    // By UTF-16 code units: "10" before "9", capitals before small letters.
    const int c = QString::compare(a, b, Qt::CaseSensitive);
    // Qt promises only the sign of the result, so it is brought down to -1, 0 or 1.
    return (c > 0) - (c < 0);
}

int compareInt(int a, int b)
{
    // Two comparisons instead of a subtraction, which could overflow for values far apart.
    return (a > b) - (a < b);
}

} // namespace

int connectionRank(core::ConnectionStatus status)
{
    switch (status) {
    case core::ConnectionStatus::connected:
        return 0;
    case core::ConnectionStatus::unprotected:
        return 1;
    case core::ConnectionStatus::unauthorized:
        return 2;
    case core::ConnectionStatus::offline:
        break;
    }
    return 3;
}

int compareProjectorIps(const QString &a, const QString &b)
{
    return compareOctets(octetsOf(a), octetsOf(b));
}

namespace {

// The caller supplies the address comparison: one that parses on the spot for a single pair, or
// one that looks octets up for a whole sort. A column outside the enum makes all keys equal, so a
// stable sort leaves the list as it was.
template<typename CompareAddresses>
int compareIn(const core::ProjectorNode &a, const core::ProjectorNode &b, int column, CompareAddresses compareAddresses)
{
    switch (StatusColumn(column)) {
    case StatusColumn::connection:
        return compareInt(connectionRank(a.connectionStatus), connectionRank(b.connectionStatus));
    case StatusColumn::model:
        return compareText(a.name, b.name);
    case StatusColumn::serialNumber:
        return compareText(a.serialNumber, b.serialNumber);
    case StatusColumn::ipAddress:
        return compareAddresses(a.ipAddress, b.ipAddress);
    case StatusColumn::power:
        // On ranks 0 and the other states share rank 1, so they tie with one another.
        return compareInt(
            a.powerStatus == core::PowerStatus::on ? 0 : 1, b.powerStatus == core::PowerStatus::on ? 0 : 1);
    case StatusColumn::shutter:
        return compareInt(
            a.shutterStatus == core::ShutterStatus::open ? 0 : 1, b.shutterStatus == core::ShutterStatus::open ? 0 : 1);
    case StatusColumn::input:
        return compareText(a.input, b.input);
    case StatusColumn::signal:
        return compareText(a.signal, b.signal);
    case StatusColumn::runtime:
        return compareText(a.runtime, b.runtime);
    case StatusColumn::intake:
        return compareText(a.intakeTemp, b.intakeTemp);
    case StatusColumn::exhaust:
        return compareText(a.exhaustTemp, b.exhaustTemp);
    case StatusColumn::mains:
        return compareText(a.acVoltage, b.acVoltage);
    case StatusColumn::errors:
        return compareText(a.errors, b.errors);
    }
    return 0;
}

} // namespace

bool sameSortKey(const core::ProjectorNode &a, const core::ProjectorNode &b, int column)
{
    return compareSortKeys(a, b, column) == 0;
}

int compareSortKeys(const core::ProjectorNode &a, const core::ProjectorNode &b, int column)
{
    return compareIn(a, b, column, compareProjectorIps);
}

QList<core::ProjectorNode> sortProjectors(const QList<core::ProjectorNode> &nodes, int column, bool ascending)
{
    // Each address is parsed once per sort, not once per comparison.
    QHash<QString, Octets> octets;
    // Filled for the address column alone, as the other columns do not read the hash. Projectors
    // with the same address text share an entry.
    if (StatusColumn(column) == StatusColumn::ipAddress) {
        for (const auto &node : nodes) {
            if (!octets.contains(node.ipAddress))
                octets.insert(node.ipAddress, octetsOf(node.ipAddress));
        }
    }
    const auto compare = [&](const core::ProjectorNode &a, const core::ProjectorNode &b) {
        return compareIn(a, b, column,
            [&](const QString &x, const QString &y) { return compareOctets(octets.value(x), octets.value(y)); });
    };
    QList<core::ProjectorNode> sorted = nodes;
    // Stable, so equal keys keep the list order and the table does not shuffle on repaint.
    std::stable_sort(sorted.begin(), sorted.end(), [&](const auto &a, const auto &b) {
        // Descending order tests for c > 0; turning an ascending result round would also reverse
        // the projectors with equal keys.
        const int c = compare(a, b);
        return ascending ? c < 0 : c > 0;
    });
    return sorted;
}

// The reference is to the memo's own list, whose contents change with the next call that has to
// sort.
const QList<core::ProjectorNode> &ProjectorSortMemo::sorted(
    const QList<core::ProjectorNode> &nodes, int column, bool ascending)
{
    // Copies of a QList share one buffer, so the same pointer and size mean the same nodes without
    // comparing them. As m_source shares that buffer, a write to the caller's list has to move to
    // a new one and is noticed. The starting column of -1 makes the first call for a real column
    // sort.
    const bool sameList = nodes.constData() == m_source.constData() && nodes.size() == m_source.size();
    if (!sameList || column != m_column || ascending != m_ascending) {
        m_source = nodes;
        m_column = column;
        m_ascending = ascending;
        m_sorted = sortProjectors(nodes, column, ascending);
        ++m_sorts;
    }
    return m_sorted;
}

} // namespace shell
