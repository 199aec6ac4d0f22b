/*
 * Encodes OSC messages: address and type tags become padded strings, integers are big-endian, and
 * the arguments are appended as given, so callers encode them first.
 */
#include "tests/support/osc_bytes.h"

#include <QtEndian>

namespace testing {

QByteArray oscString(const QByteArray &text)
{
    QByteArray bytes = text;
    // Added even when the length already fits: "abc" takes 4 bytes, "abcd" takes 8.
    bytes.append('\0');
    while (bytes.size() % 4 != 0)
        bytes.append('\0');
    return bytes;
}

QByteArray oscInt(qint32 value)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToBigEndian(value, bytes.data());
    return bytes;
}

QByteArray oscMessage(const QByteArray &address, const QByteArray &tags, const QByteArray &arguments)
{
    return oscString(address) + oscString(tags) + arguments;
}

} // namespace testing
