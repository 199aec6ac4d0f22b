#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace admin::lockhash {

inline constexpr int saltBytes = 16;
inline constexpr int keyBytes = 32;

// 16 bytes from the system's secure random source, in base64; none when the source fails.
std::optional<QString> newSalt();

// PBKDF2-HMAC-SHA256 of the UTF-8 secret with the base64-decoded salt, 32 bytes, in base64.
// Empty when the count is below 1 or the computation fails, which never matches a stored hash.
QString pbkdf2Sha256(const QString &secret, const QString &saltText, int iterations);

// The same on a short-lived worker thread, so the window keeps drawing; on the calling
// thread when no worker can be had.
QCoro::Task<QString> hashSecret(QString secret, QString saltText, int iterations);

// Equal texts, with time independent of where they differ.
bool constantTimeEquals(QStringView a, QStringView b);

} // namespace admin::lockhash
