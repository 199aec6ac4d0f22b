#pragma once

#include <QString>

namespace testing {

// Loopback addresses and ports that no other test process on this machine uses while this one
// runs, whichever build or checkout it comes from: tests run side by side, and a test that scans
// a range, counts what answers or expects a port refused must not meet another test's peers.
//
// The process takes a free slot, a lock file in the temporary folder that it holds until it
// ends (however it ends; the system drops the lock). Slot n owns the /16 127.(128 + n).0.0 and a
// block of ports below the range the system hands out for port 0 or an unbound socket, so
// nothing takes one of them unasked.
//
// Peers of our own bind port 0 and say which port they got. The ports here are for what must be
// given a number before it binds (a setting the program reads, another program's argument) and
// for a port that must stay refused.
class OwnNetwork {
public:
    static constexpr int subnetCount = 256;
    static constexpr int portCount = 64;

    // The slot, taken on first use; a test that finds every slot held waits for one.
    static const OwnNetwork &get();

    int slot() const { return m_slot; }
    // "127.x.<index>", a /24 of this process's own.
    QString subnet(int index = 0) const;
    QString address(int host, int subnet = 0) const;
    // Port `index` (0 to portCount - 1) of this process's own.
    quint16 port(int index) const;

private:
    explicit OwnNetwork(int slot, quint16 firstPort)
        : m_slot(slot)
        , m_firstPort(firstPort)
    {
    }

    int m_slot = 0;
    quint16 m_firstPort = 0;
};

// A UDP port of this process's own (see OwnNetwork) that nothing here holds, in turn over the
// upper half of its ports: for a program that must be told its port before it binds.
quint16 freeUdpPort();

} // namespace testing
