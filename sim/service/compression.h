#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace servicesim {

// How the services encode what they answer. A service behind a misconfigured proxy compresses
// whatever the client asked for; a damaged one sends a gzip stream that cannot be inflated.
enum class Compression {
    none,
    gzip, // every body gzip-compressed, "Content-Encoding: gzip", whatever was asked
    damaged, // "Content-Encoding: gzip" over bytes that are no deflate stream
};

std::optional<Compression> compressionFromName(const QString &name);
QStringList compressionNames();

// The header that tells the encoding, none when the answer goes as it is.
QList<std::pair<QByteArray, QByteArray>> encodingHeaders(Compression compression);

// `body` as a whole answer encodes it: one gzip member with its trailer.
QByteArray encodedBody(Compression compression, const QByteArray &body);

// For an answer without end: the start of the encoded stream holding `prefix`, and a piece that
// may follow it, and itself, any number of times (a gzip member never finished), holding `unit`
// (compressed, `unit` many times over).
struct EndlessEncoding {
    QByteArray start;
    QByteArray unit;
};
EndlessEncoding endlessEncoding(Compression compression, const QByteArray &prefix, const QByteArray &unit);

} // namespace servicesim
