/*
 * Drives a software update from the check to the start of the installer, publishing each step as a
 * new UpdateState. Both coroutines mark their phase before they first wait, which is what turns
 * away a second call. They may outlive this object, so they look at a QPointer after each wait
 * before touching members again. The download's cancel token is shared with cancelInstall and the
 * destructor. Changes to the state go through replace, so listeners hear of them by one signal.
 */
#include "admin/update/update_notifier.h"

#include "admin/update/update_failure.h"
#include "admin/update/update_manifest.h"
#include "core/event_log_notifier.h"

#include <QCoro/QCoroTimer>
#include <QPointer>

#include <cmath>

using namespace Qt::StringLiterals;

namespace admin {

UpdateNotifier::UpdateNotifier(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    // Filled in here so that checkForUpdate can call it without a test.
    if (!m_services.currentVersion)
        m_services.currentVersion = currentAppVersion;
}

UpdateNotifier::~UpdateNotifier()
{
    // A download under way stops with the program and leaves no partial file.
    if (m_downloadCancel)
        m_downloadCancel->cancel();
}

// The new state is stored before the signal goes out, so a slot that reads state() sees it. An
// equal state emits nothing.
void UpdateNotifier::replace(UpdateState next)
{
    if (next == m_state)
        return;
    m_state = std::move(next);
    Q_EMIT changed();
}

QUrl UpdateNotifier::manifestUrl() const
{
    QUrl base = m_services.baseUrl;
    // QUrl::resolved replaces whatever follows the last slash: a base path "/updates" would give
    // "/latest.json", while "/updates/" gives "/updates/latest.json".
    if (!base.path().endsWith(u'/'))
        base.setPath(base.path() + u'/');
    return base.resolved(QUrl(u"latest.json"_s));
}

QCoro::Task<core::Expected<UpdateManifest>> UpdateNotifier::fetchUpdateManifest() const
{
    using Result = core::Expected<UpdateManifest>;
    QByteArray body;
    // Arguments of a co_await are built beforehand: GCC 12 may destroy temporaries of the
    // awaited expression twice.
    QUrl url = manifestUrl();
    // Refuses by the announced length, before the body is collected; the sink below counts what
    // really arrives.
    HeadCheck checkHead = [](const HttpsHead &head) -> QString {
        return head.contentLength > maxManifestBytes ? u"update manifest too large"_s : QString();
    };
    ChunkSink sink = [&body](QByteArrayView chunk) -> QString {
        // Counted before the append, so the buffer never grows past the limit; exactly the limit
        // is still accepted.
        if (body.size() + chunk.size() > maxManifestBytes)
            return u"update manifest too large"_s;
        body.append(chunk);
        return {};
    };
    const HttpsOutcome outcome = co_await httpsGet(std::move(url), m_services.installer.trust,
        m_services.installer.timings.check, std::move(checkHead), std::move(sink));
    if (!outcome.error.isEmpty())
        co_return Result::failure(outcome.error);
    co_return parseUpdateManifest(body);
}

QCoro::Task<void> UpdateNotifier::checkForUpdate()
{
    // A check replaces the held manifest, so none starts during an install.
    if (m_state.status == UpdateCheckStatus::checking || m_state.installBusy())
        co_return;
    replace(m_state.withStatus(UpdateCheckStatus::checking));
    QPointer self = this;
    const auto manifest = co_await fetchUpdateManifest();
    if (!self)
        co_return;
    // A failed check also drops a release found earlier, leaving nothing to install. The dismissed
    // version is kept in all three outcomes.
    if (!manifest)
        replace(m_state.withStatus(UpdateCheckStatus::failed).withManifest(std::nullopt).withCheckError(manifest.error()));
    else if (isNewerVersion(manifest->version, m_services.currentVersion()))
        replace(m_state.withStatus(UpdateCheckStatus::available).withManifest(*manifest).withCheckError(std::nullopt));
    else
        replace(m_state.withStatus(UpdateCheckStatus::upToDate).withManifest(std::nullopt).withCheckError(std::nullopt));
}

void UpdateNotifier::dismissUpdate()
{
    // Keeps the version rather than a flag: a later check that finds a different release shows the
    // banner again. Without a manifest the dismissal is cleared.
    replace(m_state.withDismissedVersion(m_state.manifest ? std::optional(m_state.manifest->version) : std::nullopt));
}

void UpdateNotifier::resetInstall()
{
    replace(m_state.withInstallPhase(UpdateInstallPhase::idle).withProgress(0.0).withError(std::nullopt));
}

QCoro::Task<void> UpdateNotifier::installUpdate()
{
    if (!m_state.manifest || m_state.installBusy())
        co_return;
    // Copied because a check already under way can replace or clear the held manifest while this
    // flow waits.
    const UpdateManifest manifest = *m_state.manifest;
    replace(m_state.withInstallPhase(UpdateInstallPhase::downloading).withProgress(0.0).withError(std::nullopt));

    QPointer self = this;
    const UpdateInstaller installer(m_services.installer);
    // Uses `this`, so it may be called only after `self` has been tested following a wait.
    const auto fail = [this, version = manifest.version](const QString &error) {
        replace(m_state.withInstallPhase(UpdateInstallPhase::failed).withError(error));
        // The dialog may be closed by now: the event log keeps what went wrong.
        if (m_services.log)
            m_services.log->log(core::LogSeverity::error, core::LogEventType::command, updateFailedLogMessage(version, error));
    };

    // Arguments of a co_await are built beforehand: GCC 12 may destroy temporaries of the
    // awaited expression twice.
    UpdateInstaller::Progress onProgress = [self](double progress) {
        // Reports that come after the flow moved on are dropped; steps finer than a tenth of a
        // percent are not worth a repaint.
        if (!self || self->m_state.installPhase != UpdateInstallPhase::downloading)
            return;
        // Measured against the last published value, so small steps add up: from 0.5, 0.5004 is
        // dropped and 0.5012 is shown. A value of 1.0 passes however small the step.
        if (std::abs(progress - self->m_state.progress) >= 0.001 || progress >= 1.0)
            self->replace(self->m_state.withProgress(progress));
    };
    // The local pointer keeps the token readable after the member is reset below.
    auto cancel = std::make_shared<TransferCancel>();
    m_downloadCancel = cancel;
    const auto file = co_await installer.downloadInstaller(manifest, std::move(onProgress), cancel);
    if (!self)
        co_return;
    m_downloadCancel.reset();
    // A cancel that comes too late to stop a complete download gives a file, and the install goes
    // on.
    if (!file && cancel->isCancelled()) {
        replace(m_state.withInstallPhase(UpdateInstallPhase::idle).withProgress(0.0).withError(std::nullopt));
        co_return;
    }
    if (!file) {
        fail(file.error());
        co_return;
    }

    // Leaving the downloading phase also ends the time in which cancelInstall has an effect.
    replace(m_state.withInstallPhase(UpdateInstallPhase::verifying).withProgress(1.0));
    // The file stays held from the hash check to the start, so what was checked is what gets
    // started.
    auto held = co_await installer.verifyInstaller(*file, manifest);
    if (!self)
        co_return;
    if (!held) {
        fail(held.error());
        co_return;
    }

    replace(m_state.withInstallPhase(UpdateInstallPhase::launching));
    // The hold goes with the start, which releases it once the start has returned.
    const QString launchError = co_await installer.launchInstaller(std::move(held).value());
    if (!self)
        co_return;
    if (!launchError.isEmpty()) {
        fail(launchError);
        co_return;
    }

    replace(m_state.withInstallPhase(UpdateInstallPhase::installing));
    // The phase stays at installing during this pause and still counts as busy, so no check or
    // second install can begin.
    co_await QCoro::sleepFor(m_services.installer.timings.exitAfterLaunch);
    if (self && m_services.endProcess)
        m_services.endProcess();
}

void UpdateNotifier::cancelInstall()
{
    // Only signals the token; installUpdate itself sets the phase back to idle once its download
    // returns.
    if (m_state.installPhase == UpdateInstallPhase::downloading && m_downloadCancel)
        m_downloadCancel->cancel();
}

void UpdateNotifier::purgeUpdateDownloads()
{
    if (m_purged)
        return;
    // Set before the purge, so a later call cannot delete an installer that has been downloaded
    // since.
    m_purged = true;
    UpdateInstaller(m_services.installer).purgeUpdateDownloads();
}

} // namespace admin
