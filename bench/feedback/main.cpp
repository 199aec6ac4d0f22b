// kestrava-bench-feedback: the My feedback dialog against long answers and many tickets.
#include "admin/feedback/installation_id.h"
#include "admin/feedback/service_call.h"
#include "admin/feedback/site_api_client.h"
#include "admin/update/https_get.h"
#include "admin/ui/feedback_screens.h"
#include "admin/ui/my_feedback_dialog.h"
#include "bench/common/lateness_probe.h"
#include "bench/common/machine_load.h"
#include "bench/common/offscreen_screen.h"
#include "bench/common/spread.h"
#include "core/app_settings_notifier.h"
#include "l10n/app_localizations.h"
#include "runner/event_dispatcher.h"
#include "sim/service/service_simulator.h"
#include "tests/support/temporary_folders.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <memory>

using namespace Qt::StringLiterals;
using Mode = servicesim::FeedbackRoutes::Mode;

namespace {

constexpr int tickMs = 4;

// The service answers from a thread of its own: building 50 MB of JSON is not the dialog's work.
class ServiceThread {
public:
    // The context object is moved to the thread before the thread starts, so that work posted to
    // it runs there. The simulator is then created through run(), which makes its objects belong
    // to the service thread. As run() waits, the error text is final when the constructor returns
    // and can be read without a lock.
    ServiceThread()
    {
        m_context.moveToThread(&m_thread);
        m_thread.start();
        run([this] {
            m_service = std::make_unique<servicesim::ServiceSimulator>();
            m_error = m_service->start({});
        });
    }
    // The order matters: the simulator is destroyed on its own thread while that thread's loop
    // still takes work, then the loop is told to quit, and wait() lets the thread end before the
    // QThread member is destroyed.
    ~ServiceThread()
    {
        run([this] { m_service.reset(); });
        m_thread.quit();
        m_thread.wait();
    }
    // Runs the work on the service thread and returns when it is done, so the work may capture the
    // caller's locals by reference. It must not be called from the service thread itself, where
    // the blocking call would wait for itself.
    void run(const std::function<void()> &work)
    {
        QMetaObject::invokeMethod(&m_context, work, Qt::BlockingQueuedConnection);
    }
    servicesim::ServiceSimulator &service() { return *m_service; }
    const QString &error() const { return m_error; }

private:
    QThread m_thread;
    QObject m_context;
    std::unique_ptr<servicesim::ServiceSimulator> m_service;
    QString m_error;
};

// Runs the loop until `done` holds, or for `ms` at most.
bool spinUntil(const std::function<bool()> &done, int ms)
{
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

} // namespace

// Measures in order the first web call, compressed answers, the dialog with long texts and many
// tickets, and repeated rounds with a very long list. One application and one client serve the
// first three; the last has a service process and a client of its own. The arguments "compressed"
// and "busy" shorten the run.
int main(int argc, char *argv[])
{
    // Declared before the application, so that the folder is still there while the application is
    // being destroyed.
    QTemporaryDir screenFolder;
    bench::useFullHdScreen(screenFolder.path());
    // The event dispatcher the program runs on.
    runner::chooseEventDispatcher();
    // Created after the screen and the event dispatcher have been chosen, because Qt settles both
    // while the application object is constructed.
    QApplication application(argc, argv);
    if (!bench::screenIsFullHd())
        return 1;
    l10n::LocalizationScope scope(l10n::AppLocale { u"en"_s, {}, {} });
    QTextStream out(stdout);
    ServiceThread service;
    if (!service.error().isEmpty()) {
        out << "service simulator: " << service.error() << Qt::endl;
        return 1;
    }
    testing::TemporaryFolders folders;
    QDir().mkpath(folders.folders().user);
    core::AppSettingsNotifier settings(folders.folders());
    auto installation = std::make_shared<admin::InstallationId>(folders.folders().user);
    admin::FeedbackTimings timings;
    timings.listReload = std::chrono::hours(1); // reloads are started below
    // The client is told to trust the certificate of this simulator, which it needs for the
    // encrypted connection to it.
    const auto client = std::make_shared<const admin::SiteApiClient>(service.service().feedback().baseUrl().toString(),
        installation, admin::HttpsTrust { service.service().certificate().toPem() }, timings);
    const admin::FeedbackScreens screens { client, settings, {} };

    bench::LatenessProbe probe(tickMs);
    const bench::Lateness idle = bench::idleLateness(probe, 1000);
    out << "idle loop: " << bench::figures(idle) << Qt::endl;

    // The first web call of the process sets up Qt's network access and TLS; the feedback ping
    // makes it right after the first paint.
    {
        probe.start();
        // Lets the probe tick for a while first, so that it is already running when the call
        // blocks the loop.
        bench::spin(50);
        QElapsedTimer wall;
        wall.start();
        // CPU time is taken beside wall time to tell the two apart: 20 ms of wall time with 5 ms
        // of CPU means the thread was waiting or off the processor for most of it.
        const qint64 cpuBefore = bench::threadCpuNs();
        bool done = false;
        bool answered = false;
        // A QCoro task starts at once and runs on this thread up to its first suspension, so the
        // time from here to the next line is how long the start kept the loop from turning.
        QCoro::connect(client->pingFeedbackService(), &application, [&](bool up) {
            done = true;
            answered = up;
        });
        const double untilStartedMs = double(wall.nsecsElapsed()) / 1e6;
        const double untilStartedCpuMs = double(bench::threadCpuNs() - cpuBefore) / 1e6;
        // After 30 s without an answer the run goes on, and the line below reports "no answer"
        // with the time waited.
        spinUntil([&] { return done; }, 30000);
        const double answerMs = double(wall.nsecsElapsed()) / 1e6;
        // The loop runs on a little after the answer, so that work left over from the call still
        // falls within the measurement.
        bench::spin(200);
        probe.stop();
        out << "first web call: " << (answered ? "answered" : "no answer") << " after "
            << QString::number(answerMs, 'f', 0) << " ms; its start held the loop " << QString::number(untilStartedMs, 'f', 1)
            << " ms (" << QString::number(untilStartedCpuMs, 'f', 1) << " ms of CPU); UI loop meanwhile: " << bench::figures(probe.result()) << "   [target <= 16 ms]"
            << Qt::endl;
        // The same probe serves the next parts, so its samples are dropped once they have been
        // printed.
        probe.clear();
    }

    // Answers compressed whatever was asked, as a service behind a misconfigured proxy sends them:
    // 2,000 tickets gzip-compressed, an answer without end that inflates a thousandfold, one that
    // cannot be inflated, and the installer compressed. Nothing of them is inflated on the UI loop.
    {
        struct Encoded {
            QString name;
            Mode mode;
            servicesim::Compression compression;
            bool installer = false;
        };
        const QList<Encoded> encoded {
            { u"My feedback, 2,000 tickets in gzip"_s, Mode::manyTickets, servicesim::Compression::gzip },
            { u"an endless answer in gzip"_s, Mode::endless, servicesim::Compression::gzip },
            { u"an answer that cannot be inflated"_s, Mode::good, servicesim::Compression::damaged },
            { u"the installer in gzip"_s, Mode::good, servicesim::Compression::gzip, true },
        };
        for (const Encoded &c : encoded) {
            // The simulator is set up on its own thread, and because run() waits, the new mode is
            // in force before the request goes out.
            service.run([&] {
                service.service().setCompression(c.compression);
                service.service().feedback().setMode(c.mode);
                service.service().feedback().setManyTicketCount(2000);
            });
            probe.start();
            QElapsedTimer wall;
            wall.start();
            bool done = false;
            QString outcome;
            // The installer is fetched with httpsGet directly, the other answers through the
            // client. Both end by setting done and a text for the outcome, so that the waiting and
            // the printing below are shared.
            if (c.installer) {
                admin::HttpsLimits limits;
                QCoro::connect(admin::httpsGet(service.service().update().installerUrl(),
                                   admin::HttpsTrust { service.service().certificate().toPem() }, limits, {},
                                   [](QByteArrayView) { return QString(); }),
                    &application, [&](const admin::HttpsOutcome &result) {
                        done = true;
                        outcome = result.error.isEmpty() ? u"taken"_s : u"refused: "_s + result.error;
                    });
            } else {
                QCoro::connect(client->fetchMyFeedback(client->installationId()), &application,
                    [&](const std::optional<QCborMap> &answer) {
                        // An empty optional is reported as "no answer", whatever the reason for it
                        // was.
                        done = true;
                        outcome = answer ? u"answered"_s : u"no answer"_s;
                    });
            }
            spinUntil([&] { return done; }, 60000);
            const double ms = double(wall.nsecsElapsed()) / 1e6;
            bench::spin(200);
            probe.stop();
            out << c.name << ": " << (done ? outcome : u"not over in 60 s"_s) << " after " << QString::number(ms, 'f', 0)
                << " ms; UI loop meanwhile: " << bench::figures(probe.result()) << "   [target <= 16 ms]" << Qt::endl;
            probe.clear();
        }
        // The same service answers the dialog cases below, so it is put back to plain, good
        // answers first.
        service.run([&] {
            service.service().setCompression(servicesim::Compression::none);
            service.service().feedback().setMode(Mode::good);
        });
        if (application.arguments().contains(u"compressed"_s))
            return 0;
    }

    struct Case {
        QString name;
        Mode mode;
        qint64 replyBytes;
        int tickets;
    };
    // "busy" runs only the list of a very busy installation.
    const bool busyOnly = application.arguments().contains(u"busy"_s);
    // The sizes are powers of two: 1 << 20 is 1,048,576 bytes and 50 << 20 is 52,428,800. A zero
    // stands where the mode has no use for the figure.
    const QList<Case> cases {
        { u"a staff reply of 1 MB"_s, Mode::longReply, qint64(1) << 20, 0 },
        { u"a staff reply of 50 MB"_s, Mode::longReply, qint64(50) << 20, 0 },
        { u"2,000 tickets"_s, Mode::manyTickets, 0, 2000 },
    };
    for (const Case &c : cases) {
        if (busyOnly)
            break;
        // Mode, reply length and ticket count are all set for each case, so that nothing carries
        // over from the one before.
        service.run([&] {
            auto &routes = service.service().feedback();
            routes.setMode(c.mode);
            routes.setLongReplyBytes(c.replyBytes);
            routes.setManyTicketCount(c.tickets);
        });
        QElapsedTimer wall;
        probe.start();
        wall.start();
        // The timing starts before the dialog is constructed, so that its construction counts as
        // part of opening.
        auto *dialog = new admin::MyFeedbackDialog(screens);
        dialog->show();
        // Loading also ends when the answer is refused, so loadFailed() is asked separately when
        // the result is printed.
        const bool loaded = spinUntil([&] { return !dialog->isLoading(); }, 120000);
        const double loadMs = double(wall.nsecsElapsed()) / 1e6;
        probe.stop();
        // The result is copied out before the probe is cleared, which gives each phase figures of
        // its own.
        const bench::Lateness opening = probe.result();
        probe.clear();
        // The cards of the first page, built between turns of the loop.
        probe.start();
        // Counted from the moment loading was seen to end, so cards that are built by then give a
        // time near zero.
        wall.restart();
        spinUntil([&] { return dialog->isBuilt(); }, 120000);
        const double buildMs = double(wall.nsecsElapsed()) / 1e6;
        // The extra half second comes after the time was read: it widens the lateness measurement
        // and leaves buildMs alone.
        bench::spin(500);
        probe.stop();
        const bench::Lateness building = probe.result();
        probe.clear();
        // A silent reload of the same answer, as the 30 s timer makes.
        probe.start();
        wall.restart();
        bool reloaded = false;
        // The dialog is the context of the callback, which ties the callback to the dialog's
        // lifetime.
        QCoro::connect(dialog->reloadMyFeedback(true), dialog, [&] { reloaded = true; });
        spinUntil([&] { return reloaded; }, 120000);
        const double reloadMs = double(wall.nsecsElapsed()) / 1e6;
        bench::spin(500);
        probe.stop();
        const bench::Lateness reloading = probe.result();
        probe.clear();
        out << c.name << ": " << (loaded ? (dialog->loadFailed() ? "refused" : "shown") : "not loaded in 2 min")
            << " after " << QString::number(loadMs, 'f', 0) << " ms, " << dialog->cards().size() << " cards built in "
            << QString::number(buildMs, 'f', 0) << " ms more; silent reload " << QString::number(reloadMs, 'f', 0)
            << " ms; resident " << QString::number(bench::residentMb(), 'f', 0) << " MB" << Qt::endl;
        out << "  UI loop while opening: " << bench::figures(opening) << Qt::endl;
        out << "  while building cards:  " << bench::figures(building) << Qt::endl;
        out << "  while reloading:       " << bench::figures(reloading) << Qt::endl;
        // The whole of a text shown cut, in its own view.
        if (!dialog->cards().isEmpty() && !dialog->cards().first()->fullTextButtons().isEmpty()) {
            probe.start();
            wall.restart();
            dialog->cards().first()->fullTextButtons().last()->click();
            admin::FeedbackTextDialog *view = nullptr;
            // The view is looked for again on each pass, since it need not exist when click()
            // returns, and it counts as ready when its text is filled in as well.
            spinUntil([&] {
                view = dialog->findChild<admin::FeedbackTextDialog *>();
                return view && view->isFilled();
            }, 120000);
            const double viewMs = double(wall.nsecsElapsed()) / 1e6;
            bench::spin(500);
            probe.stop();
            out << "  the whole text in its view after " << QString::number(viewMs, 'f', 0)
                << " ms: " << bench::figures(probe.result()) << Qt::endl;
            probe.clear();
            // Still null if no view appeared within the time limit.
            if (view)
                view->close();
        }
        // Every page, one after another.
        if (dialog->showMoreButton()->isVisible()) {
            probe.start();
            wall.restart();
            // The button hides when no page is left, which ends the loop. Waiting for the cards
            // after each press keeps the pages apart, so that the next press asks for a further
            // page.
            while (dialog->showMoreButton()->isVisible()) {
                dialog->showMoreButton()->click();
                spinUntil([&] { return dialog->isBuilt(); }, 120000);
                QCoreApplication::processEvents();
            }
            const double pagesMs = double(wall.nsecsElapsed()) / 1e6;
            bench::spin(500);
            probe.stop();
            out << "  all " << dialog->cards().size() << " cards, a page at a time, in "
                << QString::number(pagesMs, 'f', 0) << " ms; resident " << QString::number(bench::residentMb(), 'f', 0)
                << " MB: " << bench::figures(probe.result()) << Qt::endl;
            probe.clear();
        }
        // Deleted here and not left to the loop, so that its cards are gone before the next case
        // is measured.
        delete dialog;
        QCoreApplication::processEvents();
    }
    // The list of a very busy installation: as many tickets as fit under the answer cap, a staff
    // reply on a few. The operator opens it, presses "Show more" 50 times, scrolls to the end
    // and closes it; the memory must come back and no turn of the loop may take long.
    // As many as fit under the answer cap (about 200 bytes each).
    constexpr int bigTickets = 41500;
    constexpr int presses = 50;
    constexpr int bigRounds = 3;
    // The targets for the longest turn, the memory after the presses and the memory kept. They
    // decide the "met" or "NOT MET" in the output; the exit code stays 0 either way.
    constexpr double maxTurnMs = 100;
    constexpr double maxResidentMb = 200;
    constexpr double maxKeptMb = 50;
    // The service in a process of its own: what it builds for its answers is not this
    // process's memory, which is measured.
    QProcess busyService;
    // The simulator gets this path to write its certificate to, and this process reads the file
    // once the simulator is ready.
    const QString busyCertificate = screenFolder.filePath(u"busy-service.pem"_s);
    busyService.start(QStringLiteral(KESTRAVA_SERVICE_SIM),
        { u"--port"_s, u"0"_s, u"--certificate"_s, busyCertificate, u"--feedback-mode"_s, u"many-tickets"_s,
            u"--tickets"_s, QString::number(bigTickets), u"--ticket-replies-every"_s, u"400"_s,
            u"--staff-reply-after"_s, u"0"_s });
    QString busyUrl;
    // One read can bring several lines, so canReadLine() keeps the loop going for lines already
    // buffered when no new output comes. It ends at "ready", or when the simulator falls silent
    // for 10 s or exits.
    while (busyService.waitForReadyRead(10000) || busyService.canReadLine()) {
        const QString line = QString::fromUtf8(busyService.readLine()).trimmed();
        // The port was given as 0, which leaves the choice to the system, so the address is taken
        // from the output: section 2, counted from 0, is the third word of the line.
        if (line.startsWith(u"feedback service https"_s))
            busyUrl = line.section(u' ', 2, 2);
        if (line == u"ready"_s)
            break;
    }
    QFile pem(busyCertificate);
    if (busyUrl.isEmpty() || !pem.open(QIODevice::ReadOnly)) {
        out << "the service simulator did not start" << Qt::endl;
        return 1;
    }
    // A second client is needed because this service has its own address and certificate; the
    // installation and the timings are the same as before.
    const auto busyClient = std::make_shared<const admin::SiteApiClient>(
        busyUrl, installation, admin::HttpsTrust { pem.readAll() }, timings);
    const admin::FeedbackScreens busyScreens { busyClient, settings, {} };
    QCoreApplication::processEvents();
    out << Qt::endl
        << bigTickets << " tickets (answer cap " << admin::maxServiceAnswerBytes / 1024 / 1024 << " MiB), "
        << presses << " presses of \"Show more\", " << bigRounds << " rounds; a turn's figure is the UI thread's CPU "
        << "time between two ticks of a 2 ms probe" << Qt::endl;
    std::vector<double> worstTurns;
    std::vector<double> residents;
    std::vector<double> kept;
    bench::LatenessProbe turns(2);
    for (int round = 1; round <= bigRounds; ++round) {
        const bench::MachineLoad load;
        // Taken anew in each round, so that the memory kept is the growth of that round and not
        // the sum of the rounds before it.
        const double before = bench::residentMb();
        turns.clear();
        turns.start();
        auto *dialog = new admin::MyFeedbackDialog(busyScreens);
        // Closing now also deletes the dialog, and the QPointer below turns null when that has
        // happened, which is how the end of the closing phase is seen.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<admin::MyFeedbackDialog> alive = dialog;
        dialog->show();
        // Waits for the cards too, unlike the cases above, so the opening figure here covers both
        // loading and building.
        const bool loaded = spinUntil([&] { return !dialog->isLoading() && dialog->isBuilt(); }, 120000);
        turns.stop();
        const bench::Lateness opening = turns.result();
        const bool shown = loaded && !dialog->loadFailed();
        const qsizetype tickets = dialog->tickets().size();
        const double opened = bench::residentMb();

        turns.clear();
        turns.start();
        int pressed = 0;
        // Stops after 50 presses, or earlier when no page is left. A dialog that was not shown
        // gets no presses, and its round is printed as "NOT SHOWN".
        while (shown && pressed < presses && dialog->showMoreButton()->isVisible()) {
            dialog->showMoreButton()->click();
            ++pressed;
            spinUntil([&] { return dialog->isBuilt(); }, 120000);
        }
        bench::spin(300);
        turns.stop();
        const bench::Lateness pressing = turns.result();
        const double afterPresses = bench::residentMb();

        // Down the whole list a view at a time, as a wheel would.
        turns.clear();
        turns.start();
        QScrollBar *bar = dialog->findChild<QScrollArea *>()->verticalScrollBar();
        QElapsedTimer scrolling;
        scrolling.start();
        // The end of the range is read again at each step, so a list whose height changes while it
        // scrolls is still followed to its end.
        for (int at = 0; at <= bar->maximum(); at += bar->pageStep()) {
            bar->setValue(at);
            // Handles events after each step, so that each position gets its own turn and paint
            // and is not merged with the next.
            QCoreApplication::processEvents();
        }
        const qint64 scrollMs = scrolling.elapsed();
        turns.stop();
        const bench::Lateness scrolled = turns.result();
        // Read while the dialog still exists, because the output comes after closing has deleted
        // it.
        const qsizetype widgets = dialog->cards().size();
        const qsizetype listed = dialog->listedTickets();

        turns.clear();
        turns.start();
        dialog->close();
        // Deletion may come in a later turn of the loop, so the loop runs until the pointer is
        // null, for 10 s at most. The second that follows takes in work the deletion leaves behind
        // before the memory is read.
        spinUntil([&] { return !alive; }, 10000);
        bench::spin(1000);
        turns.stop();
        const bench::Lateness closing = turns.result();
        const double closed = bench::residentMb();

        // The longest turn of the four phases stands for the round: 12, 35, 20 and 8 ms give 35.
        const double worst = std::max({ opening.worstOwnWorkMs, pressing.worstOwnWorkMs, scrolled.worstOwnWorkMs,
            closing.worstOwnWorkMs });
        worstTurns.push_back(worst);
        residents.push_back(afterPresses);
        // 90 MB before and 120 MB after give 30 MB kept, within the limit of 50. The figure is
        // negative if the process ends the round smaller than it began.
        kept.push_back(closed - before);
        out << "round " << round << ": " << (shown ? "shown" : "NOT SHOWN") << ", " << tickets << " tickets; "
            << listed << " listed after " << pressed << " presses, " << widgets << " of them widgets at the end" << Qt::endl;
        out << "  resident: " << QString::number(before, 'f', 0) << " MB before opening, "
            << QString::number(opened, 'f', 0) << " MB open, " << QString::number(afterPresses, 'f', 0)
            << " MB after the presses [target < " << maxResidentMb << " MB], " << QString::number(closed, 'f', 0)
            << " MB after closing: " << QString::number(closed - before, 'f', 0) << " MB kept [target < " << maxKeptMb
            << " MB]" << Qt::endl;
        out << "  longest turn (UI thread CPU): opening " << QString::number(opening.worstOwnWorkMs, 'f', 1)
            << " ms, pressing " << QString::number(pressing.worstOwnWorkMs, 'f', 1) << " ms, scrolling the list ("
            << scrollMs << " ms) " << QString::number(scrolled.worstOwnWorkMs, 'f', 1) << " ms, closing "
            << QString::number(closing.worstOwnWorkMs, 'f', 1) << " ms [target each < " << maxTurnMs << " ms]"
            << Qt::endl;
        out << "  UI loop lateness while pressing: " << bench::figures(pressing) << Qt::endl;
        out << "  " << load.text() << Qt::endl;
    }
    // The verdicts go by the maximum, not the median, so one bad round is enough to miss a target:
    // longest turns of 40, 60 and 110 ms have a median of 60 but fail the limit of 100.
    const bench::Spread turnSpread = bench::spreadOf(worstTurns);
    const bench::Spread residentSpread = bench::spreadOf(residents);
    const bench::Spread keptSpread = bench::spreadOf(kept);
    const auto verdict = [](bool met) { return met ? "met" : "NOT MET"; };
    out << "over " << bigRounds << " rounds (min / median / max):" << Qt::endl;
    out << "  longest turn " << QString::number(turnSpread.min, 'f', 1) << " / "
        << QString::number(turnSpread.median, 'f', 1) << " / " << QString::number(turnSpread.max, 'f', 1)
        << " ms [target < " << maxTurnMs << " ms: " << verdict(turnSpread.max < maxTurnMs) << "]" << Qt::endl;
    out << "  resident after " << presses << " presses " << QString::number(residentSpread.min, 'f', 0) << " / "
        << QString::number(residentSpread.median, 'f', 0) << " / " << QString::number(residentSpread.max, 'f', 0)
        << " MB [target < " << maxResidentMb << " MB: " << verdict(residentSpread.max < maxResidentMb) << "]"
        << Qt::endl;
    out << "  kept after closing " << QString::number(keptSpread.min, 'f', 0) << " / "
        << QString::number(keptSpread.median, 'f', 0) << " / " << QString::number(keptSpread.max, 'f', 0)
        << " MB [target < " << maxKeptMb << " MB: " << verdict(keptSpread.max < maxKeptMb) << "]" << Qt::endl;
    // Waits for the killed process to end, so that the QProcess object is not destroyed while its
    // program is still running.
    busyService.kill();
    busyService.waitForFinished();
    return 0;
}
