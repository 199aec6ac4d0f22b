#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace platform {

// Run silently, show no message boxes, do not restart Windows, close the running program.
QStringList installerSwitches();

// An installer file kept open from its verification until its start has returned. On Windows
// nobody may write, rename or delete it meanwhile, so the file that was checked is the file that
// runs; elsewhere the hold only keeps it open.
class HeldFile {
public:
    virtual ~HeldFile() = default;
    virtual QString path() const = 0;
    // Bytes read (0 at the end), -1 on a read error.
    virtual qint64 read(char *data, qint64 size) = 0;
};

struct LaunchOutcome {
    bool started = false;
    // When not started: what follows "installer launch failed: " (empty when the operator refused).
    QString failure;
    bool timedOut = false;
};

// Holds and starts the installer. The start may block for as long as the elevation prompt is
// open, so it runs on a thread of its own; the caller gives up after a limit, and the thread
// keeps the file held until the start has returned.
class InstallerLauncher {
public:
    struct Platform {
        // The opened file, or none with the reason in `error`.
        std::function<std::unique_ptr<HeldFile>(const QString &path, QString &error)> hold;
        // Blocking: starts the held file elevated with the switches.
        std::function<LaunchOutcome(HeldFile &file, const QStringList &switches)> start;
    };

    explicit InstallerLauncher(Platform platform);

    std::unique_ptr<HeldFile> hold(const QString &path, QString &error) const;
    QCoro::Task<LaunchOutcome> launch(std::shared_ptr<HeldFile> file, std::chrono::milliseconds limit) const;

private:
    Platform m_platform;
};

// Windows: ShellExecuteExW with "runas". Elsewhere a stand-in that records each start (see
// recordedLaunches) and runs nothing.
InstallerLauncher::Platform systemInstallerPlatform();

// The launches the stand-in has recorded in this process, oldest first.
struct RecordedLaunch {
    QString path;
    QStringList switches;
    bool operator==(const RecordedLaunch &) const = default;
};
QList<RecordedLaunch> recordedLaunches();

// The common read-only hold; the Windows hold denies writing and deleting as well.
std::unique_ptr<HeldFile> openForReading(const QString &path, QString &error);

} // namespace platform

namespace platform {
// Tells the UI thread that a start has returned.
class LaunchRelay : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void returned();
};
} // namespace platform
