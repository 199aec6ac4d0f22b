/*
 * Checks address ranges and shares of peers with plain arithmetic and no state.
 */
#include "sim/loopback_range.h"

#include <cmath>

namespace sim {

namespace {

constexpr quint32 loopbackNet = 0x7f000000;
constexpr quint32 loopbackMask = 0xff000000;

bool isLoopback(quint32 address)
{
    return (address & loopbackMask) == loopbackNet;
}

} // namespace

bool isLoopbackRange(quint32 firstIpv4, int count)
{
    if (count < 1 || !isLoopback(firstIpv4))
        return false;
    // Within 127.0.0.0/8 the last address cannot wrap past 2^32.
    return isLoopback(firstIpv4 + quint32(count) - 1);
}

std::optional<double> parseShare(QString text)
{
    bool ok = false;
    double share = 0;
    if (text.endsWith(u'%')) {
        text.chop(1);
        share = text.toDouble(&ok) / 100;
    } else {
        share = text.toDouble(&ok);
    }
    if (!ok || !(share >= 0 && share <= 1))
        return std::nullopt;
    return share;
}

bool isInShare(int index, double share)
{
    // With a share of 0.25, index 3 gives floor(1.0) > floor(0.75) and is picked, while 0 to 2 are
    // not.
    return std::floor((index + 1) * share) > std::floor(index * share);
}

} // namespace sim
