#include "core/projector_link.h"

#include "core/line_connection.h"

#include <QCoro/QCoroTimer>
#include <QCryptographicHash>
#include <QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace core {

std::optional<QString> StatusMap::value(QStringView key) const
{
    for (const auto &[k, v] : entries) {
        if (k == key)
            return v;
    }
    return std::nullopt;
}

namespace {

using std::chrono::milliseconds;

constexpr QLatin1StringView protocolWord { "NTCONTROL" };
constexpr QLatin1StringView commandPrefix { "00" };

bool isFailure(QStringView reply)
{
    return reply == ntcontrol::timeoutText || reply == ntcontrol::invalidHandshakeText || reply.startsWith(u"ER"_s);
}

// The command as it goes on the wire, or none when it cannot: a byte above 127 cannot be
// encoded, and a control character would end the line early or smuggle in a second command.
std::optional<QByteArray> encodeCommand(const QString &command)
{
    const bool sendable = std::all_of(
        command.cbegin(), command.cend(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7f; });
    if (!sendable)
        return std::nullopt;
    return command.toLatin1();
}

// The prefix that goes before the command: the protected-mode answer, if the greeting carries a
// challenge, then "00".
QByteArray commandPrefixFor(const QString &greeting, bool protectedMode, const QString &login, const QString &password)
{
    QByteArray prefix;
    if (protectedMode) {
        static const QRegularExpression challengePattern(u"NTCONTROL\\s1\\s([0-9a-fA-F]{8})"_s);
        const auto match = challengePattern.match(greeting);
        if (match.hasMatch()) {
            const QString proof = login + u':' + password + u':' + match.captured(1);
            prefix = QCryptographicHash::hash(proof.toUtf8(), QCryptographicHash::Md5).toHex();
        }
    }
    return prefix + QByteArray(commandPrefix.data(), commandPrefix.size());
}

QString cleanReply(const QByteArray &line)
{
    QString reply = QString::fromLatin1(line).trimmed();
    if (reply.size() > commandPrefix.size() && reply.startsWith(commandPrefix))
        reply.remove(0, commandPrefix.size());
    return reply;
}

QCoro::Task<NtcontrolReply> runExchange(
    ntcontrol::Timeouts timeouts, QString ip, int port, QString login, QString password, QString command)
{
    try {
        const auto encoded = encodeCommand(command);
        if (!encoded)
            co_return NtcontrolReply::timeout();

        LineConnection connection;
        auto opening = connection.open(ip, port, timeouts.connect);
        if (!co_await std::move(opening))
            co_return NtcontrolReply::timeout();

        const auto greetingLine = co_await connection.readLine(timeouts.greeting);
        if (!greetingLine)
            co_return NtcontrolReply::timeout();
        const QString greeting = QString::fromLatin1(*greetingLine);
        if (!greeting.startsWith(protocolWord))
            co_return NtcontrolReply::invalidHandshake();

        const bool protectedMode = greeting.contains(u" 1 "_s);
        connection.send(commandPrefixFor(greeting, protectedMode, login, password) + *encoded + '\r');

        // A reply that came in the same segment as the greeting is already in the buffer.
        const auto replyLine = co_await connection.readLine(timeouts.reply);
        if (!replyLine)
            co_return NtcontrolReply::timeout();
        co_return NtcontrolReply { cleanReply(*replyLine), protectedMode };
    } catch (...) {
        co_return NtcontrolReply::timeout();
    }
}

QCoro::Task<bool> runReachability(milliseconds timeout, QString ip, int port)
{
    try {
        LineConnection connection;
        auto opening = connection.open(ip, port, timeout);
        const bool reachable = co_await std::move(opening);
        // A connection on this machine can be complete at once; the answer still comes on a later
        // turn of the loop, as callers of an asynchronous operation expect.
        auto nextTurn = QCoro::sleepFor(milliseconds(0));
        co_await std::move(nextTurn);
        co_return reachable;
    } catch (...) {
        co_return false;
    }
}

ProbeResult classifyProbe(const NtcontrolReply &result)
{
    const QString &reply = result.reply;
    if (reply == ntcontrol::timeoutText || reply.contains(u"Error"_s) || reply.isEmpty())
        return ProbeResult::offline;
    if (reply == u"ERRA"_s)
        return ProbeResult::unauthorized;
    if (reply.startsWith(u"ER"_s))
        return ProbeResult::offline;
    return result.protectedMode ? ProbeResult::online : ProbeResult::unprotected;
}

QCoro::Task<std::optional<QString>> runQueryValue(QCoro::Task<NtcontrolReply> exchange)
{
    auto result = co_await std::move(exchange);
    if (isFailure(result.reply))
        co_return std::nullopt;
    co_return std::move(result.reply);
}

QCoro::Task<bool> runSendCommand(QCoro::Task<NtcontrolReply> exchange)
{
    const auto result = co_await std::move(exchange);
    co_return !isFailure(result.reply);
}

QCoro::Task<QString> runSendRaw(QCoro::Task<NtcontrolReply> exchange)
{
    auto result = co_await std::move(exchange);
    co_return std::move(result.reply);
}

QCoro::Task<ProbeResult> runProbe(QCoro::Task<NtcontrolReply> exchange)
{
    co_return classifyProbe(co_await std::move(exchange));
}

QCoro::Task<std::optional<StatusMap>> runQueryStatus(
    ProjectorLink link, QString ip, int port, QString login, QString password)
{
    const auto identity = co_await link.exchange(ip, port, login, password, QString(ntcontrol::identifyQuery));
    const QString &model = identity.reply;
    if (model == ntcontrol::timeoutText || model.contains(u"Error"_s) || model.contains(u"ERRA"_s))
        co_return std::nullopt;

    StatusMap status;
    status.entries.reserve(qsizetype(ntcontrol::statusQueries.size()));
    status.entries.append({ QString(ntcontrol::statusQueries.front().key), model });
    for (auto query = ntcontrol::statusQueries.begin() + 1; query != ntcontrol::statusQueries.end(); ++query) {
        const auto reply = co_await link.exchange(ip, port, login, password, QString(query->command));
        status.entries.append({ QString(query->key), reply.reply });
    }
    co_return status;
}

} // namespace

QCoro::Task<NtcontrolReply> ProjectorLink::exchange(
    QString ip, int port, QString login, QString password, QString command) const
{
    return runExchange(m_timeouts, std::move(ip), port, std::move(login), std::move(password), std::move(command));
}

QCoro::Task<QString> ProjectorLink::sendRaw(
    QString ip, int port, QString login, QString password, QString command) const
{
    return runSendRaw(exchange(std::move(ip), port, std::move(login), std::move(password), std::move(command)));
}

QCoro::Task<std::optional<QString>> ProjectorLink::queryValue(
    QString ip, int port, QString login, QString password, QString command) const
{
    return runQueryValue(exchange(std::move(ip), port, std::move(login), std::move(password), std::move(command)));
}

QCoro::Task<bool> ProjectorLink::sendCommand(
    QString ip, int port, QString login, QString password, QString command) const
{
    return runSendCommand(exchange(std::move(ip), port, std::move(login), std::move(password), std::move(command)));
}

QCoro::Task<ProbeResult> ProjectorLink::probe(QString ip, int port, QString login, QString password) const
{
    return runProbe(
        exchange(std::move(ip), port, std::move(login), std::move(password), QString(ntcontrol::identifyQuery)));
}

QCoro::Task<std::optional<StatusMap>> ProjectorLink::queryStatus(
    QString ip, int port, QString login, QString password) const
{
    return runQueryStatus(*this, std::move(ip), port, std::move(login), std::move(password));
}

QCoro::Task<bool> ProjectorLink::isReachable(QString ip, int port) const
{
    return runReachability(m_timeouts.reachability, std::move(ip), port);
}

} // namespace core
