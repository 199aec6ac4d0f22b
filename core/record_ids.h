#pragma once

#include "core/clock.h"

namespace core {

// The wall clock in microseconds since the epoch, the first part of generated record ids.
inline qint64 epochMicroseconds(const Clock &clock)
{
    return clock.now().toMSecsSinceEpoch() * 1000;
}

} // namespace core
