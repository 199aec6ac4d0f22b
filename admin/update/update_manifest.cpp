/*
 * Turns the bytes of latest.json into an UpdateManifest and decides which of two version texts is
 * newer. parseUpdateManifest decodes the body and hands the object to readUpdateManifest, which
 * takes the fields one after another and stops at the first of the wrong kind. Failures travel
 * back as texts inside the Expected. Versions are cut into at most three numbers before they are
 * compared, so they are not ordered as plain text.
 */
#include "admin/update/update_manifest.h"

#include "core/json_text.h"
#include "platform/product_version.h"

#include <QCborArray>
#include <QCborMap>
#include <QRegularExpression>

#include <cmath>

using namespace Qt::StringLiterals;

namespace admin {
namespace {

// A key that is absent counts as null.
QCborValue field(const QCborMap &map, QLatin1StringView key)
{
    // QCborMap::value gives an undefined value for an absent key, which is why callers test for
    // undefined as well as null.
    return map.value(QString(key));
}

QString typeError(QLatin1StringView key, QLatin1StringView expected)
{
    return u"update manifest: \"%1\" must be %2"_s.arg(key, expected);
}

// The text form of one note: a text as it stands, anything else as its JSON.
QString noteText(const QCborValue &value)
{
    if (value.isString())
        return value.toString();
    return QString::fromUtf8(core::json::compact(value));
}

// Notes never fail the manifest: a number or an object here gives an empty list. A single text is
// trimmed and split at line feeds, so "A\nB" gives two notes and a blank text gives none.
QStringList readNotes(const QCborValue &notes)
{
    QStringList out;
    if (notes.isArray()) {
        for (const QCborValue &note : notes.toArray())
            out.append(noteText(note));
    } else if (notes.isString()) {
        const QString trimmed = notes.toString().trimmed();
        if (!trimmed.isEmpty())
            out = trimmed.split(u'\n');
    }
    return out;
}

// A piece such as "beta", an empty one or one too large for 64 bits counts as 0.
qint64 versionPiece(const QString &piece)
{
    bool ok = false;
    const qint64 value = piece.toLongLong(&ok);
    return ok && value >= 0 ? value : 0;
}

// "v1.4.2-beta" gives 1, 4, 2 because the fourth piece is dropped; it therefore ranks equal to
// "1.4.2".
QList<qint64> versionPieces(QString text)
{
    if (text.startsWith(u'v') || text.startsWith(u'V'))
        text.remove(0, 1);
    static const QRegularExpression separators(u"[.\\-+]"_s);
    const QStringList pieces = text.split(separators);
    QList<qint64> out;
    for (qsizetype i = 0; i < pieces.size() && i < 3; ++i)
        out.append(versionPiece(pieces[i]));
    return out;
}

} // namespace

core::Expected<UpdateManifest> readUpdateManifest(const QCborValue &document)
{
    using Result = core::Expected<UpdateManifest>;
    if (!document.isMap())
        return Result::failure(QString::fromLatin1(invalidManifestMessage));
    const QCborMap map = document.toMap();

    UpdateManifest manifest;
    // False means a value of the wrong kind only. An absent or null key returns true and leaves
    // `out` unset, so required fields need their own test further down.
    const auto text = [&map](QLatin1StringView key, std::optional<QString> &out) {
        const QCborValue value = field(map, key);
        if (value.isNull() || value.isUndefined())
            return true;
        if (!value.isString())
            return false;
        out = value.toString().trimmed();
        return true;
    };
    std::optional<QString> version;
    std::optional<QString> url;
    std::optional<QString> publishedAt;
    if (!text("version"_L1, version))
        return Result::failure(typeError("version"_L1, "a text"_L1));
    if (!text("url"_L1, url))
        return Result::failure(typeError("url"_L1, "a text"_L1));
    if (!text("sha256"_L1, manifest.sha256))
        return Result::failure(typeError("sha256"_L1, "a text"_L1));
    if (!text("publishedAt"_L1, publishedAt))
        return Result::failure(typeError("publishedAt"_L1, "a text"_L1));

    const QCborValue size = field(map, "size"_L1);
    if (size.isInteger()) {
        manifest.size = size.toInteger();
    } else if (size.isDouble()) {
        // A real is cut to its integer part; one beyond any file size cannot be meant.
        const double whole = std::trunc(size.toDouble());
        // This test has to precede the cast, since converting a double outside the range of qint64
        // is undefined. A size of 1234.9 passes and becomes 1234.
        if (!std::isfinite(whole) || std::fabs(whole) > 9.0e15)
            return Result::failure(typeError("size"_L1, "a file size"_L1));
        manifest.size = qint64(whole);
    } else if (!size.isNull() && !size.isUndefined()) {
        return Result::failure(typeError("size"_L1, "a number"_L1));
    }
    manifest.notes = readNotes(field(map, "notes"_L1));

    manifest.version = version.value_or(QString());
    manifest.url = url.value_or(QString());
    // The texts are trimmed by now, so a version of blanks fails just like an absent one.
    if (manifest.version.isEmpty() || manifest.url.isEmpty())
        return Result::failure(QString::fromLatin1(invalidManifestMessage));
    return manifest;
}

core::Expected<UpdateManifest> parseUpdateManifest(QByteArrayView body)
{
    const auto document = core::json::parse(body);
    if (!document)
        return core::Expected<UpdateManifest>::failure(u"update manifest: "_s + document.error());
    // Tested before the call so that a body holding, say, an array gets this more exact message.
    if (!document->isMap())
        return core::Expected<UpdateManifest>::failure(u"update manifest: not a JSON object"_s);
    return readUpdateManifest(*document);
}

int compareVersions(const QString &a, const QString &b)
{
    const QList<qint64> left = versionPieces(a);
    const QList<qint64> right = versionPieces(b);
    // The first difference decides: "1.10.0" against "1.9.3" ties on 1, then 10 beats 9. "1.2"
    // equals "1.2.0" because the shorter list is filled up with 0.
    for (qsizetype i = 0; i < qMax(left.size(), right.size()); ++i) {
        const qint64 l = i < left.size() ? left[i] : 0;
        const qint64 r = i < right.size() ? right[i] : 0;
        if (l != r)
            return l < r ? -1 : 1;
    }
    return 0;
}

bool isNewerVersion(const QString &a, const QString &b)
{
    return compareVersions(a, b) > 0;
}

QString currentAppVersion()
{
    static const QString version = platform::readProductVersion().value_or(u"0.0.0"_s);
    return version;
}

// Path separators are among the replaced characters, so the result stays a single file name:
// version "1.2/3" ends up as "1.2_3" in it.
QString installerFileName(const QString &version)
{
    QString safe = version;
    for (QChar &c : safe) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || u"\\/:*?\"<>|"_s.contains(c))
            c = u'_';
    }
    return u"kestrava-Setup-"_s + safe + u".exe"_s;
}

} // namespace admin
