#pragma once

#include "core/copy_with.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace admin {

enum class UpdateCheckStatus { idle, checking, upToDate, available, failed };

// The install flow goes downloading, verifying, launching, installing; failed from any of the
// first three.
enum class UpdateInstallPhase { idle, downloading, verifying, installing, launching, failed };

// A release on offer, as the service's latest.json describes it. Built only by readUpdateManifest.
struct UpdateManifest {
    QString version; // trimmed, never empty
    QString url; // trimmed, never empty
    std::optional<QString> sha256; // trimmed
    std::optional<qint64> size; // bytes
    QStringList notes;

    bool operator==(const UpdateManifest &) const = default;
};

// The whole update state, replaced on every change; nothing of it reaches the disk.
struct UpdateState {
    UpdateCheckStatus status = UpdateCheckStatus::idle;
    std::optional<UpdateManifest> manifest; // the newer release the last check found
    std::optional<QString> dismissedVersion;
    UpdateInstallPhase installPhase = UpdateInstallPhase::idle;
    double progress = 0.0; // 0.0 to 1.0, moved only while downloading
    std::optional<QString> error; // text of the last failed install
    // Why the last check failed (an authority file that cannot be read, a certificate refused, no
    // answer); none after a check that got its answer.
    std::optional<QString> checkError;

    bool installBusy() const
    {
        return installPhase == UpdateInstallPhase::downloading || installPhase == UpdateInstallPhase::verifying
            || installPhase == UpdateInstallPhase::launching || installPhase == UpdateInstallPhase::installing;
    }
    // The banner shows while a newer release is on offer that the operator has not put off.
    bool offersUpdate() const
    {
        return manifest && status == UpdateCheckStatus::available && dismissedVersion != manifest->version;
    }

    UpdateState withStatus(UpdateCheckStatus v) const { return core::copyWith(*this, &UpdateState::status, v); }
    UpdateState withManifest(std::optional<UpdateManifest> v) const
    {
        return core::copyWith(*this, &UpdateState::manifest, std::move(v));
    }
    UpdateState withDismissedVersion(std::optional<QString> v) const
    {
        return core::copyWith(*this, &UpdateState::dismissedVersion, std::move(v));
    }
    UpdateState withInstallPhase(UpdateInstallPhase v) const
    {
        return core::copyWith(*this, &UpdateState::installPhase, v);
    }
    UpdateState withProgress(double v) const { return core::copyWith(*this, &UpdateState::progress, v); }
    UpdateState withError(std::optional<QString> v) const
    {
        return core::copyWith(*this, &UpdateState::error, std::move(v));
    }
    UpdateState withCheckError(std::optional<QString> v) const
    {
        return core::copyWith(*this, &UpdateState::checkError, std::move(v));
    }

    bool operator==(const UpdateState &) const = default;
};

} // namespace admin
