#include "platform/installer_launcher.h"

#include <QCoro/QCoroSignal>
#include <QFile>
#include <QPointer>
#include <QThread>

using namespace Qt::StringLiterals;

namespace platform {

QStringList installerSwitches()
{
    return { u"/VERYSILENT"_s, u"/SUPPRESSMSGBOXES"_s, u"/NORESTART"_s, u"/CLOSEAPPLICATIONS"_s };
}

namespace {

class QFileHeld final : public HeldFile {
public:
    explicit QFileHeld(const QString &path)
        : m_file(path)
    {
    }
    bool open() { return m_file.open(QIODevice::ReadOnly); }
    QString errorString() const { return m_file.errorString(); }
    QString path() const override { return m_file.fileName(); }
    qint64 read(char *data, qint64 size) override { return m_file.read(data, size); }

private:
    QFile m_file;
};

} // namespace

std::unique_ptr<HeldFile> openForReading(const QString &path, QString &error)
{
    auto file = std::make_unique<QFileHeld>(path);
    if (!file->open()) {
        error = file->errorString();
        return nullptr;
    }
    return file;
}

InstallerLauncher::InstallerLauncher(Platform platform)
    : m_platform(std::move(platform))
{
}

std::unique_ptr<HeldFile> InstallerLauncher::hold(const QString &path, QString &error) const
{
    return m_platform.hold(path, error);
}

QCoro::Task<LaunchOutcome> InstallerLauncher::launch(std::shared_ptr<HeldFile> file,
                                                     std::chrono::milliseconds limit) const
{
    // The thread owns the outcome and the hold; it outlives this call when the limit passes
    // first, and goes with the relay when the start returns.
    auto outcome = std::make_shared<LaunchOutcome>();
    QThread *thread = QThread::create([start = m_platform.start, file, outcome] {
        try {
            *outcome = start(*file, installerSwitches());
        } catch (...) {
            *outcome = LaunchOutcome { false, u"unexpected error"_s, false };
        }
    });
    file.reset();
    // Connected before the start, so an instant return is not missed; the relay lives on this
    // thread, so its signal arrives here.
    auto *relay = new LaunchRelay;
    QObject::connect(thread, &QThread::finished, relay, &LaunchRelay::returned);
    QObject::connect(thread, &QThread::finished, relay, &QObject::deleteLater);
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    QPointer<LaunchRelay> guard = relay;
    thread->start();
    const auto returned = co_await qCoro(relay, &LaunchRelay::returned, limit);
    if (!returned || !guard)
        co_return LaunchOutcome { false, {}, true };
    co_return *outcome;
}

} // namespace platform
