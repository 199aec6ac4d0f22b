/*
 * Gives the installer launcher its two Windows steps: the first lambda opens the file and holds
 * it, the second starts the held file elevated with the given switches. The hold lasts as long as
 * the returned object, which must outlive the start for the file to stay unchanged until then.
 */
#include "platform/installer_launcher.h"
#include "platform/win/installer_launch.h"

#include <QDir>

namespace platform {
namespace {

class Win32Held final : public HeldFile {
public:
    explicit Win32Held(QString path)
        : m_path(std::move(path))
    {
    }
    bool open(unsigned long &error) { return m_file.open(QDir::toNativeSeparators(m_path).toStdWString(), error); }
    QString path() const override { return m_path; }
    qint64 read(char *data, qint64 size) override { return m_file.read(data, std::size_t(size)); }

private:
    QString m_path;
    win::HeldFile m_file;
};

} // namespace

InstallerLauncher::Platform systemInstallerPlatform()
{
    return {
        [](const QString &path, QString &error) -> std::unique_ptr<HeldFile> {
            auto file = std::make_unique<Win32Held>(path);
            unsigned long code = 0;
            if (!file->open(code)) {
                error = QString::fromStdWString(win::launchErrorText(code));
                return nullptr;
            }
            return file;
        },
        [](HeldFile &file, const QStringList &switches) {
            // The switches are joined by single spaces and not quoted, so each must already be in
            // command-line form.
            const unsigned long code = win::launchElevated(
                QDir::toNativeSeparators(file.path()).toStdWString(), switches.join(u' ').toStdWString());
            if (code == 0)
                return LaunchOutcome { true, {}, false };
            // A refused elevation has an empty text, so failure without a message means that the
            // operator declined.
            return LaunchOutcome { false, QString::fromStdWString(win::launchErrorText(code)), false };
        },
    };
}

QList<RecordedLaunch> recordedLaunches()
{
    return {};
}

} // namespace platform
