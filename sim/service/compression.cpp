#include "sim/service/compression.h"

#include "sim/service/mode_names.h"

#include <zlib.h>

using namespace Qt::StringLiterals;

namespace servicesim {
namespace {

const QList<std::pair<Compression, QString>> &compressionTable()
{
    static const QList<std::pair<Compression, QString>> table {
        { Compression::none, u"none"_s },
        { Compression::gzip, u"gzip"_s },
        { Compression::damaged, u"damaged"_s },
    };
    return table;
}

// A gzip member's header: deflate, no name, no time, unknown system.
const QByteArray gzipHeader = QByteArray::fromHex("1f8b08000000000000ff");

// `data` as raw deflate data, ended by `flush`: Z_FINISH closes the stream, Z_SYNC_FLUSH leaves it
// open on a byte boundary, so that more blocks may follow.
QByteArray rawDeflate(const QByteArray &data, int flush)
{
    z_stream stream {};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        qFatal("deflateInit2 failed");
    QByteArray out(int(deflateBound(&stream, uLong(data.size()))) + 64, Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    const int result = deflate(&stream, flush);
    if (result != Z_STREAM_END && result != Z_OK)
        qFatal("deflate failed");
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

QByteArray littleEndian32(quint32 value)
{
    QByteArray out(4, Qt::Uninitialized);
    for (int i = 0; i < 4; ++i)
        out[i] = char((value >> (8 * i)) & 0xff);
    return out;
}

// Block type 3 is reserved: an inflater stops at the first byte.
const QByteArray notDeflate(64, char(0xff));

} // namespace

std::optional<Compression> compressionFromName(const QString &name)
{
    return modeByName(compressionTable(), name);
}

QStringList compressionNames()
{
    return namesOf(compressionTable());
}

QList<std::pair<QByteArray, QByteArray>> encodingHeaders(Compression compression)
{
    if (compression == Compression::none)
        return {};
    return { { "Content-Encoding", "gzip" } };
}

QByteArray encodedBody(Compression compression, const QByteArray &body)
{
    switch (compression) {
    case Compression::none:
        return body;
    case Compression::gzip: {
        const uLong crc = crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size()));
        return gzipHeader + rawDeflate(body, Z_FINISH) + littleEndian32(quint32(crc)) + littleEndian32(quint32(body.size()));
    }
    case Compression::damaged:
        return gzipHeader + notDeflate;
    }
    return body;
}

EndlessEncoding endlessEncoding(Compression compression, const QByteArray &prefix, const QByteArray &unit)
{
    switch (compression) {
    case Compression::none:
        return { prefix, unit };
    case Compression::gzip: {
        // Each piece is deflated on its own, so it refers to nothing before it and may repeat. The
        // unit is repeated first: a little of the stream inflates to a lot.
        QByteArray repeated;
        while (!unit.isEmpty() && repeated.size() < 256 * 1024)
            repeated += unit;
        return { gzipHeader + rawDeflate(prefix, Z_SYNC_FLUSH), rawDeflate(repeated, Z_SYNC_FLUSH) };
    }
    case Compression::damaged:
        return { gzipHeader + notDeflate, notDeflate };
    }
    return { prefix, unit };
}

} // namespace servicesim
