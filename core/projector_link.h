#pragma once

#include "core/enums.h"
#include "core/ntcontrol_commands.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <chrono>
#include <optional>
#include <utility>

namespace core {

namespace ntcontrol {

// A line longer than this without a carriage return is not a projector talking.
inline constexpr qsizetype maxLineBytes = 4096;

// The two results that are not replies of a projector; callers tell them apart by their text.
inline constexpr QLatin1StringView timeoutText { "Timeout" };
inline constexpr QLatin1StringView invalidHandshakeText { "Error: Invalid Handshake" };

struct Timeouts {
    std::chrono::milliseconds connect { 4000 };
    std::chrono::milliseconds greeting { 5000 };
    std::chrono::milliseconds reply { 5000 };
    std::chrono::milliseconds reachability { 1500 };
};

} // namespace ntcontrol

// The outcome of one exchange: the projector's reply line, or one of the two failure texts.
struct NtcontrolReply {
    QString reply;
    bool protectedMode = false;

    static NtcontrolReply timeout() { return { QString(ntcontrol::timeoutText), false }; }
    static NtcontrolReply invalidHandshake() { return { QString(ntcontrol::invalidHandshakeText), false }; }

    bool operator==(const NtcontrolReply &) const = default;
};

// The replies of one status read, keyed as in ntcontrol::statusQueries and kept in that order.
struct StatusMap {
    QList<std::pair<QString, QString>> entries;

    std::optional<QString> value(QStringView key) const;
    bool operator==(const StatusMap &) const = default;
};

// The NTCONTROL client. Every operation opens its own connection and closes it before it
// completes; nothing is kept between operations, so instances are interchangeable and an
// operation may outlive the link that started it. Failures come back in the result, never as
// exceptions.
class ProjectorLink {
public:
    explicit ProjectorLink(ntcontrol::Timeouts timeouts = {})
        : m_timeouts(timeouts)
    {
    }

    const ntcontrol::Timeouts &timeouts() const { return m_timeouts; }

    // One command line and its reply line. `command` is without prefix and line end.
    QCoro::Task<NtcontrolReply> exchange(QString ip, int port, QString login, QString password, QString command) const;
    QCoro::Task<QString> sendRaw(QString ip, int port, QString login, QString password, QString command) const;
    // None when the exchange failed or the projector answered with an error code.
    QCoro::Task<std::optional<QString>> queryValue(
        QString ip, int port, QString login, QString password, QString command) const;
    // True when the projector accepted the command.
    QCoro::Task<bool> sendCommand(QString ip, int port, QString login, QString password, QString command) const;
    QCoro::Task<ProbeResult> probe(QString ip, int port, QString login, QString password) const;
    // None when the projector cannot be identified.
    QCoro::Task<std::optional<StatusMap>> queryStatus(QString ip, int port, QString login, QString password) const;
    // A TCP connection can be opened; nothing is sent.
    QCoro::Task<bool> isReachable(QString ip, int port) const;

private:
    ntcontrol::Timeouts m_timeouts;
};

} // namespace core
