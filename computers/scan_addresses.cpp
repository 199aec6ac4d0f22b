/*
 * Turns addresses into 32-bit numbers and back, so that subnets and ranges are worked out as plain
 * integers and cross octet boundaries without special handling. Failures come back as an empty
 * optional or an error value.
 */
#include "computers/scan_addresses.h"

#include "core/ipv4_number.h"

namespace computers {

std::optional<quint32> dottedToInt(const QString &text)
{
    return core::parseIpv4ToInt(text);
}

QString intToDotted(quint32 value)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg((value >> 24) & 255)
        .arg((value >> 16) & 255)
        .arg((value >> 8) & 255)
        .arg(value & 255);
}

std::optional<std::pair<QString, QString>> subnetHostRange(const core::NetworkAdapter &adapter)
{
    if (adapter.ipv4.isEmpty())
        return std::nullopt;
    const quint32 address = adapter.address().ipv4();
    // A mask the system did not give counts as a /24.
    const int prefixLength = adapter.address().prefixLength.value_or(24);
    if (prefixLength < 0 || prefixLength > 32)
        return std::nullopt;
    const int hostBits = 32 - prefixLength;
    // 64 bits, so that a /0 does not shift a 32-bit value by its own width.
    const quint64 hostMask = (quint64(1) << hostBits) - 1;
    const quint64 network = quint64(address) & ~hostMask & 0xFFFFFFFFu;
    const quint64 broadcast = network | hostMask;
    return std::pair { intToDotted(quint32(network + 1)), intToDotted(quint32(broadcast - 1)) };
}

ExpandedRange expandIpRange(const QString &start, const QString &end, qint64 limit)
{
    ExpandedRange range;
    const auto first = dottedToInt(start);
    if (!first) {
        range.error = RangeError::malformedStart;
        return range;
    }
    const auto last = dottedToInt(end);
    if (!last) {
        range.error = RangeError::malformedEnd;
        return range;
    }
    if (*last < *first) {
        range.error = RangeError::reversed;
        return range;
    }
    // In 64 bits, as the full IPv4 range holds 4294967296 addresses, one more than a quint32 can
    // express.
    range.count = qint64(*last) - qint64(*first) + 1;
    if (range.count > limit) {
        range.error = RangeError::tooLarge;
        return range;
    }
    range.addresses.reserve(range.count);
    for (qint64 value = *first; value <= *last; ++value)
        range.addresses.append(intToDotted(quint32(value)));
    return range;
}

} // namespace computers
