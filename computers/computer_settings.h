#pragma once

#include <QList>

#include <chrono>

// The periods, time limits and ports of computer management, with the values the operator's
// program uses. Tests shorten them.
namespace computers {

using std::chrono::milliseconds;

struct Timings {
    milliseconds probePeriod { 15000 };
    // A booting computer is probed again after each pause until the limit has passed.
    milliseconds bootFollowPause { 5000 };
    milliseconds bootFollowLimit { 30000 };
    milliseconds wakeWaitPause { 2000 };
    milliseconds wakeWaitLimit { 40000 };
    milliseconds shutdownWaitPause { 3000 };
    milliseconds shutdownWaitLimit { 30000 };
    // How long a probe waits for the worker to start.
    milliseconds workerReadyLimit { 5000 };
};

// What one probe tries: these TCP ports (the SMB and RPC endpoint-mapper ports), then ping,
// then after a pause the neighbour table.
struct ProbeSettings {
    QList<quint16> ports { 445, 135 };
    milliseconds tcpTimeout { 250 };
    milliseconds pingTimeout { 500 };
    milliseconds arpDelay { 150 };
    bool useArp = true;
};

struct WakeSettings {
    quint16 port = 9;
    int passes = 3;
    milliseconds passPause { 120 };
    // How long a listing of the local adapters is reused.
    milliseconds interfaceCacheAge { 15000 };
};

} // namespace computers
