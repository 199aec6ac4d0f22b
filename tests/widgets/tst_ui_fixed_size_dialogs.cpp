/*
 * Shows dialogs whose size the user cannot change and checks that their titles and labels still
 * fit. One test builds the confirmation dialog in each listed language; the other two pass a plain
 * QDialog with a chosen width to makeFixedSize and then change its title or content while it is
 * open. Sizes are read only once the window is exposed, and later changes are polled, because a
 * new size may take a turn of the event loop to arrive.
 */
#include "l10n/app_locale.h"
#include "l10n/app_localizations.h"
#include "tests/support/dialog_checks.h"
#include "widgets/confirm_dialog.h"
#include "widgets/dialog_kit.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

class TestFixedSizeDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void confirmationFitsItsTitleInEveryLanguage_data();
    void confirmationFitsItsTitleInEveryLanguage();
    void narrowDialogWidensForItsTitle();
    void fixedWidthStaysAndHeightFollowsTheContent();
};

void TestFixedSizeDialogs::confirmationFitsItsTitleInEveryLanguage_data()
{
    QTest::addColumn<QString>("locale");
    for (const char *code : { "en", "de", "fr", "es", "it", "pt", "ru", "ja", "ko", "zh-Hans", "zh-Hant", "ar" })
        QTest::newRow(code) << QString::fromLatin1(code);
}

void TestFixedSizeDialogs::confirmationFitsItsTitleInEveryLanguage()
{
    QFETCH(QString, locale);
    // Each code in the table must be one that parseLocaleCode accepts, since its result is
    // dereferenced straight away.
    l10n::LocalizationScope scope(*l10n::parseLocaleCode(locale));
    const auto &texts = l10n::AppLocalizations::of(&scope);
    widgets::ConfirmDialog dialog(
        texts.deleteProjector(), texts.deleteSelectedProjectorsConfirm(12), texts.cancel(), texts.deleteLabel());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    QVERIFY(testing::fixedInSize(&dialog));
    QVERIFY(!(dialog.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY2(testing::titleFits(&dialog), qPrintable(dialog.windowTitle()));
    // An empty string means that no label is cut; otherwise the comparison prints what cutLabels
    // returned.
    QCOMPARE(testing::cutLabels(&dialog), QString());
}

// A title longer than what the dialog holds widens the dialog, even one that chose its width.
void TestFixedSizeDialogs::narrowDialogWidensForItsTitle()
{
    QDialog dialog;
    dialog.setWindowTitle(u"Delete the selected projectors and their groups"_s);
    // The 47 characters of the title would have little more than four pixels each in 200, and the
    // one short label needs less than that width, so only the title can force the dialog wider.
    dialog.setFixedWidth(200);
    auto *column = new QVBoxLayout(&dialog);
    column->addWidget(new QLabel(u"Sure?"_s, &dialog));
    widgets::makeFixedSize(&dialog);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(testing::fixedInSize(&dialog));
    QVERIFY(testing::titleFits(&dialog));

    // A title set later (a language switch) widens it again.
    dialog.setWindowTitle(dialog.windowTitle() + u" from the whole project"_s);
    QTRY_VERIFY(testing::titleFits(&dialog));
    QVERIFY(testing::fixedInSize(&dialog));
}

// A form that shows a check message after its first layout grows to show it whole.
void TestFixedSizeDialogs::fixedWidthStaysAndHeightFollowsTheContent()
{
    QDialog dialog;
    dialog.setWindowTitle(u"Edit"_s);
    dialog.setFixedWidth(380);
    auto *column = new QVBoxLayout(&dialog);
    column->addWidget(new QLabel(u"Name"_s, &dialog));
    auto *error = new QLabel(&dialog);
    error->setWordWrap(true);
    // A hidden widget takes no room in a layout, so the height noted below is that of the form
    // without its message.
    error->hide();
    column->addWidget(error);
    column->addWidget(new QPushButton(u"Save"_s, &dialog));
    widgets::makeFixedSize(&dialog);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.width(), 380);
    const int before = dialog.height();

    error->setText(u"This name is already used by another group of projectors in the project, so "
                   "it cannot be given to this one as well."_s);
    error->show();
    QTRY_VERIFY(dialog.height() > before);
    // The wrapped message may add lines but not width: the 380 chosen before makeFixedSize still
    // holds after the growth.
    QCOMPARE(dialog.width(), 380);
    QVERIFY(testing::fixedInSize(&dialog));
    QCOMPARE(testing::cutLabels(&dialog), QString());
}

QTEST_MAIN(TestFixedSizeDialogs)
#include "tst_ui_fixed_size_dialogs.moc"
