#pragma once

#include "platform/tool_commands.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <map>
#include <memory>

class QTcpServer;
class QTcpSocket;
class QUdpSocket;

namespace testing {

// Simulated show computers on loopback addresses (127.0.x.y), for tests, benchmarks and
// kestrava-computer-sim. An online host accepts connections on the SMB and/or RPC port and
// answers ping; a booting one answers nothing but is in the neighbour table; an offline one is
// silent. A magic packet for a host's MAC on the wake port boots it (online after the boot
// delay); a shut-down through the stand-in takes it offline after the shut-down delay.
//
// Ping, the neighbour table and the shut-down are answered on a control port: the probes run
// this program's tool mode (see launcher()) in place of the system's programs, and it asks here.
class ComputerSimulator : public QObject {
    Q_OBJECT
public:
    enum class State { offline, booting, online };
    enum class Ping {
        whenOnline,
        never,
        // A router answers "Destination host unreachable" (Windows ping then exits with 0).
        routerUnreachable,
    };

    struct Host {
        QString address;
        QString mac; // upper case, ":"
        State state = State::online;
        bool smb = true;
        bool rpc = true;
        Ping ping = Ping::whenOnline;
        int pingMs = 1;
    };

    // 0 picks a free port (one port shared by all hosts for each service); ports() then says
    // which. Each host holds its two service ports from start() on, listening while it runs.
    struct Ports {
        quint16 smb = 445;
        quint16 rpc = 135;
        quint16 wake = 9;
        quint16 control = 0;
    };

    explicit ComputerSimulator(QObject *parent = nullptr);
    ~ComputerSimulator() override;

    // A MAC made from the address: 02:00 and its four bytes.
    static QString macFor(const QString &address);

    Host &addHost(const QString &address, State state);
    void setBootDelay(std::chrono::milliseconds delay) { m_bootDelay = delay; }
    void setShutdownDelay(std::chrono::milliseconds delay) { m_shutdownDelay = delay; }

    // Binds every host's service ports, the wake port and the control port, each once.
    bool start(Ports ports);
    const Ports &ports() const { return m_ports; }
    QString controlAddress() const;

    State state(const QString &address) const;
    void setState(const QString &address, State state);
    const Host *host(const QString &address) const;
    QList<Host> hosts() const;

    int magicPackets(const QString &mac) const { return m_magicPackets.value(mac); }
    int shutdownRequests(const QString &address) const { return m_shutdownRequests.value(address); }
    // Requests answered on the control port, by their first word ("ping", "arp", ...).
    int controlRequests(const QString &kind) const { return m_controlRequests.value(kind); }

    // The control port's answer to one request line (without line end).
    QByteArray answer(const QByteArray &request);

    // The program line that runs tools through this simulator (for ProcessRunnerOptions::launcher).
    platform::ToolCommand launcher(const QString &simulatorProgram, const QString &wording = QStringLiteral("en")) const;

Q_SIGNALS:
    void stateChanged(const QString &address, testing::ComputerSimulator::State state);

private:
    struct Listeners;

    bool holdServicePort(std::unique_ptr<QTcpSocket> Listeners::*held, quint16 &port);
    bool bindServices(const QString &address);
    void closeServices(const QString &address);
    void onWakeDatagrams();
    void serveControl();

    std::map<QString, Host> m_hosts;
    QStringList m_order;
    std::map<QString, std::unique_ptr<Listeners>> m_listeners;
    std::chrono::milliseconds m_bootDelay { 2000 };
    std::chrono::milliseconds m_shutdownDelay { 1000 };
    Ports m_ports;
    QUdpSocket *m_wake = nullptr;
    QTcpServer *m_control = nullptr;
    QHash<QString, int> m_magicPackets;
    QHash<QString, int> m_shutdownRequests;
    QHash<QString, int> m_controlRequests;
};

// Where the build put kestrava-computer-sim (from KESTRAVA_BINARY_DIR, as the tests are run).
QString computerSimulatorProgram();

} // namespace testing
