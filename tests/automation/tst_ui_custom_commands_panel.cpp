/*
 * Tests the custom commands panel from both sides: what its rows show and what the store behind it
 * holds. A test fills the store through the fixture or rig, builds the panel on it, then acts
 * through buttons, moveCommand or the list's own model. Store changes are checked straight after
 * the action, while row changes are mostly waited for with QTRY macros, because rows may follow
 * the store later. The remaining tests cover the run button's dependence on the panel's enabled
 * state, the layout of a long name and the opening of the editor.
 */
#include "automation/ui/custom_command_editor_dialog.h"
#include "automation/ui/custom_commands_panel.h"
#include "core/custom_commands_notifier.h"
#include "core/event_log_notifier.h"
#include "tests/automation/automation_rig.h"
#include "tests/automation/schedule_ui_fixture.h"
#include "widgets/compact_icon_button.h"
#include "widgets/confirm_dialog.h"
#include "widgets/elided_label.h"
#include "widgets/elided_text.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using automation::CustomCommandsPanel;
using core::CustomCommand;

namespace {

// Ids, names and command texts all differ, so a comparison of ids alone shows the order. Each
// entry is id, name, command text.
const QList<CustomCommand> three { { u"1"_s, u"One"_s, u"A"_s }, { u"2"_s, u"Two"_s, u"B"_s },
    { u"3"_s, u"Three"_s, u"C"_s } };

// Reads the ids from the row widgets and not from the store, so a test can tell a panel that has
// not followed from a store that has not changed.
QStringList shownIds(const CustomCommandsPanel &panel)
{
    QStringList ids;
    for (const auto *row : panel.rows())
        ids << row->command().id;
    return ids;
}

} // namespace

// Qt Test runs the private slots as tests. A slot with the suffix _data fills a table first, and
// the test of the same name then runs once for each row of it.
class TestCustomCommandsPanel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void runNeedsASelectionTheRestDoesNot()
    {
        testing::ScheduleUiFixture f;
        f.providers.customCommandsProvider().setCommands(three);
        CustomCommandsPanel panel(f.customCommands(), f.providers.projectorService());
        panel.show();
        QCOMPARE(shownIds(panel), (QStringList { u"1"_s, u"2"_s, u"3"_s }));
        // Before setCommandsEnabled is called, run is off in each row, but edit and delete already
        // work: they change the stored list and need no projector.
        for (const auto *row : panel.rows()) {
            QVERIFY(!row->runButton()->isEnabled());
            QVERIFY(row->editButton()->button()->isEnabled());
            QVERIFY(row->deleteButton()->button()->isEnabled());
        }
        panel.setCommandsEnabled(true);
        for (const auto *row : panel.rows())
            QVERIFY(row->runButton()->isEnabled());
    }

    void runSendsToTheSelectedProjectors()
    {
        testing::AutomationRig rig;
        l10n::LocalizationScope english(l10n::AppLocale { u"en"_s, {}, {} });
        // Only p2 is selected. It is the second projector of the rig, so the command has to arrive
        // at fleet index 1 and stay away from index 0.
        rig.workspace().selectOnTap(u"p2"_s, false);
        rig.core->customCommandsProvider().setCommands({ { u"1"_s, u"Lamp"_s, u"LPM:1"_s } });
        CustomCommandsPanel panel(automation::customCommandScreens(*rig.core), rig.core->projectorService());
        // Rows start with run switched off, and click() on a disabled button does nothing, so
        // without this call no command would go out.
        panel.setCommandsEnabled(true);
        panel.rows()[0]->runButton()->click();
        // Waiting for the arrival at the selected projector comes first. The check on the other
        // one would pass trivially if it ran before anything was sent.
        QTRY_VERIFY(rig.fleet.at(1).commands().contains(u"LPM:1"_s));
        QVERIFY(!rig.fleet.at(0).commands().contains(u"LPM:1"_s));
    }

    void reorderGivesTheStoreTheRightPlace_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QStringList>("expected");
        // "to" is the index the command has after the move, counted with the moved one already
        // taken out: from 0 to 2 turns 1, 2, 3 into 2, 3, 1.
        QTest::newRow("first to the bottom") << 0 << 2 << QStringList { u"2"_s, u"3"_s, u"1"_s };
        QTest::newRow("first below the second") << 0 << 1 << QStringList { u"2"_s, u"1"_s, u"3"_s };
        QTest::newRow("last to the top") << 2 << 0 << QStringList { u"3"_s, u"1"_s, u"2"_s };
        QTest::newRow("in place") << 1 << 1 << QStringList { u"1"_s, u"2"_s, u"3"_s };
    }
    void reorderGivesTheStoreTheRightPlace()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QStringList, expected);
        testing::ScheduleUiFixture f;
        auto &store = f.providers.customCommandsProvider();
        store.setCommands(three);
        CustomCommandsPanel panel(f.customCommands(), f.providers.projectorService());
        panel.moveCommand(from, to);
        QStringList ids;
        for (const auto &c : store.state())
            ids << c.id;
        // The store must have the new order as soon as moveCommand returns; the rows get time to
        // catch up.
        QCOMPARE(ids, expected);
        QTRY_COMPARE(shownIds(panel), expected);
    }

    void dragTheFileDoesNotTakeGoesBack()
    {
        testing::ScheduleUiFixture f;
        auto &store = f.providers.customCommandsProvider();
        // This save has to succeed while the folder still exists, since it sets the state that the
        // refused move must return to.
        QVERIFY(store.setCommands(three));
        CustomCommandsPanel panel(f.customCommands(), f.providers.projectorService());
        panel.show();
        // Every write in the per-user folder fails, as on a full disk.
        const QString user = f.folders.folders().user;
        QVERIFY(QDir(user).removeRecursively());
        // A plain file now takes the folder's path, so the folder cannot simply be created again
        // by the next save.
        QFile blocker(user);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        // The list moves the row as the drop lands; the store refuses, and the rows go back.
        auto *list = panel.findChild<QListWidget *>();
        // Qt's moveRow names the row to insert before, counted prior to the move. Destination 3 in
        // a list of three therefore means the end, where moveCommand would take 2.
        QVERIFY(list->model()->moveRow(QModelIndex(), 0, QModelIndex(), 3));
        QCOMPARE(store.state(), three);
        QTRY_COMPARE(shownIds(panel), (QStringList { u"1"_s, u"2"_s, u"3"_s }));
        // The refusal is also reported: the entry at the front of the event log carries the key
        // for a file that was not saved.
        QCOMPARE(f.providers.eventLogProvider().state().first().message.key, u"logFileNotSaved"_s);
    }

    void deleteAsksFirst()
    {
        testing::ScheduleUiFixture f;
        auto &store = f.providers.customCommandsProvider();
        store.setCommands({ three[0] });
        CustomCommandsPanel panel(f.customCommands(), f.providers.projectorService());
        panel.show();
        QVERIFY(panel.emptyText()->isHidden());

        panel.rows()[0]->deleteButton()->button()->click();
        widgets::ConfirmDialog *question = nullptr;
        // The assignment inside the macro is repeated on each try, so question ends up pointing to
        // the dialog found by the try that passed. The extra parentheses mark the assignment as
        // intended.
        QTRY_VERIFY((question = testing::openQuestion(panel)));
        QCOMPARE(question->windowTitle(), u"Delete Command"_s);
        question->cancelButton()->click();
        QCOMPARE(store.state().size(), 1);

        // Cancelling kept the command, so the same row can ask a second time; now the confirm
        // button must empty the store.
        panel.rows()[0]->deleteButton()->button()->click();
        QTRY_VERIFY((question = testing::openQuestion(panel)));
        question->confirmButton()->click();
        QVERIFY(store.state().isEmpty());
        QTRY_VERIFY(!panel.emptyText()->isHidden());
        QCOMPARE(panel.emptyText()->text(), u"No custom commands yet"_s);
    }

    // A long name gives way to the buttons beside it: it ends in "…" and shows whole as a
    // tooltip, in every language's width of "Run".
    void longNameGivesWayToTheButtons_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << u"en"_s;
        QTest::newRow("German") << u"de"_s;
        QTest::newRow("Arabic") << u"ar"_s;
    }

    void longNameGivesWayToTheButtons()
    {
        QFETCH(QString, language);
        testing::ScheduleUiFixture f;
        f.localization.setLocale(l10n::AppLocale { language, {}, {} });
        const QString name = u"Lamp warm-up for the whole east balcony, then shutter"_s;
        f.providers.customCommandsProvider().setCommands({ { u"1"_s, name, u"OSH:0"_s } });
        CustomCommandsPanel panel(f.customCommands(), f.providers.projectorService());
        // At 300 pixels the name cannot fit beside the buttons, which forces the cut that the
        // checks below look for.
        panel.resize(300, 400);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        auto *row = panel.rows().at(0);
        // The label that stands for the name: its whole text is its tooltip.
        QLabel *label = nullptr;
        // The label is found by its tooltip, not by its class, and polled because the tooltip may
        // only be set once the row has its final width.
        QTRY_VERIFY((label = [row, &name]() -> QLabel * {
            for (QLabel *candidate : row->findChildren<QLabel *>())
                if (candidate->toolTip() == name)
                    return candidate;
            return nullptr;
        }()));
        // What it shows fits it and says that it was cut.
        const auto *elided = qobject_cast<widgets::ElidedLabel *>(label);
        // An ElidedLabel's text() is not taken as what is painted, so the visible line is worked
        // out from the font and the width. For another label, text() itself is what shows.
        const QString shown = elided
            ? widgets::elidedLine(label->fontMetrics(), label->text(), label->contentsRect().width())
            : label->text();
        QVERIFY2(shown.endsWith(u'…'), qPrintable(shown));
        QVERIFY2(label->fontMetrics().horizontalAdvance(shown) <= label->contentsRect().width(), qPrintable(shown));
        QVERIFY(row->geometry().right() <= row->parentWidget()->width());
        QPushButton *run = row->runButton();
        QVERIFY2(run->width() >= run->sizeHint().width(), qPrintable(run->text()));
        // Both boxes are mapped into the row's coordinates, as widgets with different parents
        // cannot be compared by their own geometry.
        const QRect labelBox(label->mapTo(row, QPoint(0, 0)), label->size());
        const QRect runBox(run->mapTo(row, QPoint(0, 0)), run->size());
        QVERIFY2(!labelBox.intersects(runBox), qPrintable(run->text()));
        QVERIFY(runBox.right() < row->width());
    }

    void addOpensTheEditor()
    {
        testing::ScheduleUiFixture f;
        CustomCommandsPanel panel(f.customCommands(), f.providers.projectorService());
        panel.show();
        panel.addButton()->click();
        // The editor is found as a child of the panel right after the click, so opening it must
        // not block until it is closed.
        auto *editor = panel.findChild<automation::CustomCommandEditorDialog *>();
        QVERIFY(editor);
        QCOMPARE(editor->windowTitle(), u"Add command"_s);
    }
};

QTEST_MAIN(TestCustomCommandsPanel)
#include "tst_ui_custom_commands_panel.moc"
