#pragma once

#include "core/computer_node.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>

namespace platform {
class HostTools;
}

namespace computers {

// One question to the probe worker. Copied to the worker and never shared.
struct ComputerProbeRequest {
    qint64 id = 0;
    QString host;
    QList<quint16> ports;
    int pingTimeoutMs = 500;
    int tcpTimeoutMs = 250;
    int arpDelayMs = 150;
    bool useArp = true;

    bool operator==(const ComputerProbeRequest &) const = default;
};

// The worker's answer; latencyMs is 0 unless online.
struct ComputerProbeReply {
    qint64 id = 0;
    core::ProbeConnectionStatus status = core::ProbeConnectionStatus::offline;
    int latencyMs = 0;

    bool operator==(const ComputerProbeReply &) const = default;
};

// Set once when the worker stops: every wait of a running probe ends at once.
class ProbeStop final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool isSet() const { return m_set; }
    void set()
    {
        if (m_set)
            return;
        m_set = true;
        Q_EMIT stopped();
    }

Q_SIGNALS:
    void stopped();

private:
    bool m_set = false;
};

// One probe: the TCP ports all at once (the first port in the list that connects wins), then
// ping, then after a pause the neighbour table (an entry without any answer means booting).
// A host that is not a dotted IPv4 address is offline without any connection or program.
QCoro::Task<ComputerProbeReply> probeHost(ComputerProbeRequest request, platform::HostTools &tools, const ProbeStop &stop);

// Milliseconds until the connection was made, or -1. Nothing is sent; a refusal ends the wait
// at once.
QCoro::Task<int> probeTcpPort(quint32 address, quint16 port, std::chrono::milliseconds timeout, const ProbeStop &stop);

} // namespace computers
