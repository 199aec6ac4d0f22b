/*
 * Folds a flat table of interface rows into one record per adapter, turning each IPv4 netmask into
 * a prefix length on the way.
 */
#include "platform/system_adapters.h"

#include <QHash>

#include <bit>

namespace platform {

std::optional<int> prefixLengthOfNetmask(quint32 netmask)
{
    const int ones = std::countl_one(netmask);
    // 0xFFFFFF00 has 24 leading ones and shifts to 0, so the result is 24; 0xFF00FF00 leaves
    // 0x00FF0000 after a shift by 8 and is refused. A mask of 32 ones skips the shift, which is
    // undefined for the full width.
    if (ones < 32 && (netmask << ones) != 0)
        return std::nullopt;
    return ones;
}

QList<SystemAdapter> adaptersFromRows(const QList<AddressRow> &rows)
{
    QList<SystemAdapter> adapters;
    QHash<QString, qsizetype> byName; // a host with many virtual interfaces has thousands of rows
    for (const AddressRow &row : rows) {
        const QString name = row.name.section(u':', 0, 0);
        qsizetype index = byName.value(name, -1);
        if (index < 0) {
            SystemAdapter added;
            added.name = name;
            added.up = row.up;
            added.running = row.running;
            added.loopback = row.loopback;
            index = adapters.size();
            byName.insert(name, index);
            adapters.append(std::move(added));
        }
        // Looked up by index after the append, because growing the list may move its elements.
        SystemAdapter &adapter = adapters[index];
        switch (row.kind) {
        case AddressRow::Kind::link:
            adapter.wireless = adapter.wireless || row.wireless;
            if (!row.hardwareAddress.isEmpty())
                adapter.hardwareAddress = QString::fromLatin1(row.hardwareAddress.toHex(':').toUpper());
            break;
        case AddressRow::Kind::ipv4:
            adapter.ipv4.append(
                AdapterIpv4 { row.address, row.netmask ? prefixLengthOfNetmask(*row.netmask) : std::nullopt });
            break;
        case AddressRow::Kind::other:
            break;
        }
    }
    return adapters;
}

} // namespace platform
