// Build-time generator for the message catalogue.
//
// Reads schema.json (key -> values and alias) and one JSON file per locale (key -> text), checks them
// against each other and writes the typed C++ accessors plus one constant table per locale. Any
// inconsistency fails the build, so a translation can never ship with a missing message or with a
// placeholder that the code does not supply.
//
// Usage: kestrava_l10n_gen <schema.json> <locales folder> <output folder>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Locale file name -> suffix of the generated table name.
const QList<std::pair<QString, QString>> localeFiles = {
    { u"ar"_s, u"Ar"_s },
    { u"de"_s, u"De"_s },
    { u"en"_s, u"En"_s },
    { u"es"_s, u"Es"_s },
    { u"fr"_s, u"Fr"_s },
    { u"it"_s, u"It"_s },
    { u"ja"_s, u"Ja"_s },
    { u"ko"_s, u"Ko"_s },
    { u"pt"_s, u"Pt"_s },
    { u"ru"_s, u"Ru"_s },
    { u"zh_Hans"_s, u"ZhHans"_s },
    { u"zh_Hant"_s, u"ZhHant"_s },
};

// Keys that would collide with C++ keywords get a trailing underscore in code.
const QSet<QString> cppKeywords = {
    u"alignas"_s,
    u"alignof"_s,
    u"and"_s,
    u"asm"_s,
    u"auto"_s,
    u"bool"_s,
    u"break"_s,
    u"case"_s,
    u"catch"_s,
    u"char"_s,
    u"class"_s,
    u"concept"_s,
    u"const"_s,
    u"consteval"_s,
    u"constexpr"_s,
    u"constinit"_s,
    u"continue"_s,
    u"co_await"_s,
    u"co_return"_s,
    u"co_yield"_s,
    u"decltype"_s,
    u"default"_s,
    u"delete"_s,
    u"do"_s,
    u"double"_s,
    u"else"_s,
    u"enum"_s,
    u"explicit"_s,
    u"export"_s,
    u"extern"_s,
    u"false"_s,
    u"float"_s,
    u"for"_s,
    u"friend"_s,
    u"goto"_s,
    u"if"_s,
    u"inline"_s,
    u"int"_s,
    u"long"_s,
    u"mutable"_s,
    u"namespace"_s,
    u"new"_s,
    u"noexcept"_s,
    u"not"_s,
    u"nullptr"_s,
    u"operator"_s,
    u"or"_s,
    u"private"_s,
    u"protected"_s,
    u"public"_s,
    u"register"_s,
    u"requires"_s,
    u"return"_s,
    u"short"_s,
    u"signed"_s,
    u"sizeof"_s,
    u"static"_s,
    u"struct"_s,
    u"switch"_s,
    u"template"_s,
    u"this"_s,
    u"throw"_s,
    u"true"_s,
    u"try"_s,
    u"typedef"_s,
    u"typeid"_s,
    u"typename"_s,
    u"union"_s,
    u"unsigned"_s,
    u"using"_s,
    u"virtual"_s,
    u"void"_s,
    u"volatile"_s,
    u"while"_s,
    u"xor"_s,
    u"signals"_s,
    u"slots"_s,
    u"emit"_s,
    u"foreach"_s,
    u"forever"_s,
};

// Member names of the generated class that a key must not take.
const QSet<QString> reservedMembers
    = { u"messageText"_s, u"formatMessage"_s, u"localeName"_s, u"isRightToLeft"_s, u"of"_s };

struct Value {
    QString name;
    bool integer = false;
};

struct Message {
    QString key;
    QList<Value> values;
    QString alias; // empty: the message has texts of its own
};

struct Piece {
    QString text;
    int value = -1; // >= 0: the value at this index, else the literal text
};

QStringList errors;

QString identifierFor(const QString &key)
{
    return cppKeywords.contains(key) ? key + u'_' : key;
}

std::optional<QJsonObject> readObject(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        errors << u"%1: not a JSON object (%2 at offset %3)"_s.arg(path, error.errorString()).arg(error.offset);
        return QJsonObject();
    }
    return document.object();
}

const QRegularExpression &identifierPattern()
{
    static const QRegularExpression re(u"^[A-Za-z_][A-Za-z0-9_]*$"_s);
    return re;
}

const QRegularExpression &placeholderPattern()
{
    static const QRegularExpression re(u"\\{([A-Za-z_][A-Za-z0-9_]*)\\}"_s);
    return re;
}

QList<Message> readSchema(const QJsonObject &schema)
{
    QList<Message> messages;
    for (auto it = schema.begin(); it != schema.end(); ++it) {
        Message message;
        message.key = it.key();
        if (!identifierPattern().match(message.key).hasMatch())
            errors << u"schema: key \"%1\" is not an identifier"_s.arg(message.key);
        if (reservedMembers.contains(message.key))
            errors << u"schema: key \"%1\" is reserved for the catalogue class"_s.arg(message.key);
        const QJsonObject entry = it.value().toObject();
        for (const QJsonValue &v : entry.value(u"values"_s).toArray()) {
            const QJsonObject value = v.toObject();
            const QString kind = value.value(u"kind"_s).toString();
            Value parsed { value.value(u"name"_s).toString(), kind == u"int"_s };
            if (!identifierPattern().match(parsed.name).hasMatch() || (kind != u"int"_s && kind != u"text"_s))
                errors << u"schema: key \"%1\" has a malformed value"_s.arg(message.key);
            message.values << parsed;
        }
        message.alias = entry.value(u"alias"_s).toString();
        messages << message;
    }
    std::sort(messages.begin(), messages.end(), [](const Message &a, const Message &b) { return a.key < b.key; });
    for (const Message &message : messages) {
        if (message.alias.isEmpty())
            continue;
        const auto target
            = std::find_if(messages.begin(), messages.end(), [&](const Message &m) { return m.key == message.alias; });
        if (target == messages.end() || !target->alias.isEmpty())
            errors << u"schema: alias \"%1\" names \"%2\", which is not a message with texts"_s.arg(
                message.key, message.alias);
        else if (!message.values.isEmpty() || !target->values.isEmpty())
            errors << u"schema: alias \"%1\" must have no values"_s.arg(message.key);
    }
    return messages;
}

QList<Piece> splitPieces(const QString &text, const QList<Value> &values)
{
    QList<Piece> pieces;
    qsizetype from = 0;
    auto it = placeholderPattern().globalMatch(text);
    while (it.hasNext()) {
        const auto match = it.next();
        const QString name = match.captured(1);
        const auto index = std::find_if(values.begin(), values.end(), [&](const Value &v) { return v.name == name; });
        if (index == values.end())
            continue; // checked before: only declared names reach this point
        if (match.capturedStart() > from)
            pieces << Piece { text.mid(from, match.capturedStart() - from) };
        pieces << Piece { QString(), int(index - values.begin()) };
        from = match.capturedEnd();
    }
    if (from < text.size())
        pieces << Piece { text.mid(from) };
    return pieces;
}

// Checks one text against its message; returns false when it must not be used.
bool checkText(const QString &locale, const Message &message, const QString &text)
{
    if (text.isEmpty()) {
        errors << u"%1: \"%2\" has an empty text"_s.arg(locale, message.key);
        return false;
    }
    QSet<QString> used;
    auto it = placeholderPattern().globalMatch(text);
    while (it.hasNext())
        used.insert(it.next().captured(1));
    QSet<QString> declared;
    for (const Value &v : message.values)
        declared.insert(v.name);
    if (used != declared) {
        QStringList usedList(used.begin(), used.end());
        QStringList declaredList(declared.begin(), declared.end());
        usedList.sort();
        declaredList.sort();
        errors << u"%1: \"%2\" uses placeholders {%3}, the schema declares {%4}"_s.arg(
            locale, message.key, usedList.join(u", "_s), declaredList.join(u", "_s));
        return false;
    }
    return true;
}

QByteArray cppString(const QString &text)
{
    QByteArray out = "u\"";
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == u'"' || c == u'\\') {
            out += '\\';
            out += char(c);
        } else if (c == u'\n') {
            out += "\\n";
        } else if (c >= 0x20 && c < 0x7f && c != u'?') {
            out += char(c);
        } else if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            const char32_t ucs4 = QChar::surrogateToUcs4(c, text.at(i + 1).unicode());
            out += QByteArray("\\U") + QByteArray::number(uint(ucs4), 16).rightJustified(8, '0');
            ++i;
        } else {
            out += QByteArray("\\u") + QByteArray::number(uint(c), 16).rightJustified(4, '0');
        }
    }
    out += '"';
    return out;
}

// The texts of one table, laid end to end in one array that the tables index by offset. A table
// of offsets is constant data as it stands, where one of pointers is relocated, and so written,
// in every process that loads the library, every language alike.
class TextBlob {
public:
    // Where `text` starts in the array; a text already in it is not stored again.
    quint32 add(const QString &text)
    {
        const auto found = m_offsets.find(text);
        if (found != m_offsets.end())
            return found->second;
        const auto offset = quint32(m_text.size());
        m_offsets.emplace(text, offset);
        m_text += text;
        return offset;
    }

    // The array as numbers: a string literal this long is beyond what some compilers take.
    QByteArray definition(const QByteArray &name) const
    {
        QByteArray out = "constexpr char16_t " + name + "[] = {";
        for (qsizetype i = 0; i < m_text.size(); ++i) {
            out += i % 16 == 0 ? "\n    " : " ";
            out += "0x" + QByteArray::number(m_text.at(i).unicode(), 16) + ',';
        }
        // An empty array is not C++.
        out += m_text.isEmpty() ? "\n    0,\n};\n" : "\n};\n";
        return out;
    }

private:
    QString m_text;
    std::map<QString, quint32> m_offsets;
};

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == content)
        return true; // unchanged: keep the time stamp so nothing recompiles
    existing.close();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size()) {
        errors << u"cannot write %1"_s.arg(path);
        return false;
    }
    return true;
}

bool isEventLogKey(const QString &key)
{
    static const QRegularExpression re(u"^(log|cmdLabel)[A-Z]"_s);
    return re.match(key).hasMatch();
}

QByteArray header(const QList<Message> &messages)
{
    QByteArray h = R"(// Generated from l10n/schema.json by kestrava_l10n_gen. Do not edit.
#pragma once

#include <QString>
#include <QStringView>

#include <initializer_list>
#include <optional>
#include <span>

namespace l10n {

enum class MessageId : quint16 {
)";
    for (const Message &m : messages)
        h += "    " + identifierFor(m.key).toUtf8() + ",\n";
    h += "};\n\ninline constexpr int messageCount = " + QByteArray::number(messages.size()) + ";\n";
    h += R"(
enum class ValueKind : quint8 { text, integer };

struct MessageValue {
    QStringView name;
    ValueKind kind;
};

namespace detail {
// Texts are named by where they start in their language's `text` and how long they are.
struct Piece {
    quint32 offset;
    quint32 size;
    int value; // >= 0: the value at this index instead of a text
};
struct Entry {
    // The constant text of a message without values.
    quint32 offset;
    quint32 size;
    // The pieces of a message with values.
    quint32 firstPiece;
    quint32 pieceCount;
};
struct LocaleTexts {
    const char16_t *text;
    const Entry *entries;
    const Piece *pieces;
};
extern const LocaleTexts textsAr, textsDe, textsEn, textsEs, textsFr, textsIt, textsJa, textsKo, textsPt,
    textsRu, textsZhHans, textsZhHant;

// Joins fixed pieces and values in one pass: a value is never searched for placeholders.
QString formatPieces(const LocaleTexts &texts, MessageId id, std::span<const QStringView> values);

inline QString constantText(const LocaleTexts &texts, MessageId id)
{
    const Entry &e = texts.entries[int(id)];
    return QString::fromRawData(reinterpret_cast<const QChar *>(texts.text + e.offset), qsizetype(e.size));
}
} // namespace detail

// The key as written in the locale files and in stored event-log entries.
QStringView messageKey(MessageId id);
std::optional<MessageId> messageIdForKey(QStringView key);
// The values of a message in the order the accessor takes them.
std::span<const MessageValue> messageValues(MessageId id);
// The messages that the event log stores by key (log... and cmdLabel...).
bool isEventLogMessage(MessageId id);

// One member per message. A message without values returns a constant text (no allocation); a message
// with values takes them in their declared order, whatever order a language writes them in.
class Messages
{
public:
    // A message without values; for a message with values, see formatMessage.
    QString messageText(MessageId id) const { return detail::constantText(*m_texts, id); }
    // Any message with its values as texts (integers already written as decimal digits).
    QString formatMessage(MessageId id, std::span<const QStringView> values) const;

)";
    for (const Message &m : messages) {
        const QByteArray name = identifierFor(m.key).toUtf8();
        const QByteArray id = "MessageId::" + name;
        if (m.values.isEmpty()) {
            h += "    QString " + name + "() const { return detail::constantText(*m_texts, " + id + "); }\n";
            continue;
        }
        QByteArrayList params;
        QByteArrayList conversions;
        QByteArrayList args;
        for (const Value &v : m.values) {
            const QByteArray vn = v.name.toUtf8();
            if (v.integer) {
                params << "int " + vn;
                conversions << "const QString " + vn + "Text = QString::number(" + vn + ");";
                args << vn + "Text";
            } else {
                params << "QStringView " + vn;
                args << vn;
            }
        }
        h += "    QString " + name + "(" + params.join(", ") + ") const\n    {\n";
        for (const QByteArray &c : conversions)
            h += "        " + c + "\n";
        h += "        const QStringView values[] = {" + args.join(", ") + "};\n";
        h += "        return detail::formatPieces(*m_texts, " + id + ", values);\n    }\n";
    }
    h += R"(
protected:
    explicit Messages(const detail::LocaleTexts &texts) : m_texts(&texts) {}
    const detail::LocaleTexts *m_texts;
};

} // namespace l10n
)";
    return h;
}

QByteArray common(const QList<Message> &messages)
{
    QByteArray c = R"(// Generated from l10n/schema.json by kestrava_l10n_gen. Do not edit.
#include "l10n/generated_messages.h"

#include <algorithm>
#include <array>

namespace l10n {
namespace {
struct KeyInfo {
    quint32 keyOffset; // in keyText
    quint32 keySize;
    int firstValue;
    int valueCount;
    bool eventLog;

    QStringView key() const;
};
)";
    QByteArray values = "constexpr MessageValue values[] = {\n";
    QByteArray infos = "constexpr KeyInfo keys[] = {\n";
    TextBlob keyText;
    int valueIndex = 0;
    for (const Message &m : messages) {
        for (const Value &v : m.values)
            values += "    {" + cppString(v.name) + ", ValueKind::" + (v.integer ? "integer" : "text") + "},\n";
        infos += "    {" + QByteArray::number(keyText.add(m.key)) + ", " + QByteArray::number(m.key.size()) + ", "
            + QByteArray::number(valueIndex) + ", " + QByteArray::number(m.values.size()) + ", "
            + (isEventLogKey(m.key) ? "true" : "false") + "},\n";
        valueIndex += int(m.values.size());
    }
    if (valueIndex == 0)
        values += "    {u\"\", ValueKind::text},\n";
    c += keyText.definition("keyText");
    c += values + "};\n" + infos + "};\n";
    c += R"(static_assert(std::size(keys) == messageCount);

QStringView KeyInfo::key() const
{
    return QStringView(keyText + keyOffset, qsizetype(keySize));
}
} // namespace

QStringView messageKey(MessageId id)
{
    return keys[int(id)].key();
}

std::optional<MessageId> messageIdForKey(QStringView key)
{
    // The generator writes the keys in sorted order.
    const auto it = std::lower_bound(std::begin(keys), std::end(keys), key,
                                     [](const KeyInfo &info, QStringView k) { return info.key() < k; });
    if (it == std::end(keys) || it->key() != key)
        return std::nullopt;
    return MessageId(it - std::begin(keys));
}

std::span<const MessageValue> messageValues(MessageId id)
{
    const KeyInfo &info = keys[int(id)];
    return std::span<const MessageValue>(values).subspan(info.firstValue, info.valueCount);
}

bool isEventLogMessage(MessageId id)
{
    return keys[int(id)].eventLog;
}
} // namespace l10n
)";
    return c;
}

QByteArray localeTable(const QString &suffix, const QList<Message> &messages, const std::map<QString, QString> &texts)
{
    TextBlob text;
    QByteArray entries = "constexpr detail::Entry entries[] = {\n";
    QByteArray pieces = "constexpr detail::Piece pieces[] = {\n";
    const auto span
        = [&text](const QString &t) { return QByteArray::number(text.add(t)) + ", " + QByteArray::number(t.size()); };
    int pieceIndex = 0;
    for (const Message &m : messages) {
        const QString key = m.alias.isEmpty() ? m.key : m.alias;
        const QString &message = texts.at(key);
        if (m.values.isEmpty()) {
            entries += "    {" + span(message) + ", 0, 0}, // " + m.key.toUtf8() + "\n";
            continue;
        }
        const QList<Piece> split = splitPieces(message, m.values);
        for (const Piece &p : split) {
            if (p.value >= 0)
                pieces += "    {0, 0, " + QByteArray::number(p.value) + "},\n";
            else
                pieces += "    {" + span(p.text) + ", -1},\n";
        }
        entries += "    {0, 0, " + QByteArray::number(pieceIndex) + ", " + QByteArray::number(split.size()) + "}, // "
            + m.key.toUtf8() + "\n";
        pieceIndex += int(split.size());
    }
    if (pieceIndex == 0)
        pieces += "    {0, 0, -1},\n";
    QByteArray c
        = "// Generated from the locale files by kestrava_l10n_gen. Do not edit.\n"
          "#include \"l10n/generated_messages.h\"\n\n#include <iterator>\n\nnamespace l10n::detail {\nnamespace {\n";
    c += entries + "};\n" + pieces + "};\n";
    c += text.definition("text");
    c += "static_assert(std::size(entries) == messageCount);\n} // namespace\n\n";
    c += "const LocaleTexts texts" + suffix.toUtf8() + "{text, entries, pieces};\n} // namespace l10n::detail\n";
    return c;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: kestrava_l10n_gen <schema.json> <locales folder> <output folder>\n");
        return 2;
    }
    const QDir localesDir(args.at(2));
    const QDir outDir(args.at(3));

    const std::optional<QJsonObject> schemaObject = readObject(args.at(1));
    if (!schemaObject) {
        std::fprintf(stderr, "l10n: cannot read %s\n", qPrintable(args.at(1)));
        return 1;
    }
    const QList<Message> messages = readSchema(*schemaObject);

    // Locale -> key -> text, for the keys with texts of their own.
    std::map<QString, std::map<QString, QString>> catalogue;
    for (const auto &[locale, suffix] : localeFiles) {
        Q_UNUSED(suffix);
        const QString path = localesDir.filePath(locale + u".json"_s);
        const std::optional<QJsonObject> object = readObject(path);
        if (!object) {
            errors << u"%1: locale file %2 is missing"_s.arg(locale, path);
            continue;
        }
        std::map<QString, QString> &texts = catalogue[locale];
        QStringList missing;
        for (const Message &m : messages) {
            const QJsonValue value = object->value(m.key);
            if (!m.alias.isEmpty()) {
                if (!value.isUndefined())
                    errors << u"%1: \"%2\" is an alias of \"%3\" and must have no text"_s.arg(locale, m.key, m.alias);
                continue;
            }
            if (value.isUndefined()) {
                missing << m.key;
                continue;
            }
            if (!value.isString()) {
                errors << u"%1: \"%2\" is not a text"_s.arg(locale, m.key);
                continue;
            }
            if (checkText(locale, m, value.toString()))
                texts[m.key] = value.toString();
        }
        for (auto it = object->begin(); it != object->end(); ++it) {
            if (std::none_of(messages.begin(), messages.end(), [&](const Message &m) { return m.key == it.key(); }))
                errors << u"%1: \"%2\" is not a key of the schema"_s.arg(locale, it.key());
        }
        if (!missing.isEmpty())
            errors << u"%1: %2 of %3 keys missing: %4"_s.arg(locale)
                          .arg(missing.size())
                          .arg(messages.size())
                          .arg(missing.join(u", "_s));
    }

    if (!errors.isEmpty()) {
        for (const QString &e : std::as_const(errors))
            std::fprintf(stderr, "l10n error: %s\n", qPrintable(e));
        std::fprintf(stderr, "l10n: %d error(s); the catalogue was not generated\n", int(errors.size()));
        return 1;
    }

    outDir.mkpath(u"."_s);
    writeFile(outDir.filePath(u"generated_messages.h"_s), header(messages));
    writeFile(outDir.filePath(u"generated_messages.cpp"_s), common(messages));
    for (const auto &[locale, suffix] : localeFiles)
        writeFile(
            outDir.filePath(u"generated_texts_%1.cpp"_s.arg(locale)), localeTable(suffix, messages, catalogue[locale]));
    return errors.isEmpty() ? 0 : 1;
}
