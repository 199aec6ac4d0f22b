/*
 * Checks adding, renaming and deleting custom commands against a real store that writes to a
 * temporary folder. The operations take the store and, where an id has to be made, a fake clock,
 * so ids can be predicted to the digit. Results are read from the store's state and, where
 * persistence matters, from the file itself. A name is accepted or refused by its slug, the
 * simplified form in which "Warm up" and "warm-up" are the same.
 */
#include "automation/custom_command_operations.h"
#include "core/custom_commands_notifier.h"
#include "tests/support/fake_clock.h"
#include "tests/support/temporary_folders.h"

#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;
using core::CustomCommand;

namespace {

// The marker text keeps a file that cannot be opened apart from one that is merely empty, so a
// comparison with "[]" fails visibly in both cases.
QByteArray fileText(const platform::Folders &folders)
{
    QFile file(core::customCommandsFilePath(folders));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

class TestCustomCommands : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void slugClashes_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("same slug by spelling") << QStringList { u"warm-up"_s } << u"Warm up"_s << false;
        QTest::newRow("different slug") << QStringList { u"warm-up"_s } << u"Warm up 2"_s << true;
        // Neither name leaves a letter for the slug, so both slugs are empty, and two empty slugs
        // clash like any other pair.
        QTest::newRow("two names without letters") << QStringList { u"开机"_s } << u"关机"_s << false;
        // The accented letter is dropped rather than turned into "e", so "Café" gives "caf" and
        // meets the second name.
        QTest::newRow("accents are not letters of a slug") << QStringList { u"Café"_s } << u"caf"_s << false;
        // An empty slug is no ground for refusal by itself; with nothing to clash with, the name
        // is taken.
        QTest::newRow("empty list") << QStringList {} << u"!!!"_s << true;
    }

    void slugClashes()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        testing::TemporaryFolders folders;
        testing::FakeClock clock;
        core::CustomCommandsNotifier store(folders.folders());
        for (const QString &other : existing)
            QVERIFY(automation::addCustomCommand(store, clock, other, u"PON"_s));
        // A copy from before the attempt, so that a refusal can be shown to leave the whole list
        // as it was and not just its length.
        const auto before = store.state();
        QCOMPARE(automation::addCustomCommand(store, clock, name, u"POF"_s), accepted);
        QCOMPARE(store.state().size(), before.size() + (accepted ? 1 : 0));
        if (!accepted)
            QCOMPARE(store.state(), before);
    }

    void addTrimsAndWritesTheFile()
    {
        testing::TemporaryFolders folders;
        // The id is the clock's time in microseconds written in decimal: 1767225600123 ms becomes
        // "1767225600123000".
        testing::FakeClock clock(QDateTime::fromMSecsSinceEpoch(1767225600123, Qt::UTC));
        core::CustomCommandsNotifier store(folders.folders());
        QVERIFY(automation::addCustomCommand(store, clock, u"  HDMI 2 "_s, u" IIS:HD2  "_s));
        QCOMPARE(store.state(), (QList<CustomCommand> { { u"1767225600123000"_s, u"HDMI 2"_s, u"IIS:HD2"_s } }));
        // Loading from the folder again shows that the file is already written when
        // addCustomCommand returns, with the trimmed texts in it.
        QCOMPARE(core::loadCustomCommands(folders.folders()), store.state());
    }

    void commandsMadeInOneMillisecondGetTheirOwnIds()
    {
        testing::TemporaryFolders folders;
        testing::FakeClock clock;
        core::CustomCommandsNotifier store(folders.folders());
        // The clock is not advanced between the two adds, so both would get the same time as their
        // id; the second takes the next number instead.
        QVERIFY(automation::addCustomCommand(store, clock, u"one"_s, u"PON"_s));
        QVERIFY(automation::addCustomCommand(store, clock, u"two"_s, u"POF"_s));
        QCOMPARE(store.state().at(1).id.toLongLong(), store.state().at(0).id.toLongLong() + 1);

        // Deleting one leaves the other.
        automation::deleteCustomCommand(store, store.state().at(0).id);
        QCOMPARE(store.state().size(), 1);
        QCOMPARE(store.state().first().name, u"two"_s);
    }

    void update()
    {
        testing::TemporaryFolders folders;
        testing::FakeClock clock;
        core::CustomCommandsNotifier store(folders.folders());
        QVERIFY(automation::addCustomCommand(store, clock, u"Warm up"_s, u"PON"_s));
        clock.advance(1);
        QVERIFY(automation::addCustomCommand(store, clock, u"Cool down"_s, u"POF"_s));
        // The ids are copied out before the updates, so the comparisons below can tell that an
        // update keeps them.
        const QString warm = store.state().at(0).id;
        const QString cool = store.state().at(1).id;

        // Its own slug is not a clash; the id and the place stay.
        QVERIFY(automation::updateCustomCommand(store, warm, u" WARM-UP "_s, u" OSH:0 "_s));
        QCOMPARE(store.state().at(0), (CustomCommand { warm, u"WARM-UP"_s, u"OSH:0"_s }));
        // Another command's slug is.
        QVERIFY(!automation::updateCustomCommand(store, cool, u"warm up"_s, u"POF"_s));
        QCOMPARE(store.state().at(1).name, u"Cool down"_s);
        // An unknown id changes nothing and still counts as done.
        const auto before = store.state();
        QVERIFY(automation::updateCustomCommand(store, u"nope"_s, u"Other"_s, u"PON"_s));
        QCOMPARE(store.state(), before);
    }

    void deletingTheLastLeavesAnEmptyFile()
    {
        testing::TemporaryFolders folders;
        testing::FakeClock clock;
        core::CustomCommandsNotifier store(folders.folders());
        QVERIFY(automation::addCustomCommand(store, clock, u"only"_s, u"PON"_s));
        automation::deleteCustomCommand(store, store.state().first().id);
        QCOMPARE(store.state(), QList<CustomCommand>());
        // Deleting the last command writes an empty JSON array and does not remove the file, which
        // would read as "<missing>" here.
        QCOMPARE(fileText(folders.folders()), QByteArray("[]"));
    }
};

QTEST_GUILESS_MAIN(TestCustomCommands)
#include "tst_custom_commands.moc"
