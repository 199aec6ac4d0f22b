#pragma once

#include "core/expected.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QLatin1StringView>
#include <QString>

#include <optional>

// JSON text for the program's files. QJsonDocument turns 1024.0 into an integer and sorts
// object keys, so it can neither refuse a real where a file needs an integer nor keep the
// key order the files are written in. These functions read JSON into QCborValue instead,
// which keeps both: a literal with a fraction or an exponent stays a double, and objects
// keep their keys in file order.
namespace core::json {

// Strict JSON (RFC 8259) in UTF-8; a leading byte-order mark is skipped.
Expected<QCborValue> parse(QByteArrayView utf8);

// Compact JSON text: keys in the map's order, doubles always with a fraction or an
// exponent ("120.0"), non-finite doubles and values JSON cannot hold as null.
QByteArray compact(const QCborValue &value);

// The file's JSON, or a failure when it is missing, unreadable or not JSON.
Expected<QCborValue> readFile(const QString &path);
// Creates the missing folders, then replaces the file whole with the compact text; false on
// any failure (the reason in `error` when given), and a failed write leaves the old file as it was.
bool writeFile(const QString &path, const QCborValue &value, QString *error = nullptr);

// Reads the fields of one JSON object. The first failure is kept and every later read
// returns a default, so a caller reads all fields and then checks ok() once.
class ObjectReader {
public:
    // `where` names the object in failure texts, e.g. "nodes[3]".
    ObjectReader(const QCborValue &value, QString where);

    bool ok() const { return m_error.isEmpty(); }
    const QString &error() const { return m_error; }

    QCborValue value(QLatin1StringView key) const;

    // Present and of the type; null does not count.
    QString requiredString(QLatin1StringView key);
    qint64 requiredInteger(QLatin1StringView key);
    QCborArray requiredArray(QLatin1StringView key);
    // Absent or null give none; any other type is a failure.
    std::optional<QString> optionalString(QLatin1StringView key);
    std::optional<qint64> optionalInteger(QLatin1StringView key);
    std::optional<bool> optionalBool(QLatin1StringView key);
    std::optional<QCborArray> optionalArray(QLatin1StringView key);

    void fail(QLatin1StringView key, QLatin1StringView expected);
    // The value has the right type but cannot be used; `why` says so.
    void failValue(QLatin1StringView key, const QString &why);

private:
    template<typename T, typename Check, typename Take>
    std::optional<T> read(QLatin1StringView key, bool required, QLatin1StringView expected, Check check, Take take);

    QCborMap m_map;
    QString m_where;
    QString m_error;
};

} // namespace core::json
