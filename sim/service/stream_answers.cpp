/*
 * Writes HTTP answers as raw bytes on the responder's socket instead of through the server's own
 * response writer. The two streaming functions return at once and leave a QTimer, owned by the
 * caller's object, to go on from the event loop. Each timer watches its socket through a QPointer
 * and deletes itself when the connection or the body ends.
 */
#include "sim/service/stream_answers.h"

#include <QHttpServerResponder>
#include <QTimer>

#include <memory>

namespace servicesim {
namespace {

// Enough queued for the peer to read on while the next tick comes, without holding more.
constexpr qint64 queuedBytes = 1024 * 1024;

} // namespace

QByteArray answerHead(int status, const QByteArray &contentType, qint64 contentLength,
    const QList<std::pair<QByteArray, QByteArray>> &headers)
{
    QByteArray text = "HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Answer") + "\r\n";
    if (!contentType.isEmpty())
        text += "Content-Type: " + contentType + "\r\n";
    if (contentLength >= 0)
        text += "Content-Length: " + QByteArray::number(contentLength) + "\r\n";
    for (const auto &[name, value] : headers)
        text += name + ": " + value + "\r\n";
    return text + "Connection: close\r\n\r\n";
}

void redirectBy(QHttpServerResponder &responder, const QByteArray &location, int status)
{
    QTcpSocket *socket = responder.socket();
    // The length of 0 tells the client that no body follows; disconnectFromHost() then still sends
    // what is queued before it closes.
    socket->write(answerHead(status, {}, 0, { { "Location", location } }));
    socket->disconnectFromHost();
}

void streamEndlessly(QObject *owner, QPointer<QTcpSocket> socket, QByteArray prefix, QByteArray unit, qint64 atMost)
{
    if (!socket)
        return;
    socket->write(prefix);
    // Whole units are joined to at least 256 KiB, so a unit of 64 KiB goes in four times. The unit
    // must not be empty, or this loop would not end.
    QByteArray block;
    while (block.size() < 256 * 1024)
        block += unit;
    auto *timer = new QTimer(owner);
    // The lambda's captures are const, so the running count lives behind a pointer.
    auto sent = std::make_shared<qint64>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [socket, timer, block, sent, atMost] {
        if (!socket || socket->state() != QAbstractSocket::ConnectedState) {
            timer->deleteLater();
            return;
        }
        // Checked once per tick and without counting the prefix, so the total overshoots: a limit
        // of 100000 still lets the first tick queue several whole blocks.
        if (atMost >= 0 && *sent >= atMost) {
            socket->disconnectFromHost();
            timer->deleteLater();
            return;
        }
        while (socket->bytesToWrite() < queuedBytes) {
            socket->write(block);
            *sent += block.size();
        }
    });
    timer->start(1);
}

void trickle(QObject *owner, QPointer<QTcpSocket> socket, QByteArray body, int delayMs, int bytesPerTick)
{
    auto *timer = new QTimer(owner);
    auto sent = std::make_shared<qsizetype>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [socket, timer, sent, body, bytesPerTick] {
        // The close comes one tick after the last piece: 10 bytes at 4 per tick go as 4, 4 and 2,
        // and the fourth tick disconnects.
        if (!socket || socket->state() != QAbstractSocket::ConnectedState || *sent >= body.size()) {
            if (socket)
                socket->disconnectFromHost();
            timer->deleteLater();
            return;
        }
        socket->write(body.mid(*sent, bytesPerTick));
        *sent += bytesPerTick;
    });
    timer->start(delayMs);
}

} // namespace servicesim
