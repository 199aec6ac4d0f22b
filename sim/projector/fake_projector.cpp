/*
 * Plays a projector's side of a line protocol over TCP, following a script that can change while
 * it runs. FakeProjector holds the script, the records and the counters; each accepted connection
 * gets a session that owns its socket and works directly on that shared state. A session greets
 * after a delay, cuts the incoming bytes into lines at carriage returns, has replyTo() record and
 * judge each line on arrival, and sends the result from a timer. Nothing here is locked, so a
 * projector and its sessions belong to one thread's event loop.
 */
#include "sim/projector/fake_projector.h"

#include <QCryptographicHash>
#include <QPointer>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <cctype>
#include <utility>

#ifdef Q_OS_WIN
#include <winsock2.h>
using NativeSocket = SOCKET;
#else
#include <sys/socket.h>
using NativeSocket = int;
#endif

using namespace Qt::StringLiterals;

namespace testing {

namespace {

constexpr qsizetype answerDigits = 32;
constexpr qint64 floodChunkBytes = 16 * 1024;
// Far beyond any command line: a peer that sends more without a line end is dropped.
constexpr qsizetype maxLineBytes = 64 * 1024;
// A client that reads without end stops getting more here, so a broken one cannot run away.
constexpr qint64 floodLimitBytes = 64 * 1024 * 1024;

QByteArray randomChallenge()
{
    // Padding keeps the length at eight digits for small numbers: 0x2a becomes "0000002a".
    return QByteArray::number(QRandomGenerator::global()->generate(), 16).rightJustified(8, '0');
}

std::chrono::milliseconds drawDelay(std::chrono::milliseconds least, std::chrono::milliseconds most)
{
    if (most <= least)
        return least;
    // bounded() excludes its upper limit, so the 1 makes the longest delay possible: 10 to 12 ms
    // draws 0, 1 or 2 on top of 10.
    return least + std::chrono::milliseconds(QRandomGenerator::global()->bounded(qint64(most.count() - least.count()) + 1));
}

bool isHexDigits(QByteArrayView text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

// Closing with a zero linger time discards what is pending and sends a reset instead of an end of stream.
void resetConnection(QTcpSocket *socket)
{
    const linger immediate { 1, 0 };
    ::setsockopt(NativeSocket(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER,
        reinterpret_cast<const char *>(&immediate), sizeof immediate);
    // The linger option must be set before this, as abort() closes the descriptor. It also emits
    // disconnected, so finish() has already run when this returns.
    socket->abort();
}

} // namespace

// One accepted connection: greets, answers each command line, and counts itself out when gone.
class FakeProjectorSession : public QObject {
public:
    FakeProjectorSession(FakeProjector *owner, QTcpSocket *socket)
        : QObject(owner)
        , m_owner(owner)
        , m_socket(socket)
        , m_challenge(owner->m_script.challenge.isEmpty() ? randomChallenge() : owner->m_script.challenge)
    {
        // The session takes the socket over from the server, so the two are deleted together.
        m_socket->setParent(this);
        connect(m_socket, &QTcpSocket::readyRead, this, &FakeProjectorSession::receive);
        connect(m_socket, &QTcpSocket::disconnected, this, &FakeProjectorSession::finish);
        const auto &script = m_owner->m_script;
        if (script.silent)
            return;
        if (script.reset == FakeProjector::Reset::beforeGreeting) {
            // Put off to the event loop so that connectionAccepted is emitted before the
            // connection goes away.
            QTimer::singleShot(0, this, [this] { resetConnection(m_socket); });
            return;
        }
        if (!script.beforeGreeting.isEmpty()) {
            m_socket->write(script.beforeGreeting);
            m_socket->flush();
        }
        QTimer::singleShot(
            drawDelay(script.greetingDelay, script.greetingDelayMost), this, &FakeProjectorSession::greet);
    }

private:
    void greet()
    {
        const auto &script = m_owner->m_script;
        if (script.endless) {
            startFlood();
            return;
        }
        QByteArray bytes = m_owner->greetingFor(m_challenge) + '\r';
        if (!script.replyWithGreeting.isEmpty())
            bytes += script.replyWithGreeting + '\r';
        m_socket->write(bytes);
        m_socket->flush();
        if (script.reset == FakeProjector::Reset::afterGreeting)
            resetConnection(m_socket);
        else if (script.closeAfterGreeting)
            m_socket->disconnectFromHost();
    }

    void startFlood()
    {
        connect(m_socket, &QTcpSocket::bytesWritten, this, &FakeProjectorSession::flood);
        flood();
    }

    void flood()
    {
        // Each bytesWritten signal leads back here, so the stream refills itself as the client
        // reads. A chunk is added only while less than one is pending, which keeps the queue under
        // 32 KiB per socket.
        if (m_socket->state() == QAbstractSocket::ConnectedState && m_socket->bytesToWrite() < floodChunkBytes
            && m_owner->m_streamedBytes < floodLimitBytes) {
            m_socket->write(QByteArray(floodChunkBytes, 'A'));
            m_owner->m_streamedBytes += floodChunkBytes;
        }
    }

    void receive()
    {
        // Read as much as a line may hold at a time, so that a peer without line ends costs no more.
        while (m_socket->bytesAvailable() > 0) {
            // The buffer holds no carriage return here and at most maxLineBytes, so at least one
            // byte is asked for. That one byte over the limit is what lets the check below tell a
            // full line from an overlong one.
            m_buffer += m_socket->read(maxLineBytes + 1 - m_buffer.size());
            if (m_buffer.size() > maxLineBytes && !m_buffer.contains('\r')) {
                m_buffer.clear();
                resetConnection(m_socket);
                return;
            }
            if (!takeLines())
                return;
        }
    }

    // Answers every whole line in the buffer; false when the session stops reading.
    bool takeLines()
    {
        // The search starts over after each removal; an unfinished line stays in the buffer until
        // more bytes arrive.
        for (qsizetype end = m_buffer.indexOf('\r'); end >= 0; end = m_buffer.indexOf('\r')) {
            const QByteArray line = m_buffer.left(end);
            m_buffer.remove(0, end + 1);
            // The reply is settled on arrival and only its sending is delayed, so a later
            // setReply() does not change it.
            const QByteArray reply = m_owner->replyTo(line, m_challenge);
            if (m_owner->m_script.reset == FakeProjector::Reset::afterCommand) {
                resetConnection(m_socket);
                return false;
            }
            if (m_owner->m_script.endlessReply) {
                startFlood();
                return false;
            }
            const auto &script = m_owner->m_script;
            ++m_answering;
            // The session's own count is kept beside the projector's total so that finish() can
            // take back just this connection's share.
            m_owner->m_mostAnswering = std::max(m_owner->m_mostAnswering, ++m_owner->m_answering);
            QTimer::singleShot(drawDelay(script.replyDelay, script.replyDelayMost), this, [this, reply] {
                // The timer can still fire between finish() and the deferred deletion; counting
                // down again would push the projector's total too low.
                if (m_finished)
                    return;
                --m_answering;
                --m_owner->m_answering;
                answer(reply);
            });
        }
        return true;
    }

    void answer(const QByteArray &reply)
    {
        // With closeAfterReply the first reply starts the close, and replies whose timers end
        // later are dropped here.
        if (m_socket->state() != QAbstractSocket::ConnectedState)
            return;
        m_socket->write(reply + '\r');
        m_socket->flush();
        if (m_owner->m_script.closeAfterReply)
            m_socket->disconnectFromHost();
    }

    void finish()
    {
        // Replies still waiting go nowhere now.
        m_finished = true;
        // If three replies were waiting, the total drops by three and this session's count becomes
        // 0. The counters are updated before the signal, so its receivers see the new values.
        m_owner->m_answering -= std::exchange(m_answering, 0);
        --m_owner->m_openConnections;
        Q_EMIT m_owner->connectionClosed();
        // Deletion is deferred because this runs inside a signal of the socket, which is a child
        // of this session.
        deleteLater();
    }

    FakeProjector *m_owner;
    QTcpSocket *m_socket;
    QByteArray m_challenge;
    QByteArray m_buffer;
    // Commands of this connection whose replies are still waiting, already included in the owner's
    // m_answering.
    int m_answering = 0;
    bool m_finished = false;
};

FakeProjector::FakeProjector(QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &FakeProjector::onNewConnection);
}

FakeProjector::~FakeProjector() = default;

bool FakeProjector::listen(const QHostAddress &address, quint16 port)
{
    return m_server.listen(address, port);
}

void FakeProjector::close()
{
    // Only accepting ends here: sessions own their sockets, so connections already taken carry on.
    m_server.close();
}

QString FakeProjector::ip() const
{
    return m_server.serverAddress().toString();
}

int FakeProjector::port() const
{
    return m_server.serverPort();
}

void FakeProjector::setProtected(const QString &login, const QString &password)
{
    m_script.isProtected = true;
    m_script.login = login;
    m_script.password = password;
}

void FakeProjector::setUnprotected()
{
    m_script.isProtected = false;
}

void FakeProjector::setChallenge(const QByteArray &challenge)
{
    // Sessions copy the challenge when they are created, so open connections keep the one they
    // have.
    m_script.challenge = challenge;
}

void FakeProjector::setGreeting(const QByteArray &line)
{
    // Once set, even an empty line counts as a greeting and goes out as a bare carriage return.
    m_script.greeting = line;
}

void FakeProjector::setReply(const QString &command, const QByteArray &line)
{
    m_script.replies.insert(command, line);
}

void FakeProjector::setResponder(Responder responder)
{
    m_script.responder = std::move(responder);
}

void FakeProjector::setDelay(Step step, std::chrono::milliseconds delay)
{
    setDelay(step, delay, delay);
}

// An upper bound below the lower one is raised to it: 50 and 20 ms give a fixed 50 ms.
void FakeProjector::setDelay(Step step, std::chrono::milliseconds least, std::chrono::milliseconds most)
{
    (step == Step::greeting ? m_script.greetingDelay : m_script.replyDelay) = least;
    (step == Step::greeting ? m_script.greetingDelayMost : m_script.replyDelayMost) = std::max(least, most);
}

void FakeProjector::setSilent(bool silent)
{
    m_script.silent = silent;
}

void FakeProjector::setCloseAfterGreeting(bool close)
{
    m_script.closeAfterGreeting = close;
}

void FakeProjector::setCloseAfterReply(bool close)
{
    m_script.closeAfterReply = close;
}

void FakeProjector::setReset(Reset reset)
{
    m_script.reset = reset;
}

void FakeProjector::setDigestCase(DigestCase digestCase)
{
    m_script.digestCase = digestCase;
}

void FakeProjector::setRefusal(const QByteArray &line)
{
    m_script.refusal = line;
}

void FakeProjector::setReplyWithGreeting(const QByteArray &line)
{
    m_script.replyWithGreeting = line;
}

void FakeProjector::setSendBeforeGreeting(const QByteArray &bytes)
{
    m_script.beforeGreeting = bytes;
}

void FakeProjector::setEndlessData(bool endless)
{
    m_script.endless = endless;
}

void FakeProjector::setEndlessReply(bool endless)
{
    m_script.endlessReply = endless;
}

QByteArray FakeProjector::expectedAnswer(const QString &login, const QString &password, const QByteArray &challenge)
{
    // Login "a", password "b" and challenge "c" are hashed as "a:b:c"; the challenge goes in as
    // raw bytes, the rest as UTF-8.
    const QByteArray proof = (login + u':' + password + u':').toUtf8() + challenge;
    return QCryptographicHash::hash(proof, QCryptographicHash::Md5).toHex();
}

QByteArray FakeProjector::greetingFor(const QByteArray &challenge) const
{
    if (m_script.greeting)
        return *m_script.greeting;
    return m_script.isProtected ? "NTCONTROL 1 " + challenge : QByteArray("NTCONTROL 0");
}

QByteArray FakeProjector::replyTo(const QByteArray &line, const QByteArray &challenge)
{
    m_lines.append(line);
    Q_EMIT lineReceived(line);

    QByteArrayView rest(line);
    // A line shorter than 32 bytes gives a shorter view, which cannot equal the expected answer.
    const QByteArrayView answer = rest.first(std::min(answerDigits, rest.size()));
    // A protected projector that sent its challenge checks the answer in front of the command.
    QByteArray expected = expectedAnswer(m_script.login, m_script.password, challenge);
    if (m_script.digestCase == DigestCase::upper)
        expected = expected.toUpper();
    // The check is skipped when a greeting set by setGreeting() does not contain the challenge,
    // since the client could not have computed an answer.
    const bool answered = !m_script.isProtected || !greetingFor(challenge).contains(challenge) || answer == expected;
    // The prefix is cut by its form, whether or not it is correct, so a refused line still yields
    // its command: 32 hex digits and "00QPW" leave "QPW" after both cuts.
    if (answer.size() == answerDigits && isHexDigits(answer) && rest.sliced(answerDigits).startsWith("00"))
        rest = rest.sliced(answerDigits);
    if (rest.startsWith("00"))
        rest = rest.sliced(2);
    const QString command = QString::fromLatin1(rest);
    // Recorded before the refusal, so commands() and lines() keep matching positions.
    m_commands.append(command);
    if (!answered) {
        Q_EMIT loginRefused(command);
        return m_script.refusal;
    }

    // A reply set for the exact command wins over the responder, which in turn replaces the
    // "ER401" default.
    if (const auto it = m_script.replies.constFind(command); it != m_script.replies.cend())
        return *it;
    if (m_script.responder)
        return m_script.responder(command);
    return "ER401";
}

void FakeProjector::onNewConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        ++m_connectionCount;
        ++m_openConnections;
        // The projector owns the session as its parent, and the session deletes itself once its
        // socket disconnects.
        new FakeProjectorSession(this, socket);
        Q_EMIT connectionAccepted();
    }
}

FakeFleet::FakeFleet(int count, int firstHost, quint16 port)
{
    for (int i = 0; i < count; ++i) {
        auto projector = std::make_unique<FakeProjector>();
        // listen() stands before the && so that every projector is tried even after one has
        // failed. With firstHost 10, the third gets 127.0.0.12.
        m_listening = projector->listen(QHostAddress(u"127.0.0.%1"_s.arg(firstHost + i)), port) && m_listening;
        m_projectors.push_back(std::move(projector));
    }
}

} // namespace testing
