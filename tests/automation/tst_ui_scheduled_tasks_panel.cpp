/*
 * Runs the scheduled tasks panel against the task store of a fixture. Tests that need tasks put
 * them into the store first, then click a tile's controls and compare both sides: the store, and
 * what the tiles show. The store is read directly after a click, while changes on screen are
 * mostly polled with the QTRY macros because they may arrive on a later turn of the event loop.
 * Tiles are fetched from the panel again for each step, so no test depends on a tile surviving a
 * refresh.
 */
#include "automation/ui/schedule_editor_dialog.h"
#include "automation/ui/scheduled_tasks_panel.h"
#include "core/scheduled_tasks_notifier.h"
#include "tests/automation/schedule_ui_fixture.h"
#include "tests/support/core_printers.h"
#include "tests/support/image_checks.h"
#include "widgets/compact_icon_button.h"
#include "widgets/confirm_dialog.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using automation::ScheduledTasksPanel;
using core::ScheduledTask;

namespace {

// Equal arguments give equal tasks, which lets a test compare the store's whole list with a
// freshly built one.
ScheduledTask task(const QString &id, const QString &name, bool enabled = true)
{
    ScheduledTask t;
    t.id = id;
    t.name = name;
    t.command = u"PON"_s;
    t.commandLabel = u"Power on"_s;
    t.timeOfDay = u"08:00"_s;
    t.enabled = enabled;
    return t;
}

// Reads the names from the labels in tile order, so a comparison covers both the wording and the
// sequence on screen.
QStringList shownNames(const ScheduledTasksPanel &panel)
{
    QStringList names;
    for (const auto *tile : panel.tiles())
        names << tile->nameLabel()->text();
    return names;
}

} // namespace

class TestScheduledTasksPanel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void emptyListStillOffersAdd()
    {
        testing::ScheduleUiFixture f;
        ScheduledTasksPanel panel(f.schedule());
        panel.show();
        QCOMPARE(panel.size(), QSize(540, 560));
        QVERIFY(panel.emptyView()->isVisible());
        QVERIFY(panel.tiles().isEmpty());
        const QStringList texts = [&] {
            QStringList all;
            for (const QLabel *l : panel.emptyView()->findChildren<QLabel *>())
                all << l->text();
            return all;
        }();
        QVERIFY(texts.contains(u"No scheduled tasks"_s));
        QVERIFY(texts.contains(u"Click Add task to create one"_s));

        panel.addButton()->click();
        auto *editor = panel.findChild<automation::ScheduleEditorDialog *>();
        QVERIFY(editor);
        QTRY_VERIFY(editor->isVisible());
        // The action is chosen by the value stored under valueRole, not by its visible label.
        QVERIFY(testing::chooseEntry(editor->actionPicker(), u"POF"_s, automation::ScheduleEditorDialog::valueRole));
        QVERIFY(editor->saveScheduledTask());
        // No name was entered: the expected one is made up of the action, the target and the time.
        QTRY_COMPARE(shownNames(panel), QStringList { u"Standby - All projectors - Daily 08:00"_s });
        QVERIFY(!panel.emptyView()->isVisible());
    }

    void switchTogglesOnlyItsTask()
    {
        testing::ScheduleUiFixture f;
        auto &store = f.providers.scheduledTasksProvider();
        store.setTasks({ task(u"a"_s, u"First"_s), task(u"b"_s, u"Second"_s) });
        ScheduledTasksPanel panel(f.schedule());
        panel.show();
        QCOMPARE(shownNames(panel), (QStringList { u"First"_s, u"Second"_s }));
        // The style is remembered so that dimming can be shown as a difference, without tying the
        // test to a particular colour.
        const QString brightStyle = panel.tiles()[1]->nameLabel()->styleSheet();

        panel.tiles()[1]->enabledSwitch()->click();
        // The first task must keep its state; a switch wired to the wrong row would show here.
        QCOMPARE(store.state()[0].enabled, true);
        QCOMPARE(store.state()[1].enabled, false);
        QTRY_VERIFY(!panel.tiles()[1]->enabledSwitch()->isChecked());
        QVERIFY(panel.tiles()[1]->nameLabel()->styleSheet() != brightStyle); // dimmed

        panel.tiles()[1]->enabledSwitch()->click();
        QCOMPARE(store.state()[1].enabled, true);
        QTRY_VERIFY(panel.tiles()[1]->enabledSwitch()->isChecked());
    }

    void nameStandsBesideItsSwitch_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<QString>("name");
        QTest::newRow("Latin name, left to right") << Qt::LeftToRight << u"Morning power on"_s;
        QTest::newRow("Latin name in an Arabic window") << Qt::RightToLeft << u"Morning power on"_s;
        QTest::newRow("Arabic name in an Arabic window") << Qt::RightToLeft << u"تشغيل الصباح"_s;
    }
    // The name starts beside its switch, at the start of the row in the window's reading order,
    // whichever way the name itself reads.
    void nameStandsBesideItsSwitch()
    {
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(QString, name);
        testing::ScheduleUiFixture f;
        f.providers.scheduledTasksProvider().setTasks({ task(u"a"_s, name) });
        ScheduledTasksPanel panel(f.schedule());
        panel.setLayoutDirection(direction);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QLabel *label = panel.tiles()[0]->nameLabel();
        // The label may be wider than its text, so its geometry says nothing about where the name
        // starts; the painted pixels do.
        const QRect drawn = testing::drawnArea(label->grab().toImage());
        QVERIFY(!drawn.isEmpty());
        // Measured from the side where reading starts. In a right-to-left row, a 200 px label
        // whose last drawn column is 197 has a gap of 200 - 1 - 197 = 2.
        const int gap = direction == Qt::LeftToRight ? drawn.left() : label->width() - 1 - drawn.right();
        QVERIFY2(gap <= 4, qPrintable(u"%1 px from the switch's side"_s.arg(gap)));
    }

    void aRunUpdatesTheRowInPlace()
    {
        testing::ScheduleUiFixture f;
        auto &store = f.providers.scheduledTasksProvider();
        store.setTasks({ task(u"a"_s, u"Once"_s) });
        ScheduledTasksPanel panel(f.schedule());
        panel.show();
        QVERIFY(panel.tiles()[0]->enabledSwitch()->isChecked());
        // Stands in for a finished run: the same id returns switched off and stamped with the run
        // time. The panel must still have one tile, now showing the new state.
        store.setTasks({ task(u"a"_s, u"Once"_s, false).withLastRunAt(f.clock->now()) });
        QTRY_COMPARE(panel.tiles().size(), 1);
        QVERIFY(!panel.tiles()[0]->enabledSwitch()->isChecked());
    }

    void deleteAsksFirstAndRemovesOnlyThatTask()
    {
        testing::ScheduleUiFixture f;
        auto &store = f.providers.scheduledTasksProvider();
        // Same name on purpose: deleting goes by id.
        store.setTasks({ task(u"a"_s, u"Same"_s), task(u"b"_s, u"Same"_s) });
        ScheduledTasksPanel panel(f.schedule());
        panel.show();

        panel.tiles()[1]->deleteButton()->button()->click();
        widgets::ConfirmDialog *question = nullptr;
        // The question may open after the click returns, so it is polled for; the assignment keeps
        // the dialog that the successful poll found.
        QTRY_VERIFY((question = testing::openQuestion(panel)));
        QCOMPARE(question->windowTitle(), u"Delete task"_s);
        question->cancelButton()->click();
        QTRY_VERIFY(!testing::openQuestion(panel));
        // Cancelling must leave both tasks in place.
        QCOMPARE(store.state().size(), 2);

        panel.tiles()[1]->deleteButton()->button()->click();
        QTRY_VERIFY((question = testing::openQuestion(panel)));
        question->confirmButton()->click();
        // Comparing the whole list proves which task is left; the count or the name could not, as
        // both tasks are called the same.
        QCOMPARE(store.state(), QList<ScheduledTask> { task(u"a"_s, u"Same"_s) });
        QTRY_COMPARE(panel.tiles().size(), 1);
        // Closing the question must not take the panel with it.
        QVERIFY(panel.isVisible());
    }

    void editOpensTheEditorWithTheTask()
    {
        testing::ScheduleUiFixture f;
        f.providers.scheduledTasksProvider().setTasks({ task(u"a"_s, u"First"_s) });
        ScheduledTasksPanel panel(f.schedule());
        panel.show();
        panel.tiles()[0]->editButton()->button()->click();
        auto *editor = panel.findChild<automation::ScheduleEditorDialog *>();
        QVERIFY(editor);
        QCOMPARE(editor->windowTitle(), u"Edit task"_s);
        QCOMPARE(editor->actionPicker()->currentText(), u"Power on"_s);
        editor->cancelButton()->click();
        // Leaving the editor with Cancel neither adds a copy nor removes the task.
        QCOMPARE(f.providers.scheduledTasksProvider().state().size(), 1);
    }
};

QTEST_MAIN(TestScheduledTasksPanel)
#include "tst_ui_scheduled_tasks_panel.moc"
