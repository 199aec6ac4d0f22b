/*
 * Checks the four favourite slots at three levels: what the loader makes of a JSON file, what the
 * saver writes, and how the panel's notifier fills and clears slots on top of both. The tests
 * share one path inside a temporary directory that init() replaces before each test function and
 * data row. A save may finish after the call that asked for it, so written text is read back
 * through fileText(), which waits for pending writes first. Slots are compared as lists of texts,
 * which lets one QCOMPARE show the content and the position of all four.
 */
#include "core/event_log_notifier.h"
#include "core/user_file.h"
#include "panels/projector_control_panel_state.h"
#include "panels/test_pattern_favorites.h"
#include "platform/folders.h"
#include "tests/support/fake_clock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace panels;

namespace {

using Slots = QList<QString>; // an empty text stands for an empty slot

// Flattens the optionals so that QCOMPARE can print them. A slot holding an empty text would look
// the same as an empty slot here.
Slots toList(const TestPatternFavorites &favorites)
{
    Slots list;
    for (const auto &slot : favorites)
        list << slot.value_or(QString());
    return list;
}

// Stands in for the notifier's sender. It finishes at once without doing anything, because these
// tests look only at favourites and files.
QCoro::Task<void> noSend(QString)
{
    co_return;
}

} // namespace

class TestTestPatternFavorites : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void load_data();
    void load();
    void missingFileGivesEmptySlots();
    void saveWritesFourSlotsInPlace();
    void saveToUnwritablePlaceKeepsMemoryAndIsSaid();
    void damagedFileIsKeptAsideBeforeItIsWritten();
    void storeAndClear();
    void storeRefusesFilledSlotAndHeldPattern();
    void duplicateCodesBlockStoringThem();

private:
    // The kestrava folder does not exist in a fresh directory. write() makes it, and the
    // unwritable test puts a plain file in its place.
    QString path() const { return m_dir->filePath(u"kestrava/test_pattern_favorites.json"_s); }
    void write(const QByteArray &content) const;
    QByteArray fileText() const;

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestTestPatternFavorites::init()
{
    // Assigning the new directory destroys the previous one with its files, so one data row can't
    // read what another left behind.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestTestPatternFavorites::write(const QByteArray &content) const
{
    // QFile creates a file but no folders, so the parent has to exist before the open.
    QDir().mkpath(QFileInfo(path()).path());
    QFile file(path());
    // A failed QVERIFY leaves only this helper; the calling test marks the failure but runs on.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QByteArray TestTestPatternFavorites::fileText() const
{
    // On a timeout the returned text matches no expected content, so the caller's comparison fails
    // and prints the reason.
    if (!core::waitForUserFileWrites(std::chrono::seconds(5)))
        return "still being written";
    QFile file(path());
    // A file that can't be opened gives the same empty bytes as an empty one.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void TestTestPatternFavorites::load_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<Slots>("expected");
    const Slots empty { {}, {}, {}, {} };
    QTest::newRow("four slots with gaps")
        << QByteArray(R"(["OTS:01",null,"OTS:78",null])") << Slots { u"OTS:01"_s, {}, u"OTS:78"_s, {} };
    // Position counts: the unknown code leaves slot 0 empty and OTS:01 stays in slot 1 instead of
    // moving up. The two missing entries become empty slots.
    QTest::newRow("unknown code keeps its place")
        << QByteArray(R"(["OTS:99","OTS:01"])") << Slots { {}, u"OTS:01"_s, {}, {} };
    QTest::newRow("six codes: first four") << QByteArray(R"(["OTS:01","OTS:02","OTS:22","OTS:23","OTS:24","OTS:28"])")
                                           << Slots { u"OTS:01"_s, u"OTS:02"_s, u"OTS:22"_s, u"OTS:23"_s };
    QTest::newRow("same code twice") << QByteArray(R"(["OTS:05","OTS:05"])")
                                     << Slots { u"OTS:05"_s, u"OTS:05"_s, {}, {} };
    // The number, the boolean and the object each use up a slot, so the one string lands in the
    // fourth.
    QTest::newRow("non-strings") << QByteArray(R"([1,true,{"a":1},"OTS:87"])") << Slots { {}, {}, {}, u"OTS:87"_s };
    QTest::newRow("test pattern off is no favourite") << QByteArray(R"(["OTS:00"])") << empty;
    QTest::newRow("object") << QByteArray(R"({"0":"OTS:01"})") << empty;
    QTest::newRow("number") << QByteArray("5") << empty;
    QTest::newRow("broken json") << QByteArray(R"(["OTS:01",)") << empty;
    // An ordinary literal, because a raw one would keep the backslash. The byte 0xff can't occur
    // in UTF-8, and it spoils the whole file, not just its entry.
    QTest::newRow("not utf-8") << QByteArray("[\"OTS:01\xff\"]") << empty;
    QTest::newRow("empty file") << QByteArray() << empty;
}

void TestTestPatternFavorites::load()
{
    QFETCH(QByteArray, content);
    QFETCH(Slots, expected);
    write(content);
    QCOMPARE(toList(loadTestPatternFavorites(path())), expected);
    // Reading never rewrites the file.
    QCOMPARE(fileText(), content);
}

void TestTestPatternFavorites::missingFileGivesEmptySlots()
{
    QCOMPARE(toList(loadTestPatternFavorites(path())), (Slots { {}, {}, {}, {} }));
    // Loading must not create the file as a side effect.
    QVERIFY(!QFile::exists(path()));
    QCOMPARE(testPatternFavoritesPath(platform::Folders::under(m_dir->path())),
        QDir(platform::Folders::under(m_dir->path()).user).filePath(u"test_pattern_favorites.json"_s));
}

void TestTestPatternFavorites::saveWritesFourSlotsInPlace()
{
    write(R"(["OTS:01","OTS:02","OTS:22","OTS:23","OTS:24","OTS:28"])");
    auto favorites = loadTestPatternFavorites(path());
    // Emptying slot 1 must leave a null in the file. If the entry were dropped, the codes behind
    // it would move up one place at the next load.
    favorites[1].reset();
    // The folder is made when it is missing.
    QVERIFY(QDir(QFileInfo(path()).path()).removeRecursively());
    saveTestPatternFavorites(path(), favorites);
    QCOMPARE(fileText(), QByteArray(R"(["OTS:01",null,"OTS:22","OTS:23"])"));
}

void TestTestPatternFavorites::saveToUnwritablePlaceKeepsMemoryAndIsSaid()
{
    // A file where the folder should be: the write fails.
    QFile blocker(m_dir->filePath(u"kestrava"_s));
    // Opening for writing creates the empty file that blocks the folder's name.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    testing::FakeClock clock;
    // The notifier points to the reports and the reports to the log, so they are declared in this
    // order and destroyed in reverse.
    core::EventLogNotifier log(clock);
    core::UserFileReports reports(&log);
    ProjectorControlPanelNotifier notifier(noSend, path(), &reports);
    // Nothing was chosen before, so the slot takes the pattern selected from the start, OTS:01.
    notifier.storeFavorite(2);
    QCOMPARE(notifier.state().testPatternFavorites[2], u"OTS:01"_s);
    QVERIFY(!QFileInfo(path()).isFile());
    // The write fails some time after the store, so the log entry is polled for.
    QTRY_COMPARE(log.state().size(), 1);
    QCOMPARE(log.state().first().message.key, u"logFileNotSaved"_s);
}

void TestTestPatternFavorites::damagedFileIsKeptAsideBeforeItIsWritten()
{
    // Loading loses two entries, the unknown OTS:99 and the fifth, OTS:02. The next save would
    // wipe them from the file, which is why a copy is expected.
    const QByteArray text = R"(["OTS:99","OTS:01",null,null,"OTS:02"])";
    write(text);
    testing::FakeClock clock;
    core::EventLogNotifier log(clock);
    core::UserFileReports reports(&log);
    ProjectorControlPanelNotifier notifier(noSend, path(), &reports);
    QCOMPARE(toList(notifier.state().testPatternFavorites), (Slots { {}, u"OTS:01"_s, {}, {} }));
    // Compared without waiting: the entry has to be there once the notifier is constructed.
    QCOMPARE(log.state().size(), 1);
    QCOMPARE(log.state().first().message.key, u"logFileKeptAside"_s);
    QFile copy(core::UserFile::asidePath(path(), text));
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), text);
    QCOMPARE(fileText(), text); // untouched until a change writes it
}

void TestTestPatternFavorites::storeAndClear()
{
    write(R"([null,null,"OTS:78",null])");
    ProjectorControlPanelNotifier notifier(noSend, path());
    QCOMPARE(toList(notifier.state().testPatternFavorites), (Slots { {}, {}, u"OTS:78"_s, {} }));

    notifier.choose(&ProjectorControlPanelState::selectedTestPattern, u"OTS:07"_s);
    notifier.storeFavorite(0);
    QCOMPARE(fileText(), QByteArray(R"(["OTS:07",null,"OTS:78",null])"));

    notifier.clearFavorite(2);
    QCOMPARE(toList(notifier.state().testPatternFavorites), (Slots { u"OTS:07"_s, {}, {}, {} }));
    // fileText() also makes sure the write is finished before the next notifier loads the same
    // file.
    QCOMPARE(fileText(), QByteArray(R"(["OTS:07",null,null,null])"));
    // A fresh panel reads what the last one left.
    ProjectorControlPanelNotifier next(noSend, path());
    QCOMPARE(next.state().testPatternFavorites, notifier.state().testPatternFavorites);
}

void TestTestPatternFavorites::storeRefusesFilledSlotAndHeldPattern()
{
    write(R"([null,null,"OTS:78",null])");
    ProjectorControlPanelNotifier notifier(noSend, path());
    const auto before = fileText();

    // The selected pattern is still the initial OTS:01, which is no favourite yet, so only the
    // filled slot can be the ground for refusing.
    notifier.storeFavorite(2); // filled
    notifier.choose(&ProjectorControlPanelState::selectedTestPattern, u"OTS:78"_s);
    QVERIFY(!canStoreFavorite(notifier.state().testPatternFavorites, 0, u"OTS:78"_s));
    notifier.storeFavorite(0); // already a favourite
    QCOMPARE(toList(notifier.state().testPatternFavorites), (Slots { {}, {}, u"OTS:78"_s, {} }));
    QCOMPARE(fileText(), before);

    // Another choice makes the empty slots take it again.
    notifier.choose(&ProjectorControlPanelState::selectedTestPattern, u"OTS:01"_s);
    QVERIFY(canStoreFavorite(notifier.state().testPatternFavorites, 0, u"OTS:01"_s));
    notifier.storeFavorite(3);
    QCOMPARE(toList(notifier.state().testPatternFavorites), (Slots { {}, {}, u"OTS:78"_s, u"OTS:01"_s }));
}

void TestTestPatternFavorites::duplicateCodesBlockStoringThem()
{
    // Loading accepts a code twice. Slot 1 is empty, but OTS:05 is already held, so storing it
    // there changes nothing.
    write(R"(["OTS:05",null,"OTS:05"])");
    ProjectorControlPanelNotifier notifier(noSend, path());
    notifier.choose(&ProjectorControlPanelState::selectedTestPattern, u"OTS:05"_s);
    notifier.storeFavorite(1);
    QCOMPARE(toList(notifier.state().testPatternFavorites), (Slots { u"OTS:05"_s, {}, u"OTS:05"_s, {} }));
}

// No widgets are used, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestTestPatternFavorites)
#include "tst_test_pattern_favorites.moc"
