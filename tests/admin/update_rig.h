/*
 * Sets up an admin::UpdateNotifier whose surroundings a test can control and inspect. The
 * constructor starts the simulator, fills the notifier's services from Options and creates the
 * notifier last. Tests then call check() and install(), which return once the task has finished,
 * and read what was recorded in launches, phases and processEnds. Callbacks hold the rig's
 * address, so it must stay where it was built.
 */
#pragma once

#include "admin/update/update_notifier.h"
#include "core/event_log_notifier.h"
#include "sim/service/service_simulator.h"
#include "tests/support/temporary_folders.h"

#include <QtTest>

#include <memory>

namespace testing {

// The update store against the service simulator on loopback, trusting the simulator's own
// certificate and nothing else extra, with short waits.
struct UpdateRig {
    TemporaryFolders folders;
    servicesim::ServiceSimulator service;
    QList<platform::RecordedLaunch> launches;
    // Asked at each launch, so a test can replace it after the rig is built and before it
    // installs.
    std::function<platform::LaunchOutcome()> launchAnswer = [] { return platform::LaunchOutcome { true, {}, false }; };
    int processEnds = 0;
    core::SystemClock clock;
    // Takes the clock above, and the notifier below is given its address. Members are destroyed in
    // reverse order, so this sequence keeps each one alive for its user.
    core::EventLogNotifier log { clock };
    std::unique_ptr<admin::UpdateNotifier> updates;
    QList<admin::UpdateInstallPhase> phases;

    static admin::UpdateTimings shortTimings()
    {
        admin::UpdateTimings t;
        t.check = { std::chrono::seconds(5), std::chrono::seconds(5), std::chrono::seconds(5), 0 };
        t.download = { std::chrono::seconds(5), std::chrono::seconds(5), std::chrono::milliseconds(1500), 16 * 1024 };
        t.retryPause = std::chrono::milliseconds(20);
        t.exitAfterLaunch = std::chrono::milliseconds(20);
        t.launchLimit = std::chrono::seconds(5);
        return t;
    }

    // An authority file takes precedence over trustService. With no file and trustService false,
    // the simulator's certificate is not added to the trust.
    struct Options {
        QString runningVersion = QStringLiteral("1.5.29");
        bool trustService = true;
        // The extra authorities are read from this file instead, as the program reads them.
        std::optional<QString> authorityFile;
        admin::UpdateTimings timings = shortTimings();
        // The recording launcher below when none.
        std::optional<platform::InstallerLauncher::Platform> launcher;
        // Well above the simulator's installer, far below the real cap.
        qint64 installerCap = qint64(8) << 20;
    };

    // Separate from the constructor below because a default argument of Options {} would need the
    // member initialisers of a nested struct before UpdateRig is complete, which compilers reject.
    UpdateRig()
        : UpdateRig(Options {})
    {
    }

    explicit UpdateRig(Options options)
    {
        const QString runningVersion = options.runningVersion;
        const QString error = service.start({});
        if (!error.isEmpty())
            qFatal("service simulator: %s", qPrintable(error));
        // A client that took an endless installer whole fails on its own rather than never.
        service.update().setEndlessBytes(qint64(32) << 20);
        admin::UpdateNotifier::Services services;
        services.baseUrl = service.update().baseUrl();
        services.installer.folders = folders.folders();
        if (options.authorityFile)
            services.installer.trust = admin::trustWithAuthorityFile(*options.authorityFile);
        else if (options.trustService)
            services.installer.trust.extraAuthoritiesPem = service.certificate().toPem();
        services.installer.timings = options.timings;
        // By default 8 << 20, or 8388608 bytes: a quarter of the endless installer's 32 << 20, so
        // a client that keeps to the cap stops long before the supply ends.
        services.installer.installerCap = options.installerCap;
        services.installer.launcher = std::make_shared<const platform::InstallerLauncher>(
            options.launcher ? *options.launcher : recordingLauncher());
        services.currentVersion = [runningVersion] { return runningVersion; };
        // Only counts, so the test process lives on where the program would end.
        services.endProcess = [this] { ++processEnds; };
        services.log = &log;
        updates = std::make_unique<admin::UpdateNotifier>(std::move(services));
        // Notes a phase only when it differs from the last one noted: signals in phases A, A, B, A
        // leave A, B, A. The phase before the first signal is not recorded.
        QObject::connect(updates.get(), &admin::UpdateNotifier::changed, updates.get(), [this] {
            if (phases.isEmpty() || phases.last() != updates->state().installPhase)
                phases.append(updates->state().installPhase);
        });
    }

    platform::InstallerLauncher::Platform recordingLauncher()
    {
        // The file is really opened, so it must exist; only the launch itself is replaced by a
        // record and launchAnswer's result.
        return {
            [](const QString &path, QString &error) { return platform::openForReading(path, error); },
            [this](platform::HeldFile &file, const QStringList &switches) {
                launches.append({ file.path(), switches });
                return launchAnswer();
            },
        };
    }

    QString updatesFolder() const { return folders.folders().updatesFolder(); }
    // Follows the version the simulator offers at the time of the call: 1.6.0 gives
    // kestrava-Setup-1.6.0.exe.
    QString installerPath() const
    {
        return QDir(updatesFolder()).filePath(QStringLiteral("kestrava-Setup-%1.exe").arg(service.update().offeredVersion()));
    }
    QStringList filesInUpdates() const { return QDir(updatesFolder()).entryList(QDir::Files); }

    void check() { QCoro::waitFor(updates->checkForUpdate()); }
    void install() { QCoro::waitFor(updates->installUpdate()); }
};

} // namespace testing
