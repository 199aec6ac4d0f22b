#pragma once

#include "admin/update/https_get.h"
#include "admin/update/update_state.h"
#include "core/expected.h"
#include "platform/folders.h"
#include "platform/installer_launcher.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>

namespace admin {

struct UpdateTimings {
    HttpsLimits check { std::chrono::seconds(6), std::chrono::seconds(6), std::chrono::seconds(6), 0 };
    // A body may take long, but every 20 s must bring at least 16 KiB a second: 100 MB take at
    // most 1.7 hours, and a trickle ends after 20 s.
    HttpsLimits download { std::chrono::seconds(20), std::chrono::seconds(20), std::chrono::seconds(20), 16 * 1024 };
    int downloadAttempts = 3;
    std::chrono::milliseconds retryPause { 2000 };
    // How long the elevation prompt may stay open before the flow gives up on it.
    std::chrono::milliseconds launchLimit { 60000 };
    std::chrono::milliseconds exitAfterLaunch { 1500 };
    std::chrono::milliseconds automaticCheckDelay { 10000 };
};

// No installer may be larger than this, nor than the size its manifest announces.
inline constexpr qint64 maxInstallerBytes = qint64(1) << 30;
// latest.json is a few lines; anything much longer is not one.
inline constexpr qint64 maxManifestBytes = qint64(1) << 20;
// Read per turn of the event loop while hashing, so the window stays responsive.
inline constexpr qint64 hashChunkBytes = qint64(1) << 20;

// Downloads, verifies and starts installers in the per-user updates folder.
class UpdateInstaller {
public:
    struct Services {
        platform::Folders folders;
        HttpsTrust trust;
        UpdateTimings timings;
        std::shared_ptr<const platform::InstallerLauncher> launcher;
        qint64 installerCap = maxInstallerBytes;
    };
    using Progress = std::function<void(double)>;

    // How an attempt ended: the empty text on success, else why it failed, and whether another
    // attempt could go otherwise (a refusal by a limit or a rule, or the operator's cancel,
    // would not).
    struct Attempt {
        QString error;
        bool final = false;
        bool cancelled = false;
    };
    static inline const QString cancelledText = QStringLiteral("download cancelled");

    explicit UpdateInstaller(Services services);

    // The updates folder, created when missing.
    core::Expected<QString> updatesFolder() const;

    // Up to three attempts, 2 s apart, each into "<installer>.part", which becomes the installer
    // file when complete; no further attempt after a final failure. Gives the installer's path,
    // or fails with cancelledText once `cancel` was cancelled (no partial file left either way).
    QCoro::Task<core::Expected<QString>> downloadInstaller(
        UpdateManifest manifest, Progress onProgress, TransferCancelPtr cancel = {}) const;
    // One attempt. It may receive no more than the manifest's size, nor more than the cap.
    QCoro::Task<Attempt> downloadInstallerOnce(
        UpdateManifest manifest, QString partPath, Progress onProgress, TransferCancelPtr cancel = {}) const;

    // Opens the installer so that it cannot change until it has been started, and checks its
    // SHA-256 through that hold. On a failure the file is released and deleted.
    QCoro::Task<core::Expected<std::shared_ptr<platform::HeldFile>>> verifyInstaller(
        QString path, UpdateManifest manifest) const;
    // Lower-case hexadecimal SHA-256 of the rest of the file.
    static QCoro::Task<core::Expected<QString>> fileSha256(std::shared_ptr<platform::HeldFile> file);

    // Starts the held installer elevated and silently; the empty text once it has started.
    QCoro::Task<QString> launchInstaller(std::shared_ptr<platform::HeldFile> file) const;

    static void deleteUpdateFile(const QString &path);
    // Deletes every file of the updates folder (not its sub-folders); errors are swallowed.
    void purgeUpdateDownloads() const;

private:
    Services m_services;
};

} // namespace admin
