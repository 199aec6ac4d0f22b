/*
 * Runs the kestrava program offscreen as child processes and watches its guard from outside, by
 * trying to take a lock on the same file. The lock path reaches the program through an environment
 * variable. Where a test needs a running holder, it waits until the file is locked before it goes
 * on. Processes go into one shared list that is emptied after each test, so a failed check leaves
 * none of them running.
 */
#include "tests/support/temporary_folders.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

// Starts the real kestrava program twice against one guard.
class TestSingleInstance : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void secondStartExitsAtOnceWhileFirstRuns();
    void guardIsReleasedWhenTheFirstEnds();
    void guardThatCannotBeCreatedSaysWhy();

private:
    QProcess *start(const QString &lockPath);
    bool guardHeld(const QString &lockPath);
    bool waitUntilHeld(const QString &lockPath);

    testing::TemporaryFolders m_folders;
    // Owned here: start() appends, and callers must not delete what it returns.
    QList<QProcess *> m_processes;
};

void TestSingleInstance::init()
{
    QVERIFY(m_folders.isValid());
}

void TestSingleInstance::cleanup()
{
    for (QProcess *process : std::as_const(m_processes)) {
        process->kill();
        // Two tests use the same lock path, so the old holder has to be gone before the next test
        // starts.
        process->waitForFinished(5000);
        delete process;
    }
    m_processes.clear();
}

QProcess *TestSingleInstance::start(const QString &lockPath)
{
    auto *process = new QProcess;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("KESTRAVA_SINGLE_INSTANCE_LOCK"), lockPath);
    environment.insert(QStringLiteral("APPDATA"), m_folders.root() + QStringLiteral("/roaming"));
    environment.insert(QStringLiteral("LOCALAPPDATA"), m_folders.root() + QStringLiteral("/local"));
    process->setProcessEnvironment(environment);
    process->start(testing::binaryDir() + QStringLiteral("/runner/kestrava"), {});
    m_processes.append(process);
    return process;
}

bool TestSingleInstance::guardHeld(const QString &lockPath)
{
    // Without O_CREAT the probe leaves no file behind, and a file that does not exist yet counts
    // as not held.
    const int fd = ::open(QFile::encodeName(lockPath).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // LOCK_NB makes the call fail at once when another process has the lock, instead of waiting
    // for it.
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);  // closing drops a lock we may have taken ourselves
    return held;
}

bool TestSingleInstance::waitUntilHeld(const QString &lockPath)
{
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        if (guardHeld(lockPath))
            return true;
        // Keeps the event loop turning between probes, so that QProcess still notices its
        // children's output and exits.
        QTest::qWait(50);
    }
    return false;
}

void TestSingleInstance::secondStartExitsAtOnceWhileFirstRuns()
{
    const QString lock = m_folders.root() + QStringLiteral("/instance.lock");
    QProcess *first = start(lock);
    QVERIFY(first->waitForStarted());
    // A started process need not hold the guard yet; without this wait the second could take it
    // and the first would leave.
    QVERIFY(waitUntilHeld(lock));

    QProcess *second = start(lock);
    QVERIFY(second->waitForFinished(15000));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    // Said where whoever started it looks: no window comes, and the guard's file is named.
    const QByteArray said = second->readAllStandardError();
    QVERIFY2(said.contains("already running") && said.contains(QFile::encodeName(lock)), said.constData());
    // These words belong to the message for a guard that cannot be created, which is a different
    // case.
    QVERIFY(!said.contains("single-instance"));

    QCOMPARE(first->state(), QProcess::Running);
    QVERIFY(guardHeld(lock));
}

void TestSingleInstance::guardIsReleasedWhenTheFirstEnds()
{
    const QString lock = m_folders.root() + QStringLiteral("/instance.lock");
    QProcess *first = start(lock);
    QVERIFY(waitUntilHeld(lock));
    first->kill();  // not a clean exit: the system must still release the guard
    // Once the first has ended, a lock seen below can only be the next program's.
    QVERIFY(first->waitForFinished(5000));

    QProcess *next = start(lock);
    QVERIFY(waitUntilHeld(lock));
    QCOMPARE(next->state(), QProcess::Running);
}

void TestSingleInstance::guardThatCannotBeCreatedSaysWhy()
{
    // The parent folders do not exist, so the file cannot be created. The exit code is 0 as for a
    // second start; the error text tells the two apart.
    QProcess *process = start(m_folders.root() + QStringLiteral("/no/such/folder/instance.lock"));
    QVERIFY(process->waitForFinished(15000));
    QCOMPARE(process->exitCode(), 0);
    QVERIFY(process->readAllStandardError().contains("single-instance guard"));
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_e2e_single_instance.moc"
