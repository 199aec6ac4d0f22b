#include "computers/computer_sort.h"

namespace computers {

std::array<quint32, 4> addressSortKey(const QString &ipAddress)
{
    std::array<quint32, 4> key {};
    std::size_t part = 0;
    for (const QStringView text : QStringView(ipAddress).tokenize(u'.')) {
        // Parts after the fourth are ignored, which keeps the index inside the array.
        if (part == key.size())
            break;
        bool ok = false;
        const uint value = text.toUInt(&ok);
        key[part++] = ok ? value : 0;
    }
    return key;
}

namespace {

int sign(int value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

} // namespace

int compareComputers(const core::ComputerNode &a, const core::ComputerNode &b, ComputerColumn column)
{
    const auto order = [](const auto &x, const auto &y) { return x < y ? -1 : (y < x ? 1 : 0); };
    switch (column) {
    case ComputerColumn::selection:
        // Negated because false sorts before true: selected computers come first.
        return order(!a.isSelected, !b.isSelected);
    case ComputerColumn::status:
        return order(int(a.connectionStatus), int(b.connectionStatus));
    case ComputerColumn::name:
        return sign(QString::compare(a.name, b.name));
    case ComputerColumn::ipAddress:
        return order(addressSortKey(a.ipAddress), addressSortKey(b.ipAddress));
    case ComputerColumn::macAddress:
        return sign(QString::compare(a.macAddress, b.macAddress));
    case ComputerColumn::notes:
        return sign(QString::compare(a.notes, b.notes));
    case ComputerColumn::latency:
        return order(a.latencyMs, b.latencyMs);
    }
    return 0;
}

} // namespace computers
