#pragma once

#include "automation/osc_codec.h"
#include "automation/osc_repeat_guard.h"
#include "core/clock.h"
#include "core/projector_node.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <functional>
#include <optional>

class QUdpSocket;

namespace automation {

// The three numbers a show controller follows.
struct OscStatusCounts {
    int onlineCount = 0;
    int offlineCount = 0;
    int warningCount = 0;

    bool operator==(const OscStatusCounts &) const = default;
};

OscStatusCounts countOscStatus(const QList<core::ProjectorNode> &projectors);

inline constexpr int minOscPort = 1;
inline constexpr int maxOscPort = 65535;

// Receives OSC messages on one UDP socket and turns their addresses into commands, and sends
// the status counts to one target. It knows nothing of the stores: the callbacks reach them.
class OscServer : public QObject {
    Q_OBJECT
public:
    struct Callbacks {
        // Runs one command for every projector (all) or for one group; not awaited.
        std::function<QCoro::Task<void>(QString command, std::optional<QString> groupId, bool all)> onOscCommand;
        std::function<OscStatusCounts()> readStatusCounts;
        std::function<std::optional<QString>(const QString &groupAddress)> groupIdForAddress;
        std::function<std::optional<QString>(const QString &slug)> customCommandTextForSlug;
    };

    // A flood of datagrams is handled in slices of this size, so the event loop (and with it
    // the window) gets a turn between them; every datagram is read in the end.
    static constexpr int datagramsPerTurn = 64;
    // The largest payload a UDP datagram over IPv4 can carry.
    static constexpr qsizetype maxDatagramSize = 65507;

    explicit OscServer(const core::Clock &clock, QObject *parent = nullptr);
    ~OscServer() override;

    void setCallbacks(Callbacks callbacks);

    // Closes any open socket, then binds; false (with a diagnostic) when the bind failed.
    // An empty listen address means every IPv4 address.
    bool bindOscSocket(const QString &listenAddress, int receivePort, const QString &targetHost, int targetPort);
    // Closes the socket and forgets the repeat-guard times.
    void closeOscSocket();
    // Sends the counts to another target from now on, all three at the next change.
    void setSendTarget(const QString &host, int port);

    bool running() const { return m_running; }
    // Why the last bind failed; empty after a bind that worked.
    QString bindError() const { return m_bindError; }
    // What the last bind was given.
    QString listenAddress() const { return m_listenAddress; }
    int receivePort() const { return m_receivePort; }
    QString sendTargetHost() const { return m_sendTargetHost; }
    int sendTargetPort() const { return m_sendTargetPort; }
    const OscRepeatGuard &repeatGuard() const { return m_repeatGuard; }

    // One decoded message, as if it had just arrived.
    void handleOscAddress(const OscMessage &message);
    // All three counts now, whatever was sent before.
    void replyOscStatus();
    // Each count that differs from the one last sent.
    void pushOscStatusIfChanged();
    void sendOscStatus(const QByteArray &address, int value);

private:
    void readPendingDatagrams();
    void handleDatagram(QByteArrayView bytes);
    void startCommand(QString command, std::optional<QString> groupId, bool all);
    bool statusGuardsPass() const;
    void sendCounts(const OscStatusCounts &counts, bool onlyChanged);

    const core::Clock &m_clock;
    Callbacks m_callbacks;
    QUdpSocket *m_socket = nullptr;
    bool m_running = false;
    QString m_bindError;
    QString m_listenAddress;
    int m_receivePort = 0;
    QString m_sendTargetHost = QStringLiteral("127.0.0.1");
    int m_sendTargetPort = 9000;
    OscRepeatGuard m_repeatGuard;
    // online, offline, warning
    std::array<std::optional<int>, 3> m_lastSent;
    QByteArray m_buffer;
};

} // namespace automation
