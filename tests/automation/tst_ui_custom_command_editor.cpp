/*
 * Drives the dialog for adding and editing custom commands through its real fields and buttons,
 * and checks the store behind it. The table test covers name clashes, the preview of the OSC
 * address and when saving is allowed. The others follow a save into the store: a new command at
 * the end, an edited one in its place, and one whose file cannot be written. Each test fills the
 * store of its own fixture with the same three commands first.
 */
#include "automation/ui/custom_command_editor_dialog.h"
#include "core/custom_commands_notifier.h"
#include "tests/automation/schedule_ui_fixture.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using automation::CustomCommandEditorDialog;
using core::CustomCommand;

namespace {
// The second name has no character that survives into a slug, so its slug is empty; the row "empty
// slug taken" depends on that. The ids matter too, as the table picks the edited command by them.
const QList<CustomCommand> existing { { u"1"_s, u"Warm-Up"_s, u"LPM:1"_s }, { u"2"_s, u"灯光"_s, u"OSH:0"_s },
    { u"3"_s, u"Lens"_s, u"VXX:LNSI3=+00100"_s } };
}

class TestCustomCommandEditor : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void nameChecks_data()
    {
        QTest::addColumn<QString>("editedId"); // empty: adding
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("clash");
        QTest::addColumn<bool>("canSave");
        QTest::addColumn<QString>("preview");

        const QString none = u"The OSC address will appear here"_s;
        // Names clash by slug, not by spelling: "warm up" and "Warm-Up" both give warm-up. The
        // address is still previewed.
        QTest::newRow("same slug as another")
            << QString() << u"warm up"_s << u"X"_s << true << false << u"/brixo/all/custom/warm-up"_s;
        QTest::newRow("new slug") << QString() << u"Warm up 2"_s << u"X"_s << false << true
                                  << u"/brixo/all/custom/warm-up-2"_s;
        // The command being edited is left out of the comparison, or it would clash with itself.
        QTest::newRow("own name when editing")
            << u"1"_s << u"warm up!"_s << u"X"_s << false << true << u"/brixo/all/custom/warm-up"_s;
        // Two different names clash here because both slugs are empty. A blank name has no slug
        // either, but it counts as missing and not as a clash.
        QTest::newRow("empty slug taken") << QString() << u"舞台"_s << u"X"_s << true << false << none;
        QTest::newRow("empty name") << QString() << u"   "_s << u"X"_s << false << false << none;
        QTest::newRow("empty command") << QString() << u"Fresh"_s << u"  "_s << false << false
                                       << u"/brixo/all/custom/fresh"_s;
        QTest::newRow("spaces around") << QString() << u"  HDMI 2 "_s << u"IIS:HD2"_s << false << true
                                       << u"/brixo/all/custom/hdmi-2"_s;
    }
    void nameChecks()
    {
        QFETCH(QString, editedId);
        QFETCH(QString, name);
        QFETCH(QString, command);
        QFETCH(bool, clash);
        QFETCH(bool, canSave);
        QFETCH(QString, preview);

        testing::ScheduleUiFixture f;
        f.providers.customCommandsProvider().setCommands(existing);
        // Stays empty when no id matches, which opens the dialog for adding.
        std::optional<CustomCommand> edited;
        for (const CustomCommand &c : existing)
            if (c.id == editedId)
                edited = c;
        CustomCommandEditorDialog dialog(f.customCommands(), edited);
        // Set rather than typed: key simulation knows only ASCII.
        dialog.nameField()->setText(name);
        dialog.commandField()->setText(command);

        QCOMPARE(dialog.hasSlugClash(), clash);
        // Tested with isHidden() because the dialog is never shown here, and isVisible() would be
        // false in any case.
        QCOMPARE(dialog.nameError()->isHidden(), !clash);
        QCOMPARE(dialog.nameError()->text(), u"Name already in use"_s);
        QCOMPARE(dialog.canSave(), canSave);
        QCOMPARE(dialog.saveButton()->isEnabled(), canSave);
        QCOMPARE(dialog.oscPreview()->text(), preview);

        // Enter only saves what could be saved.
        QTest::keyClick(dialog.commandField(), Qt::Key_Return);
        // Rejected is also the result of a dialog that has not been closed, so this holds when
        // Enter did nothing.
        QCOMPARE(dialog.result(), int(canSave ? QDialog::Accepted : QDialog::Rejected));
        QCOMPARE(f.providers.customCommandsProvider().state() == existing, !canSave);
    }

    void addStoresTrimmedAtTheEnd()
    {
        testing::ScheduleUiFixture f;
        f.providers.customCommandsProvider().setCommands(existing);
        CustomCommandEditorDialog dialog(f.customCommands(), std::nullopt);
        QCOMPARE(dialog.windowTitle(), u"Add command"_s);
        QCOMPARE(dialog.saveButton()->text(), u"Add"_s);
        // The surrounding spaces are typed on purpose; they may stand in the fields but must not
        // reach the store.
        QTest::keyClicks(dialog.nameField(), u"  HDMI 2 "_s);
        QTest::keyClicks(dialog.commandField(), u" IIS:HD2  "_s);
        dialog.saveButton()->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        const auto &list = f.providers.customCommandsProvider().state();
        QCOMPARE(list.size(), 4);
        QCOMPARE(list.last().name, u"HDMI 2"_s);
        QCOMPARE(list.last().command, u"IIS:HD2"_s);
    }

    void editKeepsIdAndPlace()
    {
        testing::ScheduleUiFixture f;
        f.providers.customCommandsProvider().setCommands(existing);
        CustomCommandEditorDialog dialog(f.customCommands(), existing[0]);
        QCOMPARE(dialog.windowTitle(), u"Edit command"_s);
        QCOMPARE(dialog.saveButton()->text(), u"Save"_s);
        QCOMPARE(dialog.nameField()->text(), u"Warm-Up"_s);
        dialog.nameField()->clear();
        QTest::keyClicks(dialog.nameField(), u"Lamp on"_s);
        dialog.saveButton()->click();
        const auto &list = f.providers.customCommandsProvider().state();
        QCOMPARE(list.size(), 3);
        // The command was not touched, so it has to come from the values the dialog was opened
        // with.
        QCOMPARE(list[0], (CustomCommand { u"1"_s, u"Lamp on"_s, u"LPM:1"_s }));
    }

    void saveTheFileDoesNotTakeStaysOpenAndSaysWhy()
    {
        testing::ScheduleUiFixture f;
        core::CustomCommandsNotifier &store = f.providers.customCommandsProvider();
        QVERIFY(store.setCommands(existing));
        // Every write in the per-user folder fails, as on a full disk.
        const QString user = f.folders.folders().user;
        QVERIFY(QDir(user).removeRecursively());
        // A plain file now sits where the folder was, so nothing can be created below that path
        // until it is removed.
        QFile blocker(user);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        CustomCommandEditorDialog dialog(f.customCommands(), std::nullopt);
        // Needed for the isVisible() checks, which are true only for widgets inside a shown
        // window.
        dialog.show();
        QTest::keyClicks(dialog.nameField(), u"Blank"_s);
        QTest::keyClicks(dialog.commandField(), u"OSH:1"_s);
        dialog.saveButton()->click();
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        // The failed save must leave the list in memory as it was too, not just the file.
        QCOMPARE(store.state(), existing);
        QVERIFY(dialog.saveError()->isVisible());
        QVERIFY2(dialog.saveError()->text().contains(u"custom_commands.json"_s), qPrintable(dialog.saveError()->text()));
        QCOMPARE(dialog.nameField()->text(), u"Blank"_s);

        // With the path free again, the same dialog and the same text can be saved by a second
        // click, giving 3 + 1 commands. The save has to create the folder anew.
        QVERIFY(QFile::remove(user));
        dialog.saveButton()->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(store.state().size(), 4);
    }
};

// Widgets need a full QApplication, which this macro sets up.
QTEST_MAIN(TestCustomCommandEditor)
#include "tst_ui_custom_command_editor.moc"
