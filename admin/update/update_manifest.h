#pragma once

#include "admin/update/update_state.h"
#include "core/expected.h"

#include <QByteArrayView>
#include <QCborValue>

namespace admin {

inline constexpr auto invalidManifestMessage = "invalid update manifest";

// The manifest from a decoded JSON object: "version" and "url" are required texts, "sha256"
// and "publishedAt" optional texts, "size" an optional number, "notes" an array or a text. A
// value of the wrong kind, or an empty version or url, fails the whole read.
core::Expected<UpdateManifest> readUpdateManifest(const QCborValue &document);
// The manifest from the body of latest.json: UTF-8 JSON holding one object.
core::Expected<UpdateManifest> parseUpdateManifest(QByteArrayView body);

// Below 0, 0 or above 0 as `a` is older than, equal to or newer than `b`. One leading "v" is
// dropped; the first three pieces between ".", "-" and "+" compare as integers, a piece that is
// not a whole number counting as 0 and a missing piece as 0.
int compareVersions(const QString &a, const QString &b);
bool isNewerVersion(const QString &a, const QString &b);

// The running program's version, read once; "0.0.0" when it cannot be read.
QString currentAppVersion();

// "kestrava-Setup-<version>.exe", with every character Windows refuses in a file name
// replaced by "_".
QString installerFileName(const QString &version);

} // namespace admin
