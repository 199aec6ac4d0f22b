/*
 * Tests saving, opening and starting projects through ProjectStateNotifier, with real stores and
 * real files in temporary folders. Most tests build a Project, which wires the stores together,
 * fill it, save or open a file, and then compare the stores, the dirty flag, the recent list and
 * the log. Opening is a coroutine, which QCoro::waitFor runs to its end while the event loop
 * turns; saving to a given path is a plain call. After editing a saved project the tests let the
 * event loop turn before they read the dirty flag, and they wait for the recent list's file before
 * checking it or its failure.
 */
#include "computers/computer_list_notifier.h"
#include "core/app_closing.h"
#include "core/event_log_notifier.h"
#include "core/project_state_notifier.h"
#include "core/projector_service.h"
#include "core/release_later.h"
#include "core/scheduled_tasks_notifier.h"
#include "core/user_file.h"
#include "core/workspace_notifier.h"
#include "platform/file_dialogs.h"
#include "tests/support/fake_clock.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/named_pipe.h"
#include "tests/support/temporary_folders.h"

#include "core/secure_store.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QSignalSpy>
#include <QFile>
#include <QtTest>

#include <ctime>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <tuple>

using namespace Qt::StringLiterals;

namespace {

// Answers the file dialogs with a scripted path, or as cancelled; records what was proposed.
class ScriptedDialogs final : public platform::FileDialogs {
public:
    std::optional<QString> answer;
    QString proposed;

    // Nothing is awaited here, so the answer has to be set before the dialog is asked for.
    QCoro::Task<std::optional<QString>> pickSavePath(QString suggestedName) override
    {
        proposed = suggestedName;
        co_return answer;
    }
    QCoro::Task<std::optional<QString>> pickOpenPath() override { co_return answer; }
};

core::ProjectorNode projector(const QString &id, double x = 40)
{
    core::ProjectorNode node;
    node.id = id;
    node.name = u"Projector "_s + id;
    node.ipAddress = u"127.0.0.1"_s;
    node.port = 1; // nothing listens there: status reads fail fast
    node.x = x;
    node.y = 40;
    return node;
}

// Calls with the same id give equal tasks, so a test can build the expected value anew instead of
// keeping the first one.
core::ScheduledTask task(const QString &id)
{
    core::ScheduledTask t;
    t.id = id;
    t.name = u"Doors"_s;
    t.command = u"PON"_s;
    t.commandLabel = u"Power On"_s;
    t.timeOfDay = u"18:30"_s;
    return t;
}

// The connection status stays at its start value. Like the tasks, computers with the same id
// compare equal.
core::ComputerNode computer(const QString &id)
{
    core::ComputerNode c;
    c.id = id;
    c.name = u"Media server "_s + id;
    c.ipAddress = u"127.0.0.20"_s;
    c.macAddress = u"00:11:22:33:44:55"_s;
    return c;
}

// The stores a project touches, wired as the application wires them.
struct Project {
    // The order of the fields matters, as they are built from top to bottom: recentFile() reads
    // temp while state is being built, log needs clock, and state takes the addresses of the
    // stores above it.
    testing::TemporaryFolders temp;
    testing::FakeClock clock;
    core::AppClosing closing;
    core::EventLogNotifier log { clock };
    core::ScheduledTasksNotifier tasks;
    computers::ComputerListNotifier computers;
    core::WorkspaceNotifier workspace;
    // The service keeps the address of the clock, and its callback captures this, so a Project has
    // to stay where it was built. Short timeouts of 200 ms end attempts to reach a projector
    // quickly, and a poll interval of 3600 seconds keeps regular polling out of a test's run.
    core::ProjectorService projectors { workspace,
        core::ProjectorService::Services {
            .linkTimeouts = { std::chrono::milliseconds(200), std::chrono::milliseconds(200),
                std::chrono::milliseconds(200), std::chrono::milliseconds(200) },
            .timings = {},
            .clock = &clock,
            .logEvent = [this](core::LogEntry entry) { log.addLogEntry(std::move(entry)); },
            .customCommands = [] { return QList<core::CustomCommand> {}; },
            .appClosing = &closing,
            .pollIntervalSeconds = 3600 } };
    core::UserFileReports fileReports { &log };
    core::ProjectStateNotifier state { { &workspace, &projectors, &tasks, &computers, &log, recentFile(),
        &fileReports } };
    ScriptedDialogs dialogs;

    // dialogs is declared after state, so it can only be handed over here, once both exist.
    Project() { state.setFileDialogs(&dialogs); }

    // The recent list lies in the per-user folder, while path() gives places in the root folder,
    // where the tests put their project files.
    QString recentFile() const { return QDir(temp.folders().user).filePath(u"recent.json"_s); }
    QString path(const QString &name) const { return QDir(temp.root()).filePath(name); }

    // Puts something into each store, so that a test can see whether a section was replaced, kept
    // or emptied. The second projector stands at 180, which lets a test check that a position was
    // restored.
    void fill()
    {
        workspace.setProjectors({ projector(u"a"_s), projector(u"b"_s, 180) });
        core::ProjectorGroup group { u"g1"_s, u"Stage left"_s, 0xff4caf50, u"/group/stage-left"_s };
        workspace.setGroups({ group });
        tasks.setTasks({ task(u"t1"_s) });
        computers.replaceAll({ computer(u"c1"_s) }, { core::ComputerGroup { u"cg"_s, u"Racks"_s } });
    }

    // A failed QVERIFY here returns from this helper, not from the calling test, though the
    // failure is still recorded. The file is closed when the helper ends, so the text is on disk
    // before a project is opened from it.
    void write(const QString &name, const QByteArray &text) const
    {
        QFile file(path(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // Looks at the first log entry alone, so a failure further down the list is not found. Without
    // a text to look for, only the message key counts.
    bool lastLogIsOpenFailure(const QString &containing = {}) const
    {
        if (log.state().isEmpty())
            return false;
        const core::LogMessage &message = log.state().first().message;
        return message.key == u"logProjectOpenFailed"_s && message.params.value(u"error"_s).text().contains(containing);
    }
};

// Writes one file of a kind, `size` roughly giving how large; true when the writer said it saved.
using FileWrite = std::function<bool(Project &, int size)>;
using FileOf = std::function<QString(const Project &)>;

// A complete file with its usual sections. The last byte is the closing brace, which
// computerSectionsReplaceOnlyWhatTheyHold uses to insert more sections.
QByteArray nodesJson(int count)
{
    QByteArray nodes;
    for (int i = 0; i < count; ++i) {
        if (i)
            nodes += ',';
        nodes += R"({"id":"n)" + QByteArray::number(i)
            + R"(","name":"P","ipAddress":"127.0.0.1","port":1024,"login":"","password":"","x":0.0,"y":0.0})";
    }
    return R"({"version":3,"groups":[],"nodes":[)" + nodes + R"(],"scheduledTasks":[]})";
}

} // namespace

// Each test builds its own folders and stores, so the tests do not depend on each other's results.
class TestProjectState : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void saveThenOpenRestoresEverySection();
    void failedOpenChangesNothing_data();
    void failedOpenChangesNothing();
    void computerSectionsReplaceOnlyWhatTheyHold_data();
    void computerSectionsReplaceOnlyWhatTheyHold();
    void largeFilesOpenWithoutHoldingTheWindow_data();
    void largeFilesOpenWithoutHoldingTheWindow();
    void aLargeVenueKeepsTheMemoryOfItsRecordsOnly();
    void openedGroupsGetAddressesOfTheirOwn_data();
    void openedGroupsGetAddressesOfTheirOwn();
    void missingFileLeavesTheRecentList();
    void dirtyTracking_data();
    void dirtyTracking();
    void failedSaveIsReportedAndKeepsTheProjectDirty();
    void shortWriteKeepsTheOldFile_data();
    void shortWriteKeepsTheOldFile();
    void saveAsProposesAndCompletesTheName_data();
    void saveAsProposesAndCompletesTheName();
    void recentListRules();
    void recentListThatCannotBeWrittenIsSaid();
    void loneSurrogateInAComputerSurvivesSaveAndOpen();
    void newProjectKeepsComputersAndForgetsHistory();
};

void TestProjectState::saveThenOpenRestoresEverySection()
{
    Project p;
    p.fill();
    const QString file = p.path(u"show.brixo"_s);
    // A first save also names the project: the path is taken over, the dirty flag cleared and the
    // file put on the recent list.
    QVERIFY(p.state.saveProjectTo(file));
    QCOMPARE(p.state.state().filePath, std::optional<QString>(file));
    QVERIFY(!p.state.state().isDirty);
    QCOMPARE(p.state.state().recentProjects, QStringList { file });

    const auto projectors = p.workspace.state();
    const auto groups = p.workspace.groups();
    p.state.newProject();
    // newProject leaves the computers alone, so they are emptied by hand. Otherwise the checks
    // after opening could pass on what was there before.
    p.computers.replaceAll({}, {});
    QVERIFY(p.workspace.state().isEmpty());

    QVERIFY(QCoro::waitFor(p.state.openProject(file)));
    QCOMPARE(p.workspace.state().size(), 2);
    QCOMPARE(p.workspace.state().at(1).x, 180.0);
    QCOMPARE(p.workspace.groups(), groups);
    QCOMPARE(p.tasks.state(), QList<core::ScheduledTask> { task(u"t1"_s) });
    QCOMPARE(p.computers.state(), QList<core::ComputerNode> { computer(u"c1"_s) });
    // fill() gives the computer group no colour, so the default has to come back from the file.
    QCOMPARE(p.computers.groups().first().color, core::ComputerGroup::defaultColor);
    QVERIFY(!p.state.state().isDirty);
    // An undo would lead back to the project that was open before, so opening leaves no history.
    QVERIFY(!p.workspace.canUndo());
    Q_UNUSED(projectors);
}

void TestProjectState::failedOpenChangesNothing_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("errorContains");
    // One more projector than the limit of 500.
    QTest::newRow("501 projectors") << nodesJson(501) << u"too many nodes (501)"_s;
    QTest::newRow("not json") << QByteArray("{\"version\":3,") << QString();
    QTest::newRow("top level array") << QByteArray("[]") << QString();
    QTest::newRow("task without id") << QByteArray(
        R"({"version":3,"groups":[],"nodes":[],"scheduledTasks":[{"name":"x"}]})")
                                     << QString();
    // The other sections are valid. Had they been applied as they were read, the projectors would
    // already be gone when the error came up.
    QTest::newRow("computers not a list")
        << QByteArray(R"({"version":3,"groups":[],"nodes":[],"scheduledTasks":[],"computers":{}})") << QString();
    QTest::newRow("computer without mac") << QByteArray(
        R"({"version":3,"groups":[],"nodes":[],"scheduledTasks":[],"computers":[{"id":"c","name":"n","ipAddress":"1.2.3.4"}]})")
                                          << u"macAddress"_s;
    QTest::newRow("group colour not a number") << QByteArray(
        R"({"version":3,"groups":[],"nodes":[],"scheduledTasks":[],"computerGroups":[{"id":"c","name":"n","color":"red"}]})")
                                               << u"color"_s;
    // Nothing to read, nor anything to wait for: refused as it is opened.
    QTest::newRow("named pipe") << QByteArray() << u"a named pipe, not a regular file"_s;
}

void TestProjectState::failedOpenChangesNothing()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, errorContains);
    Project p;
    p.fill();
    const QString current = p.path(u"current.brixo"_s);
    QVERIFY(p.state.saveProjectTo(current));
    // The third projector is not saved, so the test starts from a project with a path and unsaved
    // work, and the failed open has to keep both.
    p.workspace.setProjectors(p.workspace.state() + QList { projector(u"c"_s, 320) });
    QCoreApplication::processEvents(); // edits reach the dirty flag when the turn ends
    QVERIFY(p.state.state().isDirty);
    const auto before = p.state.state();
    const auto projectors = p.workspace.state();

    // The pipe has to exist until the end of the test, but only in the row that uses it, hence the
    // optional outside the branch.
    std::optional<testing::NamedPipeInPlace> pipe;
    // This row has no text to write and is told by its expected error. The pipe takes the place of
    // broken.brixo, and the test is skipped where none can be made.
    if (errorContains.contains(u"named pipe"_s)) {
        pipe.emplace(p.path(u"broken.brixo"_s));
        if (!pipe->made())
            QSKIP("named pipes are a POSIX thing");
    } else {
        p.write(u"broken.brixo"_s, text);
    }
    // The spy has to be in place before the open starts, or it would miss the signal.
    QSignalSpy refused(&p.state, &core::ProjectStateNotifier::openFailed);
    QVERIFY(!QCoro::waitFor(p.state.openProject(p.path(u"broken.brixo"_s))));
    // Opening a pipe for reading normally waits until somebody writes. No reader may have been on
    // it, which shows that the open was refused without such a wait.
    QVERIFY(!pipe || !pipe->heldAReader());

    QVERIFY(p.lastLogIsOpenFailure(errorContains));
    // The window hears it too, with the same reason.
    QCOMPARE(refused.size(), 1);
    QCOMPARE(refused.first().first().toString(), p.log.state().first().message.params.value(u"error"_s).text());
    // The whole state is compared: path, dirty flag and recent list stay as they were.
    QCOMPARE(p.state.state(), before);
    QCOMPARE(p.workspace.state(), projectors);
    QCOMPARE(p.tasks.state().size(), 1);
    QCOMPARE(p.computers.state().size(), 1);
}

// A section that is missing or null leaves the list in the application alone. One that is present
// replaces it, even when it is empty, and computers and their groups are decided separately.
void TestProjectState::computerSectionsReplaceOnlyWhatTheyHold_data()
{
    QTest::addColumn<QByteArray>("sections");
    QTest::addColumn<QStringList>("computerIds");
    QTest::addColumn<QStringList>("groupIds");
    const QByteArray c9 = R"("computers":[{"id":"c9","name":"n","ipAddress":"127.0.0.9","macAddress":"00:11:22:33:44:99"}])";
    const QByteArray g9 = R"("computerGroups":[{"id":"g9","name":"Booth"}])";
    QTest::newRow("neither") << QByteArray() << QStringList { u"c1"_s } << QStringList { u"cg"_s };
    QTest::newRow("both null") << QByteArray(R"(,"computers":null,"computerGroups":null)") << QStringList { u"c1"_s }
                               << QStringList { u"cg"_s };
    // The leading comma is needed because the text is inserted behind the last section of a
    // finished object.
    QTest::newRow("computers only") << ',' + c9 << QStringList { u"c9"_s } << QStringList { u"cg"_s };
    QTest::newRow("groups only") << ',' + g9 << QStringList { u"c1"_s } << QStringList { u"g9"_s };
    QTest::newRow("both") << ',' + c9 + ',' + g9 << QStringList { u"c9"_s } << QStringList { u"g9"_s };
    QTest::newRow("both empty") << QByteArray(R"(,"computers":[],"computerGroups":[])") << QStringList()
                                << QStringList();
}

void TestProjectState::computerSectionsReplaceOnlyWhatTheyHold()
{
    QFETCH(QByteArray, sections);
    QFETCH(QStringList, computerIds);
    QFETCH(QStringList, groupIds);
    Project p;
    p.fill();
    QByteArray text = nodesJson(2);
    // Inserts before the closing brace: {..."scheduledTasks":[]} becomes
    // {..."scheduledTasks":[],"computers":[...]}. With no sections the text stays as it was.
    text.insert(text.size() - 1, sections);
    p.write(u"plain.brixo"_s, text);
    QVERIFY(QCoro::waitFor(p.state.openProject(p.path(u"plain.brixo"_s))));
    QCOMPARE(p.workspace.state().size(), 2);
    QStringList computers;
    for (const auto &computer : p.computers.state())
        computers << computer.id;
    QStringList groups;
    for (const auto &group : p.computers.groups())
        groups << group.id;
    QCOMPARE(computers, computerIds);
    QCOMPARE(groups, groupIds);
    // Computers kept from before the open do not count as a change to the opened project.
    QVERIFY(!p.state.state().isDirty);
}

void TestProjectState::largeFilesOpenWithoutHoldingTheWindow_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("quarter"); // the same shape a quarter the size; empty: not timed
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QString>("lastGroupAddress"); // or the error, when it does not open

    // Many keys in one object. Comparing each new key with all earlier ones would take about 1.25
    // billion comparisons for 50,000 keys, against some 78 million for a quarter of them.
    const auto keys = [](int count) {
        QByteArray text = R"({"version":3,"nodes":[],"extra":{)";
        for (int i = 0; i < count; ++i)
            text += (i ? ",\"k" : "\"k") + QByteArray::number(i) + "\":" + QByteArray::number(i);
        return text + "}}";
    };
    QTest::newRow("an object of 50,000 keys") << keys(50000) << keys(12500) << true << QString();

    // The groups share a name and have no address, so each needs one of its own: the first can
    // take /group/stage, the last of 5,000 gets /group/stage-5000. Trying the numbers from the
    // start for each group would make the work grow with the square of the count.
    const auto groups = [](int count) {
        QByteArray text = R"({"version":3,"nodes":[],"groups":[)";
        for (int i = 0; i < count; ++i)
            text += QByteArray(i ? "," : "") + R"({"id":"g)" + QByteArray::number(i) + R"(","name":"Stage","color":1})";
        return text + "]}";
    };
    QTest::newRow("5,000 groups of one name") << groups(5000) << groups(1250) << true << u"/group/stage-5000"_s;

    // Valid JSON all the same: blanks may follow the object.
    QByteArray huge = nodesJson(1);
    // Pads the text to exactly one byte over the limit, so its size is the only reason to refuse
    // it.
    huge += QByteArray(core::maxProjectFileBytes + 1 - huge.size(), ' ');
    QTest::newRow("more than 64 MB") << huge << QByteArray() << false << u"larger than 64 MB"_s;
}

void TestProjectState::largeFilesOpenWithoutHoldingTheWindow()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, quarter);
    QFETCH(bool, opens);
    QFETCH(QString, lastGroupAddress);
    Project p;
    // Writes a file, opens it and returns what was seen on the way. The write comes before the
    // clock is read, so only the open is timed.
    const auto timedOpen = [&p](const QString &name, const QByteArray &content) {
        p.write(name, content);
        // The processor time of the process, the reading thread's included: what other programs
        // on a busy machine take from it between two turns does not count.
        const std::clock_t cpuBefore = std::clock();
        // Two signals are expected, one when the open starts and one when it ends, so the spy is
        // set up before the call.
        QSignalSpy openingChanged(&p.state, &core::ProjectStateNotifier::openingChanged);
        auto opening = p.state.openProject(p.path(name));
        // Read on another thread: the window's loop goes on meanwhile, and says what it waits for.
        const bool readyAtOnce = opening.isReady();
        // Asked before the event loop turns again, while the file is still being read.
        const bool shownOpening = p.state.isOpening() && p.state.openingPath() == p.path(name);
        const bool opened = QCoro::waitFor(std::move(opening));
        // Widened to 64 bits and multiplied before dividing, so neither overflow nor early
        // rounding spoils the result: 250,000 ticks at a million per second give 250 ms.
        const qint64 elapsed = qint64(std::clock() - cpuBefore) * 1000 / CLOCKS_PER_SEC;
        // Whether it opened or not, the open is over once it has ended.
        const bool notOpeningAfter = !p.state.isOpening() && openingChanged.size() == 2;
        return std::tuple { readyAtOnce, shownOpening && notOpeningAfter, opened, elapsed };
    };
    // The limit further down is eight times this figure plus 250 ms. If the quarter takes 100 ms,
    // up to 1050 ms pass: linear reading needs about 400, quadratic reading about 1600. The fixed
    // part keeps small fluctuations from deciding very short runs.
    qint64 quarterMs = 0;
    if (!quarter.isEmpty()) {
        const auto [readyAtOnce, toldWhileOpening, opened, ms] = timedOpen(u"quarter.brixo"_s, quarter);
        QVERIFY(!readyAtOnce && toldWhileOpening && opened);
        quarterMs = ms;
    }
    const auto [readyAtOnce, toldWhileOpening, opened, ms] = timedOpen(u"large.brixo"_s, text);
    QVERIFY(!readyAtOnce);
    QVERIFY(toldWhileOpening);
    QCOMPARE(opened, opens);
    if (!opens) {
        QVERIFY(p.lastLogIsOpenFailure(lastGroupAddress));
        return;
    }
    // Four times the input takes about four times as long when reading is linear; reading that
    // grows with the square of the input takes sixteen times as long. Compared within the run, in
    // processor time, so that a busy machine does not decide it.
    QVERIFY2(ms < 8 * quarterMs + 250,
        qPrintable(u"%1 ms of processor time against %2 ms for a quarter"_s.arg(ms).arg(quarterMs)));
    // The row with many keys has no groups, and last() must not be called on an empty list.
    if (!lastGroupAddress.isEmpty())
        QCOMPARE(p.workspace.groups().last().oscAddress, lastGroupAddress);
}

// What reading a file leaves free is given back to the system, not kept as holes between the
// records that live on: a venue of many groups then holds little more than its records.
void TestProjectState::aLargeVenueKeepsTheMemoryOfItsRecordsOnly()
{
#if defined(__GLIBC__) && defined(Q_OS_LINUX)
    // The line looks like "VmRSS: 5120 kB": after the six characters of the label, the first word
    // is the number of kilobytes, here 5120 times 1024 bytes. A result of -1 means that the figure
    // could not be read.
    const auto residentBytes = [] {
        QFile status(u"/proc/self/status"_s);
        if (!status.open(QIODevice::ReadOnly))
            return qint64(-1);
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
        }
        return qint64(-1);
    };
    // Adds the bytes handed out from the heap to those in blocks mapped on their own, because
    // large allocations appear only in the second figure.
    const auto inUseBytes = [] {
        const struct mallinfo2 info = mallinfo2();
        return qint64(info.uordblks + info.hblkhd);
    };
    // First waits for releases that are still under way, then has the C library return free pages
    // to the system. Measured earlier, memory that is already given up would count as kept.
    const auto settle = [] {
        core::waitForReleases();
        malloc_trim(0);
    };
    Project p;
    // Each group takes about 200 bytes of text, so 60,000 of them make some 12 MB, well below the
    // size limit. The addresses are given and differ from each other, so none has to be made up.
    QByteArray text = R"({"version":3,"nodes":[],"groups":[)";
    const QByteArray name(120, 'n');
    for (int i = 0; i < 60000; ++i) {
        text += QByteArray(i ? "," : "") + R"({"id":"g)" + QByteArray::number(i) + R"(","name":")" + name
            + QByteArray::number(i) + R"(","color":4278190080,"oscAddress":"/group/g)" + QByteArray::number(i)
            + R"("})";
    }
    text += "]}";
    p.write(u"venue.brixo"_s, text);
    // Frees the text before the first measurement. Freed later, its 12 MB would be subtracted from
    // what the open kept.
    text = {};
    settle();
    const qint64 residentBefore = residentBytes();
    const qint64 inUseBefore = inUseBytes();
    QVERIFY(QCoro::waitFor(p.state.openProject(p.path(u"venue.brixo"_s))));
    // The limit of 500 applies to projectors, not to groups.
    QCOMPARE(p.workspace.groups().size(), 60000);
    settle();
    const qint64 kept = residentBytes() - residentBefore;
    const qint64 records = inUseBytes() - inUseBefore;
    // Rejects unusable figures, such as the -1 of a failed reading, before they are compared.
    QVERIFY(residentBefore > 0 && records > 0);
    // Allows half as much again as the records themselves plus 4 MB: for 20 MB of records, growth
    // has to stay below 34 MB.
    QVERIFY2(kept < records * 3 / 2 + 4 * 1024 * 1024,
        qPrintable(u"%1 MB resident for %2 MB of records"_s.arg(kept >> 20).arg(records >> 20)));
#else
    QSKIP("reads the allocator's figures of the GNU C library");
#endif
}

void TestProjectState::openedGroupsGetAddressesOfTheirOwn_data()
{
    QTest::addColumn<QByteArray>("groups");
    QTest::addColumn<QStringList>("addresses");
    QTest::newRow("no address") << QByteArray(R"([{"id":"g1","name":"Stage","color":1}])")
                                << QStringList { u"/group/stage"_s };
    QTest::newRow("null address") << QByteArray(R"([{"id":"g1","name":"Left Wing","color":1,"oscAddress":null}])")
                                  << QStringList { u"/group/left-wing"_s };
    // The address starts with /groups/ instead of /group/. It is replaced by one made from the
    // name, and the file still opens.
    QTest::newRow("invalid address") << QByteArray(
        R"([{"id":"g1","name":"Stage","color":1,"oscAddress":"/groups/stage"}])")
                                     << QStringList { u"/group/stage"_s };
    // Addresses that differ only in case count as the same. The first group keeps /group/x, and
    // the second gets /group/b from its name B.
    QTest::newRow("same address in another case")
        << QByteArray(R"([{"id":"g1","name":"A","color":1,"oscAddress":"/group/x"},)"
                      R"({"id":"g2","name":"B","color":1,"oscAddress":"/GROUP/X"}])")
        << QStringList { u"/group/x"_s, u"/group/b"_s };
}

void TestProjectState::openedGroupsGetAddressesOfTheirOwn()
{
    QFETCH(QByteArray, groups);
    QFETCH(QStringList, addresses);
    Project p;
    p.write(u"groups.brixo"_s, R"({"version":3,"groups":)" + groups + R"(,"nodes":[]})");
    QVERIFY(QCoro::waitFor(p.state.openProject(p.path(u"groups.brixo"_s))));
    QStringList opened;
    for (const core::ProjectorGroup &group : p.workspace.groups())
        opened << group.oscAddress;
    QCOMPARE(opened, addresses);
    // Addresses filled in or replaced while opening do not count as an edit.
    QVERIFY(!p.state.state().isDirty);
}

void TestProjectState::missingFileLeavesTheRecentList()
{
    Project p;
    p.fill();
    const QString kept = p.path(u"kept.brixo"_s);
    const QString gone = p.path(u"gone.brixo"_s);
    // Both files enter the recent list, and the one deleted below has to be the only one to leave
    // it.
    QVERIFY(p.state.saveProjectTo(gone));
    QVERIFY(p.state.saveProjectTo(kept));
    QVERIFY(QFile::remove(gone));
    const auto projectors = p.workspace.state();

    // A file that is gone is treated differently from a broken one: it leaves the recent list, and
    // nothing is written to the log.
    QVERIFY(!QCoro::waitFor(p.state.openProject(gone)));
    QCOMPARE(p.state.state().recentProjects, QStringList { kept });
    // The list's file is not necessarily written when openProject ends, so the test waits up to
    // five seconds before reading it.
    QVERIFY(core::waitForUserFileWrites(std::chrono::seconds(5)));
    QCOMPARE(core::loadRecentProjects(p.recentFile()), QStringList { kept });
    QCOMPARE(p.workspace.state(), projectors);
    QVERIFY(p.log.state().isEmpty());
}

void TestProjectState::dirtyTracking_data()
{
    QTest::addColumn<std::function<void(Project &)>>("change");
    QTest::addColumn<bool>("dirty");
    using Change = std::function<void(Project &)>;
    // Each lambda is wrapped in Change because the value given to a row has to have exactly the
    // type of its column.
    QTest::newRow("move a projector") << Change([](Project &p) {
        auto nodes = p.workspace.state();
        nodes[0] = nodes[0].withX(60);
        p.workspace.setProjectors(nodes);
    }) << true;
    // Selection is run-time state, as are power status, errors and a computer's connection status
    // below. Changing them does not make the project dirty.
    QTest::newRow("select a projector") << Change([](Project &p) { p.workspace.selectAll(); }) << false;
    QTest::newRow("remove a projector") << Change([](Project &p) {
        p.workspace.removeProjector(p.workspace.state().constFirst().id);
    }) << true;
    QTest::newRow("status change") << Change([](Project &p) {
        auto nodes = p.workspace.state();
        nodes[0] = nodes[0].withPowerStatus(core::PowerStatus::on).withErrors(u"NO ERRORS"_s);
        p.workspace.setProjectors(nodes);
    }) << false;
    QTest::newRow("rename a group") << Change([](Project &p) {
        p.workspace.updateGroup(p.workspace.groups().first().withName(u"Stage right"_s));
    }) << true;
    // Storing an equal group again is no edit: the content decides, not the call.
    QTest::newRow("a group edit that changes nothing") << Change([](Project &p) {
        p.workspace.updateGroup(p.workspace.groups().first());
    }) << false;
    // The time of the last run is stored in the file, yet a task that merely ran does not ask for
    // a save. Switching it off does.
    QTest::newRow("task ran") << Change([](Project &p) {
        p.tasks.setTasks({ task(u"t1"_s).withLastRunAt(p.clock.now()) });
    }) << false;
    QTest::newRow("task switched off") << Change([](Project &p) {
        p.tasks.setTasks({ task(u"t1"_s).withEnabled(false) });
    }) << true;
    QTest::newRow("computer added") << Change([](Project &p) {
        p.computers.setComputers(p.computers.state() + QList { computer(u"c2"_s) });
    }) << true;
    QTest::newRow("computer probed") << Change([](Project &p) {
        p.computers.setComputers({ computer(u"c1"_s).withConnectionStatus(core::ComputerConnectionStatus::online) });
    }) << false;
}

void TestProjectState::dirtyTracking()
{
    QFETCH(std::function<void(Project &)>, change);
    QFETCH(bool, dirty);
    Project p;
    p.fill();
    // fill() itself makes the project dirty, so it is saved first and each change starts from a
    // clean state.
    QVERIFY(p.state.saveProjectTo(p.path(u"show.brixo"_s)));
    QVERIFY(!p.state.state().isDirty);
    change(p);
    QCoreApplication::processEvents(); // edits reach the dirty flag when the turn ends
    QCOMPARE(p.state.state().isDirty, dirty);
}

void TestProjectState::failedSaveIsReportedAndKeepsTheProjectDirty()
{
    Project p;
    p.fill();
    QVERIFY(p.state.state().isDirty);
    p.write(u"a-file"_s, "x");
    // The folder cannot be made: a file stands where it would be.
    QVERIFY(!p.state.saveProjectTo(p.path(u"a-file/show.brixo"_s)));
    // The error has to name the file that is in the way, written with the separators of the
    // system.
    QVERIFY(p.state.lastSaveError().contains(QDir::toNativeSeparators(p.path(u"a-file"_s))));
    QCOMPARE(p.log.state().size(), 1);
    QCOMPARE(p.log.state().first().message.key, u"logFileNotSaved"_s);
    QVERIFY(p.state.state().isDirty);
    // The failed path is neither taken over as the project's own nor put on the recent list.
    QVERIFY(!p.state.state().filePath);
    QVERIFY(p.state.state().recentProjects.isEmpty());
}

void TestProjectState::shortWriteKeepsTheOldFile_data()
{
    QTest::addColumn<FileWrite>("write");
    QTest::addColumn<FileOf>("file");
    QTest::addColumn<bool>("reportsFailure");

    // size is the number of projectors: the test writes 2 for the small file and 200 for the one
    // that has to fail.
    QTest::newRow("project") << FileWrite([](Project &p, int size) {
        QList<core::ProjectorNode> nodes;
        for (int i = 0; i < size; ++i)
            nodes.append(projector(u"n%1"_s.arg(i), 20.0 * i));
        p.workspace.setProjectors(nodes);
        return p.state.saveProjectTo(p.path(u"show.brixo"_s));
    }) << FileOf([](const Project &p) { return p.path(u"show.brixo"_s); })
                             << true;
    // The secure store tells nobody; its file must still survive.
    QTest::newRow("secure store") << FileWrite([](Project &p, int size) {
        const core::SecureStore store(p.temp.folders(), nullptr, QByteArray(core::SecureStore::keyLength, 'k'));
        // The note has 100 characters for each unit of size: 200 in the small file and 20,000 in
        // the large one, more than the 8192 bytes allowed.
        store.secureWrite(u"app_lock"_s, { { u"notes"_s, QString(size * 100, u'x') } });
        return true;
    }) << FileOf([](const Project &p) {
        // This store only gives the path and does no reading or writing, so it gets no key.
        return core::SecureStore(p.temp.folders(), nullptr, {}).secureStoreFilePath(u"app_lock"_s);
    }) << false;
}

void TestProjectState::shortWriteKeepsTheOldFile()
{
#ifdef Q_OS_UNIX
    QFETCH(FileWrite, write);
    QFETCH(FileOf, file);
    QFETCH(bool, reportsFailure);
    Project p;
    // The first write puts a complete small file in place, which the failing second write must not
    // damage.
    QVERIFY(write(p, 2));
    QFile old(file(p));
    QVERIFY(old.open(QIODevice::ReadOnly));
    const QByteArray before = old.readAll();
    old.close();
    // The old file has to be well under the limit of 8192 bytes, so that only the second write
    // runs into it.
    QVERIFY(before.size() < 4096);

    bool saved = false;
    {
        // The limit holds inside this block alone, so the checks after it run without it.
        const testing::FileSizeLimit limit(8192);
        saved = write(p, 200);
    }
    if (reportsFailure) {
        QVERIFY(!saved);
        QVERIFY(p.state.state().isDirty);
        // The message bar says why.
        QVERIFY(!p.state.lastSaveError().isEmpty());
    }
    // The file is opened anew by its path, so a replaced file would be seen here too.
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), before);
    // Hidden files are counted as well, so a half-written temporary file left beside the old one
    // would be noticed.
    QCOMPARE(QDir(QFileInfo(file(p)).absolutePath()).entryList(QDir::Files | QDir::Hidden).size(), 1);
#else
    QSKIP("no file size limit on this system");
#endif
}

void TestProjectState::saveAsProposesAndCompletesTheName_data()
{
    QTest::addColumn<QString>("openedAs");
    QTest::addColumn<std::optional<QString>>("chosen");
    QTest::addColumn<QString>("proposed");
    QTest::addColumn<QString>("savedAs");
    // A project without a file is proposed as project.brixo, and the missing extension is added to
    // the chosen name: show becomes show.brixo.
    QTest::newRow("untitled") << QString() << std::optional<QString>(u"show"_s) << u"project.brixo"_s
                              << u"show.brixo"_s;
    QTest::newRow("titled") << u"main.brixo"_s << std::optional<QString>(u"main.brixo"_s) << u"main.brixo"_s
                            << u"main.brixo"_s;
    // The extension is compared with case: .BRIXO does not count as .brixo, so a second one is
    // added.
    QTest::newRow("upper-case extension")
        << QString() << std::optional<QString>(u"show.BRIXO"_s) << u"project.brixo"_s << u"show.BRIXO.brixo"_s;
    QTest::newRow("apostrophe") << u"O'Brien.brixo"_s << std::optional<QString>(u"O'Brien.brixo"_s)
                                << u"O'Brien.brixo"_s << u"O'Brien.brixo"_s;
    QTest::newRow("cancelled") << QString() << std::optional<QString>() << u"project.brixo"_s << QString();
}

void TestProjectState::saveAsProposesAndCompletesTheName()
{
    QFETCH(QString, openedAs);
    QFETCH(std::optional<QString>, chosen);
    QFETCH(QString, proposed);
    QFETCH(QString, savedAs);
    Project p;
    p.fill();
    if (!openedAs.isEmpty())
        QVERIFY(p.state.saveProjectTo(p.path(openedAs)));
    // An edit after any first save makes the project dirty, so the test can tell a save, which
    // clears the flag, from a cancel, which keeps it.
    p.workspace.setProjectors({ projector(u"z"_s) });
    p.dialogs.answer = chosen ? std::optional<QString>(p.path(*chosen)) : std::nullopt;

    const core::SaveOutcome outcome = QCoro::waitFor(p.state.saveProjectAs());
    const bool saved = outcome == core::SaveOutcome::saved;
    // The expected value follows from saved itself, so this line fails only when the outcome is
    // neither saved nor cancelled.
    QCOMPARE(outcome, saved ? core::SaveOutcome::saved : core::SaveOutcome::cancelled);

    QCOMPARE(p.dialogs.proposed, proposed);
    QCOMPARE(saved, !savedAs.isEmpty());
    if (saved) {
        QCOMPARE(p.state.state().filePath, std::optional<QString>(p.path(savedAs)));
        QVERIFY(QFile::exists(p.path(savedAs)));
        QVERIFY(!p.state.state().isDirty);
    } else {
        QVERIFY(p.state.state().isDirty);
    }
}

void TestProjectState::recentListRules()
{
    QStringList list;
    // Pushes 0 to 10, which is eleven paths for a list that holds ten: 10 ends up at the front and
    // 0 drops out.
    for (int i = 0; i < 11; ++i)
        list = core::pushRecentProject(u"/shows/%1.brixo"_s.arg(i), list);
    QCOMPARE(list.size(), 10);
    QCOMPARE(list.first(), u"/shows/10.brixo"_s);
    QVERIFY(!list.contains(u"/shows/0.brixo"_s));
    // A path that is already listed moves to the front instead of being entered twice.
    list = core::pushRecentProject(u"/shows/5.brixo"_s, list);
    QCOMPARE(list.first(), u"/shows/5.brixo"_s);
    QCOMPARE(list.count(u"/shows/5.brixo"_s), 1);
    QCOMPARE(core::pushRecentProject(u"/Shows/5.brixo"_s, list).size(), 10); // case counts

    testing::TemporaryFolders temp;
    const QString recent = QDir(temp.root()).filePath(u"recent.json"_s);
    QFile existing(QDir(temp.root()).filePath(u"here.brixo"_s));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    // Saving takes both paths, but loading leaves out the one whose file does not exist.
    core::saveRecentProjects(recent, { u"/nowhere/x.brixo"_s, existing.fileName() });
    QCOMPARE(core::loadRecentProjects(recent), QStringList { existing.fileName() });
    // One entry that is no path costs only itself.
    QFile damaged(recent);
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    damaged.write(R"([3, ")" + existing.fileName().toUtf8() + R"("])");
    damaged.close();
    QCOMPARE(core::loadRecentProjects(recent), QStringList { existing.fileName() });
}

void TestProjectState::recentListThatCannotBeWrittenIsSaid()
{
    Project p;
    p.fill();
    // The per-user folder cannot be made: a file stands where it would be.
    QDir(p.temp.folders().user).removeRecursively();
    // The parent folder has to exist for a file to be created at the place of the per-user folder.
    QVERIFY(QDir().mkpath(QFileInfo(p.temp.folders().user).absolutePath()));
    QFile blocker(p.temp.folders().user);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    const QString file = p.path(u"show.brixo"_s);
    QVERIFY(p.state.saveProjectTo(file));
    // The project is saved and the list holds it for this run; recent.json's failure is said.
    QCOMPARE(p.state.state().recentProjects, QStringList { file });
    // The failure is reported after saveProjectTo has returned, so the check is repeated while the
    // event loop turns.
    QTRY_VERIFY(!p.log.state().isEmpty());
    QCOMPARE(p.log.state().first().message.key, u"logFileNotSaved"_s);
    // The log shows the path with the system's separators, so they are turned back before the
    // comparison.
    QCOMPARE(QDir::fromNativeSeparators(p.log.state().first().message.params.value(u"file"_s).text()), p.recentFile());
}

void TestProjectState::loneSurrogateInAComputerSurvivesSaveAndOpen()
{
    Project p;
    // In a raw string the escape is six plain characters, as it would stand in the file. It names
    // the first half of a surrogate pair without its second half, which UTF-8 cannot express, so
    // saving has to write the escape again.
    const QByteArray escaped = R"(Render \udbbb node)";
    p.write(u"in.brixo"_s,
        R"({"version":3,"nodes":[],"computers":[{"id":"c1","name":")" + escaped
            + R"(","ipAddress":"127.0.0.20","macAddress":"00:11:22:33:44:55","notes":"","groupId":null}]})");
    QVERIFY(QCoro::waitFor(p.state.openProject(p.path(u"in.brixo"_s))));
    // The character is built from its number because C++ does not allow a lone surrogate as an
    // escape in a literal.
    const QString name = u"Render "_s + QChar(0xdbbb) + u" node"_s;
    QCOMPARE(p.computers.state().first().name, name);

    QVERIFY(p.state.saveProjectTo(p.path(u"out.brixo"_s)));
    QFile saved(p.path(u"out.brixo"_s));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QVERIFY(saved.readAll().contains(escaped)); // not "Render ? node"
    // Emptied first, so that the name checked below can only come from the second file.
    p.computers.replaceAll({}, {});
    QVERIFY(QCoro::waitFor(p.state.openProject(p.path(u"out.brixo"_s))));
    QCOMPARE(p.computers.state().first().name, name);
}

void TestProjectState::newProjectKeepsComputersAndForgetsHistory()
{
    Project p;
    p.fill();
    // The snapshot is taken before the removal, so there is a step to undo and the check after
    // newProject shows that it was dropped.
    p.workspace.pushUndoSnapshot();
    p.workspace.removeProjector(u"a"_s);
    QVERIFY(p.workspace.canUndo());
    p.state.newProject();
    QVERIFY(p.workspace.state().isEmpty());
    QVERIFY(p.workspace.groups().isEmpty());
    QVERIFY(p.tasks.state().isEmpty());
    // Computers stay when a new project is started, while projectors, groups and tasks go.
    QCOMPARE(p.computers.state().size(), 1);
    QVERIFY(!p.workspace.canUndo());
    QVERIFY(!p.state.state().isDirty);
    QVERIFY(!p.state.state().filePath);
}

// The application object this creates also provides the event loop that QCoro::waitFor and
// processEvents need.
QTEST_GUILESS_MAIN(TestProjectState)
#include "tst_project_state.moc"
