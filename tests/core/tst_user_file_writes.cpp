/*
 * Checks the writes that UserFile hands to a separate writing thread: their order, their failures
 * and the wait for them. Tests hold the thread back with UserFileWritesHeld where timing matters,
 * let go by closing a block, then call waitForUserFileWrites before looking at the disk. Failures
 * travel back through UserFileReports, whose signal needs the event loop of the test's thread when
 * the write was a queued one.
 */
#include "core/event_log_notifier.h"
#include "core/user_file.h"
#include "tests/support/fake_clock.h"
#include "tests/support/temporary_folders.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <memory>

using namespace Qt::StringLiterals;
using namespace core;
using namespace std::chrono_literals;

namespace {

// A file that cannot be opened reads as empty, so a missing file and an empty one look the same to
// the callers.
QByteArray readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestUserFileWrites : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void writesLandInTheOrderGiven_data();
    void writesLandInTheOrderGiven();
    void callerReturnsBeforeTheWrite();
    void failedWriteIsReportedOnTheReportsThread_data();
    void failedWriteIsReportedOnTheReportsThread();
    void keptFileIsNotWrittenOver();
    void reportsGoneBeforeTheFailureIsSaid();
    void endWaitsForQueuedWrites();
};

void TestUserFileWrites::writesLandInTheOrderGiven_data()
{
    // Each step: "L" hands the content to the writing thread, "S" writes it before returning.
    QTest::addColumn<QStringList>("steps");
    // When true, the writing thread is kept from starting until every step has been given, so the
    // queued writes are sure to be still waiting.
    QTest::addColumn<bool>("held");
    QTest::newRow("queued writes, the last wins") << QStringList { u"L"_s, u"L"_s, u"L"_s } << true;
    // The two queued writes are older than the direct one. After the hold ends they must not land
    // on top of it: the file has to end as "write 2".
    QTest::newRow("a direct write replaces queued ones") << QStringList { u"L"_s, u"L"_s, u"S"_s } << true;
    QTest::newRow("a queued write after a direct one") << QStringList { u"S"_s, u"L"_s } << true;
    QStringList alternating;
    // 200 steps in all, ending with a direct write, so the file must end as "write 199".
    for (int i = 0; i < 100; ++i)
        alternating << u"L"_s << u"S"_s;
    // Unheld, a direct write often meets the queued one under way and must wait for it.
    QTest::newRow("alternating while the thread writes") << alternating << false;
    QTest::newRow("queued while the thread writes") << QStringList(100, u"L"_s) << false;
}

void TestUserFileWrites::writesLandInTheOrderGiven()
{
    QFETCH(QStringList, steps);
    QFETCH(bool, held);
    testing::TemporaryFolders temp;
    const QString path = temp.root() + u"/user/recent.json"_s;
    const QString other = temp.root() + u"/user/other.json"_s;
    UserFileReports reports;
    QSignalSpy reported(&reports, &UserFileReports::reported);
    UserFile file(path, &reports);
    UserFile otherFile(other, &reports);
    {
        // Optional, so that a row can go without it. The block has to close before the wait below,
        // which would otherwise run out of time.
        std::optional<UserFileWritesHeld> hold;
        if (held)
            hold.emplace();
        for (qsizetype i = 0; i < steps.size(); ++i) {
            const QByteArray content = "write " + QByteArray::number(i);
            if (steps.at(i) == u"S"_s) {
                QVERIFY(file.writeBytes(content));
                // Read back at once, even under the hold: a direct write does not go through the
                // waiting queue.
                QCOMPARE(readText(path), content);
            } else {
                QVERIFY(file.writeBytesLater(content));
            }
            // Another file's writes between them keep their own order.
            QVERIFY(otherFile.writeBytesLater("other " + QByteArray::number(i)));
        }
    }
    QVERIFY(waitForUserFileWrites(5s));
    QCOMPARE(readText(path), "write " + QByteArray::number(steps.size() - 1));
    QCOMPARE(readText(other), "other " + QByteArray::number(steps.size() - 1));
    // A failure on the writing thread is told through the event loop, so a count taken without
    // this would be 0 even after one.
    QCoreApplication::processEvents();
    QCOMPARE(reported.size(), 0);
}

void TestUserFileWrites::callerReturnsBeforeTheWrite()
{
    testing::TemporaryFolders temp;
    const QString path = temp.root() + u"/user/recent.json"_s;
    UserFile file(path, nullptr);
    {
        // While the writing thread cannot begin, the caller has returned and nothing is on disk.
        const UserFileWritesHeld hold;
        QVERIFY(file.writeJsonLater(QCborArray { u"/show/a.brixo"_s }));
        QVERIFY(!QFile::exists(path));
    }
    QVERIFY(waitForUserFileWrites(5s));
    QCOMPARE(readText(path), R"(["/show/a.brixo"])"_ba);
}

void TestUserFileWrites::failedWriteIsReportedOnTheReportsThread_data()
{
    QTest::addColumn<QString>("blocker"); // what stands where the file or its folder should be
    QTest::newRow("a folder in place of the file") << u"file"_s;
    QTest::newRow("a file in place of the folder") << u"folder"_s;
}

void TestUserFileWrites::failedWriteIsReportedOnTheReportsThread()
{
    QFETCH(QString, blocker);
    testing::TemporaryFolders temp;
    const QString folder = temp.root() + u"/user"_s;
    const QString path = folder + u"/recent.json"_s;
    if (blocker == u"file"_s) {
        // mkpath makes recent.json itself a folder, which cannot be opened for writing.
        QVERIFY(QDir().mkpath(path));
    } else {
        // A plain file named "user" keeps the folder of that name from being made. It is closed
        // when the block ends.
        QFile plain(folder);
        QVERIFY(plain.open(QIODevice::WriteOnly));
    }
    testing::FakeClock clock;
    EventLogNotifier log(clock);
    UserFileReports reports(&log);
    QThread *reportedOn = nullptr;
    // A direct connection runs the lambda on the thread that emits. A queued one would run it here
    // in any case and prove nothing.
    connect(&reports, &UserFileReports::reported, this, [&reportedOn] { reportedOn = QThread::currentThread(); },
        Qt::DirectConnection);
    UserFile file(path, &reports);

    QVERIFY(file.writeBytesLater("[]"));
    QVERIFY(waitForUserFileWrites(5s));
    QTRY_VERIFY(reportedOn);
    QCOMPARE(reportedOn, QThread::currentThread());
    QCOMPARE(log.state().size(), 1);
    QCOMPARE(log.state().first().message.key, u"logFileNotSaved"_s);
    QCOMPARE(log.state().first().severity, LogSeverity::error);
    // The message may carry the path with the platform's own separators, so it is turned back
    // before comparing.
    QCOMPARE(QDir::fromNativeSeparators(log.state().first().message.params.value(u"file"_s).text()), path);
    QVERIFY(!log.state().first().message.params.value(u"error"_s).text().isEmpty());
}

void TestUserFileWrites::keptFileIsNotWrittenOver()
{
    testing::TemporaryFolders temp;
    const QString path = temp.root() + u"/user/recent.json"_s;
    QVERIFY(QDir().mkpath(temp.root() + u"/user"_s));
    // Unreadable and not JSON: kept as it is, since no copy could be made beside it either.
    QFile original(path);
    QVERIFY(original.open(QIODevice::WriteOnly));
    original.write("not json");
    original.close();
    UserFileReports reports;
    QSignalSpy reported(&reports, &UserFileReports::reported);
    UserFile file(path, &reports);
    QVERIFY(!file.readJson());
    // Removing succeeds only if readJson has left a copy beside the file. Its name has to be free
    // for the folder made next.
    QVERIFY(QFile::remove(UserFile::asidePath(path, "not json")));
    // A folder where the copy would go: the copy cannot be made.
    QVERIFY(QDir().mkpath(UserFile::asidePath(path, "not json")));
    file.damaged(u"not json"_s, UserFile::Used::nothing);
    // Drops what reading and damaged() reported, so the one report counted below belongs to the
    // refused write.
    reported.clear();

    QVERIFY(!file.writeBytesLater("[]"));
    // Counted before any event is run: the refusal is reported within the call itself, not from
    // the writing thread.
    QCOMPARE(reported.size(), 1);
    QVERIFY(waitForUserFileWrites(5s));
    QCOMPARE(readText(path), "not json"_ba);
}

void TestUserFileWrites::reportsGoneBeforeTheFailureIsSaid()
{
    testing::TemporaryFolders temp;
    const QString path = temp.root() + u"/user/recent.json"_s;
    QVERIFY(QDir().mkpath(path));
    {
        // Declared first and so destroyed last: both the reports and the file object are gone
        // before the thread may begin the write, which then fails on the folder at its path.
        const UserFileWritesHeld hold;
        auto reports = std::make_unique<UserFileReports>();
        UserFile file(path, reports.get());
        QVERIFY(file.writeBytesLater("[]"));
        reports.reset();
    }
    QVERIFY(waitForUserFileWrites(5s));
    QCoreApplication::processEvents();
}

void TestUserFileWrites::endWaitsForQueuedWrites()
{
    testing::TemporaryFolders temp;
    const QString path = temp.root() + u"/user/favorites.json"_s;
    UserFile file(path, nullptr);
    {
        const UserFileWritesHeld hold;
        QVERIFY(file.writeBytesLater("[1]"));
        // A write that cannot finish in time is said, and the wait ends.
        QVERIFY(!waitForUserFileWrites(50ms));
    }
    // The wait that ran out did not drop the write; it is still queued and lands once the hold is
    // gone.
    QVERIFY(waitForUserFileWrites(5s));
    QCOMPARE(readText(path), "[1]"_ba);
}

// A QCoreApplication without a GUI is enough, and it is needed: QTRY_VERIFY and processEvents run
// its events.
QTEST_GUILESS_MAIN(TestUserFileWrites)
#include "tst_user_file_writes.moc"
