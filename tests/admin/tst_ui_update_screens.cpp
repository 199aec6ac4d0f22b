/*
 * Drives the update banner, dialog, progress row, status chip and About panel against the rig's
 * test service and checks what a user would see. A test sets what the service answers (mode,
 * version, notes), then runs a check through the rig or lets the About panel start one, and reads
 * the result from the widgets and from the notifier's state. The install tests press the dialog's
 * buttons and follow installPhase from there. Results arrive through the event loop, so most
 * expectations are polled with QTRY macros, and some checks that nothing happens come after a
 * short wait. The service has to be set up before the check or click that is meant to meet it.
 */
#include "admin/ui/about_panel.h"
#include "admin/ui/update_banner.h"
#include "admin/ui/update_dialog.h"
#include "admin/ui/update_progress_row.h"
#include "admin/ui/update_status_chip.h"
#include "admin/update/update_manifest.h"
#include "core/app_settings_notifier.h"
#include "l10n/app_localizations.h"
#include "tests/admin/update_rig.h"
#include "widgets/toggle_switch.h"
#include "widgets/unsaved_changes_prompt.h"

#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using admin::UpdateCheckStatus;
using admin::UpdateInstallPhase;
using Mode = servicesim::UpdateRoutes::Mode;

Q_DECLARE_METATYPE(UpdateInstallPhase)
Q_DECLARE_METATYPE(UpdateCheckStatus)

namespace {

// A slowed download with its retries takes seconds; a busy machine may stretch it well past
// the default wait.
constexpr int downloadWait = 20000;

// The rig with the settings and a project whose unsaved state the test sets.
struct Screens {
    // Declared first because the members below are built from it: settings from its folders,
    // screens from its notifier. Members are destroyed in reverse order, so the rig also outlives
    // them.
    testing::UpdateRig rig;
    core::AppSettingsNotifier settings { rig.folders.folders() };
    // Read through the lambda at the moment the question is asked, so a test may set it after
    // construction.
    bool unsaved = false;
    // Counts runs of the save callback; tests use it to tell a save from an update without one.
    int saves = 0;
    // Both callbacks capture this, so a Screens must stay where it was built: a copy or a moved
    // object would still read and count in the old one.
    admin::UpdateScreens screens { *rig.updates, settings, [this] { return unsaved; },
        [this]() -> QCoro::Task<core::SaveOutcome> {
            // Saving succeeds at once without suspending, so the install flow goes straight on
            // after it.
            ++saves;
            co_return core::SaveOutcome::saved;
        } };
};

// Finds the first visible top-level window of type T, or null. Hidden windows are passed over, so
// a prompt that has closed but is not yet deleted counts as gone. The null result lets callers
// poll for a window both appearing and disappearing.
template<typename T> T *topLevel()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *found = qobject_cast<T *>(w); found && w->isVisible())
            return found;
    }
    return nullptr;
}

} // namespace

class TestUpdateScreens : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test function and again for each data row, so a locale changed by one row
    // does not reach the next.
    void init() { m_localization = std::make_unique<l10n::LocalizationScope>(l10n::AppLocale { u"en"_s, {}, {} }); }
    void cleanup() { m_localization.reset(); }

    void bannerShowsWhileOffered();
    void dialogRunsTheInstall();
    void dialogShowsTheFailureAndRetries();
    void dialogAsksAboutUnsavedChanges();
    void downloadCanBeCancelledAtAnyTime_data();
    void downloadCanBeCancelledAtAnyTime();
    void notesKeepTheirDirectionAndLength();
    void titleShowsWholeWithALongVersion_data();
    void titleShowsWholeWithALongVersion();
    void dialogEmptiesWhenTheReleaseGoes();
    void phaseText_data();
    void phaseText();
    void chip_data();
    void chip();
    void aboutChecksOnOpening();
    void aboutSaysWhyTheCheckFailed_data();
    void aboutSaysWhyTheCheckFailed();
    void aboutFitsItsTexts_data();
    void aboutFitsItsTexts();

private:
    // Held by pointer so that a test can replace the whole scope and cleanup() can end it before
    // the next init().
    std::unique_ptr<l10n::LocalizationScope> m_localization;
};

// Follows one banner through four answers: offered, put off with "Later", a newer version, and a
// failed check.
void TestUpdateScreens::bannerShowsWhileOffered()
{
    Screens s;
    QWidget window;
    auto *banner = new admin::UpdateBanner(s.screens, std::chrono::hours(1), &window);
    window.show();
    QVERIFY(!banner->isVisible());
    s.rig.check();
    QTRY_VERIFY(banner->isVisible());
    // The version stands between a first-strong isolate (U+2068) and its closing mark (U+2069),
    // which keep its direction apart from the words around it. The comparison is exact, so these
    // invisible characters belong to the expected text.
    QCOMPARE(banner->text(), u"New version \u20681.6.0\u2069 available"_s);
    banner->laterButton()->click();
    QTRY_VERIFY(!banner->isVisible());
    s.rig.check();
    // A hidden banner would pass at once, even if it were about to come back. The wait gives it
    // time to reappear wrongly for the version just put off.
    QTest::qWait(20);
    QVERIFY(!banner->isVisible());
    // "Later" holds for the version it was pressed on: 1.6.0 stays hidden when offered again,
    // while 1.7.0 brings the banner back.
    s.rig.service.update().setOfferedVersion(u"1.7.0"_s);
    s.rig.check();
    QTRY_VERIFY(banner->isVisible());
    QCOMPARE(banner->text(), u"New version \u20681.7.0\u2069 available"_s);
    // A failed check takes the offer away.
    s.rig.service.update().setMode(Mode::manifestMissing);
    s.rig.check();
    QTRY_VERIFY(!banner->isVisible());
}

void TestUpdateScreens::dialogRunsTheInstall()
{
    Screens s;
    s.rig.service.update().setNotes({ u"Faster poll"_s, u"Fixes"_s });
    // The delay between chunks keeps the download running long enough for the checks below to see
    // the downloading texts and button states before the phase moves on.
    s.rig.service.update().setMode(Mode::slow);
    s.rig.service.update().setSlowChunkDelayMs(40);
    s.rig.check();
    admin::UpdateDialog dialog(s.screens);
    dialog.show();
    QCOMPARE(dialog.noteLabels().size(), 2);
    QCOMPARE(dialog.noteLabels().at(0)->text(), u"• \u2068Faster poll\u2069"_s);
    QCOMPARE(dialog.noteLabels().at(1)->text(), u"• \u2068Fixes\u2069"_s);
    QVERIFY(!dialog.progressRow()->isVisible());
    QCOMPARE(dialog.mainButton()->text(), u"Download and install"_s);

    dialog.mainButton()->click();
    QTRY_VERIFY(dialog.progressRow()->isVisible());
    QTRY_VERIFY(dialog.progressRow()->text()->text().startsWith(u"Downloading update… "_s));
    // While downloading, the first button cancels; the second waits.
    QCOMPARE(dialog.laterButton()->text(), u"Cancel"_s);
    QVERIFY(dialog.laterButton()->isEnabled());
    QVERIFY(!dialog.mainButton()->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(s.rig.updates->state().installPhase, UpdateInstallPhase::installing, downloadWait);
    QTRY_COMPARE(dialog.progressRow()->text()->text(), u"Installing… the app will restart automatically"_s);
    QCOMPARE(dialog.progressRow()->bar()->maximum(), 0); // running without a value
    // A finished install launches the installer once and ends the process once; the rig counts
    // both, so the test itself goes on running.
    QTRY_COMPARE(s.rig.processEnds, 1);
    QCOMPARE(s.rig.launches.size(), 1);
    // With unsaved left false, the install goes through without calling the save callback.
    QCOMPARE(s.saves, 0);
}

// Uses one dialog for both attempts: the first press fails on a missing installer, the second, now
// labelled "Retry", has to start again from the failed phase.
void TestUpdateScreens::dialogShowsTheFailureAndRetries()
{
    Screens s;
    s.rig.service.update().setMode(Mode::missing);
    s.rig.check();
    admin::UpdateDialog dialog(s.screens);
    dialog.show();
    QVERIFY(!dialog.notesBox()->isVisible()); // no notes, no box
    dialog.mainButton()->click();
    // Needs the long wait because a failed download is tried again before the phase turns to
    // failed.
    QTRY_COMPARE_WITH_TIMEOUT(s.rig.updates->state().installPhase, UpdateInstallPhase::failed, downloadWait);
    QTRY_COMPARE(dialog.mainButton()->text(), u"Retry"_s);
    QVERIFY2(dialog.progressRow()->failure()->text().startsWith(u"Download failed: HTTP 404"_s),
        qPrintable(dialog.progressRow()->failure()->text()));
    QVERIFY(dialog.progressRow()->failure()->isVisible());
    QVERIFY(dialog.laterButton()->isEnabled());

    s.rig.service.update().setMode(Mode::good);
    dialog.mainButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(s.rig.updates->state().installPhase, UpdateInstallPhase::installing, downloadWait);
    // The count covers both presses. With one request for the good download, three are left for
    // the missing one, so the failure was shown after repeated tries and not after the first 404.
    QCOMPARE(s.rig.service.update().installerRequests(), 4);
}

void TestUpdateScreens::dialogAsksAboutUnsavedChanges()
{
    Screens s;
    s.unsaved = true;
    s.rig.check();
    QWidget window;
    window.show();
    admin::UpdateDialog dialog(s.screens, &window);
    dialog.show();
    dialog.mainButton()->click();
    widgets::UnsavedChangesPrompt *prompt = nullptr;
    // The click only starts the flow, and the prompt opens from the event loop. The assignment
    // inside the macro is repeated on each poll and leaves prompt pointing at the window that was
    // found.
    QTRY_VERIFY((prompt = topLevel<widgets::UnsavedChangesPrompt>()) != nullptr);
    QCOMPARE(prompt->titleLabel()->text(), u"Unsaved project"_s);
    QCOMPARE(prompt->button(widgets::UnsavedChoice::save)->text(), u"Save and update"_s);
    QCOMPARE(prompt->button(widgets::UnsavedChoice::discard)->text(), u"Update without saving"_s);
    prompt->button(std::nullopt)->click(); // Cancel: nothing happens
    // The first prompt has to be gone before the second press, or the next search could return the
    // old window and click a button on it.
    QTRY_VERIFY(!topLevel<widgets::UnsavedChangesPrompt>());
    // The phase is idle before the click as well, so an immediate check would prove nothing. The
    // wait lets an install started by mistake leave idle.
    QTest::qWait(20);
    QCOMPARE(s.rig.updates->state().installPhase, UpdateInstallPhase::idle);

    dialog.mainButton()->click();
    QTRY_VERIFY((prompt = topLevel<widgets::UnsavedChangesPrompt>()) != nullptr);
    prompt->button(widgets::UnsavedChoice::save)->click();
    QTRY_COMPARE_WITH_TIMEOUT(s.rig.updates->state().installPhase, UpdateInstallPhase::installing, downloadWait);
    // One save in total: the cancelled prompt added none and "Save and update" added exactly one.
    QCOMPARE(s.saves, 1);
}

// Three ways out of the dialog that must end a running download alike; the test turns the word in
// "how" into the matching action.
void TestUpdateScreens::downloadCanBeCancelledAtAnyTime_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel button") << u"button"_s;
    QTest::newRow("Escape") << u"escape"_s;
    QTest::newRow("closing the dialog") << u"close"_s;
}

void TestUpdateScreens::downloadCanBeCancelledAtAnyTime()
{
    QFETCH(QString, how);
    Screens s;
    // A trickle that would take hours.
    s.rig.service.update().setMode(Mode::trickle);
    s.rig.service.update().setSlowChunkDelayMs(50);
    s.rig.check();
    QWidget window;
    auto *banner = new admin::UpdateBanner(s.screens, std::chrono::hours(1), &window);
    window.show();
    auto *dialog = new admin::UpdateDialog(s.screens, &window);
    // The dialog deletes itself when closed, so it has to live on the heap, and after the close it
    // may be reached only through the QPointer.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<admin::UpdateDialog> open = dialog;
    dialog->show();
    dialog->mainButton()->click();
    // Cancelling means something only once the transfer has begun. The request seen by the
    // service, the .part file and the downloading phase together show that it has.
    QTRY_COMPARE(s.rig.service.update().installerRequests(), 1);
    QVERIFY(QFile::exists(s.rig.installerPath() + u".part"_s));
    QCOMPARE(s.rig.updates->state().installPhase, UpdateInstallPhase::downloading);

    if (how == u"button")
        dialog->laterButton()->click();
    else if (how == u"escape")
        QTest::keyClick(dialog, Qt::Key_Escape);
    else
        dialog->close();
    // The QPointer turns null when the dialog is really deleted, so this waits for more than
    // hiding. The raw dialog pointer must not be used from here on.
    QTRY_VERIFY(!open);
    // Back where it was before the download: the offer stands, nothing is left on disk.
    QTRY_COMPARE(s.rig.updates->state().installPhase, UpdateInstallPhase::idle);
    QCOMPARE(s.rig.updates->state().progress, 0.0);
    QVERIFY(!s.rig.updates->state().error);
    // The list has to be empty, so neither the .part file nor a finished installer may remain.
    QCOMPARE(s.rig.filesInUpdates(), QStringList());
    QVERIFY(banner->isVisible());
    // Still the one request from before: a cancelled download is not taken for a failed one and
    // tried again.
    QCOMPARE(s.rig.service.update().installerRequests(), 1);
}

void TestUpdateScreens::notesKeepTheirDirectionAndLength()
{
    Screens s;
    const QString longNote(5000, u'n');
    // The version is 402 characters long, "2." and 400 nines, while the title as a whole must stay
    // under 100 further down.
    s.rig.service.update().setOfferedVersion(u"2."_s + QString(400, u'9'));
    s.rig.service.update().setNotes({ u"evil"_s, u"Second note"_s, longNote });
    s.rig.check();
    admin::UpdateDialog dialog(s.screens);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.noteLabels().size(), 3);
    // Pictures of the plain notes, kept as the reference for the same words sent with direction
    // controls. Equal label text alone would not show whether the letters are drawn in the same
    // order.
    const QImage first = dialog.noteLabels().at(0)->grab().toImage();
    const QImage second = dialog.noteLabels().at(1)->grab().toImage();

    // Each note is a paragraph of its own in its own direction; the service's direction controls
    // are dropped, so an override neither reverses its own note nor anything after it.
    // The last note changes too, so that the new notes can be told from the old.
    const QString otherLongNote(5000, u'm');
    // U+202E would draw "evil" backwards, U+2067 opens a right-to-left isolate and U+200F is a
    // right-to-left mark. None of them may survive into the labels; the isolates found there are
    // the dialog's own.
    s.rig.service.update().setNotes({ u"\u202Eevil"_s, u"Second \u2067note\u2069\u200F"_s, otherLongNote });
    s.rig.check();
    QTRY_VERIFY(dialog.noteLabels().at(2)->text().contains(u'm'));
    QCOMPARE(dialog.noteLabels().at(0)->text(), u"• \u2068evil\u2069"_s);
    QCOMPARE(dialog.noteLabels().at(1)->text(), u"• \u2068Second note\u2069"_s);
    QCOMPARE(dialog.noteLabels().at(0)->grab().toImage(), first);
    QCOMPARE(dialog.noteLabels().at(1)->grab().toImage(), second);

    // Absurd lengths are cut for the screen, and the dialog keeps its width.
    // Long runs get chances to break, which take no room.
    const QString cut = dialog.noteLabels().at(2)->text().remove(QChar(0x200B));
    // Two characters for the bullet and its space, one for the opening isolate, shownNoteChars for
    // the note with the ellipsis among them, and one for the closing isolate. The zero-width
    // spaces are removed first because they would add to the count.
    QCOMPARE(cut.size(), qsizetype(2 + 1 + admin::UpdateDialog::shownNoteChars + 1));
    QVERIFY(cut.contains(QChar(0x2026)));
    const QLabel *title = dialog.findChild<QLabel *>(u"updateTitle"_s);
    QVERIFY(title->text().size() < 100);
    QCOMPARE(dialog.width(), admin::UpdateDialog::maxWidth);
    QVERIFY(title->geometry().right() <= dialog.content()->width());
}

// Gives eight rows, a long and a short version in each of four languages. The long one has 44
// characters without a natural place to break.
void TestUpdateScreens::titleShowsWholeWithALongVersion_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("version");
    const QString longVersion = u"9."_s + QString(42, u'9');
    for (const char *language : { "en", "de", "ar", "ja" }) {
        QTest::addRow("%s, long", language) << QString::fromLatin1(language) << longVersion;
        QTest::addRow("%s, short", language) << QString::fromLatin1(language) << u"1.6.0"_s;
    }
}

// However many lines a long version makes of the title, the dialog is tall enough for all of
// them: the words after the version ("available") are not cut off.
void TestUpdateScreens::titleShowsWholeWithALongVersion()
{
    QFETCH(QString, language);
    QFETCH(QString, version);
    m_localization->setLocale(l10n::AppLocale { language, {}, {} });
    // The program's own font, whose wide digits make the title wrap once more.
    const QFont before = QApplication::font();
    QFont font(u"Inter"_s);
    font.setFamilies({ u"Inter"_s, u"Noto Sans JP"_s, u"Noto Sans Arabic"_s });
    font.setPixelSize(13);
    QApplication::setFont(font);
    // A failing QVERIFY or QCOMPARE returns from the function at once, so the font is put back by
    // a guard and not by a last line. The guard is declared before the dialog and therefore runs
    // after the dialog is destroyed.
    const auto back = qScopeGuard([before] { QApplication::setFont(before); });
    Screens s;
    s.rig.service.update().setOfferedVersion(version);
    s.rig.check();
    admin::UpdateDialog dialog(s.screens);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QLabel *title = dialog.findChild<QLabel *>(u"updateTitle"_s);
    QVERIFY(title);
    QCOMPARE(dialog.width(), admin::UpdateDialog::maxWidth);
    // Compares the height the label got with the height its wrapped text needs at its real width.
    // A label of 40 px whose lines need 60 px would fail and print "40 px for 60 px of lines".
    QVERIFY2(title->height() >= title->heightForWidth(title->width()),
        qPrintable(u"%1 px for %2 px of lines"_s.arg(title->height()).arg(title->heightForWidth(title->width()))));
}

// A release can vanish while its dialog is open. The content then hides, and reject() must still
// close the emptied dialog.
void TestUpdateScreens::dialogEmptiesWhenTheReleaseGoes()
{
    Screens s;
    s.rig.check();
    admin::UpdateDialog dialog(s.screens);
    dialog.show();
    QVERIFY(dialog.content()->isVisible());
    s.rig.service.update().setMode(Mode::manifestMissing);
    s.rig.check();
    QTRY_VERIFY(!dialog.content()->isVisible());
    dialog.reject();
    QVERIFY(!dialog.isVisible());
}

void TestUpdateScreens::phaseText_data()
{
    QTest::addColumn<UpdateInstallPhase>("phase");
    QTest::addColumn<double>("progress");
    QTest::addColumn<QString>("text");
    // 0.125 gives 12.5 percent, and 0.125 is exact in binary, so this is a true tie: rounding half
    // to even would show 12, away from zero shows 13.
    QTest::newRow("half rounds away from zero") << UpdateInstallPhase::downloading << 0.125 << u"Downloading update… 13%"_s;
    QTest::newRow("no total yet") << UpdateInstallPhase::downloading << 0.0 << u"Downloading update… 0%"_s;
    QTest::newRow("verifying") << UpdateInstallPhase::verifying << 1.0 << u"Verifying package…"_s;
    QTest::newRow("launching") << UpdateInstallPhase::launching << 1.0 << u"Starting installer…"_s;
}

void TestUpdateScreens::phaseText()
{
    QFETCH(UpdateInstallPhase, phase);
    QFETCH(double, progress);
    QFETCH(QString, text);
    QWidget context;
    // phaseText is called on the class, so the texts are checked without building a row or running
    // a download.
    QCOMPARE(admin::UpdateProgressRow::phaseText(admin::UpdateState().withInstallPhase(phase).withProgress(progress),
                 &context),
        text);
}

void TestUpdateScreens::chip_data()
{
    QTest::addColumn<UpdateCheckStatus>("status");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("green");
    QTest::newRow("idle: no chip") << UpdateCheckStatus::idle << QString() << false;
    QTest::newRow("checking") << UpdateCheckStatus::checking << u"Checking…"_s << false;
    QTest::newRow("up to date") << UpdateCheckStatus::upToDate << u"Up to date"_s << true;
    QTest::newRow("available") << UpdateCheckStatus::available << u"New version \u20682.0.0\u2069 available"_s << false;
    QTest::newRow("failed") << UpdateCheckStatus::failed << u"Check failed, try again later"_s << false;
}

void TestUpdateScreens::chip()
{
    QFETCH(UpdateCheckStatus, status);
    QFETCH(QString, text);
    QFETCH(bool, green);
    QWidget window;
    auto *chip = new admin::UpdateStatusChip(&window);
    window.show();
    // Each row gets this manifest, even those whose status offers nothing. The version may
    // therefore appear for "available" alone, and the chip has to choose its text by status. The
    // result is dereferenced unchecked, so the JSON must stay one that parses.
    auto manifest = admin::parseUpdateManifest(R"({"version":"2.0.0","url":"https://h/x"})");
    // This show() takes the update state and is not QWidget's: for idle it has to leave the chip
    // hidden.
    chip->show(admin::UpdateState().withStatus(status).withManifest(*manifest));
    QCOMPARE(chip->isVisible(), status != UpdateCheckStatus::idle);
    QCOMPARE(chip->text(), text);
    // Works both ways: "up to date" must have the green, and the other statuses must not.
    QCOMPARE(chip->textColor() == QColor::fromRgba(admin::UpdateStatusChip::upToDateGreen), green);
}

void TestUpdateScreens::aboutChecksOnOpening()
{
    Screens s;
    QList<UpdateCheckStatus> statuses;
    // Connected before the panel exists, so the list holds the status at each change signal from
    // the start and can be compared as a whole sequence further down.
    connect(s.rig.updates.get(), &admin::UpdateNotifier::changed, this,
        [&] { statuses.append(s.rig.updates->state().status); });
    admin::AboutPanel panel(s.screens);
    panel.show();
    QVERIFY(statuses.isEmpty()); // the check starts after the first frame
    QCOMPARE(panel.findChild<QLabel *>(u"version"_s)->text(), admin::currentAppVersion());
    QCOMPARE(panel.findChild<QLabel *>(u"currentVersion"_s)->text(), u"Current version "_s + admin::currentAppVersion());
    QVERIFY(!panel.updateNowButton()->isVisible());
    QTRY_COMPARE(panel.statusChip()->text(), u"New version \u20681.6.0\u2069 available"_s);
    // Exactly two changes, so opening the panel ran a single check and announced no status twice.
    QCOMPARE(statuses, (QList { UpdateCheckStatus::checking, UpdateCheckStatus::available }));
    QVERIFY(panel.updateNowButton()->isVisible());
    QVERIFY(panel.checkButton()->isEnabled());
    QCOMPARE(s.rig.service.update().manifestRequests(), 1);

    // The switch shows the setting and writes it.
    QVERIFY(panel.automaticSwitch()->isChecked());
    panel.automaticSwitch()->click();
    QCOMPARE(s.settings.state().autoUpdateCheck, false);
    // The state changes at the click, but the file is written later. Loading the settings before
    // the writes are done could still read the old value.
    QVERIFY(core::waitForUserFileWrites(std::chrono::seconds(5)));
    QCOMPARE(core::loadAppSettings(s.rig.folders.folders()).autoUpdateCheck, false);

    // Two quick presses run one check; a failed one hides "Update now".
    s.rig.service.update().setMode(Mode::manifestMissing);
    panel.checkButton()->click();
    panel.checkButton()->click();
    QTRY_COMPARE(panel.statusChip()->text(), u"Check failed, try again later"_s);
    // One request came from opening the panel and one from the two presses together, as the second
    // press met a check already running.
    QCOMPARE(s.rig.service.update().manifestRequests(), 2);
    QVERIFY(!panel.updateNowButton()->isVisible());
}

// The empty authorityFile means a trusted service with no file of its own given, while "text"
// stands for a file the test writes itself.
void TestUpdateScreens::aboutSaysWhyTheCheckFailed_data()
{
    QTest::addColumn<QString>("authorityFile"); // "none": the service's certificate is not trusted
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<QString>("reason"); // a part of the reason shown; empty: none shown
    QTest::newRow("authority file missing") << u"/nonexistent/kestrava-ca.pem"_s << Mode::good << u"cannot be read"_s;
    QTest::newRow("authority file not PEM") << u"text"_s << Mode::good << u"not readable PEM"_s;
    QTest::newRow("certificate not trusted") << u"none"_s << Mode::good << u"certificate"_s;
    QTest::newRow("manifest 404") << QString() << Mode::manifestMissing << u"HTTP 404"_s;
    QTest::newRow("found: no reason") << QString() << Mode::good << QString();
}

void TestUpdateScreens::aboutSaysWhyTheCheckFailed()
{
    QFETCH(QString, authorityFile);
    QFETCH(Mode, mode);
    QFETCH(QString, reason);
    QTemporaryDir folder;
    testing::UpdateRig::Options options;
    options.trustService = authorityFile != u"none";
    if (authorityFile == u"text") {
        authorityFile = folder.filePath(u"ca.pem"_s);
        QFile file(authorityFile);
        // The text has 8 bytes, so a short write fails here. The QFile ends with this block, which
        // flushes and closes it before the rig is given the path.
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("trust me") == 8);
    }
    // By now "text" has become the full path of the written file. Only a path starting with a
    // slash is handed on; "none" and the empty value leave the option unset.
    if (authorityFile.startsWith(u'/'))
        options.authorityFile = authorityFile;
    // Built by hand instead of through Screens, because the options have to be there when the rig
    // is constructed.
    testing::UpdateRig rig(options);
    core::AppSettingsNotifier settings { rig.folders.folders() };
    admin::UpdateScreens screens { *rig.updates, settings, [] { return false; },
        []() -> QCoro::Task<core::SaveOutcome> { co_return core::SaveOutcome::saved; } };
    rig.service.update().setMode(mode);
    admin::AboutPanel panel(screens);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    // Idle has to be excluded too: the check starts after the first frame, so the panel may still
    // be idle when it is first exposed.
    QTRY_VERIFY(rig.updates->state().status != UpdateCheckStatus::idle
        && rig.updates->state().status != UpdateCheckStatus::checking);
    QApplication::processEvents();
    QLabel *shown = panel.checkFailureReason();
    QCOMPARE(shown->isVisible(), !reason.isEmpty());
    if (reason.isEmpty())
        return;
    QCOMPARE(panel.statusChip()->text(), u"Check failed, try again later"_s);
    QString text = shown->text();
    // Zero-width spaces give the long reason places to wrap. Left in, they could split a path or
    // "HTTP 404" and make the search below miss it.
    text.remove(QChar(0x200B));
    QVERIFY2(text.contains(reason), qPrintable(text));
    // When a file was configured, the reason must also name it, so that the user can see which
    // file to look at.
    if (options.authorityFile)
        QVERIFY2(text.contains(*options.authorityFile), qPrintable(text));
}

// Gives 22 rows, eleven languages with the update offered and with the check failed.
void TestUpdateScreens::aboutFitsItsTexts_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("offered");
    for (const QString &language : { u"en"_s, u"de"_s, u"fr"_s, u"es"_s, u"it"_s, u"pt"_s, u"ru"_s, u"ar"_s, u"ja"_s,
             u"ko"_s, u"zh"_s }) {
        QTest::addRow("%s, new version", qPrintable(language)) << language << true;
        QTest::addRow("%s, check failed", qPrintable(language)) << language << false;
    }
}

// The panel keeps its width whatever the chip says: a long status (the failed check, in German)
// pushed the update box, the buttons and the switch past the right edge, where they were cut off.
void TestUpdateScreens::aboutFitsItsTexts()
{
    QFETCH(QString, language);
    QFETCH(bool, offered);
    // Ends the old scope before the new one is made. A plain assignment would build the new scope
    // first and destroy the old one after it, so the two would overlap.
    m_localization.reset();
    m_localization = std::make_unique<l10n::LocalizationScope>(l10n::AppLocale { language, {}, {} });
    Screens s;
    if (!offered)
        s.rig.service.update().setMode(Mode::manifestMissing);
    admin::AboutPanel panel(s.screens);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    // For a failed check this passes at once, since the button is hidden from the start. The wait
    // for the status on the next line is what holds the test until the check is over.
    QTRY_COMPARE(panel.updateNowButton()->isVisible(), offered);
    QTRY_COMPARE(s.rig.updates->state().status, offered ? UpdateCheckStatus::available : UpdateCheckStatus::failed);
    QApplication::processEvents();

    auto *chip = panel.statusChip();
    // The chip may wrap a long status onto more lines, but it must then be tall enough to show
    // them.
    QVERIFY2(chip->height() >= chip->heightForWidth(chip->width()), qPrintable(chip->text()));
    // On a screen that has the room, the panel grows with what it shows instead of scrolling.
    QVERIFY(!panel.findChild<QScrollArea *>()->verticalScrollBar()->isVisible());
    // Leaves one pixel free at each edge. In a panel 400 wide the columns run from 0 to 399, so a
    // widget must lie within 1 to 398.
    const QRect inside = panel.rect().adjusted(1, 1, -1, -1);
    // Looks at what the user reads or presses: visible labels, buttons and the chip, at any depth.
    // Plain containers are passed over, and so are scroll bars.
    for (QWidget *shown : panel.findChildren<QWidget *>()) {
        if (!shown->isVisible() || qobject_cast<QScrollBar *>(shown)
            || !(qobject_cast<QLabel *>(shown) || qobject_cast<QAbstractButton *>(shown) || shown == chip))
            continue;
        // A nested widget's own position is relative to its parent, so its corner is mapped to the
        // panel before the edges are compared.
        const QRect at(shown->mapTo(&panel, QPoint(0, 0)), shown->size());
        QVERIFY2(at.left() >= inside.left() && at.right() <= inside.right(),
            qPrintable(u"%1 (%2) at %3..%4 in a panel of %5"_s
                    .arg(shown->objectName(), QString::fromLatin1(shown->metaObject()->className()))
                    .arg(at.left())
                    .arg(at.right())
                    .arg(panel.width())));
    }
}

QTEST_MAIN(TestUpdateScreens)
#include "tst_ui_update_screens.moc"
