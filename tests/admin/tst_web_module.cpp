/*
 * Checks how the program obtains its web module, a library that hands over a table, and what
 * happens when the module or its trust settings cannot be used. Loading either gives a table or an
 * error naming the path and the reason. A transfer with unreadable authorities must fail before it
 * connects, which a local server observes. A module problem reaches the event log while an
 * AdminProviders object exists.
 */
#include "admin/admin_providers.h"
#include "admin/web_transfer_module.h"
#include "core/event_log_notifier.h"
#include "core/providers.h"
#include "tests/support/fake_clock.h"
#include "tests/support/temporary_folders.h"
#include "tests/support/workspace_harness.h"
#include "sim/service/test_certificate.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Ends the whole run on failure, since a fixture written in part could let a row pass or fail for
// the wrong reason. It returns the path so that a call can stand where the path is needed.
QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

} // namespace

class TestWebModule : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void unusableModuleSaysWhy_data();
    void unusableModuleSaysWhy();
    void programModuleLoadsByPath();
    void unreadableAuthoritiesSendNothing_data();
    void unreadableAuthoritiesSendNothing();
    void unusableModuleIsSaidInTheEventLog();

private:
    // One folder for the whole test object, removed with it. Files written while a table is built
    // are therefore still there when its rows run.
    QTemporaryDir m_folder;
};

void TestWebModule::unusableModuleSaysWhy_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reason");
    // The folder "absent" is not created either, so this path and the one given to findWebModule
    // name nothing on disk.
    const QString missing = m_folder.filePath(u"absent/libkestrava_web.so"_s);
    const QString notALibrary
        = writeFile(m_folder.filePath(u"libkestrava_web.so"_s), "not a library, only text\n"_ba.repeated(64));
    QTest::newRow("missing") << missing << u"no such file"_s;
    QTest::newRow("not a library") << notALibrary << u"it does not load"_s;
    QTest::newRow("without the entry") << QString::fromUtf8(KESTRAVA_MODULE_WITHOUT_ENTRY)
                                       << u"it has no entry kestrava_web_entry"_s;
    QTest::newRow("another version") << QString::fromUtf8(KESTRAVA_MODULE_OTHER_VERSION)
                                     << u"it is of version 999, this program needs version %1"_s.arg(
                                            admin::webModuleAbiVersion);
    // Loaded from where it is said to be, or not at all: never found through a search path.
    QTest::newRow("not a full path") << admin::webModuleFileName() << u"not a full path"_s;
}

void TestWebModule::unusableModuleSaysWhy()
{
    QFETCH(QString, path);
    QFETCH(QString, reason);
    QVERIFY(m_folder.isValid());
    const admin::WebModule module = admin::loadWebModule(path);
    // Failure is told through a null table together with a text, so both are checked: the path as
    // the platform writes it, and the reason.
    QVERIFY(!module.table);
    QVERIFY2(module.error.contains(QDir::toNativeSeparators(path)), qPrintable(module.error));
    QVERIFY2(module.error.contains(reason), qPrintable(module.error));
}

void TestWebModule::programModuleLoadsByPath()
{
    // The module built beside the program is the one these tests have linked: loading it by its
    // path gives the same table as finding it in the process.
    const admin::WebModule loaded = admin::loadWebModule(QString::fromUtf8(KESTRAVA_WEB_MODULE));
    QVERIFY2(loaded.table, qPrintable(loaded.error));
    QCOMPARE(loaded.table->abiVersion, admin::webModuleAbiVersion);
    // The folder does not exist, so the table cannot come from a file in it. The comparison below
    // then shows that both ways end at one table.
    const admin::WebModule found = admin::findWebModule(m_folder.filePath(u"absent"_s));
    QVERIFY2(found.table, qPrintable(found.error));
    QCOMPARE(found.table, loaded.table);
}

void TestWebModule::unreadableAuthoritiesSendNothing_data()
{
    QTest::addColumn<QByteArray>("pem");
    QTest::addColumn<bool>("readable");
    const servicesim::TestCertificate made = servicesim::makeTestCertificate({}, { u"127.0.0.1"_s });
    if (!made.error.isEmpty())
        qFatal("test certificate: %s", qPrintable(made.error));
    // The damaged rows are cut from this certificate: half of it has lost its end marker, while
    // "one of two damaged" puts a good certificate first, to show that one readable entry does not
    // make up for a bad one.
    const QByteArray good = made.certificate.toPem();
    // Markers in order around a certificate that stops short.
    const QByteArray damaged = good.left(good.indexOf('\n') + 100) + "\n-----END CERTIFICATE-----\n";
    // A readable one shows that the server does see a connection when the trust is in order.
    QTest::newRow("readable") << good << true;
    QTest::newRow("not PEM") << "trust me"_ba << false;
    QTest::newRow("cut short") << good.left(good.size() / 2) << false;
    QTest::newRow("one of two damaged") << good + damaged << false;
}

void TestWebModule::unreadableAuthoritiesSendNothing()
{
    QFETCH(QByteArray, pem);
    QFETCH(bool, readable);
    QTcpServer server;
    // No port is given, so the system picks a free one. The server never takes up the TLS
    // handshake, but the system still completes the TCP connection, which is enough to be seen
    // below.
    QVERIFY(server.listen(QHostAddress::LocalHost));
    admin::WebRequest request;
    request.url = QUrl(u"https://127.0.0.1:%1/x"_s.arg(server.serverPort()));
    request.trust.extraAuthoritiesPem = pem;
    // The server never answers: a transfer that does go out ends at these.
    request.limits.connect = std::chrono::milliseconds(100);
    request.limits.head = std::chrono::milliseconds(100);
    const admin::WebOutcome outcome = QCoro::waitFor(admin::webTransfer(std::move(request), {}, {}));
    // Every row ends in an error, the readable one through its time limit. What tells them apart
    // is refused, the PEM message and whether a connection came.
    QVERIFY(!outcome.error.isEmpty());
    QCOMPARE(outcome.error.contains(u"not readable PEM"_s), !readable);
    QCOMPARE(outcome.refused, !readable);
    // The connection may already have been taken in while waitFor ran the event loop. If not, a
    // wait of 0 looks once at the listening socket without blocking.
    QCOMPARE(server.hasPendingConnections() || server.waitForNewConnection(0), readable);
}

void TestWebModule::unusableModuleIsSaidInTheEventLog()
{
    testing::TemporaryFolders folders;
    // Declared outside the inner block so that the event log outlives AdminProviders and can still
    // be read after it is gone.
    core::Providers core { core::Environment { folders.folders(), std::make_shared<testing::FakeClock>(),
        testing::quickLinkTimeouts(), testing::quickWorkspaceTimings() } };
    const QString problem = u"the web module /opt/kestrava/libkestrava_web.so cannot be used: no such file"_s;
    {
        admin::AdminProviders admin(core);
        admin::reportWebModuleProblem(problem);
        const QList<core::LogEntry> &log = core.eventLogProvider().state();
        QCOMPARE(log.size(), 1);
        QCOMPARE(log.first().severity, core::LogSeverity::error);
        QCOMPARE(log.first().message.key, u"logWebModuleUnusable"_s);
        // The entry holds a message key and its parameters rather than a finished sentence, so the
        // problem text has to arrive unchanged under "error".
        QCOMPARE(log.first().message.params.value(u"error"_s), core::LogValue(problem));
    }
    // Nobody listens once the providers are gone.
    admin::reportWebModuleProblem(problem);
    // Still the one entry from the block above: the second report was neither logged nor kept for
    // later.
    QCOMPARE(core.eventLogProvider().state().size(), 1);
}

QTEST_GUILESS_MAIN(TestWebModule)
#include "tst_web_module.moc"
