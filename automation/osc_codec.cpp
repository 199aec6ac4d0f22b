/*
 * Turns received OSC datagrams into an address or a refusal, and builds outgoing messages with one
 * integer. Decoding checks the layout from front to back, address, type tags, then arguments, with
 * each step handing on the offset where the next element begins. Only a datagram that passes goes
 * to the osc library, which extracts the address.
 */
#include "automation/osc_codec.h"

#include <osc/OscException.h>
#include <osc/OscOutboundPacketStream.h>
#include <osc/OscReceivedElements.h>

#include <QtEndian>

#include <exception>
#include <optional>

using namespace Qt::StringLiterals;

namespace automation {

namespace {

constexpr qsizetype alignment = 4;

// "/ab" has its NUL at 3 and ends at 4; "/abc" has it at 4, so its padding runs to 8.
qsizetype paddedEnd(qsizetype terminator)
{
    // The terminating NUL counts; then up to the next multiple of four.
    return (terminator + alignment) / alignment * alignment;
}

// Reads one NUL-terminated, zero-padded string starting at `at`; returns where the next
// element begins, or nothing when the string or its padding runs past the end.
std::optional<qsizetype> skipPaddedString(QByteArrayView bytes, qsizetype at)
{
    const qsizetype terminator = bytes.indexOf('\0', at);
    if (terminator < 0)
        return std::nullopt;
    const qsizetype end = paddedEnd(terminator);
    if (end > bytes.size())
        return std::nullopt;
    // Padding must be zero throughout, so stray bytes after the terminator refuse the string.
    for (qsizetype i = terminator; i < end; ++i) {
        if (bytes[i] != '\0')
            return std::nullopt;
    }
    return end;
}

OscDecodeError error(QString text)
{
    return OscDecodeError { std::move(text) };
}

// On entry and after each argument, `at` is at most the datagram's size, so `bytes.size() - at`
// cannot go negative. Each case must check the remaining length before it moves on.
std::optional<OscDecodeError> checkArguments(QByteArrayView bytes, QByteArrayView tags, qsizetype at)
{
    for (const char tag : tags) {
        switch (tag) {
        case 'i':
        case 'f':
            if (bytes.size() - at < 4)
                return error(u"truncated %1 argument"_s.arg(QLatin1Char(tag)));
            at += 4;
            break;
        case 's': {
            const auto next = skipPaddedString(bytes, at);
            if (!next)
                return error(u"unterminated string argument"_s);
            at = *next;
            break;
        }
        case 'b': {
            if (bytes.size() - at < 4)
                return error(u"truncated blob size"_s);
            // The length is signed on the wire, so a set top bit reads as negative and is refused
            // below. Holding it in 64 bits keeps the rounding from overflowing.
            const qint64 length = qFromBigEndian<qint32>(bytes.data() + at);
            at += 4;
            if (length < 0 || length > bytes.size() - at)
                return error(u"blob size %1 exceeds the datagram"_s.arg(length));
            // A length of 5 takes up 8 bytes, 8 stays 8 and an empty blob takes none.
            const qint64 padded = (length + alignment - 1) / alignment * alignment;
            if (padded > bytes.size() - at)
                return error(u"blob size %1 exceeds the datagram"_s.arg(length));
            at += padded;
            break;
        }
        default:
            // A visible ASCII tag is quoted as it is; others are shown in hex, so a control byte
            // does not end up in the error text.
            if (tag >= 0x21 && tag < 0x7f)
                return error(u"unsupported type tag '%1'"_s.arg(QLatin1Char(tag)));
            return error(u"unsupported type tag 0x%1"_s.arg(uint(uchar(tag)), 2, 16, QLatin1Char('0')));
        }
    }
    return std::nullopt;
}

std::optional<OscDecodeError> checkDatagram(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return error(u"empty datagram"_s);
    // Tested before the size and the leading slash, so that a bundle is refused by name and not
    // for its shape.
    if (bytes.startsWith("#bundle"))
        return error(u"bundles are not accepted"_s);
    if (bytes.size() % alignment != 0)
        return error(u"size %1 is not a multiple of 4"_s.arg(bytes.size()));
    if (bytes[0] != '/')
        return error(u"address does not begin with \"/\""_s);

    const auto tagsAt = skipPaddedString(bytes, 0);
    if (!tagsAt)
        return error(u"unterminated address"_s);
    // The address was found to be terminated just above, so indexOf cannot return -1 here.
    const QByteArrayView address = bytes.first(bytes.indexOf('\0'));
    for (const char reserved : { '#', '*', ',', '?' }) {
        if (address.contains(reserved))
            return error(u"address holds the reserved character '%1'"_s.arg(QLatin1Char(reserved)));
    }

    // The end test comes first: an address that fills the datagram leaves no byte to read at this
    // offset.
    if (*tagsAt == bytes.size() || bytes[*tagsAt] != ',')
        return error(u"missing type tags"_s);
    const auto argumentsAt = skipPaddedString(bytes, *tagsAt);
    if (!argumentsAt)
        return error(u"unterminated type tags"_s);
    const qsizetype tagsEnd = bytes.indexOf('\0', *tagsAt);
    // The slice drops the comma and the NUL: with ",if" at offset 8 the NUL is at 11, so two tags
    // are taken from offset 9. A lone comma gives no tags and passes as a message without
    // arguments.
    return checkArguments(bytes, bytes.sliced(*tagsAt + 1, tagsEnd - *tagsAt - 1), *argumentsAt);
}

} // namespace

OscDecoded decodeOscDatagram(QByteArrayView datagram)
{
    if (auto refused = checkDatagram(datagram))
        return *refused;
    try {
        const osc::ReceivedPacket packet(datagram.data(), static_cast<std::size_t>(datagram.size()));
        if (packet.IsBundle())
            return error(u"bundles are not accepted"_s);
        const osc::ReceivedMessage message(packet);
        // The library's pointer refers to the datagram's own bytes; fromUtf8 copies them, so the
        // result may outlive the datagram.
        return OscMessage { QString::fromUtf8(message.AddressPattern()) };
    } catch (const std::exception &e) {
        return error(QString::fromUtf8(e.what()));
    }
}

QByteArray encodeOscInt(const QByteArray &address, qint32 value)
{
    // Address, its padding, ",i" and its padding, the value: never more than this.
    QByteArray buffer(address.size() + 16, Qt::Uninitialized);
    osc::OutboundPacketStream stream(buffer.data(), static_cast<std::size_t>(buffer.size()));
    stream << osc::BeginMessage(address.constData()) << static_cast<osc::int32>(value) << osc::EndMessage;
    // Only the first Size() bytes were written and the rest is uninitialised, so it must be cut
    // off. A 7-character address takes 8 + 4 + 4 = 16 of its 23 bytes.
    buffer.truncate(static_cast<qsizetype>(stream.Size()));
    return buffer;
}

} // namespace automation
