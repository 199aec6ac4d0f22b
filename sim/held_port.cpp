/*
 * Reserves a port by binding the caller's socket to a numeric address.
 */
#include "sim/held_port.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace sim {

bool holdPort(QTcpSocket &socket, const QString &address, quint16 port)
{
    return socket.bind(QHostAddress(address), port, QAbstractSocket::ReuseAddressHint);
}

} // namespace sim
