/*
 * Converts the Win32 adapter table into the platform's Qt list, one entry for each adapter in the
 * table's order. No table gives nullopt, which callers can tell from the empty list of a table
 * without entries.
 */
#include "platform/system_adapters.h"
#include "platform/win/adapter_table.h"

namespace platform {

std::optional<QList<SystemAdapter>> listSystemAdapters()
{
    const std::optional<std::vector<win::AdapterEntry>> table = win::readAdapterTable();
    if (!table)
        return std::nullopt;
    QList<SystemAdapter> adapters;
    adapters.reserve(qsizetype(table->size()));
    for (const win::AdapterEntry &entry : *table) {
        SystemAdapter adapter;
        adapter.name = QString::fromStdWString(entry.friendlyName);
        // The bytes become upper-case hex pairs joined by colons: 0A 1B FF gives "0A:1B:FF", and
        // no bytes give an empty text.
        const QByteArray hardware(
            reinterpret_cast<const char *>(entry.hardwareAddress.data()), qsizetype(entry.hardwareAddress.size()));
        adapter.hardwareAddress = QString::fromLatin1(hardware.toHex(':').toUpper());
        adapter.wireless = entry.wireless;
        // Windows knows no separate "running": an adapter that is up carries traffic.
        adapter.up = entry.up;
        adapter.running = entry.up;
        adapter.loopback = entry.loopback;
        for (const win::AdapterAddress &address : entry.ipv4) {
            // A negative prefix length means that none is known; 0 is kept as a real length.
            adapter.ipv4.append(AdapterIpv4 {
                address.address, address.prefixLength >= 0 ? std::optional<int>(address.prefixLength) : std::nullopt });
        }
        adapters.append(std::move(adapter));
    }
    return adapters;
}

} // namespace platform
