/*
 * Turns UTF-8 JSON text into QCborValue trees and back, and takes typed members out of a parsed
 * object with messages that name the key. Text is decoded to UTF-16 and walked once by a recursive
 * parser, which gathers the members of an object in a builder before making the map. Writing
 * recurses through a value in the same way and appends to one byte array. The parser and
 * ObjectReader both record the first error and let the calls after it fall through with empty
 * results, so a result means something only once the error has been checked.
 */
#include "core/json_text.h"

#include "platform/regular_file.h"
#include "platform/whole_file.h"

#include <QCborStreamWriter>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QStringDecoder>
#include <QStringList>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace core::json {
namespace {

// Deeper nesting than any file of ours has; stops a crafted file from exhausting the stack.
constexpr int maxDepth = 256;

// The members of one object in file order. QCborMap looks a key up before every insertion,
// which makes an object of n keys cost n^2; here a repeated key is found through a hash
// (keeping its first place and its last value) and the map is built in one pass.
class ObjectBuilder {
public:
    // Adds a member or overwrites an earlier one of the same key: {"a":1,"b":2,"a":3} ends as a=3,
    // b=2. Keys therefore stay unique, which take() depends on when it matches values to keys by
    // position.
    void set(QString key, QCborValue value)
    {
        if (const auto at = find(key)) {
            m_values[*at] = std::move(value);
            return;
        }
        // The 17th distinct key finds 16 stored and an empty index, so the 16 are indexed first at
        // positions 0 to 15. From then on the index is not empty and each new key joins it; one
        // left out would be invisible to find() and could be stored twice.
        if (!m_index.isEmpty() || m_keys.size() == linearLookupLimit) {
            if (m_index.isEmpty())
                for (qsizetype i = 0; i < m_keys.size(); ++i)
                    m_index.insert(m_keys.at(i), i);
            // Must come before the append: the size is still the position the key is about to
            // take, and the key is moved away below.
            m_index.insert(key, m_keys.size());
        }
        m_keys.append(std::move(key));
        m_values.append(std::move(value));
    }

    QCborMap take()
    {
        // CBOR carries text as UTF-8, which a lone surrogate from a "\ud800" escape does not survive.
        const bool encodable
            = std::all_of(m_keys.cbegin(), m_keys.cend(), [](const QString &key) { return key.isValidUtf16(); });
        // Up to 16 keys the repeated lookups of insert() cost little. A key with a lone surrogate
        // forces the same route at any size, because the CBOR detour would lose it.
        if (m_keys.size() <= linearLookupLimit || !encodable) {
            QCborMap map;
            for (qsizetype i = 0; i < m_keys.size(); ++i)
                map.insert(m_keys.at(i), m_values.at(i));
            return map;
        }
        // A map of the keys is decoded from CBOR in one pass (the values as null, so nothing
        // nested is encoded again); the values then go into their places by position.
        QByteArray skeleton;
        {
            QCborStreamWriter writer(&skeleton);
            // The length is announced up front, so exactly this many key and null pairs must
            // follow.
            writer.startMap(quint64(m_keys.size()));
            for (const QString &key : std::as_const(m_keys)) {
                writer.append(key);
                writer.appendNull();
            }
            writer.endMap();
        }
        // The decoded map holds the keys in the order they were written, so the i-th entry belongs
        // to m_values[i].
        QCborMap map = QCborValue::fromCbor(skeleton).toMap();
        qsizetype i = 0;
        for (auto it = map.begin(); it != map.end(); ++it, ++i)
            it.value() = m_values.at(i);
        return map;
    }

private:
    // Small objects, the usual kind, are cheapest searched in place.
    static constexpr qsizetype linearLookupLimit = 16;

    // Gives the position of the key in m_keys and m_values. An empty index means that the object
    // is still small, not that the key is absent, hence the linear search.
    std::optional<qsizetype> find(const QString &key) const
    {
        if (!m_index.isEmpty()) {
            const auto it = m_index.constFind(key);
            return it == m_index.cend() ? std::nullopt : std::optional(*it);
        }
        const qsizetype at = m_keys.indexOf(key);
        return at < 0 ? std::nullopt : std::optional(at);
    }

    QStringList m_keys;
    QList<QCborValue> m_values;
    // Empty up to linearLookupLimit keys; after that it maps every key in m_keys to its position.
    QHash<QString, qsizetype> m_index;
};

// Recursive descent over UTF-16 text. Each reading method starts with m_pos on the first character
// of its item and leaves it just behind the last one. Errors are not returned: fail() records them
// and moves to the end of the text, which makes the loops and take() calls of all the callers give
// up in turn.
class Parser {
public:
    explicit Parser(QStringView text)
        : m_text(text)
    {
    }

    // A single value with optional blanks around it is the whole document, so "1 2" is refused.
    // The partial value built before an error is dropped here.
    Expected<QCborValue> document()
    {
        skipSpace();
        QCborValue result = value(0);
        skipSpace();
        if (m_error.isEmpty() && m_pos != m_text.size())
            fail(u"unexpected text after the value"_s);
        if (!m_error.isEmpty())
            return Expected<QCborValue>::failure(m_error);
        return result;
    }

private:
    QCborValue value(int depth)
    {
        // The outermost value has depth 0 and each array or object adds one, so a value at depth
        // 256 is still read and one at 257 is refused.
        if (depth > maxDepth) {
            fail(u"nesting too deep"_s);
            return {};
        }
        if (atEnd()) {
            fail(u"unexpected end of text"_s);
            return {};
        }
        const QChar c = m_text[m_pos];
        if (c == u'{')
            return object(depth);
        if (c == u'[')
            return array(depth);
        if (c == u'"')
            return string();
        if (c == u'-' || (c >= u'0' && c <= u'9'))
            return number();
        if (literal(u"true"))
            return QCborValue(true);
        if (literal(u"false"))
            return QCborValue(false);
        if (literal(u"null"))
            return QCborValue(nullptr);
        fail(u"unexpected character"_s);
        return {};
    }

    // The empty object is handled before the loop, so inside it a key is always required. That is
    // what refuses a trailing comma: in {"a":1,} the loop comes round after the comma and finds
    // '}' where a key should start.
    QCborValue object(int depth)
    {
        ObjectBuilder members;
        ++m_pos;
        skipSpace();
        if (take(u'}'))
            return QCborMap();
        while (m_error.isEmpty()) {
            skipSpace();
            if (atEnd() || m_text[m_pos] != u'"') {
                fail(u"expected a key"_s);
                break;
            }
            QString key = string();
            skipSpace();
            if (!take(u':')) {
                fail(u"expected ':'"_s);
                break;
            }
            skipSpace();
            // After a failure inside the value the text is at its end, so both take() calls below
            // miss and the loop ends; the first message stays.
            members.set(std::move(key), value(depth + 1));
            skipSpace();
            if (take(u'}'))
                break;
            if (!take(u',')) {
                fail(u"expected ',' or '}'"_s);
                break;
            }
        }
        return members.take();
    }

    // As with objects, "[]" is settled before the loop; in "[1,]" value() meets the ']' and
    // reports an unexpected character.
    QCborValue array(int depth)
    {
        QCborArray list;
        ++m_pos;
        skipSpace();
        if (take(u']'))
            return list;
        while (m_error.isEmpty()) {
            skipSpace();
            list.append(value(depth + 1));
            skipSpace();
            if (take(u']'))
                break;
            if (!take(u',')) {
                fail(u"expected ',' or ']'"_s);
                break;
            }
        }
        return list;
    }

    // Starts on the opening quote. An empty result can be a real "" or a failure; only m_error
    // tells them apart.
    QString string()
    {
        QString result;
        ++m_pos;
        while (!atEnd()) {
            const QChar c = m_text[m_pos++];
            if (c == u'"')
                return result;
            if (c.unicode() < 0x20) {
                fail(u"control character in a string"_s);
                return {};
            }
            if (c != u'\\') {
                result += c;
                continue;
            }
            // A backslash as the last character leaves the loop and is reported as an unterminated
            // string.
            if (atEnd())
                break;
            switch (m_text[m_pos++].unicode()) {
            case u'"':
                result += u'"';
                break;
            case u'\\':
                result += u'\\';
                break;
            case u'/':
                result += u'/';
                break;
            case u'b':
                result += u'\b';
                break;
            case u'f':
                result += u'\f';
                break;
            case u'n':
                result += u'\n';
                break;
            case u'r':
                result += u'\r';
                break;
            case u't':
                result += u'\t';
                break;
            case u'u': {
                const auto code = hex4();
                if (!code) {
                    fail(u"bad \\u escape"_s);
                    return {};
                }
                result += QChar(*code);
                break;
            }
            default:
                fail(u"bad escape"_s);
                return {};
            }
        }
        fail(u"unterminated string"_s);
        return {};
    }

    std::optional<char16_t> hex4()
    {
        if (m_pos + 4 > m_text.size())
            return std::nullopt;
        bool ok = false;
        const uint code = m_text.mid(m_pos, 4).toUInt(&ok, 16);
        // toUInt would also take a sign or blanks.
        for (QChar c : m_text.mid(m_pos, 4)) {
            // A non-ASCII character is replaced by 'x', which is no hexadecimal digit, so it is
            // refused and isxdigit never gets a value outside its range. The 'x' of a "0x1f"
            // prefix fails in the same way.
            if (!isxdigit(c.unicode() < 0x80 ? c.toLatin1() : 'x'))
                ok = false;
        }
        m_pos += 4;
        if (!ok)
            return std::nullopt;
        return static_cast<char16_t>(code);
    }

    QCborValue number()
    {
        const qsizetype start = m_pos;
        bool integral = true;
        take(u'-');
        // A leading zero stands alone: for "01" the number ends after the 0, and the caller then
        // stumbles over the 1.
        if (take(u'0')) {
        } else if (!digits()) {
            fail(u"bad number"_s);
            return {};
        }
        if (take(u'.')) {
            integral = false;
            if (!digits()) {
                fail(u"bad number"_s);
                return {};
            }
        }
        if (take(u'e') || take(u'E')) {
            integral = false;
            // At most one sign is taken, so "1e+-5" fails for want of digits.
            if (!take(u'+'))
                take(u'-');
            if (!digits()) {
                fail(u"bad number"_s);
                return {};
            }
        }
        const QString literalText = m_text.mid(start, m_pos - start).toString();
        bool ok = false;
        // Only text without a fraction or exponent can become an integer: "3" is one, "3.0" and
        // "3e0" are doubles. An integer beyond 64 bits, such as 9223372036854775808, falls through
        // and is kept as a double, with the loss of precision that brings.
        if (integral) {
            const qint64 n = literalText.toLongLong(&ok);
            if (ok)
                return QCborValue(n);
        }
        const double d = literalText.toDouble(&ok);
        if (!ok && !std::isinf(d)) {
            fail(u"bad number"_s);
            return {};
        }
        return QCborValue(d);
    }

    bool digits()
    {
        const qsizetype start = m_pos;
        while (!atEnd() && m_text[m_pos] >= u'0' && m_text[m_pos] <= u'9')
            ++m_pos;
        return m_pos > start;
    }

    bool literal(QStringView word)
    {
        if (!m_text.mid(m_pos).startsWith(word))
            return false;
        m_pos += word.size();
        return true;
    }

    bool take(QChar c)
    {
        if (atEnd() || m_text[m_pos] != c)
            return false;
        ++m_pos;
        return true;
    }

    // Just the four blanks JSON allows; QChar::isSpace would let in others, such as the no-break
    // space.
    void skipSpace()
    {
        while (!atEnd()) {
            const QChar c = m_text[m_pos];
            if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r')
                return;
            ++m_pos;
        }
    }

    bool atEnd() const { return m_pos >= m_text.size(); }

    // Keeps the first message, since later ones are only consequences of it. The offset must be
    // put into the message before m_pos jumps to the end. It counts UTF-16 units of the decoded
    // text, not bytes: an "é" before the error counts once though it is two bytes in the file.
    void fail(const QString &what)
    {
        if (m_error.isEmpty())
            m_error = u"Invalid JSON at offset %1: %2"_s.arg(m_pos).arg(what);
        m_pos = m_text.size();
    }

    // Only a view: the decoded string must outlive the parser.
    QStringView m_text;
    qsizetype m_pos = 0;
    QString m_error;
};

void appendString(QByteArray &out, const QString &text)
{
    QString escaped;
    escaped.reserve(text.size() + 2);
    escaped += u'"';
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A surrogate without its partner has no UTF-8 form (the conversion would make it "?");
        // as an escape it comes back exactly as it was read.
        if (c.isSurrogate()) {
            const bool paired = c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
            if (!paired) {
                escaped += u"\\u"_s + QString::number(c.unicode(), 16);
                continue;
            }
            escaped += c;
            // Takes the low half along with the high one; the loop would otherwise see it alone
            // and escape it.
            escaped += text.at(++i);
            continue;
        }
        switch (c.unicode()) {
        case u'"':
            escaped += u"\\\""_s;
            break;
        case u'\\':
            escaped += u"\\\\"_s;
            break;
        case u'\b':
            escaped += u"\\b"_s;
            break;
        case u'\f':
            escaped += u"\\f"_s;
            break;
        case u'\n':
            escaped += u"\\n"_s;
            break;
        case u'\r':
            escaped += u"\\r"_s;
            break;
        case u'\t':
            escaped += u"\\t"_s;
            break;
        default:
            if (c.unicode() < 0x20)
                escaped += u"\\u"_s + QString::number(c.unicode(), 16).rightJustified(4, u'0');
            else
                escaped += c;
        }
    }
    escaped += u'"';
    // Converted whole, so a surrogate pair stays one character.
    out += escaped.toUtf8();
}

void appendDouble(QByteArray &out, double d)
{
    if (!std::isfinite(d)) {
        out += "null";
        return;
    }
    // The shortest digits that read back as the same double. A whole number gets ".0", so 3.0 is
    // written "3.0" and parsed as a double again, not as an integer; "1e+20" needs nothing, as its
    // exponent already marks it.
    QByteArray text = QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
    if (!text.contains('.') && !text.contains('e'))
        text += ".0";
    out += text;
}

// Members are written in the map's own order, so a parsed object keeps the order of its file. Keys
// are expected to be strings, as parse() makes them. Types JSON has no form for, undefined among
// them, become null.
void append(QByteArray &out, const QCborValue &value)
{
    switch (value.type()) {
    case QCborValue::Integer:
        out += QByteArray::number(value.toInteger());
        break;
    case QCborValue::Double:
        appendDouble(out, value.toDouble());
        break;
    case QCborValue::True:
        out += "true";
        break;
    case QCborValue::False:
        out += "false";
        break;
    case QCborValue::String:
        appendString(out, value.toString());
        break;
    case QCborValue::Array: {
        out += '[';
        bool first = true;
        for (const QCborValue &element : value.toArray()) {
            if (!std::exchange(first, false))
                out += ',';
            append(out, element);
        }
        out += ']';
        break;
    }
    case QCborValue::Map: {
        out += '{';
        bool first = true;
        const QCborMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            if (!std::exchange(first, false))
                out += ',';
            appendString(out, it.key().toString());
            out += ':';
            append(out, it.value());
        }
        out += '}';
        break;
    }
    default:
        out += "null";
        break;
    }
}

QString typeName(const QCborValue &value)
{
    switch (value.type()) {
    case QCborValue::Integer:
        return u"an integer"_s;
    case QCborValue::Double:
        return u"a real number"_s;
    case QCborValue::True:
    case QCborValue::False:
        return u"a boolean"_s;
    case QCborValue::String:
        return u"a string"_s;
    case QCborValue::Array:
        return u"an array"_s;
    case QCborValue::Map:
        return u"an object"_s;
    case QCborValue::Null:
        return u"null"_s;
    default:
        return u"of another type"_s;
    }
}

} // namespace

Expected<QCborValue> parse(QByteArrayView utf8)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(utf8);
    // Asked only after the text has been converted to a QString, as decoding happens during that
    // conversion. Being stateless, the decoder counts a sequence cut off at the end as an error
    // instead of waiting for more.
    if (decoder.hasError())
        return Expected<QCborValue>::failure(u"Invalid UTF-8"_s);
    // A byte order mark is not a JSON blank and would be refused as an unexpected character.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return Parser(text).document();
}

QByteArray compact(const QCborValue &value)
{
    QByteArray out;
    append(out, value);
    return out;
}

// Parse errors give an offset but not the path; a caller that wants the file named must add it.
Expected<QCborValue> readFile(const QString &path)
{
    QFile file(path);
    QString error;
    if (!platform::openRegularFile(file, &error))
        return Expected<QCborValue>::failure(error);
    return parse(file.readAll());
}

bool writeFile(const QString &path, const QCborValue &value, QString *error)
{
    return platform::writeWholeFile(path, compact(value), platform::FileAccess::usual, error);
}

// For a value that is not an object the map is empty, and the error set here keeps later reads
// from reporting every key as missing.
ObjectReader::ObjectReader(const QCborValue &value, QString where)
    : m_map(value.toMap())
    , m_where(std::move(where))
{
    if (!value.isMap())
        m_error = u"%1 must be an object, not %2"_s.arg(m_where, typeName(value));
}

QCborValue ObjectReader::value(QLatin1StringView key) const
{
    return m_map.value(key);
}

void ObjectReader::fail(QLatin1StringView key, QLatin1StringView expected)
{
    if (!ok())
        return;
    const QCborValue v = value(key);
    // The arguments go in through one arg() call, which fills all places at once, so a "%1" inside
    // m_where or a key is not replaced in its turn.
    m_error = v.isUndefined() ? u"%1: \"%2\" is missing"_s.arg(m_where, key)
                              : u"%1: \"%2\" must be %3, not %4"_s.arg(m_where, key, expected, typeName(v));
}

void ObjectReader::failValue(QLatin1StringView key, const QString &why)
{
    if (ok())
        m_error = u"%1: \"%2\": %3"_s.arg(m_where, key, why);
}

// The common path of the typed getters. After an earlier error it gives none without looking. An
// optional member may be missing or null, but one of the wrong type is still an error; a required
// one that is null is reported as being of the wrong type. The check has to precede the take,
// because toInteger() would quietly convert a double.
template<typename T, typename Check, typename Take>
std::optional<T> ObjectReader::read(
    QLatin1StringView key, bool required, QLatin1StringView expected, Check check, Take take)
{
    if (!ok())
        return std::nullopt;
    const QCborValue v = value(key);
    if (!required && (v.isUndefined() || v.isNull()))
        return std::nullopt;
    if (!check(v)) {
        fail(key, expected);
        return std::nullopt;
    }
    return take(v);
}

namespace {

const auto isString = [](const QCborValue &v) { return v.isString(); };
const auto asString = [](const QCborValue &v) { return v.toString(); };
const auto isInteger = [](const QCborValue &v) { return v.isInteger(); };
const auto asInteger = [](const QCborValue &v) { return v.toInteger(); };
const auto isArray = [](const QCborValue &v) { return v.isArray(); };
const auto asArray = [](const QCborValue &v) { return v.toArray(); };

} // namespace

// Returns an empty string after an error, which a real "" also looks like, so the caller must
// check for an error before relying on it. The other required getters fall back to 0 and an empty
// array in the same way.
QString ObjectReader::requiredString(QLatin1StringView key)
{
    return read<QString>(key, true, "a string"_L1, isString, asString).value_or(QString());
}

qint64 ObjectReader::requiredInteger(QLatin1StringView key)
{
    return read<qint64>(key, true, "an integer"_L1, isInteger, asInteger).value_or(0);
}

std::optional<QString> ObjectReader::optionalString(QLatin1StringView key)
{
    return read<QString>(key, false, "a string"_L1, isString, asString);
}

// Strict about the written form: 5 is taken, 5.0 is refused as a real number, and so is an integer
// too large for 64 bits, which the parser keeps as a double.
std::optional<qint64> ObjectReader::optionalInteger(QLatin1StringView key)
{
    return read<qint64>(key, false, "an integer"_L1, isInteger, asInteger);
}

std::optional<bool> ObjectReader::optionalBool(QLatin1StringView key)
{
    return read<bool>(
        key, false, "a boolean"_L1, [](const QCborValue &v) { return v.isBool(); },
        [](const QCborValue &v) { return v.toBool(); });
}

std::optional<QCborArray> ObjectReader::optionalArray(QLatin1StringView key)
{
    return read<QCborArray>(key, false, "an array"_L1, isArray, asArray);
}

QCborArray ObjectReader::requiredArray(QLatin1StringView key)
{
    return read<QCborArray>(key, true, "an array"_L1, isArray, asArray).value_or(QCborArray());
}

} // namespace core::json
