#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QTcpServer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace testing {

// A scriptable NTCONTROL projector on loopback. By default it greets unprotected
// ("NTCONTROL 0"), answers every command line after its "00" prefix with the reply set for that
// command ("ER401" when none) and keeps the connection open until the client closes it.
//
// Reply lines are sent as given plus a carriage return: a projector's normal reply carries the
// "00" prefix itself ("00001"), its error codes do not ("ERRA").
class FakeProjector : public QObject {
    Q_OBJECT
public:
    enum class Step {
        greeting, // from accepting the connection to sending the greeting
        reply, // from receiving a command line to sending its reply
    };

    // Where the projector resets the connection (a close that discards, RST on the wire).
    enum class Reset {
        never,
        beforeGreeting,
        afterGreeting,
        afterCommand, // instead of replying
    };

    // Which spelling of the protected-mode answer the projector takes.
    enum class DigestCase { lower, upper };

    using Responder = std::function<QByteArray(const QString &command)>;

    explicit FakeProjector(QObject *parent = nullptr);
    ~FakeProjector() override;

    // Port 0 picks a free port; an own 127.0.0.x address lets many fakes share one port.
    bool listen(const QHostAddress &address = QHostAddress::LocalHost, quint16 port = 0);
    void close();
    QString ip() const;
    int port() const;

    // Protected mode: the greeting carries an 8-digit challenge and every command line must start
    // with the MD5 answer for these credentials, else the reply is "ERRA".
    void setProtected(const QString &login, const QString &password);
    void setUnprotected();
    // A fixed challenge (sent as given); empty means a fresh random one per connection.
    void setChallenge(const QByteArray &challenge);
    // Replaces the greeting line (without carriage return) whatever the mode.
    void setGreeting(const QByteArray &line);

    void setReply(const QString &command, const QByteArray &line);
    // Answers the commands that have no reply of their own.
    void setResponder(Responder responder);

    void setDelay(Step step, std::chrono::milliseconds delay);
    // A time drawn anew, evenly between the two bounds, for every greeting or reply.
    void setDelay(Step step, std::chrono::milliseconds least, std::chrono::milliseconds most);
    // Accepts connections and never sends a byte.
    void setSilent(bool silent);
    void setCloseAfterGreeting(bool close);
    void setCloseAfterReply(bool close);
    void setReset(Reset reset);
    // Firmware that compares the answer as written: only this case is accepted.
    void setDigestCase(DigestCase digestCase);
    // The line a wrong answer gets, "ERRA" unless set; some firmware sends a code in front ("20ERRA").
    void setRefusal(const QByteArray &line);
    // Sends this line in the same write as the greeting, before any command arrives.
    void setReplyWithGreeting(const QByteArray &line);
    // Bytes written on their own as soon as a connection is accepted, before the greeting.
    void setSendBeforeGreeting(const QByteArray &bytes);
    // Instead of a greeting, streams bytes without a carriage return until the client leaves (or
    // 64 MB have gone out, all connections together).
    void setEndlessData(bool endless);
    // The same in answer to the first command line, after a proper greeting.
    void setEndlessReply(bool endless);

    // What was seen, over all connections.
    QList<QByteArray> lines() const { return m_lines; }
    // The command of each line, after the protected-mode answer and the "00" prefix.
    QList<QString> commands() const { return m_commands; }
    int connectionCount() const { return m_connectionCount; }
    int openConnectionCount() const { return m_openConnections; }
    // The most commands it had received and not yet answered at one time.
    int mostAnsweringAtOnce() const { return m_mostAnswering; }
    // What the endless streams have handed to the sockets so far.
    qint64 streamedBytes() const { return m_streamedBytes; }

    // The answer a client must send for this challenge.
    static QByteArray expectedAnswer(const QString &login, const QString &password, const QByteArray &challenge);

Q_SIGNALS:
    void connectionAccepted();
    void connectionClosed();
    void lineReceived(const QByteArray &line);
    // A command line whose login answer was wrong; it got the refusal line.
    void loginRefused(const QString &command);

private:
    friend class FakeProjectorSession;

    QByteArray greetingFor(const QByteArray &challenge) const;
    QByteArray replyTo(const QByteArray &line, const QByteArray &challenge);
    void onNewConnection();

    struct Script {
        bool isProtected = false;
        QString login;
        QString password;
        QByteArray challenge;
        std::optional<QByteArray> greeting;
        QHash<QString, QByteArray> replies;
        Responder responder;
        std::chrono::milliseconds greetingDelay { 0 };
        std::chrono::milliseconds greetingDelayMost { 0 };
        std::chrono::milliseconds replyDelay { 0 };
        std::chrono::milliseconds replyDelayMost { 0 };
        bool silent = false;
        bool closeAfterGreeting = false;
        bool closeAfterReply = false;
        Reset reset = Reset::never;
        DigestCase digestCase = DigestCase::lower;
        QByteArray refusal = "ERRA";
        QByteArray replyWithGreeting;
        QByteArray beforeGreeting;
        bool endless = false;
        bool endlessReply = false;
    };

    QTcpServer m_server;
    Script m_script;
    QList<QByteArray> m_lines;
    QList<QString> m_commands;
    int m_connectionCount = 0;
    int m_openConnections = 0;
    int m_answering = 0;
    int m_mostAnswering = 0;
    qint64 m_streamedBytes = 0;
};

// N fake projectors, one per loopback address 127.0.0.<firstHost + i>.
class FakeFleet {
public:
    FakeFleet(int count, int firstHost = 10, quint16 port = 0);

    bool isListening() const { return m_listening; }
    int size() const { return int(m_projectors.size()); }
    FakeProjector &at(int index) { return *m_projectors.at(std::size_t(index)); }

private:
    std::vector<std::unique_ptr<FakeProjector>> m_projectors;
    bool m_listening = true;
};

} // namespace testing
