#pragma once

#include "admin/update/update_installer.h"
#include "admin/update/update_state.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QUrl>

#include <functional>

namespace core {
class EventLogNotifier;
}

namespace admin {

// The software-update state and its operations: the check against the update service, and the
// download, verification and start of a newer release's installer.
class UpdateNotifier : public QObject {
    Q_OBJECT
public:
    struct Services {
        // The update service; latest.json lies directly below it.
        QUrl baseUrl;
        UpdateInstaller::Services installer;
        std::function<QString()> currentVersion;
        // Ends the process once the installer has started; the installer replaces the program.
        std::function<void()> endProcess;
        // Where a failed install is told besides the update dialog; none in tests that need none.
        core::EventLogNotifier *log = nullptr;
    };

    explicit UpdateNotifier(Services services, QObject *parent = nullptr);
    ~UpdateNotifier() override;

    const UpdateState &state() const { return m_state; }
    QUrl manifestUrl() const;

    // Never fails: any failure ends in the status failed, without a manifest. Does nothing while
    // a check or an install is running.
    QCoro::Task<void> checkForUpdate();
    QCoro::Task<core::Expected<UpdateManifest>> fetchUpdateManifest() const;

    // Puts off the banner for the held release until the run ends.
    void dismissUpdate();
    void resetInstall();
    // Downloads, verifies and starts the held release; failures end in the phase failed with
    // their text. After the start the process ends.
    QCoro::Task<void> installUpdate();
    // Stops the download under way, at any time: its partial file goes, and the install is back
    // at idle, as before it started. Nothing happens in any other phase.
    void cancelInstall();

    // Empties the updates folder once in the life of this store (once per run).
    void purgeUpdateDownloads();

Q_SIGNALS:
    void changed();

private:
    void replace(UpdateState next);

    Services m_services;
    UpdateState m_state;
    bool m_purged = false;
    // The running download's, while there is one.
    TransferCancelPtr m_downloadCancel;
};

} // namespace admin
