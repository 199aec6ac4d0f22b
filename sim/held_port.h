#pragma once

#include <QString>
#include <QtGlobal>

class QTcpSocket;

namespace sim {

// Binds `socket` to the address and port (0: a free one, then localPort() says which) without
// listening: a connection there is refused as if nothing were there, and the system gives the
// port to no one else while the socket holds it, not even for port 0. A listener of ours may
// open on it beside the socket and close again (both allow the address to be reused, as Qt's
// listeners do on Unix): a peer that goes away and comes back keeps its port.
bool holdPort(QTcpSocket &socket, const QString &address, quint16 port = 0);

} // namespace sim
