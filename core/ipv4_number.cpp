#include "core/ipv4_number.h"

namespace core {

std::optional<quint32> parseIpv4ToInt(const QString &text)
{
    // The same texts as ipv4Pattern, read in one pass: this runs for every exchange with a
    // projector, where the pattern and the split cost far more than the connection's own work.
    quint32 value = 0;
    int octets = 0;
    const QChar *c = text.constData();
    const QChar *const end = c + text.size();
    while (c != end) {
        if (octets > 0) {
            if (*c != u'.')
                return std::nullopt;
            ++c;
        }
        uint octet = 0;
        int digits = 0;
        for (; c != end && digits < 4 && c->unicode() >= u'0' && c->unicode() <= u'9'; ++c, ++digits)
            octet = octet * 10 + (c->unicode() - u'0');
        if (digits == 0 || digits > 3 || octet > 255 || ++octets > 4)
            return std::nullopt;
        value = (value << 8) | octet;
    }
    if (octets != 4)
        return std::nullopt;
    return value;
}

} // namespace core
