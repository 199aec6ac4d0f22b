// Whom a web transfer trusts (the extra certificate authorities named for the update and
// feedback services, read from a file), and what it takes for an answer.
#include "admin/web_transfer.h"
#include "sim/service/service_simulator.h"
#include "sim/service/test_certificate.h"
#include "tests/support/named_pipe.h"

#include <QCoro/QCoroTask>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <thread>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(servicesim::Compression)

class TestWebTransfer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void unreadableAuthoritiesSendNothing_data();
    void unreadableAuthoritiesSendNothing();
    void answersComeAsTheyAre_data();
    void answersComeAsTheyAre();
    void errorsBesideAStatus_data();
    void errorsBesideAStatus();
    void clientEndsWithTheApplication();

private:
    QString writeFile(const QString &name, const QByteArray &bytes);

    QTemporaryDir m_folder;
};

QString TestWebTransfer::writeFile(const QString &name, const QByteArray &bytes)
{
    const QString path = m_folder.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void TestWebTransfer::unreadableAuthoritiesSendNothing_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("refusal"); // empty: the authorities are read
    QVERIFY(m_folder.isValid());
    const servicesim::TestCertificate made = servicesim::makeTestCertificate({}, { u"127.0.0.1"_s });
    QVERIFY2(made.error.isEmpty(), qPrintable(made.error));
    const QByteArray good = made.certificate.toPem();
    // Markers in order around a certificate that stops short.
    const QByteArray damaged = good.left(good.indexOf('\n') + 100) + "\n-----END CERTIFICATE-----\n";
    // A readable one shows that the server does see a connection when the trust is in order.
    QTest::newRow("readable") << writeFile(u"good.pem"_s, good) << QString();
    QTest::newRow("not PEM") << writeFile(u"text.pem"_s, "trust me") << u"not readable PEM"_s;
    QTest::newRow("cut short") << writeFile(u"short.pem"_s, good.left(good.size() / 2)) << u"not readable PEM"_s;
    QTest::newRow("one of two damaged") << writeFile(u"two.pem"_s, good + damaged) << u"not readable PEM"_s;
    // Not passed over for the system's authorities alone.
    QTest::newRow("no such file") << m_folder.filePath(u"absent.pem"_s) << u"cannot be read"_s;
    // Read at start: a named pipe there must not hold it.
    QTest::newRow("named pipe") << u"pipe"_s << u"a named pipe, not a regular file"_s;
}

void TestWebTransfer::unreadableAuthoritiesSendNothing()
{
    QFETCH(QString, file);
    QFETCH(QString, refusal);
    std::optional<testing::NamedPipeInPlace> pipe;
    if (file == u"pipe") {
        file = m_folder.filePath(u"pipe.pem"_s);
        pipe.emplace(file);
        if (!pipe->made())
            QSKIP("named pipes are a POSIX thing");
    }
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    admin::WebRequest request;
    request.url = QUrl(u"https://127.0.0.1:%1/x"_s.arg(server.serverPort()));
    request.trust = admin::trustWithAuthorityFile(file);
    // The server never answers: a transfer that does go out ends at these.
    request.limits.connect = std::chrono::milliseconds(100);
    request.limits.head = std::chrono::milliseconds(100);
    const admin::WebOutcome outcome = QCoro::waitFor(admin::webTransfer(std::move(request), {}, {}));
    QVERIFY(!outcome.error.isEmpty());
    const bool readable = refusal.isEmpty();
    QVERIFY2(readable || outcome.error.contains(refusal), qPrintable(outcome.error));
    QCOMPARE(outcome.refused, !readable);
    QCOMPARE(server.hasPendingConnections() || server.waitForNewConnection(0), readable);
    QVERIFY(!pipe || !pipe->heldAReader());
}

void TestWebTransfer::answersComeAsTheyAre_data()
{
    QTest::addColumn<servicesim::Compression>("compression");
    QTest::addColumn<QString>("service"); // "update", "installer" or "feedback"
    QTest::addColumn<QString>("refusal"); // empty: the answer is taken
    for (const QString &service : { u"update"_s, u"installer"_s, u"feedback"_s }) {
        QTest::addRow("%s, as it is", qPrintable(service)) << servicesim::Compression::none << service << QString();
        // A service that compresses whatever was asked: refused at the head, not inflated here.
        QTest::addRow("%s, gzip", qPrintable(service))
            << servicesim::Compression::gzip << service << u"is encoded (gzip), which was not asked for"_s;
        QTest::addRow("%s, gzip that cannot be inflated", qPrintable(service))
            << servicesim::Compression::damaged << service << u"is encoded (gzip), which was not asked for"_s;
    }
}

void TestWebTransfer::answersComeAsTheyAre()
{
    QFETCH(servicesim::Compression, compression);
    QFETCH(QString, service);
    QFETCH(QString, refusal);
    servicesim::ServiceSimulator simulator;
    const QString started = simulator.start({});
    QVERIFY2(started.isEmpty(), qPrintable(started));
    simulator.setCompression(compression);
    admin::WebRequest request;
    if (service == u"update") {
        request.url = simulator.update().baseUrl().resolved(QUrl(u"latest.json"_s));
    } else if (service == u"installer") {
        request.url = simulator.update().installerUrl();
    } else {
        request.method = "POST";
        request.url = QUrl(simulator.feedback().baseUrl().toString() + u"/api/feedback/mine"_s);
        request.contentType = "application/json";
        request.body = R"({"machine_code":"0123456789abcdef0123456789abcdef"})";
    }
    request.trust.extraAuthoritiesPem = simulator.certificate().toPem();
    QByteArray body;
    const admin::WebOutcome outcome = QCoro::waitFor(admin::webTransfer(std::move(request), {}, [&](QByteArrayView chunk) {
        body.append(chunk);
        return QString();
    }));
    QByteArrayList asked = simulator.update().acceptEncodings();
    for (const auto &call : simulator.feedback().requests())
        asked.append(call.acceptEncoding);
    QCOMPARE(asked, QByteArrayList { "identity" });
    if (refusal.isEmpty()) {
        QVERIFY2(outcome.error.isEmpty(), qPrintable(outcome.error));
        QCOMPARE(outcome.status, 200);
        if (service == u"installer")
            QCOMPARE(body, simulator.update().installer());
        else
            QVERIFY(body.startsWith('{'));
    } else {
        QVERIFY2(outcome.error.contains(refusal), qPrintable(outcome.error));
        QVERIFY(outcome.refused);
        QVERIFY(body.isEmpty());
    }
}

void TestWebTransfer::errorsBesideAStatus_data()
{
    using E = QNetworkReply::NetworkError;
    QTest::addColumn<E>("error");
    QTest::addColumn<int>("status"); // 0: no answer came
    QTest::addColumn<bool>("failed");
    QTest::newRow("200, no error") << E::NoError << 200 << false;
    // The network layer's own failures after a good head: the answer did not come whole.
    QTest::newRow("200, an inflation that failed") << E::UnknownContentError << 200 << true;
    QTest::newRow("200, cut off") << E::RemoteHostClosedError << 200 << true;
    QTest::newRow("200, broken chunks") << E::ProtocolFailure << 200 << true;
    QTest::newRow("204, content error") << E::ContentAccessDenied << 204 << true;
    QTest::newRow("no answer, TLS") << E::SslHandshakeFailedError << 0 << true;
    // An answer of 400 or more is told as an error of its own kind: still the answer.
    QTest::newRow("404, its own") << E::ContentNotFoundError << 404 << false;
    QTest::newRow("400, its own") << E::ProtocolInvalidOperationError << 400 << false;
    QTest::newRow("422, its own") << E::UnknownContentError << 422 << false;
    QTest::newRow("500, its own") << E::InternalServerError << 500 << false;
    QTest::newRow("500, cut off") << E::RemoteHostClosedError << 500 << true;
    QTest::newRow("500, time-out") << E::TimeoutError << 500 << true;
}

void TestWebTransfer::errorsBesideAStatus()
{
    QFETCH(QNetworkReply::NetworkError, error);
    QFETCH(int, status);
    QFETCH(bool, failed);
    QCOMPARE(admin::answerFailed(error, status), failed);
}

namespace {

// What the child process of clientEndsWithTheApplication does.
constexpr char transferThenEnd[] = "--transfer-then-end";

// The threads of this process that Qt's network access runs its connections on.
int clientThreads()
{
    int count = 0;
    const QDir tasks(u"/proc/self/task"_s);
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name(tasks.filePath(task + u"/comm"_s));
        if (name.open(QIODevice::ReadOnly) && name.readAll().startsWith("QNetworkAccessM"))
            ++count;
    }
    return count;
}

// One transfer to a server that never answers, ended by its limit as the program quits: the loop
// never runs again. Prints the client threads left once the application object is gone.
int transferThenEndProcess(int argc, char *argv[])
{
    {
        QCoreApplication application(argc, argv);
        QTcpServer server;
        if (!server.listen(QHostAddress::LocalHost))
            return 2;
        admin::WebRequest request;
        request.url = QUrl(u"http://127.0.0.1:%1/x"_s.arg(server.serverPort()));
        request.limits.connect = std::chrono::milliseconds(100);
        request.limits.head = std::chrono::milliseconds(100);
        const admin::WebOutcome outcome = QCoro::waitFor(admin::webTransfer(std::move(request), {}, {}));
        if (outcome.error.isEmpty() || clientThreads() == 0)
            return 3; // the transfer did not get as far as a client of its own
    }
    // A thread its client has ended may take a moment more to leave the system's list; one whose
    // client was never destroyed stays until the bound.
    const QDeadlineTimer bound(10000);
    int left = clientThreads();
    while (left > 0 && !bound.hasExpired()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        left = clientThreads();
    }
    std::printf("client threads left: %d\n", left);
    return 0;
}

} // namespace

// A client thread still running while the process tears down its globals can bring down the
// program as it quits.
void TestWebTransfer::clientEndsWithTheApplication()
{
#ifndef Q_OS_LINUX
    QSKIP("counts the threads in /proc");
#endif
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), { QString::fromLatin1(transferThenEnd) });
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    QCOMPARE(child.readAllStandardOutput().trimmed(), QByteArray("client threads left: 0"));
}

int main(int argc, char *argv[])
{
    if (argc == 2 && qstrcmp(argv[1], transferThenEnd) == 0)
        return transferThenEndProcess(argc, argv);
    QCoreApplication application(argc, argv);
    TestWebTransfer test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_web_transfer.moc"
