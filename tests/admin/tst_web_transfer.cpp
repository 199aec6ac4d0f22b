// Whom a web transfer trusts: the extra certificate authorities named for the update and
// feedback services, read from a file.
#include "admin/web_transfer.h"
#include "sim/service/test_certificate.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestWebTransfer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void unreadableAuthoritiesSendNothing_data();
    void unreadableAuthoritiesSendNothing();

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
}

void TestWebTransfer::unreadableAuthoritiesSendNothing()
{
    QFETCH(QString, file);
    QFETCH(QString, refusal);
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
}

QTEST_GUILESS_MAIN(TestWebTransfer)
#include "tst_web_transfer.moc"
