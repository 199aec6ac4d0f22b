#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QTcpSocket>

#include <utility>

class QHttpServerResponder;
class QObject;

namespace servicesim {

// Answers written by hand on the connection, for the ways a service or a network misbehaves
// that a whole response cannot show: a body that never ends, one that trickles, a head that
// promises more than comes.

// The status line and headers; no Content-Length when `contentLength` is below 0. The
// connection closes after the body.
QByteArray answerHead(int status, const QByteArray &contentType, qint64 contentLength,
    const QList<std::pair<QByteArray, QByteArray>> &headers = {});

// A redirect to `location` (302 unless told), on a connection that closes after it.
void redirectBy(QHttpServerResponder &responder, const QByteArray &location, int status = 302);

// `prefix`, then `unit` again and again, as fast as the peer takes it, until it hangs up, or,
// when `atMost` is 0 or more, until about that many bytes have gone.
void streamEndlessly(QObject *owner, QPointer<QTcpSocket> socket, QByteArray prefix, QByteArray unit, qint64 atMost = -1);

// `body` `bytesPerTick` bytes at a time, one tick every `delayMs`; the connection closes after
// the last byte.
void trickle(QObject *owner, QPointer<QTcpSocket> socket, QByteArray body, int delayMs, int bytesPerTick = 1);

} // namespace servicesim
