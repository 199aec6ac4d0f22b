#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <variant>

namespace automation {

// What the server needs of one received message: its address. Arguments are checked for
// shape but never read; the address alone decides what happens.
struct OscMessage {
    QString address;

    bool operator==(const OscMessage &) const = default;
};

// Why a datagram was refused, as one short English phrase.
struct OscDecodeError {
    QString text;

    bool operator==(const OscDecodeError &) const = default;
};

using OscDecoded = std::variant<OscMessage, OscDecodeError>;

// The one entry point for received bytes. Every datagram is checked byte by byte before the
// codec sees it, so hostile sizes and unterminated strings are refused here; anything the
// codec still throws becomes an error too. Accepted: one OSC 1.0 message whose address begins
// with "/" and holds none of "#", "*", ",", "?", with a type-tag string of i, f, s and b only.
OscDecoded decodeOscDatagram(QByteArrayView datagram);

// One message with one int32 argument, as the status target expects it.
QByteArray encodeOscInt(const QByteArray &address, qint32 value);

} // namespace automation
