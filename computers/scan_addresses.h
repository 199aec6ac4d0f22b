#pragma once

#include "core/network_adapters.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// The address arithmetic of the PC scan: dotted text and numbers, an adapter's host range and
// the expansion of a start..end range.
namespace computers {

// The most addresses one scan takes: a /16. A /8 adapter would otherwise mean 16.7 million
// addresses and hours of probing.
inline constexpr qint64 maxScanAddresses = 65536;

// Four decimal octets 0..255, as the rest of the program reads addresses; none otherwise.
std::optional<quint32> dottedToInt(const QString &text);
QString intToDotted(quint32 value);

// The first and the last host of the adapter's subnet, the network and broadcast addresses
// left out. For a /31 or /32 the first lies after the last. None for an address that does not
// read or a prefix outside 0..32.
std::optional<std::pair<QString, QString>> subnetHostRange(const core::NetworkAdapter &adapter);

enum class RangeError { malformedStart, malformedEnd, reversed, tooLarge };

struct ExpandedRange {
    // Ascending, both ends included; empty when there is an error.
    QStringList addresses;
    std::optional<RangeError> error;
    // How many addresses start..end holds, also when that is too many (0 when it does not read).
    qint64 count = 0;
};

// Every address from start to end, across octet boundaries, when there are at most `limit`.
ExpandedRange expandIpRange(const QString &start, const QString &end, qint64 limit = maxScanAddresses);

} // namespace computers
