#pragma once

#include <QByteArray>
#include <QString>

namespace bench {

// One NTCONTROL exchange with plain blocking calls and nothing else: the floor for the same
// exchange made through the application. Returns the reply line without its "00", or an empty
// text when the exchange failed.
QByteArray bareExchange(
    const QString &ip, int port, const QString &login, const QString &password, const QByteArray &command);

// A bare TCP connection attempt, closed at once.
bool bareConnect(const QString &ip, int port);

} // namespace bench
