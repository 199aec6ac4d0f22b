/*
 * Drives the updater end to end against a simulated update service: a check fetches a manifest, an
 * install downloads, verifies and launches the installer, and the result is read back from the
 * notifier's state, the files left on disk, the recorded launches and the service's request
 * counters. Apart from the test of translated texts, each test builds its own UpdateRig, so a data
 * row starts with fresh state and counters. The service's mode is set before the check or install
 * that has to meet it, and an install is started only after a check, whose manifest it works from.
 * Each _data slot fills the rows that the slot of the same name then fetches by column name.
 */
#include "admin/update/automatic_update_check.h"
#include "admin/update/update_failure.h"
#include "admin/update/start_update_install.h"
#include "core/app_settings_notifier.h"
#include "l10n/app_locale.h"
#include "l10n/app_localizations.h"
#include "l10n/log_message_text.h"
#include "tests/admin/update_rig.h"

#include <QCoro/QCoroTimer>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

using namespace Qt::StringLiterals;
using admin::UpdateCheckStatus;
using admin::UpdateInstallPhase;
using Mode = servicesim::UpdateRoutes::Mode;
using testing::UpdateRig;

// Qt Test carries column values in QVariant, so the enums need a metatype. The macro specialises a
// Qt template and has to stay at global scope, outside the namespace below.
Q_DECLARE_METATYPE(Mode)
Q_DECLARE_METATYPE(UpdateCheckStatus)
Q_DECLARE_METATYPE(UpdateInstallPhase)

namespace {

// An unreadable or missing file gives an empty array, so a lost installer shows up as a mismatch
// with the service's bytes.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Qt Test runs the private slots in the order declared here, and a _data slot just before its
// partner. The class has no fields, so a test can be added or moved without setting anything up
// for its neighbours.
class TestUpdateFlow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void checkOutcome_data();
    void checkOutcome();
    void oversizedManifestIsRefused_data();
    void oversizedManifestIsRefused();
    void laterCheckReplacesWhatIsHeld();
    void untrustedServiceFailsTheCheck();
    void oneCheckAtATime();
    void dismissHoldsForThatVersionOnly();
    void installFlow_data();
    void installFlow();
    void cancelStopsTheBodyUnderWay();
    void staleFilesAreReplaced();
    void launchFailure_data();
    void launchFailure();
    void failureReadsInTheOperatorsLanguage_data();
    void failureReadsInTheOperatorsLanguage();
    void standInRecordsTheVerifiedInstaller();
    void purgeEmptiesTheFolderOncePerRun();
    void startAsksAboutUnsavedChanges_data();
    void startAsksAboutUnsavedChanges();
    void retryResetsBeforeTheQuestion();
    void automaticCheck_data();
    void automaticCheck();
};

void TestUpdateFlow::checkOutcome_data()
{
    QTest::addColumn<QString>("offered");
    QTest::addColumn<QString>("running");
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<UpdateCheckStatus>("status");
    QTest::newRow("newer") << u"1.6.0"_s << u"1.5.29"_s << Mode::good << UpdateCheckStatus::available;
    // As text, "1.10.0" sorts before "1.9.9", because '1' is less than '9' in the second piece;
    // only comparing 10 with 9 as numbers finds the offer newer.
    QTest::newRow("integer pieces") << u"1.10.0"_s << u"1.9.9"_s << Mode::good << UpdateCheckStatus::available;
    QTest::newRow("same") << u"1.5.29"_s << u"1.5.29"_s << Mode::good << UpdateCheckStatus::upToDate;
    QTest::newRow("older") << u"1.2.0"_s << u"1.5.29"_s << Mode::good << UpdateCheckStatus::upToDate;
    // With 0.0.0 as the running version, even an offer as low as 0.0.1 counts as an update.
    QTest::newRow("unreadable own version") << u"0.0.1"_s << u"0.0.0"_s << Mode::good << UpdateCheckStatus::available;
    // The offer is the same as in the first row, so only the 404 can turn the outcome into a
    // failure.
    QTest::newRow("manifest 404") << u"1.6.0"_s << u"1.5.29"_s << Mode::manifestMissing << UpdateCheckStatus::failed;
}

void TestUpdateFlow::checkOutcome()
{
    QFETCH(QString, offered);
    QFETCH(QString, running);
    QFETCH(Mode, mode);
    QFETCH(UpdateCheckStatus, status);
    UpdateRig::Options options;
    options.runningVersion = running;
    UpdateRig rig(options);
    rig.service.update().setMode(mode);
    rig.service.update().setOfferedVersion(offered);
    rig.service.update().setNotes({ u"one"_s, u"two"_s });

    // The status is copied at each signal, since the state read after the check would show only
    // the last one. The connection has to be made before the check starts.
    QList<UpdateCheckStatus> seen;
    connect(rig.updates.get(), &admin::UpdateNotifier::changed, this,
        [&] { seen.append(rig.updates->state().status); });
    rig.check();
    // The whole list is compared, so a notification too many fails as well as a wrong status. The
    // extra parentheses keep the commas inside the braces from splitting the macro's arguments.
    QCOMPARE(seen, (QList { UpdateCheckStatus::checking, status }));
    const auto &state = rig.updates->state();
    // A manifest is held only when it is newer; an older or equal offer leaves none, just as a
    // failure does.
    QCOMPARE(state.manifest.has_value(), status == UpdateCheckStatus::available);
    if (state.manifest) {
        QCOMPARE(state.manifest->version, offered);
        QCOMPARE(state.manifest->url, rig.service.update().installerUrl().toString());
        QCOMPARE(state.manifest->notes, (QStringList { u"one"_s, u"two"_s }));
        QVERIFY(state.offersUpdate());
    }
    // The 404 row expects one request too: a check does not try again, unlike the installer
    // download.
    QCOMPARE(rig.service.update().manifestRequests(), 1);
}

void TestUpdateFlow::oversizedManifestIsRefused_data()
{
    QTest::addColumn<Mode>("mode");
    // The head announces 2 MiB and the body never comes: refused at the head.
    QTest::newRow("announced in the head") << Mode::manifestOversize;
    // A good manifest padded to 2 MiB, without a length: refused while it streams.
    QTest::newRow("found while streaming") << Mode::manifestPadded;
}

// Fetches the manifest directly first, to see the exact error text, then runs a whole check to see
// that the same refusal ends as a failed status with no manifest held.
void TestUpdateFlow::oversizedManifestIsRefused()
{
    QFETCH(Mode, mode);
    UpdateRig rig;
    rig.service.update().setMode(mode);
    QString error;
    // The coroutine reaches its captures through the lambda object, so the lambda is a named local
    // that outlives the wait below. An accepted manifest would write "read" and so fail the
    // comparison.
    const auto fetch = [&]() -> QCoro::Task<void> {
        const auto manifest = co_await rig.updates->fetchUpdateManifest();
        error = manifest ? u"read"_s : manifest.error();
    };
    QCoro::waitFor(fetch());
    QCOMPARE(error, u"update manifest too large"_s);
    rig.check();
    QCOMPARE(rig.updates->state().status, UpdateCheckStatus::failed);
    QVERIFY(!rig.updates->state().manifest);
}

void TestUpdateFlow::laterCheckReplacesWhatIsHeld()
{
    UpdateRig rig;
    rig.check();
    QVERIFY(rig.updates->state().manifest);
    // A failed check drops the release found earlier; so does one that finds nothing newer.
    rig.service.update().setMode(Mode::manifestMissing);
    rig.check();
    QCOMPARE(rig.updates->state().status, UpdateCheckStatus::failed);
    QVERIFY(!rig.updates->state().manifest);
    // A release has to be held again before the last step; after the failed check there was
    // nothing left for an "up to date" result to drop.
    rig.service.update().setMode(Mode::good);
    rig.check();
    QVERIFY(rig.updates->state().manifest);
    rig.service.update().setOfferedVersion(u"1.5.29"_s);
    rig.check();
    QCOMPARE(rig.updates->state().status, UpdateCheckStatus::upToDate);
    QVERIFY(!rig.updates->state().manifest);
}

void TestUpdateFlow::untrustedServiceFailsTheCheck()
{
    // The simulator's certificate is trusted only when it is handed in; verification is never off.
    UpdateRig::Options options;
    options.trustService = false;
    UpdateRig rig(options);
    rig.check();
    QCOMPARE(rig.updates->state().status, UpdateCheckStatus::failed);
    // The connection fails before a request gets through, so the counter stays at 0; a failure of
    // the manifest itself, such as a 404, would have been counted.
    QCOMPARE(rig.service.update().manifestRequests(), 0);
}

void TestUpdateFlow::oneCheckAtATime()
{
    UpdateRig rig;
    // The task runs up to its first suspension within the call, so the status is already
    // "checking" on the next line, before the event loop has turned. The task is kept so that it
    // can be awaited later.
    auto first = rig.updates->checkForUpdate();
    QCOMPARE(rig.updates->state().status, UpdateCheckStatus::checking);
    rig.check(); // returns at once
    QCoro::waitFor(std::move(first));
    // Two checks were asked for but only one request went out, so the second neither queued up nor
    // started over.
    QCOMPARE(rig.service.update().manifestRequests(), 1);

    // Nor while an install runs: the check would drop the manifest under the download.
    rig.service.update().setMode(Mode::slow);
    // The pauses stretch the download so that it is still under way when the next check is asked
    // for.
    rig.service.update().setSlowChunkDelayMs(30);
    auto install = rig.updates->installUpdate();
    QCOMPARE(rig.updates->state().installPhase, UpdateInstallPhase::downloading);
    rig.check();
    // The status stays "available" and the request count stays at 1: the refused check leaves no
    // trace in the state.
    QCOMPARE(rig.updates->state().status, UpdateCheckStatus::available);
    QCOMPARE(rig.service.update().manifestRequests(), 1);
    // The install goes through to its end, which shows that the refused check did not disturb it.
    QCoro::waitFor(std::move(install));
    QCOMPARE(rig.updates->state().installPhase, UpdateInstallPhase::installing);
}

// Dismissing stores the version and hides the offer while the held manifest has that same version.
// A new check that finds 1.6.0 again does not bring the offer back, but one that finds 1.7.0 does.
void TestUpdateFlow::dismissHoldsForThatVersionOnly()
{
    UpdateRig rig;
    rig.check();
    rig.updates->dismissUpdate();
    QCOMPARE(rig.updates->state().dismissedVersion, u"1.6.0"_s);
    QVERIFY(!rig.updates->state().offersUpdate());
    rig.check();
    QVERIFY(!rig.updates->state().offersUpdate());
    QVERIFY(rig.updates->state().manifest); // "Update now" in About still has it
    rig.service.update().setOfferedVersion(u"1.7.0"_s);
    rig.check();
    QVERIFY(rig.updates->state().offersUpdate());
}

// The request count tells which failures are tried again: a 404, a truncated body and a timeout
// use up three attempts, while a bad hash, a size limit or a refused address ends the install at
// once.
void TestUpdateFlow::installFlow_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<int>("chunkDelayMs");
    QTest::addColumn<QString>("error"); // start of the error text; empty: the install starts
    QTest::addColumn<int>("installerRequests");

    QTest::newRow("good") << Mode::good << 0 << QString() << 1;
    QTest::newRow("slow body reports progress") << Mode::slow << 10 << QString() << 1;
    // The refused first request counts as well, hence 2.
    QTest::newRow("404 then success on attempt 2") << Mode::missingOnce << 0 << QString() << 2;
    QTest::newRow("wrong hash") << Mode::wrongHash << 0 << u"sha256 mismatch"_s << 1;
    // The count of 1 shows that the body is fetched before the missing hash ends the install.
    QTest::newRow("no hash") << Mode::noHash << 0 << u"manifest missing sha256"_s << 1;
    QTest::newRow("truncated, three attempts") << Mode::truncated << 0 << u"download failed: incomplete download"_s << 3;
    // The expected text stops where the port begins, so the row does not depend on which port the
    // service uses.
    QTest::newRow("404 three times") << Mode::missing << 0 << u"download failed: HTTP 404 (https://127.0.0.1:"_s << 3;
    // A refusal by a limit or a rule is final: no second attempt.
    QTest::newRow("larger than its size") << Mode::oversize << 0 << u"download failed: download larger than 1572902"_s
                                          << 1;
    QTest::newRow("endless body stops at its size") << Mode::endless << 0
                                                    << u"download failed: download larger than 3145805"_s << 1;
    // 8388608 bytes are 8 MiB. Here the updater's own cap sets the limit, not the size that the
    // manifest claims.
    QTest::newRow("huge announced size stops at the cap")
        << Mode::hugeSize << 0 << u"download failed: download larger than 8388608"_s << 1;
    QTest::newRow("stalled body") << Mode::slow << 3000 << u"download failed: timed out"_s << 3;
    // A body that keeps coming in small steps has to end in the timeout too, although its pause is
    // set to 100 ms against 3000 ms in the row above.
    QTest::newRow("trickle ends") << Mode::trickle << 100 << u"download failed: timed out"_s << 3;
    // Each hop is a request of its own, and the 1 is the request that finally delivers the
    // installer.
    QTest::newRow("redirect chain") << Mode::redirectChain << 0 << QString() << 1 + servicesim::UpdateRoutes::redirectHops;
    QTest::newRow("redirect to http refused") << Mode::redirectHttp << 0 << u"download failed: redirect refused"_s << 1;
    // The count of 0 proves that the address is refused before a connection is made for it.
    QTest::newRow("http refused before fetching") << Mode::plainHttpUrl << 0
                                                  << u"download failed: refused to fetch \"http://"_s << 0;
}

// One body serves both outcomes: an empty error column means the install has to reach the launch,
// other rows have to fail with that text. Either way the disk, the launches and the end of the
// program are checked, not just the phase.
void TestUpdateFlow::installFlow()
{
    QFETCH(Mode, mode);
    QFETCH(int, chunkDelayMs);
    QFETCH(QString, error);
    QFETCH(int, installerRequests);
    UpdateRig rig;
    rig.service.update().setMode(mode);
    rig.service.update().setSlowChunkDelayMs(chunkDelayMs);
    rig.service.update().setSlowChunkCount(20);
    // A trickle that, let through, would end in seconds rather than days.
    if (mode == Mode::trickle)
        rig.service.update().setInstallerSize(200);
    rig.check();
    QVERIFY(rig.updates->state().manifest);

    // Drops what was recorded during the check, so the list compared below holds the install's
    // phases alone.
    rig.phases.clear();
    QList<double> progress;
    // Progress is sampled only in the downloading phase, so later phases add no values to the
    // series.
    connect(rig.updates.get(), &admin::UpdateNotifier::changed, this, [&] {
        if (rig.updates->state().installPhase == UpdateInstallPhase::downloading)
            progress.append(rig.updates->state().progress);
    });
    rig.install();
    const admin::UpdateState &state = rig.updates->state();
    QCOMPARE(rig.service.update().installerRequests(), installerRequests);

    if (error.isEmpty()) {
        QCOMPARE(rig.phases, (QList { UpdateInstallPhase::downloading, UpdateInstallPhase::verifying,
                                 UpdateInstallPhase::launching, UpdateInstallPhase::installing }));
        QCOMPARE(state.progress, 1.0);
        // The installer is the only file, so the partial download is gone under its old name.
        QCOMPARE(rig.filesInUpdates(), QStringList { QFileInfo(rig.installerPath()).fileName() });
        QCOMPARE(fileBytes(rig.installerPath()), rig.service.update().installer());
        QCOMPARE(rig.launches.size(), 1);
        QCOMPARE(rig.launches[0].path, rig.installerPath());
        QCOMPARE(rig.launches[0].switches,
            (QStringList { u"/VERYSILENT"_s, u"/SUPPRESSMSGBOXES"_s, u"/NORESTART"_s, u"/CLOSEAPPLICATIONS"_s }));
        // The request to end the program may come a little after the install task is done, so it
        // is polled for rather than read once.
        QTRY_COMPARE(rig.processEnds, 1);
        if (mode == Mode::slow) {
            // The body comes in 20 chunks, but chunks may be merged on the way, so the test asks
            // for more than 5 reports and not for 20. Equal neighbours pass the order check; a
            // step back does not.
            QVERIFY2(progress.size() > 5, qPrintable(QString::number(progress.size())));
            QVERIFY(std::is_sorted(progress.begin(), progress.end()));
        }
    } else {
        QCOMPARE(state.installPhase, UpdateInstallPhase::failed);
        // Only the start is compared, because some texts go on with an address or other detail.
        QVERIFY2(state.error && state.error->startsWith(error), qPrintable(state.error.value_or(u"none"_s)));
        // Said in the event log too, where it stays once the dialog is closed; the failure in
        // words of the catalogue, not the installer's own.
        QCOMPARE(rig.log.state().size(), 1);
        const core::LogEntry &entry = rig.log.state().first();
        QCOMPARE(entry.severity, core::LogSeverity::error);
        QCOMPARE(entry.message.key, u"logUpdateFailed"_s);
        QCOMPARE(entry.message.params.value(u"version"_s).text(), rig.updates->state().manifest->version);
        // The reason is stored as a message with its own key, not as finished text, so it can be
        // put into words in the language chosen when it is shown.
        QCOMPARE(entry.message.params.value(u"reason"_s).message(), admin::updateFailureMessage(*state.error));
        QVERIFY(entry.message.params.value(u"reason"_s).message().key.startsWith(u"logUpdate"_s));
        // No partial file, and no installer that failed its check, stays behind.
        QCOMPARE(rig.filesInUpdates(), QStringList());
        QVERIFY(rig.launches.isEmpty());
        // Proving that something does not happen needs some turns of the event loop; without the
        // wait, a wrongly scheduled end would go unseen.
        QTest::qWait(50);
        QCOMPARE(rig.processEnds, 0);
    }
}

void TestUpdateFlow::cancelStopsTheBodyUnderWay()
{
    UpdateRig rig;
    // A body that comes whole in about two seconds: let through, it would be verified and started.
    rig.service.update().setMode(Mode::slow);
    rig.service.update().setSlowChunkCount(20);
    rig.service.update().setSlowChunkDelayMs(100);
    rig.check();
    QVERIFY(rig.updates->state().manifest);
    rig.phases.clear();
    auto install = rig.updates->installUpdate();
    // Waiting for the first progress makes sure that the cancel meets a body in transfer and not a
    // request that has yet to be answered.
    QTRY_VERIFY(rig.updates->state().progress > 0.0);
    // Guards the test itself: below one half, about a second of the two is still to come, so the
    // body cannot have ended on its own before the cancel.
    QVERIFY(rig.updates->state().progress < 0.5);
    rig.updates->cancelInstall();
    QCoro::waitFor(std::move(install));
    // Ended by the cancel, not by the body's own end: back to idle, nothing kept, nothing started.
    QCOMPARE(rig.phases, (QList { UpdateInstallPhase::downloading, UpdateInstallPhase::idle }));
    QCOMPARE(rig.filesInUpdates(), QStringList());
    QVERIFY(rig.launches.isEmpty());
    QCOMPARE(rig.service.update().installerRequests(), 1);
}

void TestUpdateFlow::staleFilesAreReplaced()
{
    UpdateRig rig;
    rig.check();
    // The folder may not exist before the first install, and the files below could not be opened
    // without it.
    QDir().mkpath(rig.updatesFolder());
    // Both the final name and the partial name are taken. Appending to the old partial file would
    // spoil the hash, and refusing to overwrite either file would stop the install.
    for (const QString &path : { rig.installerPath(), rig.installerPath() + u".part"_s }) {
        QFile stale(path);
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("left from an earlier attempt, longer than nothing");
    }
    rig.install();
    QCOMPARE(rig.updates->state().installPhase, UpdateInstallPhase::installing);
    QCOMPARE(fileBytes(rig.installerPath()), rig.service.update().installer());
    QVERIFY(!QFile::exists(rig.installerPath() + u".part"_s));
}

void TestUpdateFlow::launchFailure_data()
{
    QTest::addColumn<platform::LaunchOutcome>("answer");
    QTest::addColumn<bool>("inTime"); // else the answer comes only once the limit has passed
    QTest::addColumn<QString>("error");
    // With no text from the system, the error is the bare prefix, ending in a colon and a space.
    // The translation test below relies on that form to speak of a declined prompt.
    QTest::newRow("elevation refused") << platform::LaunchOutcome { false, {}, false } << true
                                       << u"installer launch failed: "_s;
    // The system's text comes with a leading space and a trailing newline; the expected error has
    // neither.
    QTest::newRow("system error") << platform::LaunchOutcome { false, u" Access is denied (error 5)\n"_s, false } << true
                                  << u"installer launch failed: Access is denied (error 5)"_s;
    // The limit in this row is 300 ms, and the message gives it in whole seconds, hence "0 s".
    QTest::newRow("prompt left open") << platform::LaunchOutcome { true, {}, false } << false
                                      << u"installer launch timed out: no answer to the elevation prompt within 0 s"_s;
}

void TestUpdateFlow::launchFailure()
{
    QFETCH(platform::LaunchOutcome, answer);
    QFETCH(bool, inTime);
    QFETCH(QString, error);
    UpdateRig::Options options;
    options.timings = UpdateRig::shortTimings();
    // An answer in time is waited for however long a busy machine takes to give it; one left
    // open meets a short limit and is held back until the limit has passed.
    options.timings.launchLimit = inTime ? std::chrono::milliseconds(60000) : std::chrono::milliseconds(300);
    UpdateRig rig(options);
    // The flags are shared and captured by value because the launch callback can still be running
    // after the install has given up on it; references to locals could then dangle. They are
    // atomic because the callback runs while the test's own thread goes on.
    const auto limitPassed = std::make_shared<std::atomic<bool>>(false);
    const auto answered = std::make_shared<std::atomic<bool>>(false);
    rig.launchAnswer = [answer, inTime, limitPassed, answered] {
        // Ends the loop after 60 s even if the flag is never set, for example because the install
        // itself does not return.
        const QDeadlineTimer bound(60000);
        while (!inTime && !*limitPassed && !bound.hasExpired())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        *answered = true;
        return answer;
    };
    rig.check();
    rig.install();
    *limitPassed = true;
    // The flag is set before the first comparison, because a failing QCOMPARE returns from the
    // test and would leave the callback waiting out its full 60 s.
    QCOMPARE(rig.updates->state().installPhase, UpdateInstallPhase::failed);
    QCOMPARE(rig.updates->state().error, error);
    QCOMPARE(rig.log.state().size(), 1);
    QCOMPARE(rig.log.state().first().message, admin::updateFailedLogMessage(rig.updates->state().manifest->version, error));
    // The verified installer stays for the next run's purge; the program goes on, even once a
    // late answer has come.
    QVERIFY(QFile::exists(rig.installerPath()));
    // In the "prompt left open" row the late answer carries no error, which is the case that could
    // wrongly end the program. The 100 ms after it give such a reaction time to show.
    QTRY_VERIFY(*answered);
    QTest::qWait(100);
    QCOMPARE(rig.processEnds, 0);
}

void TestUpdateFlow::failureReadsInTheOperatorsLanguage_data()
{
    QTest::addColumn<QString>("error"); // as the install flow above ends with it
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("shown");
    // The same detail is used for three languages, to show that only the words around it change.
    const QString notFound = u"HTTP 404 (https://127.0.0.1:4433/kestrava-Setup-1.6.0.exe)"_s;
    QTest::newRow("404, English") << u"download failed: "_s + notFound << u"en"_s << u"Download failed: "_s + notFound;
    QTest::newRow("404, German") << u"download failed: "_s + notFound << u"de"_s
                                 << u"Download fehlgeschlagen: "_s + notFound;
    // Right to left, the address keeps its own direction.
    QTest::newRow("404, Arabic") << u"download failed: "_s + notFound << u"ar"_s
                                 << u"فشل التنزيل: \u2068"_s + notFound + u"\u2069"_s;
    // This error has no detail to carry over, so the whole sentence comes from the catalogue.
    QTest::newRow("wrong hash, Japanese") << u"sha256 mismatch"_s << u"ja"_s
                                          << u"ダウンロードしたパッケージがチェックサムと一致しないため、削除しました"_s;
    QTest::newRow("no hash, Russian") << u"manifest missing sha256"_s << u"ru"_s
                                      << u"Для версии не указана контрольная сумма для проверки пакета; пакет удалён"_s;
    // The empty detail selects a sentence of its own instead of one that breaks off after a colon.
    QTest::newRow("elevation refused") << u"installer launch failed: "_s << u"en"_s
                                       << u"The installer did not start: the administrator prompt was declined"_s;
    QTest::newRow("system error") << u"installer launch failed: Access is denied (error 5)"_s << u"de"_s
                                  << u"Das Installationsprogramm wurde nicht gestartet: Access is denied (error 5)"_s;
    // The number is taken out of the error text and put into the translated sentence: "60 s"
    // becomes "60 с".
    QTest::newRow("prompt left open")
        << u"installer launch timed out: no answer to the elevation prompt within 60 s"_s << u"ru"_s
        << u"Установщик не запустился: нет ответа на запрос прав администратора в течение 60 с"_s;
    QTest::newRow("installer unreadable") << u"cannot open the installer: Permission denied"_s << u"en"_s
                                          << u"The downloaded installer cannot be read: Permission denied"_s;
    // A text that matches no known kind is shown unchanged in whatever language is chosen, so
    // nothing is lost.
    QTest::newRow("of no known kind") << u"something else went wrong"_s << u"de"_s << u"something else went wrong"_s;
}

// What the dialog and the event log say of a failed install, in the chosen language; the
// technical detail (status, address, the system's words) as the installer gave it.
void TestUpdateFlow::failureReadsInTheOperatorsLanguage()
{
    QFETCH(QString, error);
    QFETCH(QString, language);
    QFETCH(QString, shown);
    // The language column must hold a code that parses, since the result is dereferenced straight
    // away.
    const l10n::AppLocalizations catalogue = l10n::lookupAppLocalizations(*l10n::parseLocaleCode(language));
    QCOMPARE(l10n::translateLogMessage(catalogue, admin::updateFailureMessage(error)), shown);
    const QString logged = l10n::translateLogMessage(catalogue, admin::updateFailedLogMessage(u"1.6.0"_s, error));
    // The log line adds words around the version and the reason that differ by language, so only
    // the presence of both is checked.
    QVERIFY2(logged.contains(u"1.6.0"_s) && logged.contains(shown), qPrintable(logged));
}

void TestUpdateFlow::standInRecordsTheVerifiedInstaller()
{
    UpdateRig::Options options;
    // Replaces the rig's own launcher with the one the platform layer supplies, so the launch is
    // read from recordedLaunches and not from the rig.
    options.launcher = platform::systemInstallerPlatform();
    UpdateRig rig(options);
    rig.check();
    // The record is not tied to this rig, so the test counts from what is already there instead of
    // expecting an empty list.
    const qsizetype before = platform::recordedLaunches().size();
    rig.install();
    QCOMPARE(rig.updates->state().installPhase, UpdateInstallPhase::installing);
    const auto launches = platform::recordedLaunches();
    QCOMPARE(launches.size(), before + 1);
    QCOMPARE(launches.last(), (platform::RecordedLaunch { rig.installerPath(), platform::installerSwitches() }));
    // The hash is worked out again from the file on disk, independently of the updater's own
    // check. toHex gives lower-case digits, so the service's text has to be lower case too.
    QCOMPARE(QCryptographicHash::hash(fileBytes(rig.installerPath()), QCryptographicHash::Sha256).toHex(),
        rig.service.update().installerSha256().toLatin1());
    QTRY_COMPARE(rig.processEnds, 1);
}

void TestUpdateFlow::purgeEmptiesTheFolderOncePerRun()
{
    UpdateRig rig;
    const QDir folder(rig.updatesFolder());
    // This also creates the updates folder itself, which the files below need.
    QVERIFY(folder.mkpath(u"kept-folder"_s));
    // Three kinds of leftover: an older installer, a partial download and a hidden file. The
    // listing below needs QDir::Hidden, or a surviving hidden file would go unnoticed.
    for (const QString &name : { u"kestrava-Setup-1.4.0.exe"_s, u"kestrava-Setup-1.6.0.exe.part"_s, u".hidden"_s }) {
        QFile file(folder.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    rig.updates->purgeUpdateDownloads();
    QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden), QStringList());
    QVERIFY(folder.exists(u"kept-folder"_s));

    QFile later(folder.filePath(u"later.exe"_s));
    QVERIFY(later.open(QIODevice::WriteOnly));
    // The second call does nothing, so files that arrived after the first purge are kept. The
    // limit holds per notifier and not per process: the automatic check below expects a purge
    // again in each of its rows.
    rig.updates->purgeUpdateDownloads();
    QVERIFY(later.exists());
}

// What the user and the dialog do in one row. An empty choice means the question was cancelled,
// saveSucceeds matters only when the choice is to save, and dialogOpen tells whether the dialog is
// still there when it is asked.
struct StartCase {
    bool unsaved = false;
    std::optional<widgets::UnsavedChoice> choice;
    bool saveSucceeds = true;
    bool dialogOpen = true;
};
Q_DECLARE_METATYPE(StartCase)

void TestUpdateFlow::startAsksAboutUnsavedChanges_data()
{
    using widgets::UnsavedChoice;
    QTest::addColumn<StartCase>("input");
    QTest::addColumn<int>("questions");
    QTest::addColumn<int>("saves");
    QTest::addColumn<bool>("installs");
    QTest::newRow("clean project: no question") << StartCase { false, {}, true, true } << 0 << 0 << true;
    QTest::newRow("cancel") << StartCase { true, std::nullopt, true, true } << 1 << 0 << false;
    QTest::newRow("update without saving") << StartCase { true, UnsavedChoice::discard, true, true } << 1 << 0 << true;
    QTest::newRow("save and update") << StartCase { true, UnsavedChoice::save, true, true } << 1 << 1 << true;
    QTest::newRow("save cancelled or failed") << StartCase { true, UnsavedChoice::save, false, true } << 1 << 1 << false;
    // The answer alone would allow the install, as the "update without saving" row shows; only the
    // closed dialog stops it.
    QTest::newRow("dialog closed meanwhile") << StartCase { true, UnsavedChoice::discard, true, false } << 1 << 0 << false;
}

void TestUpdateFlow::startAsksAboutUnsavedChanges()
{
    QFETCH(StartCase, input);
    QFETCH(int, questions);
    QFETCH(int, saves);
    QFETCH(bool, installs);
    UpdateRig rig;
    rig.check();
    int asked = 0;
    int saved = 0;
    // The callbacks are matched by position: unsaved changes, the question, the save, the open
    // dialog. They capture locals by reference, which holds because the wait below ends before
    // those locals do.
    admin::InstallStartContext context {
        [&] { return input.unsaved; },
        [&]() -> QCoro::Task<std::optional<widgets::UnsavedChoice>> {
            ++asked;
            co_return input.choice;
        },
        [&]() -> QCoro::Task<bool> {
            ++saved;
            co_return input.saveSucceeds;
        },
        [&] { return input.dialogOpen; },
    };
    QCoro::waitFor(admin::startUpdateInstall(*rig.updates, context, false));
    QCOMPARE(asked, questions);
    QCOMPARE(saved, saves);
    // An install that was called off stays idle rather than failed, and the request count shows
    // that nothing was downloaded for it.
    QCOMPARE(rig.updates->state().installPhase, installs ? UpdateInstallPhase::installing : UpdateInstallPhase::idle);
    QCOMPARE(rig.service.update().installerRequests(), installs ? 1 : 0);
}

// Starts from a real failure and retries with a question that is then cancelled. The old error and
// progress have to be gone all the same, so the reset cannot wait for the answer; the manifest
// stays, so the update can be started again.
void TestUpdateFlow::retryResetsBeforeTheQuestion()
{
    UpdateRig rig;
    rig.service.update().setMode(Mode::wrongHash);
    rig.check();
    rig.install();
    QCOMPARE(rig.updates->state().installPhase, UpdateInstallPhase::failed);
    admin::InstallStartContext cancelled {
        [] { return true; },
        []() -> QCoro::Task<std::optional<widgets::UnsavedChoice>> { co_return std::nullopt; },
        []() -> QCoro::Task<bool> { co_return true; },
        [] { return true; },
    };
    // The last argument marks this start as a retry; the test above passes false for a first
    // start.
    QCoro::waitFor(admin::startUpdateInstall(*rig.updates, cancelled, true));
    QCOMPARE(rig.updates->state().installPhase, UpdateInstallPhase::idle);
    QCOMPARE(rig.updates->state().error, std::nullopt);
    QCOMPARE(rig.updates->state().progress, 0.0);
    QVERIFY(rig.updates->state().manifest);
}

void TestUpdateFlow::automaticCheck_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("switchedOffBeforeFiring");
    QTest::addColumn<bool>("ownerGoneBeforeFiring");
    QTest::addColumn<int>("checks");
    QTest::newRow("on") << true << false << false << 1;
    QTest::newRow("off") << false << false << false << 0;
    QTest::newRow("switched off while waiting") << true << true << false << 0;
    QTest::newRow("banner gone before it fired") << true << false << true << 0;
}

void TestUpdateFlow::automaticCheck()
{
    QFETCH(bool, enabled);
    QFETCH(bool, switchedOffBeforeFiring);
    QFETCH(bool, ownerGoneBeforeFiring);
    QFETCH(int, checks);
    UpdateRig rig;
    core::AppSettingsNotifier settings(rig.folders.folders());
    settings.setAutoUpdateCheck(enabled);
    QDir().mkpath(rig.updatesFolder());
    QFile old(QDir(rig.updatesFolder()).filePath(u"kestrava-Setup-1.0.0.exe"_s));
    QVERIFY(old.open(QIODevice::WriteOnly));
    // Closed before the purge, because on Windows an open file could not be deleted.
    old.close();

    // The setting and the old file have to be in place first, since the purge happens in the
    // constructor. The check itself follows after 100 ms, which leaves time for the two changes
    // below.
    auto automatic = std::make_unique<admin::AutomaticUpdateCheck>(*rig.updates, settings, std::chrono::milliseconds(100));
    QVERIFY(!old.exists()); // the purge runs at once
    // The switch has to be honoured when the delay ends, not only when the object is built.
    if (switchedOffBeforeFiring)
        settings.setAutoUpdateCheck(false);
    // Destroying the object has to take the pending check with it.
    if (ownerGoneBeforeFiring)
        automatic.reset();
    if (checks > 0) {
        QTRY_COMPARE(rig.updates->state().status, UpdateCheckStatus::available);
    } else {
        // Four times the delay, so a check that was not held back would have started by now and
        // left the idle status.
        QTest::qWait(400);
        QCOMPARE(rig.updates->state().status, UpdateCheckStatus::idle);
    }
    QCOMPARE(rig.service.update().manifestRequests(), checks);
}

// Runs on a QCoreApplication, which gives the coroutines and timers an event loop without needing
// a display. The moc include after it is required because the Q_OBJECT class is defined in a
// source file.
QTEST_GUILESS_MAIN(TestUpdateFlow)
#include "tst_update_flow.moc"
