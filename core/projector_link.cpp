/*
 * Speaks the NTCONTROL text protocol: one connection carries one greeting, one command line and
 * one reply line. ProjectorLink's methods start free coroutines that own copies of their arguments
 * and of the shared pointers, so a running exchange does not need the link object. runExchange
 * waits for its turn at the address, runs runAttempt once, and runs it again in the other letter
 * case when the login was refused. DigestCaseMemory carries what was learnt about an address from
 * one exchange to the next, which spares later exchanges the second attempt. Failures travel as
 * reply texts, not exceptions, and the small run... wrappers turn them into the result each caller
 * wants.
 */
#include "core/projector_link.h"

#include "core/line_connection.h"

#include <QCryptographicHash>
#include <QVarLengthArray>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace core {

namespace ntcontrol {

// Looks for the code anywhere in the reply, not just at its start, so text around it does not hide
// a refusal.
bool isRefusedLogin(QStringView reply)
{
    return reply.contains(u"ERRA");
}

// The exact lengths matter: "ERR3" and "ER401" are errors, while "ERR6", "ERR12" and "ER4010" pass
// as data that happens to start with the same letters.
bool isErrorReply(QStringView reply)
{
    const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    if (isRefusedLogin(reply))
        return true;
    if (reply.size() == 4 && reply.startsWith(u"ERR"))
        return reply[3] >= u'1' && reply[3] <= u'5';
    return reply.size() == 5 && reply.startsWith(u"ER4") && isDigit(reply[3]) && isDigit(reply[4]);
}

namespace {

// Only a hash of the credentials is kept, never the password itself, keyed with the process's
// random seed. Made on every accepted exchange, so it allocates nothing.
size_t credentialsHash(const QString &login, const QString &password)
{
    return qHashMulti(QHashSeed::globalSeed(), login, password);
}

} // namespace

// No entry and lower case mean the same here, because remember() removes the entry when lower case
// is accepted.
DigestCase DigestCaseMemory::preferred(const QString &ip, int port) const
{
    return m_accepted.value(Key(ip, port), DigestCase::lower);
}

// The login record is overwritten whatever it held, so one accepted exchange also clears an
// earlier refusal at this address. The password itself goes no further than the hash.
void DigestCaseMemory::remember(
    const QString &ip, int port, DigestCase accepted, const QString &login, const QString &password)
{
    const Key key(ip, port);
    // Lower case is where every projector starts, so only the others need an entry.
    if (accepted == DigestCase::lower)
        m_accepted.remove(key);
    else
        m_accepted.insert(key, accepted);
    m_logins.insert(key, Login { LoginStanding::accepted, false, credentialsHash(login, password) });
}

void DigestCaseMemory::rememberNoLogin(const QString &ip, int port)
{
    // The true flag makes standing() answer "accepted" for whatever credentials are asked about,
    // so the 0 in the hash field is never compared.
    m_logins.insert(Key(ip, port), Login { LoginStanding::accepted, true, 0 });
}

// Unknown credentials may try too; only a refusal recorded for these same credentials stops the
// second attempt.
bool DigestCaseMemory::mayTryOtherCase(const QString &ip, int port, const QString &login, const QString &password) const
{
    return standing(ip, port, login, password) != LoginStanding::refused;
}

// Called once both letter cases were refused. The preferred case is left alone, so the next
// exchange starts with the same one as before.
void DigestCaseMemory::rememberRefused(const QString &ip, int port, const QString &login, const QString &password)
{
    m_logins.insert(Key(ip, port), Login { LoginStanding::refused, false, credentialsHash(login, password) });
}

LoginStanding DigestCaseMemory::standing(
    const QString &ip, int port, const QString &login, const QString &password) const
{
    const auto known = m_logins.constFind(Key(ip, port));
    if (known == m_logins.cend())
        return LoginStanding::unknown;
    // noLogin is tested first: without a login the credentials make no difference, and the hash
    // need not be computed.
    if (known->noLogin || known->credentials == credentialsHash(login, password))
        return known->standing;
    // The record is about other credentials. Answering "unknown" lets a corrected password have
    // both letter cases tried again, although the old one was refused.
    return LoginStanding::unknown;
}

// Removes the record only if it is a refusal of these credentials; an accepted login or a refusal
// of another password stays. Afterwards a refused exchange may try both cases again.
void DigestCaseMemory::forgetRefusal(const QString &ip, int port, const QString &login, const QString &password)
{
    if (standing(ip, port, login, password) == LoginStanding::refused)
        m_logins.remove(Key(ip, port));
}

} // namespace ntcontrol

// Searches in the order of the entries, so the first of two equal keys wins. A value found may
// itself be an error code or time-out text, since runQueryStatus stores later replies unchecked.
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

// Kept apart from the projector's own error codes: after one of these texts runExchange gives up
// at once, while an error code is still an answer and tells something about the login.
bool isFailureText(QStringView reply)
{
    return reply == ntcontrol::timeoutText || reply == ntcontrol::invalidHandshakeText;
}

bool isFailure(QStringView reply)
{
    return isFailureText(reply) || ntcontrol::isErrorReply(reply);
}

// A byte above 127 cannot be sent, and a control character would end the line early or smuggle
// in a second command.
bool isSendable(const QString &command)
{
    // Space is the lowest character allowed and "~" the highest. An empty command passes as well.
    // runAttempt relies on this check when it narrows each character to one byte.
    return std::all_of(
        command.cbegin(), command.cend(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7f; });
}

// The line an exchange sends, built on the stack: the answer to a challenge, the command, the line end.
using OutgoingLine = QVarLengthArray<char, 128>;

// The challenge a protected-mode greeting carries: eight hexadecimal digits after
// "NTCONTROL 1", each word set off by white space.
std::optional<QByteArrayView> challengeOf(QByteArrayView greeting)
{
    const auto isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    const auto isHexDigit
        = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); };
    const QByteArrayView word(protocolWord.data(), protocolWord.size());
    // Tries each place where the word occurs, so an occurrence without a proper challenge does not
    // hide a later one. The result is a view into the greeting, which must outlive it.
    for (qsizetype at = greeting.indexOf(word); at >= 0; at = greeting.indexOf(word, at + 1)) {
        const QByteArrayView rest = greeting.sliced(at + word.size());
        // Eleven is white space, "1", white space and eight digits. For "NTCONTROL 1 0a1b2c3d" the
        // rest is " 1 0a1b2c3d", and the digits start at index 3. The size is tested first because
        // the indexing after it needs those bytes.
        if (rest.size() < 11 || !isSpace(rest[0]) || rest[1] != '1' || !isSpace(rest[2]))
            continue;
        const QByteArrayView digits = rest.sliced(3, 8);
        if (std::all_of(digits.begin(), digits.end(), isHexDigit))
            return digits;
    }
    return std::nullopt;
}

// Appends the protected-mode answer for the challenge the greeting carries; false when it carries none.
bool appendChallengeAnswer(OutgoingLine &line, QByteArrayView greeting, const QString &login, const QString &password,
    ntcontrol::DigestCase digestCase)
{
    const auto challenge = challengeOf(greeting);
    if (!challenge)
        return false;
    // Put together on the stack: a login and password of a few characters need no allocation.
    QVarLengthArray<char, 256> proof;
    // Characters below 0x80 are the same single byte in UTF-8, so they are copied directly; other
    // text takes the slower way through toUtf8() and yields the same kind of bytes.
    const auto appendUtf8 = [&proof](const QString &text) {
        if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; })) {
            for (const QChar c : text)
                proof.append(char(c.unicode()));
        } else {
            const QByteArray utf8 = text.toUtf8();
            proof.append(utf8.constData(), utf8.size());
        }
    };
    // The order and the colons are part of what is hashed: login "user", password "pass" and
    // challenge "0a1b2c3d" give "user:pass:0a1b2c3d". Any change here makes the projector refuse
    // the login.
    appendUtf8(login);
    proof.append(':');
    appendUtf8(password);
    proof.append(':');
    proof.append(challenge->data(), challenge->size());
    // One hash object per thread, set up once rather than for every exchange.
    static thread_local QCryptographicHash md5(QCryptographicHash::Md5);
    // The object still holds the previous exchange's data, which would otherwise be hashed along
    // with this one.
    md5.reset();
    md5.addData(QByteArrayView(proof.constData(), proof.size()));
    const char *digits = digestCase == ntcontrol::DigestCase::upper ? "0123456789ABCDEF" : "0123456789abcdef";
    // A view into the hash object, valid until that object is changed again; it is used up below
    // before anything else can run on this thread.
    const QByteArrayView digest = md5.resultView();
    const qsizetype start = line.size();
    // Each byte becomes two digits, so the 16 bytes of an MD5 digest add 32 characters after
    // whatever the line already holds. The case of the letters is the only difference between the
    // two attempts.
    line.resize(start + 2 * digest.size());
    char *out = line.data() + start;
    for (const char byte : digest) {
        *out++ = digits[uchar(byte) >> 4];
        *out++ = digits[uchar(byte) & 0xf];
    }
    return true;
}

// Trims before looking for the prefix. "001" becomes "1", but a bare "00" stays as it is, because
// the prefix is dropped only when something follows it. Error codes carry no prefix and pass
// unchanged.
QString cleanReply(QByteArrayView line)
{
    QByteArrayView reply = line.trimmed();
    const QByteArrayView prefix(commandPrefix.data(), commandPrefix.size());
    if (reply.size() > prefix.size() && reply.startsWith(prefix))
        reply = reply.sliced(prefix.size());
    return QString::fromLatin1(reply);
}

// One exchange on one connection, and whether it answered a challenge (only then can the
// other letter case make a difference).
struct Attempt {
    NtcontrolReply result;
    // Stays false also when the greeting announced protected mode but held no readable challenge.
    bool answeredChallenge = false;
};

// The arguments are taken by value because the coroutine outlives the call that started it. Each
// step has its own time limit, so an attempt can last as long as all three together.
QCoro::Task<Attempt> runAttempt(ntcontrol::Timeouts timeouts, std::shared_ptr<ConnectionGroup> group, QString ip,
    int port, QString login, QString password, QString command, ntcontrol::DigestCase digestCase)
{
    try {
        LineConnection connection(std::move(group));
        auto opening = connection.open(ip, port, timeouts.connect);
        if (!co_await std::move(opening))
            co_return Attempt { NtcontrolReply::timeout() };

        const auto greetingLine = co_await connection.readLine(timeouts.greeting);
        if (!greetingLine)
            co_return Attempt { NtcontrolReply::timeout() };
        // A view into greetingLine, which therefore has to stay in scope until the challenge has
        // been answered.
        const QByteArrayView greeting(*greetingLine);
        // Something other than a projector may be listening at this address; it is sent neither
        // the login proof nor the command.
        if (!greeting.startsWith(QByteArrayView(protocolWord.data(), protocolWord.size())))
            co_return Attempt { NtcontrolReply::invalidHandshake() };

        const bool protectedMode = greeting.contains(" 1 ");
        OutgoingLine line;
        // When no challenge is found the line is still empty, so the command goes out without a
        // proof in front.
        const bool answered = protectedMode && appendChallengeAnswer(line, greeting, login, password, digestCase);
        // The finished line is the proof (if any), "00", the command and a carriage return, with
        // nothing between them.
        line.append(commandPrefix.data(), commandPrefix.size());
        for (const QChar c : command) // checked as 7-bit text before
            line.append(char(c.unicode()));
        line.append('\r');
        connection.send(QByteArrayView(line.constData(), line.size()));

        // A reply that came in the same segment as the greeting is already in the buffer.
        const auto replyLine = co_await connection.readLine(timeouts.reply);
        if (!replyLine)
            co_return Attempt { NtcontrolReply::timeout() };
        co_return Attempt { NtcontrolReply { cleanReply(*replyLine), protectedMode }, answered };
    } catch (...) {
        // An exception becomes a time-out reply, so callers have one kind of failure to handle.
        co_return Attempt { NtcontrolReply::timeout() };
    }
}

// `stillWanted`, when given, is asked once the turn has come; false ends the exchange unsent and
// sets `skipped`.
QCoro::Task<NtcontrolReply> runExchange(ntcontrol::Timeouts timeouts,
    std::shared_ptr<ntcontrol::DigestCaseMemory> digestCases, std::shared_ptr<ConnectionGroup> group, QString ip,
    int port, QString login, QString password, QString command, std::function<bool()> stillWanted = {},
    bool *skipped = nullptr)
{
    using ntcontrol::DigestCase;
    try {
        // Tested before a turn is taken, so an unsendable command neither waits nor opens a
        // connection; the caller sees it as a time-out.
        if (!isSendable(command))
            co_return NtcontrolReply::timeout();
        // Held through both attempts: a retry in the other case is the same exchange.
        ExchangeTurns::Turn turn(digestCases ? &digestCases->turns() : nullptr, group.get(), ip, port);
        if (!co_await turn.come())
            co_return NtcontrolReply::timeout();
        // Asked after the wait, since the answer may have changed while earlier exchanges ran. A
        // caller that passes stillWanted must pass skipped too, as it is written without a null
        // check.
        if (stillWanted && !stillWanted()) {
            *skipped = true;
            co_return NtcontrolReply::timeout();
        }

        // No temporaries inside the awaited expressions: GCC 12 mis-destroys them.
        const DigestCase first = digestCases ? digestCases->preferred(ip, port) : DigestCase::lower;
        // The group and credentials are copied, not moved, because a second attempt may need them
        // again.
        auto firstAttempt = runAttempt(timeouts, group, ip, port, login, password, command, first);
        const Attempt attempt = co_await std::move(firstAttempt);
        // Without a reply nothing was learnt about the login, so the memory stays as it was and
        // the other case is not tried.
        if (isFailureText(attempt.result.reply))
            co_return attempt.result;
        if (!attempt.answeredChallenge) {
            // A protected greeting whose challenge could not be read also gets here; it does not
            // prove that the projector needs no login, so nothing is recorded for it.
            if (digestCases && !attempt.result.protectedMode)
                digestCases->rememberNoLogin(ip, port);
            co_return attempt.result;
        }
        // Any other reply, even an error such as "ERR3", shows that the login was accepted and
        // which letter case worked.
        if (!ntcontrol::isRefusedLogin(attempt.result.reply)) {
            if (digestCases)
                digestCases->remember(ip, port, first, login, password);
            co_return attempt.result;
        }

        // Refused: the projector may compare the answer as written. A refused command was not
        // carried out, so sending it once more is safe.
        if (digestCases && !digestCases->mayTryOtherCase(ip, port, login, password))
            co_return attempt.result;
        const DigestCase other = first == DigestCase::lower ? DigestCase::upper : DigestCase::lower;
        auto secondAttempt = runAttempt(timeouts, group, ip, port, login, password, command, other);
        const Attempt retry = co_await std::move(secondAttempt);
        // A second attempt that broke off proves nothing about the login, so no refusal is
        // recorded and the next exchange may try both cases again.
        if (!retry.answeredChallenge || isFailureText(retry.result.reply))
            co_return attempt.result; // the refusal is what the projector said
        // If lower case was refused and upper case accepted, upper is stored, and the next
        // exchange succeeds on its first attempt. Only a refusal in both cases counts against the
        // credentials.
        if (digestCases) {
            if (!ntcontrol::isRefusedLogin(retry.result.reply))
                digestCases->remember(ip, port, other, login, password);
            else
                digestCases->rememberRefused(ip, port, login, password);
        }
        co_return retry.result;
    } catch (...) {
        co_return NtcontrolReply::timeout();
    }
}

// Only connects and sends nothing. It takes a turn like any exchange.
QCoro::Task<bool> runReachability(milliseconds timeout, std::shared_ptr<ntcontrol::DigestCaseMemory> digestCases,
    std::shared_ptr<ConnectionGroup> group, QString ip, int port)
{
    try {
        ExchangeTurns::Turn turn(digestCases ? &digestCases->turns() : nullptr, group.get(), ip, port);
        if (!co_await turn.come())
            co_return false;
        LineConnection connection(group);
        auto opening = connection.open(ip, port, timeout);
        const bool reachable = co_await std::move(opening);
        // A connection on this machine can be complete at once; the answer still comes on a later
        // turn of the loop, as callers of an asynchronous operation expect.
        auto nextTurn = connection.nextTurn();
        co_await std::move(nextTurn);
        co_return reachable;
    } catch (...) {
        co_return false;
    }
}

// The order of the tests decides: "ERRA" also starts with "ER", so a refused login must be
// recognised before the general test would call it offline. An "ERR3" does end as offline, and a
// normal reply without protected mode as unprotected.
ProbeResult classifyProbe(const NtcontrolReply &result)
{
    const QString &reply = result.reply;
    if (reply == ntcontrol::timeoutText || reply.contains(u"Error"_s) || reply.isEmpty())
        return ProbeResult::offline;
    if (ntcontrol::isRefusedLogin(reply))
        return ProbeResult::unauthorized;
    if (reply.startsWith(u"ER"_s))
        return ProbeResult::offline;
    return result.protectedMode ? ProbeResult::online : ProbeResult::unprotected;
}

// The task is a parameter, so this coroutine's frame owns it while waiting. A time-out, a refused
// login and an error code all become an empty result; the caller cannot tell them apart.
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

// Failure texts and error codes come back as the reply, unlike in runQueryValue; the caller has to
// recognise them.
QCoro::Task<QString> runSendRaw(QCoro::Task<NtcontrolReply> exchange)
{
    auto result = co_await std::move(exchange);
    co_return std::move(result.reply);
}

QCoro::Task<ProbeResult> runProbe(QCoro::Task<NtcontrolReply> exchange)
{
    co_return classifyProbe(co_await std::move(exchange));
}

QCoro::Task<std::optional<bool>> runSendCommandWhenDue(ntcontrol::Timeouts timeouts,
    std::shared_ptr<ntcontrol::DigestCaseMemory> digestCases, std::shared_ptr<ConnectionGroup> group, QString ip,
    int port, QString login, QString password, QString command, std::function<bool()> stillWanted)
{
    // Lives in this frame, which waits for the exchange that writes to it. It separates "not sent"
    // (no value) from "sent but failed" (false), since both come back as a time-out reply.
    bool skipped = false;
    auto exchange = runExchange(timeouts, std::move(digestCases), std::move(group), std::move(ip), port,
        std::move(login), std::move(password), std::move(command), std::move(stillWanted), &skipped);
    const auto result = co_await std::move(exchange);
    if (skipped)
        co_return std::nullopt;
    co_return !isFailure(result.reply);
}

// Takes the link by value: the copy shares the connection group and login memory, so the read can
// go on after the caller's link is gone.
QCoro::Task<std::optional<StatusMap>> runQueryStatus(
    ProjectorLink link, QString ip, int port, QString login, QString password)
{
    const auto identity = co_await link.exchange(ip, port, login, password, QString(ntcontrol::identifyQuery));
    const QString &model = identity.reply;
    // Only a refused login stops the read: other error codes and data that merely start with
    // "ER" are answers like any other.
    if (model == ntcontrol::timeoutText || model.contains(u"Error"_s) || ntcontrol::isRefusedLogin(model))
        co_return std::nullopt;

    StatusMap status;
    status.entries.reserve(qsizetype(ntcontrol::statusQueries.size()));
    // The first entry of statusQueries is not asked again, so it has to be the one that
    // identifyQuery answers.
    status.entries.append({ QString(ntcontrol::statusQueries.front().key), model });
    // One query at a time, each with its own connection and turn, so other exchanges can come in
    // between. A failed one keeps its error text as the value and does not end the read.
    for (auto query = ntcontrol::statusQueries.begin() + 1; query != ntcontrol::statusQueries.end(); ++query) {
        const auto reply = co_await link.exchange(ip, port, login, password, QString(query->command));
        status.entries.append({ QString(query->key), reply.reply });
    }
    co_return status;
}

} // namespace

// Copies of a link share its connection group, while a separately built link gets its own. The
// login memory may be shared between links, or be null.
ProjectorLink::ProjectorLink(ntcontrol::Timeouts timeouts, std::shared_ptr<ntcontrol::DigestCaseMemory> digestCases)
    : m_timeouts(timeouts)
    , m_digestCases(std::move(digestCases))
    , m_connections(std::make_shared<ConnectionGroup>())
{
}

// Reaches the exchanges of copies of this link as well, including a status read under way, because
// they hold the same group.
void ProjectorLink::cancelExchanges()
{
    m_connections->cancelAll();
}

QCoro::Task<NtcontrolReply> ProjectorLink::exchange(
    QString ip, int port, QString login, QString password, QString command) const
{
    return runExchange(m_timeouts, m_digestCases, m_connections, std::move(ip), port, std::move(login),
        std::move(password), std::move(command));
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

// Does not go through exchange(), which has no way to pass the question or report that the command
// was skipped.
QCoro::Task<std::optional<bool>> ProjectorLink::sendCommandWhenDue(QString ip, int port, QString login,
    QString password, QString command, std::function<bool()> stillWanted) const
{
    return runSendCommandWhenDue(m_timeouts, m_digestCases, m_connections, std::move(ip), port, std::move(login),
        std::move(password), std::move(command), std::move(stillWanted));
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

// Uses its own time limit, not the connect limit of a command.
QCoro::Task<bool> ProjectorLink::isReachable(QString ip, int port) const
{
    return runReachability(m_timeouts.reachability, m_digestCases, m_connections, std::move(ip), port);
}

// Without a login memory nothing is ever known about a login.
ntcontrol::LoginStanding ProjectorLink::loginStanding(
    const QString &ip, int port, const QString &login, const QString &password) const
{
    return m_digestCases ? m_digestCases->standing(ip, port, login, password) : ntcontrol::LoginStanding::unknown;
}

void ProjectorLink::forgetRefusedLogin(
    const QString &ip, int port, const QString &login, const QString &password) const
{
    if (m_digestCases)
        m_digestCases->forgetRefusal(ip, port, login, password);
}

} // namespace core
