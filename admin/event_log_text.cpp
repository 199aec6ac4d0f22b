/*
 * Formats log times on the 24-hour clock, dropping the date.
 */
#include "admin/event_log_text.h"

using namespace Qt::StringLiterals;

namespace admin {

QString formatLogTime(const QDateTime &time)
{
    return time.toLocalTime().time().toString(u"HH:mm:ss"_s);
}

} // namespace admin
