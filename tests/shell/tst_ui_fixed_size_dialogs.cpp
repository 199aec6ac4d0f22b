/*
 * Opens four dialogs in three languages and measures the real windows. The data function crosses
 * dialog names with locale codes, and the test body turns each name back into a dialog, shows it
 * and checks its size, title and labels. A dialog with a save button is then submitted with its
 * first field emptied, so that it refuses, grows to fit its messages and can be measured a second
 * time.
 */
#include "core/projector_node.h"
#include "core/workspace_notifier.h"
#include "l10n/app_locale.h"
#include "l10n/app_localizations.h"
#include "shell/main_shell.h"
#include "shell/ui/dialog_parts.h"
#include "shell/ui/edit_projector_dialog.h"
#include "shell/ui/group_dialog.h"
#include "shell/ui/shutdown_confirmation.h"
#include "tests/support/dialog_checks.h"
#include "tests/support/fake_clock.h"
#include "widgets/confirm_dialog.h"
#include "widgets/unsaved_changes_prompt.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

// The shell's questions and small forms keep the size of their content: no maximise button,
// room for the title, every text whole, also after a check message appears.
class TestShellFixedSizeDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fixedAndWhole_data();
    void fixedAndWhole();
};

void TestShellFixedSizeDialogs::fixedAndWhole_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("locale");
    // Four dialogs by three locales make twelve rows. The names must match the comparisons in the
    // test body, where any other name ends up as the group dialog.
    for (const char *dialog : { "unsaved changes", "shut down", "edit projector", "new group" }) {
        for (const char *locale : { "en", "de", "ar" })
            QTest::addRow("%s, %s", dialog, locale) << QString::fromLatin1(dialog) << QString::fromLatin1(locale);
    }
}

void TestShellFixedSizeDialogs::fixedAndWhole()
{
    QFETCH(QString, dialog);
    QFETCH(QString, locale);
    // The locale has to be in place before a dialog is built. The parsed code is dereferenced
    // unchecked, so each code in the data must be one that parses.
    l10n::LocalizationScope scope(*l10n::parseLocaleCode(locale));
    core::WorkspaceNotifier store;
    const testing::FakeClock clock { QDateTime::fromMSecsSinceEpoch(1'700'000'000'000) };
    // Declared after the scope, store and clock, so the dialog is destroyed first, while the
    // objects it was built with still exist.
    std::unique_ptr<QDialog> shown;
    if (dialog == u"unsaved changes"_s)
        shown = std::make_unique<widgets::UnsavedChangesPrompt>(shell::leaveProjectWording());
    else if (dialog == u"shut down"_s)
        shown.reset(shell::newShutdownConfirmation(nullptr));
    else if (dialog == u"edit projector"_s)
        shown = std::make_unique<shell::EditProjectorDialog>(
            core::ProjectorNode {}.withIpAddress(u"10.0.0.5"_s), QSet<QString> {}, [](auto &) {});
    else
        shown = std::make_unique<shell::GroupDialog>(store, clock, std::nullopt);
    shown->show();
    QVERIFY(QTest::qWaitForWindowExposed(shown.get()));

    QVERIFY(testing::fixedInSize(shown.get()));
    QVERIFY2(testing::titleFits(shown.get()), qPrintable(shown->windowTitle()));
    QCOMPARE(testing::cutLabels(shown.get()), QString());
    // Like every other confirmation, the question carries its title inside it too.
    if (auto *prompt = qobject_cast<widgets::UnsavedChangesPrompt *>(shown.get())) {
        QVERIFY(prompt->titleLabel()->isVisible());
        QCOMPARE(prompt->titleLabel()->text(), l10n::AppLocalizations::of(&scope).unsavedChanges());
    }

    // A form's check messages appear under its fields and are shown whole.
    if (auto *save = shown->findChild<QPushButton *>(u"save"_s)) {
        // Save must be refused for messages to appear. The edit dialog starts with a valid
        // address, which would be accepted as it stands, so the field is emptied first.
        if (auto *field = shown->findChild<shell::FormField *>())
            field->edit()->clear();
        // Taken before the click, as the messages add to the height.
        const int before = shown->height();
        save->click();
        QVERIFY(shown->isVisible());
        // Growth is polled for because the layout may settle only after the click has returned.
        // The checks that follow then apply to the larger window, which must be fixed in size
        // again.
        QTRY_VERIFY(shown->height() > before);
        QVERIFY(testing::fixedInSize(shown.get()));
        QCOMPARE(testing::cutLabels(shown.get()), QString());
    }
}

QTEST_MAIN(TestShellFixedSizeDialogs)
#include "tst_ui_fixed_size_dialogs.moc"
