#pragma once

#include "core/enums.h"
#include "core/exchange_turns.h"
#include "core/ntcontrol_commands.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace core {

class ConnectionGroup;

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

// A refused login: any reply that holds "ERRA". Some firmware puts a status code in front of it
// ("20ERRA"); such a reply is never data.
bool isRefusedLogin(QStringView reply);
// An error code of a projector: a refused login, or the whole reply is "ERR1" to "ERR5" or "ER4"
// and two digits. Anything else is data, even when it starts with "ER" ("ERWI0=+00128").
bool isErrorReply(QStringView reply);

// How the protected-mode answer is written. Lower case is the documented form; some firmware
// compares the answer as written and takes only upper case.
enum class DigestCase { lower, upper };

// What the last exchange with a projector told of a login and password.
enum class LoginStanding {
    unknown, // nothing yet, or only of other credentials
    accepted, // taken, or the projector asks for no login
    refused, // refused in both letter cases
};

// Which case each projector (address and port) accepted last, so that a projector that wants
// upper case costs its second connection only once, and how its login went; and whose turn it is
// at each projector, so that the links sharing this memory talk to a projector one exchange at a
// time, in the order asked. The link keeps nothing between exchanges; its owner hands it one of
// these and every copy of the link shares it.
class DigestCaseMemory {
public:
    ExchangeTurns &turns() { return m_turns; }

    DigestCase preferred(const QString &ip, int port) const;
    void remember(const QString &ip, int port, DigestCase accepted, const QString &login, const QString &password);
    // The projector answered without asking for a login.
    void rememberNoLogin(const QString &ip, int port);

    // A login refused in both cases is wrong, not written differently: with the same login and
    // password the other case is not tried again, so it costs one extra connection once, not
    // on every exchange. Other credentials are tried in both cases again.
    bool mayTryOtherCase(const QString &ip, int port, const QString &login, const QString &password) const;
    void rememberRefused(const QString &ip, int port, const QString &login, const QString &password);

    LoginStanding standing(const QString &ip, int port, const QString &login, const QString &password) const;
    // The operator asks to try a refused login again: both cases are offered once more.
    void forgetRefusal(const QString &ip, int port, const QString &login, const QString &password);

private:
    // A projector's address and port: asked on every exchange, so nothing is built for it.
    using Key = std::pair<QString, int>;
    struct Login {
        LoginStanding standing = LoginStanding::unknown;
        bool noLogin = false; // the projector asked for none: any credentials do
        size_t credentials = 0; // a hash of the login and password
    };
    QHash<Key, DigestCase> m_accepted;
    QHash<Key, Login> m_logins;
    ExchangeTurns m_turns;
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
// completes; nothing is kept between operations, so an operation may outlive the link that
// started it. Failures come back in the result, never as exceptions.
//
// Links that share a memory (below) wait for their turn at a projector: every exchange, and the
// bare connection of a reachability test, starts only when the one asked for before it at that
// address and port has ended. A status read is eleven exchanges, so what is asked meanwhile
// goes between them. Links without a memory keep no order.
//
// Copies of a link share one set of exchanges in flight, which cancelExchanges ends.
//
// A protected exchange refused with a login refusal is tried once more on a new connection with the
// answer in the other letter case; `digestCases`, when given, remembers which case each
// projector took so later exchanges start with it.
class ProjectorLink {
public:
    explicit ProjectorLink(
        ntcontrol::Timeouts timeouts = {}, std::shared_ptr<ntcontrol::DigestCaseMemory> digestCases = {});

    const ntcontrol::Timeouts &timeouts() const { return m_timeouts; }

    // One command line and its reply line. `command` is without prefix and line end.
    QCoro::Task<NtcontrolReply> exchange(QString ip, int port, QString login, QString password, QString command) const;
    QCoro::Task<QString> sendRaw(QString ip, int port, QString login, QString password, QString command) const;
    // None when the exchange failed or the projector answered with an error code.
    QCoro::Task<std::optional<QString>> queryValue(
        QString ip, int port, QString login, QString password, QString command) const;
    // True when the projector accepted the command.
    QCoro::Task<bool> sendCommand(QString ip, int port, QString login, QString password, QString command) const;
    // The same, but `stillWanted` is asked once the command's turn at the projector has come
    // (after what was asked of it before): false sends nothing, and the result is none.
    QCoro::Task<std::optional<bool>> sendCommandWhenDue(QString ip, int port, QString login, QString password,
        QString command, std::function<bool()> stillWanted) const;
    QCoro::Task<ProbeResult> probe(QString ip, int port, QString login, QString password) const;
    // None when the projector cannot be identified.
    QCoro::Task<std::optional<StatusMap>> queryStatus(QString ip, int port, QString login, QString password) const;
    // A TCP connection can be opened; nothing is sent.
    QCoro::Task<bool> isReachable(QString ip, int port) const;
    // What the shared memory knows of this login at this projector; unknown without one.
    ntcontrol::LoginStanding loginStanding(
        const QString &ip, int port, const QString &login, const QString &password) const;
    // Lets the next exchange with this login offer it in both cases again.
    void forgetRefusedLogin(const QString &ip, int port, const QString &login, const QString &password) const;

    // Ends every exchange of this link and its copies now, with the result of a failed
    // connection, and fails every later one without connecting. Their sockets close at once;
    // the coroutines awaiting them resume inside this call. For an owner that goes away.
    void cancelExchanges();

private:
    ntcontrol::Timeouts m_timeouts;
    std::shared_ptr<ntcontrol::DigestCaseMemory> m_digestCases;
    std::shared_ptr<ConnectionGroup> m_connections;
};

} // namespace core
