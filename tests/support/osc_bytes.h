#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace testing {

// The bytes of one OSC string: the text, a NUL and zeros up to a multiple of four.
QByteArray oscString(const QByteArray &text);
QByteArray oscInt(qint32 value);

// A whole message as a controller sends it; `tags` is the type-tag string (",", ",i", ...).
QByteArray oscMessage(
    const QByteArray &address, const QByteArray &tags = QByteArrayLiteral(","), const QByteArray &arguments = {});

} // namespace testing
