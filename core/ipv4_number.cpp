#include "core/ipv4_number.h"

#include "core/ipv4_address.h"

namespace core {

std::optional<quint32> parseIpv4ToInt(const QString &text)
{
    if (!matchesIpv4Pattern(text))
        return std::nullopt;
    quint32 value = 0;
    for (QStringView octet : QStringView(text).split(u'.'))
        value = (value << 8) | quint32(octet.toUInt(nullptr, 10));
    return value;
}

} // namespace core
