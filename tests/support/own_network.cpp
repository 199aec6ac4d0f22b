/*
 * Gives each test process its own loopback subnets and ports by locking one of a fixed set of slot
 * files. The first call to get() searches for a free slot and computes the port block from it;
 * later calls return the same object. Addresses and ports are then plain arithmetic on the slot,
 * while freeUdpPort() also probes a port by binding it.
 */
#include "tests/support/own_network.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QThread>
#include <QUdpSocket>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testing {

namespace {

constexpr int slotCount = 64;
constexpr int firstSlotOctet = 128;
constexpr int portsNeeded = slotCount * OwnNetwork::portCount;
constexpr quint16 preferredBase = 20000;

// Below the ports the system hands out by itself (Linux: ip_local_port_range, 32768 to 60999
// unless changed), else above them.
quint16 portBase()
{
    // With 4096 ports needed, a range of 32768 to 60999 leaves 20000 as the base, since 24096 is
    // below it. A range from 22000 gives 17904, just under it; one of 1024 to 50000 has no room
    // below, so the base is 50001.
    QFile range(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    if (!range.open(QIODevice::ReadOnly))
        return preferredBase;
    // simplified() turns the tab between the two numbers into a single space and drops the
    // newline, so split() yields exactly the bounds.
    const QList<QByteArray> bounds = range.readAll().simplified().split(' ');
    const int low = bounds.value(0).toInt();
    const int high = bounds.value(1).toInt();
    if (low == 0 || preferredBase + portsNeeded <= low || preferredBase > high)
        return preferredBase;
    if (low > 1024 + portsNeeded)
        return quint16(low - portsNeeded);
    if (high + 1 + portsNeeded <= 65536)
        return quint16(high + 1);
    qFatal("no ports outside the system's range %d-%d are left for the tests", low, high);
    return preferredBase;
}

// Held until the process ends: the descriptor is never closed, and the system drops the lock
// with the process.
bool takeSlot(int slot)
{
    const QByteArray path
        = QFile::encodeName(QDir(QDir::tempPath()).filePath(QStringLiteral("kestrava-test-slot-%1.lock").arg(slot)));
    // O_CLOEXEC keeps the descriptor out of programs the test starts; one that outlived the test
    // would otherwise keep the lock held.
    const int fd = ::open(path.constData(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    ::fchmod(fd, 0666); // any user's tests meet at the same files
    // Non-blocking, so a held slot fails at once and the search moves on to the next.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return true;
    ::close(fd);
    return false;
}

int takeFreeSlot()
{
    // A start other than 0 spreads the processes that start at once over the slots.
    const int start = int(QCoreApplication::applicationPid() % slotCount);
    QDeadlineTimer deadline(std::chrono::minutes(10));
    while (!deadline.hasExpired()) {
        for (int i = 0; i < slotCount; ++i) {
            const int slot = (start + i) % slotCount;
            if (takeSlot(slot))
                return slot;
        }
        QThread::msleep(200);
    }
    qFatal("every test network slot stayed held for ten minutes");
    return 0;
}

} // namespace

const OwnNetwork &OwnNetwork::get()
{
    static const OwnNetwork network = [] {
        const int slot = takeFreeSlot();
        // Slot 3 with a base of 20000 owns ports 20192 to 20255 and the addresses under 127.131.
        return OwnNetwork(slot, quint16(portBase() + slot * portCount));
    }();
    return network;
}

QString OwnNetwork::subnet(int index) const
{
    Q_ASSERT(index >= 0 && index < subnetCount);
    return QStringLiteral("127.%1.%2").arg(firstSlotOctet + m_slot).arg(index);
}

QString OwnNetwork::address(int host, int subnet) const
{
    return this->subnet(subnet) + u'.' + QString::number(host);
}

quint16 OwnNetwork::port(int index) const
{
    Q_ASSERT(index >= 0 && index < portCount);
    return quint16(m_firstPort + index);
}

quint16 freeUdpPort()
{
    // Kept between calls, because the probe lets go of its port on return: without the turn, two
    // calls in a row could give the same number.
    static int turn = 0;
    const OwnNetwork &network = OwnNetwork::get();
    constexpr int first = OwnNetwork::portCount / 2;
    for (int tried = 0; tried < OwnNetwork::portCount - first; ++tried) {
        const quint16 port = network.port(first + turn);
        turn = (turn + 1) % (OwnNetwork::portCount - first);
        QUdpSocket probe;
        if (probe.bind(QHostAddress::AnyIPv4, port, QUdpSocket::DontShareAddress))
            return port;
    }
    qFatal("every UDP port of this test's own is held");
    return 0;
}

} // namespace testing
