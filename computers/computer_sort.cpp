#include "computers/computer_sort.h"

#include <algorithm>

namespace computers {

std::array<quint32, 4> addressSortKey(const QString &ipAddress)
{
    const QList<QStringView> parts = QStringView(ipAddress).split(u'.');
    std::array<quint32, 4> key {};
    for (qsizetype i = 0; i < qsizetype(key.size()) && i < parts.size(); ++i) {
        bool ok = false;
        const uint part = parts.at(i).toUInt(&ok);
        key[std::size_t(i)] = ok ? part : 0;
    }
    return key;
}

namespace {

// -1, 0 or 1 as a is before, level with or after b, ascending.
int compare(const core::ComputerNode &a, const core::ComputerNode &b, ComputerColumn column)
{
    const auto order = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    switch (column) {
    case ComputerColumn::selection:
        return order(!a.isSelected, !b.isSelected);
    case ComputerColumn::status:
        return order(int(a.connectionStatus), int(b.connectionStatus));
    case ComputerColumn::name:
        return order(a.name, b.name);
    case ComputerColumn::ipAddress:
        return order(addressSortKey(a.ipAddress), addressSortKey(b.ipAddress));
    case ComputerColumn::macAddress:
        return order(a.macAddress, b.macAddress);
    case ComputerColumn::notes:
        return order(a.notes, b.notes);
    case ComputerColumn::latency:
        return order(a.latencyMs, b.latencyMs);
    }
    return 0;
}

} // namespace

QList<core::ComputerNode> sortedComputers(
    const QList<core::ComputerNode> &computers, ComputerColumn column, bool ascending)
{
    QList<core::ComputerNode> sorted = computers;
    std::stable_sort(sorted.begin(), sorted.end(), [column, ascending](const auto &a, const auto &b) {
        const int c = compare(a, b, column);
        return ascending ? c < 0 : c > 0;
    });
    return sorted;
}

} // namespace computers
