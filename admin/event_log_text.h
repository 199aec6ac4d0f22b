#pragma once

#include <QDateTime>
#include <QString>

namespace admin {

// HH:MM:SS in local time.
QString formatLogTime(const QDateTime &time);

} // namespace admin
