/*
 * Takes an update package from its address to a started installer. The steps build on each other:
 * downloadInstaller() returns a path, verifyInstaller() turns that path into a held file whose
 * hash matched, and launchInstaller() hands the same hold to the launcher. Errors travel as plain
 * texts whose opening words updateFailureMessage() compares, so a change of wording here needs the
 * same change there.
 */
#include "admin/update/update_installer.h"

#include "admin/update/update_manifest.h"

#include <QCoro/QCoroTimer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTimer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace admin {

UpdateInstaller::UpdateInstaller(Services services)
    : m_services(std::move(services))
{
}

core::Expected<QString> UpdateInstaller::updatesFolder() const
{
    const QString folder = m_services.folders.updatesFolder();
    // mkpath() also succeeds when the folder already exists, so this can be called before each
    // use.
    if (!QDir().mkpath(folder))
        return core::Expected<QString>::failure(u"cannot create the updates folder %1"_s.arg(folder));
    return folder;
}

namespace {

// The pause between two attempts, cut short by a cancel.
QCoro::Task<void> pauseUnlessCancelled(std::chrono::milliseconds pause, TransferCancelPtr cancel)
{
    if (!cancel) {
        co_await QCoro::sleepFor(pause);
        co_return;
    }
    if (cancel->isCancelled())
        co_return;
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(pause);
    // A cancel fires the timer at once.
    cancel->setStop([&timer] { timer.start(0); });
    co_await timer;
    // The stop function refers to the local timer, so it must be cleared before this coroutine
    // ends.
    cancel->setStop({});
}

} // namespace

QCoro::Task<core::Expected<QString>> UpdateInstaller::downloadInstaller(
    UpdateManifest manifest, Progress onProgress, TransferCancelPtr cancel) const
{
    using Result = core::Expected<QString>;
    const auto folder = updatesFolder();
    if (!folder)
        co_return Result::failure(u"download failed: "_s + folder.error());
    const QString installer = QDir(*folder).filePath(installerFileName(manifest.version));
    // Bytes are collected under this name, so the installer's own name is given only to a download
    // that completed.
    const QString part = installer + u".part"_s;
    // An address that is refused stays refused: no second attempt, no pause before the answer.
    if (const QString refused = refuseInsecureAddress(QUrl(manifest.url)); !refused.isEmpty())
        co_return Result::failure(u"download failed: "_s + refused);

    QString lastError;
    for (int attempt = 1; attempt <= m_services.timings.downloadAttempts; ++attempt) {
        const Attempt outcome = co_await downloadInstallerOnce(manifest, part, onProgress, cancel);
        lastError = outcome.error;
        if (lastError.isEmpty()) {
            // QFile::rename() does not overwrite, so an installer left from an earlier download
            // has to be removed first.
            if (QFile::exists(installer) && !QFile::remove(installer))
                lastError = u"cannot replace %1"_s.arg(installer);
            else if (!QFile::rename(part, installer))
                lastError = u"cannot rename %1"_s.arg(part);
            else
                co_return installer;
        }
        // Reached after a failed download and after a failed rename alike, so the next attempt
        // finds no partial file.
        deleteUpdateFile(part);
        if (outcome.cancelled || (cancel && cancel->isCancelled()))
            co_return Result::failure(cancelledText);
        // A final failure, such as a package over the limit, would only repeat itself. A failed
        // rename is not final and is tried again.
        if (outcome.final)
            break;
        // No pause after the last attempt: three attempts have two pauses.
        if (attempt < m_services.timings.downloadAttempts) {
            co_await pauseUnlessCancelled(m_services.timings.retryPause, cancel);
            if (cancel && cancel->isCancelled())
                co_return Result::failure(cancelledText);
        }
    }
    co_return Result::failure(u"download failed: "_s + lastError);
}

QCoro::Task<UpdateInstaller::Attempt> UpdateInstaller::downloadInstallerOnce(
    UpdateManifest manifest, QString partPath, Progress onProgress, TransferCancelPtr cancel) const
{
    // The manifest's size, when it gives one, is what the download may not exceed; nor may it
    // exceed the cap, whatever the manifest announces.
    const std::optional<qint64> announced
        = manifest.size && *manifest.size > 0 ? manifest.size : std::optional<qint64>();
    // With a cap of 200, an announced size of 50 gives a limit of 50; an announced 500, or none at
    // all, gives 200.
    const qint64 limit = std::min(announced.value_or(m_services.installerCap), m_services.installerCap);
    std::optional<qint64> total = announced;
    qint64 received = 0;

    QFile file(partPath);
    // Truncating makes each attempt start from the first byte; nothing is resumed.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        co_return Attempt { u"cannot write %1: %2"_s.arg(partPath, file.errorString()) };

    const auto tooLarge = [limit] { return u"download larger than %1 bytes, stopped"_s.arg(limit); };
    // Arguments of a co_await are built beforehand: GCC 12 may destroy temporaries of the
    // awaited expression twice.
    QUrl url(manifest.url);
    HeadCheck checkHead = [&](const HttpsHead &head) -> QString {
        if (head.contentLength > limit)
            return tooLarge();
        // A length given by the server replaces the manifest's size for the progress and for the
        // size check at the end.
        if (head.contentLength > 0)
            total = head.contentLength;
        return {};
    };
    // A write that fails is not a refusal: the next attempt may find room.
    QString writeError;
    ChunkSink sink = [&](QByteArrayView chunk) -> QString {
        // Checked before writing, so the file never grows past the limit even when the server gave
        // no length. With a limit of 100 and 90 received, a chunk of 20 is refused whole.
        if (received + chunk.size() > limit)
            return tooLarge();
        if (file.write(chunk.data(), chunk.size()) != chunk.size()) {
            writeError = u"cannot write %1: %2"_s.arg(partPath, file.errorString());
            return writeError;
        }
        received += chunk.size();
        // Without a known total there is no fraction to report, so the callback is not called.
        if (total && onProgress)
            onProgress(std::clamp(double(received) / double(*total), 0.0, 1.0));
        return {};
    };
    const HttpsOutcome outcome = co_await httpsGet(std::move(url), m_services.trust, m_services.timings.download,
        std::move(checkHead), std::move(sink), std::move(cancel));
    // QFile buffers its writes, so a full disk may show only here. The result is kept and judged
    // after the transfer's own errors.
    const bool flushed = file.flush();
    file.close();

    if (outcome.cancelled)
        co_return Attempt { cancelledText, true, true };
    if (!outcome.error.isEmpty()) {
        if (outcome.closedEarly && total && received < *total)
            co_return Attempt { u"incomplete download (%1 of %2 bytes)"_s.arg(received).arg(*total) };
        // A failed write also stops the transfer through the sink, so its text is compared to tell
        // it apart: it may be tried again, while other refusals are final.
        co_return Attempt { outcome.error, outcome.refused && outcome.error != writeError };
    }
    if (!flushed)
        co_return Attempt { u"cannot write %1: %2"_s.arg(partPath, file.errorString()) };
    // A transfer that ended without an error is still held to the expected size, when one is
    // known.
    if (total && received != *total)
        co_return Attempt { u"incomplete download (%1 of %2 bytes)"_s.arg(received).arg(*total) };
    co_return Attempt {};
}

// Hashes the held file chunk by chunk; the shared pointer keeps the hold alive while the coroutine
// is suspended.
QCoro::Task<core::Expected<QString>> UpdateInstaller::fileSha256(std::shared_ptr<platform::HeldFile> file)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray buffer(hashChunkBytes, Qt::Uninitialized);
    for (;;) {
        const qint64 got = file->read(buffer.data(), buffer.size());
        if (got < 0)
            co_return core::Expected<QString>::failure(u"cannot read %1"_s.arg(file->path()));
        if (got == 0)
            break;
        hash.addData(QByteArrayView(buffer.constData(), got));
        // A sleep of zero returns to the event loop between chunks, so the interface stays
        // responsive during a long hash.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    }
    co_return QString::fromLatin1(hash.result().toHex());
}

// Each failure deletes the package, so a file that did not pass is not kept for later. On success
// the hold is returned still open, for launchInstaller().
QCoro::Task<core::Expected<std::shared_ptr<platform::HeldFile>>> UpdateInstaller::verifyInstaller(
    QString path, UpdateManifest manifest) const
{
    using Result = core::Expected<std::shared_ptr<platform::HeldFile>>;
    // toHex() gives lowercase digits, so the manifest's value is trimmed and lowercased before
    // they are compared.
    const QString expected = manifest.sha256.value_or(QString()).trimmed().toLower();
    if (expected.isEmpty()) {
        deleteUpdateFile(path);
        co_return Result::failure(u"manifest missing sha256"_s);
    }
    QString holdError;
    std::shared_ptr<platform::HeldFile> held = m_services.launcher->hold(path, holdError);
    if (!held) {
        deleteUpdateFile(path);
        co_return Result::failure(u"cannot open the installer: "_s + holdError);
    }
    const auto actual = co_await fileSha256(held);
    if (!actual || *actual != expected) {
        held.reset(); // the hold denies deleting
        deleteUpdateFile(path);
        co_return Result::failure(actual ? u"sha256 mismatch"_s : actual.error());
    }
    co_return held;
}

QCoro::Task<QString> UpdateInstaller::launchInstaller(std::shared_ptr<platform::HeldFile> file) const
{
    const platform::LaunchOutcome outcome
        = co_await m_services.launcher->launch(std::move(file), m_services.timings.launchLimit);
    if (outcome.started)
        co_return QString();
    // The limit counts milliseconds: 120000 reads as 120 s, the number that updateFailureMessage()
    // picks out again.
    if (outcome.timedOut)
        co_return u"installer launch timed out: no answer to the elevation prompt within %1 s"_s.arg(
            m_services.timings.launchLimit.count() / 1000);
    // When the launcher gives no reason, only the prefix is left, which updateFailureMessage()
    // reads as a declined installer.
    co_return u"installer launch failed: "_s + outcome.failure.trimmed();
}

// The result of the removal is ignored: a file that cannot be deleted stays where it is.
void UpdateInstaller::deleteUpdateFile(const QString &path)
{
    if (QFileInfo::exists(path))
        QFile::remove(path);
}

void UpdateInstaller::purgeUpdateDownloads() const
{
    const auto folder = updatesFolder();
    if (!folder)
        return;
    // Subfolders are left alone; hidden and system files have to be named in the filter, or they
    // would be skipped.
    const QFileInfoList entries = QDir(*folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries)
        deleteUpdateFile(entry.absoluteFilePath());
}

} // namespace admin
