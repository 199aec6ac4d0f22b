// kestrava-bench-feedback: the My feedback dialog against long answers and many tickets.
#include "admin/feedback/installation_id.h"
#include "admin/feedback/site_api_client.h"
#include "admin/ui/feedback_screens.h"
#include "admin/ui/my_feedback_dialog.h"
#include "bench/common/lateness_probe.h"
#include "core/app_settings_notifier.h"
#include "l10n/app_localizations.h"
#include "sim/service/service_simulator.h"
#include "tests/support/temporary_folders.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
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
    ServiceThread()
    {
        m_context.moveToThread(&m_thread);
        m_thread.start();
        run([this] {
            m_service = std::make_unique<servicesim::ServiceSimulator>();
            m_error = m_service->start({});
        });
    }
    ~ServiceThread()
    {
        run([this] { m_service.reset(); });
        m_thread.quit();
        m_thread.wait();
    }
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

double residentMb()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return 0;
}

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

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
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
        bench::spin(50);
        QElapsedTimer wall;
        wall.start();
        const qint64 cpuBefore = bench::threadCpuNs();
        bool done = false;
        bool answered = false;
        QCoro::connect(client->pingFeedbackService(), &application, [&](bool up) {
            done = true;
            answered = up;
        });
        const double untilStartedMs = double(wall.nsecsElapsed()) / 1e6;
        const double untilStartedCpuMs = double(bench::threadCpuNs() - cpuBefore) / 1e6;
        spinUntil([&] { return done; }, 30000);
        const double answerMs = double(wall.nsecsElapsed()) / 1e6;
        bench::spin(200);
        probe.stop();
        out << "first web call: " << (answered ? "answered" : "no answer") << " after "
            << QString::number(answerMs, 'f', 0) << " ms; its start held the loop " << QString::number(untilStartedMs, 'f', 1)
            << " ms (" << QString::number(untilStartedCpuMs, 'f', 1) << " ms of CPU); UI loop meanwhile: " << bench::figures(probe.result()) << "   [target <= 16 ms]"
            << Qt::endl;
        probe.clear();
    }

    struct Case {
        QString name;
        Mode mode;
        qint64 replyBytes;
        int tickets;
    };
    const QList<Case> cases {
        { u"a staff reply of 1 MB"_s, Mode::longReply, qint64(1) << 20, 0 },
        { u"a staff reply of 50 MB"_s, Mode::longReply, qint64(50) << 20, 0 },
        { u"2,000 tickets"_s, Mode::manyTickets, 0, 2000 },
    };
    for (const Case &c : cases) {
        service.run([&] {
            auto &routes = service.service().feedback();
            routes.setMode(c.mode);
            routes.setLongReplyBytes(c.replyBytes);
            routes.setManyTicketCount(c.tickets);
        });
        QElapsedTimer wall;
        probe.start();
        wall.start();
        auto *dialog = new admin::MyFeedbackDialog(screens);
        dialog->show();
        const bool loaded = spinUntil([&] { return !dialog->isLoading(); }, 120000);
        const double loadMs = double(wall.nsecsElapsed()) / 1e6;
        probe.stop();
        const bench::Lateness opening = probe.result();
        probe.clear();
        // The cards of the first page, built between turns of the loop.
        probe.start();
        wall.restart();
        spinUntil([&] { return dialog->isBuilt(); }, 120000);
        const double buildMs = double(wall.nsecsElapsed()) / 1e6;
        bench::spin(500);
        probe.stop();
        const bench::Lateness building = probe.result();
        probe.clear();
        // A silent reload of the same answer, as the 30 s timer makes.
        probe.start();
        wall.restart();
        bool reloaded = false;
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
            << " ms; resident " << QString::number(residentMb(), 'f', 0) << " MB" << Qt::endl;
        out << "  UI loop while opening: " << bench::figures(opening) << Qt::endl;
        out << "  while building cards:  " << bench::figures(building) << Qt::endl;
        out << "  while reloading:       " << bench::figures(reloading) << Qt::endl;
        // The whole of a text shown cut, in its own view.
        if (!dialog->cards().isEmpty() && !dialog->cards().first()->fullTextButtons().isEmpty()) {
            probe.start();
            wall.restart();
            dialog->cards().first()->fullTextButtons().last()->click();
            admin::FeedbackTextDialog *view = nullptr;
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
            if (view)
                view->close();
        }
        // Every page, one after another.
        if (dialog->showMoreButton()->isVisible()) {
            probe.start();
            wall.restart();
            while (dialog->showMoreButton()->isVisible()) {
                dialog->showMoreButton()->click();
                spinUntil([&] { return dialog->isBuilt(); }, 120000);
                QCoreApplication::processEvents();
            }
            const double pagesMs = double(wall.nsecsElapsed()) / 1e6;
            bench::spin(500);
            probe.stop();
            out << "  all " << dialog->cards().size() << " cards, a page at a time, in "
                << QString::number(pagesMs, 'f', 0) << " ms; resident " << QString::number(residentMb(), 'f', 0)
                << " MB: " << bench::figures(probe.result()) << Qt::endl;
            probe.clear();
        }
        delete dialog;
        QCoreApplication::processEvents();
    }
    return 0;
}
