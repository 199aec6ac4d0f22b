/*
 * Turns the core records into text, hashes and debug output, and reads values out of LogValue. A
 * record's toString feeds its fields one after another to a TextForm, and the matching stream
 * operator prints that string through printed(). The hash functions thread one running seed
 * through their fields, with hashOptional taking those that may be absent. LogMessage goes another
 * way: its operator writes straight to the stream and calls itself for messages nested in the
 * parameters.
 */
#include "core/custom_command.h"
#include "core/date_time_text.h"
#include "core/log_entry.h"
#include "core/projector_group.h"
#include "core/projector_node.h"
#include "core/scheduled_task.h"

#include <QHash>
#include <QLocale>

using namespace Qt::StringLiterals;

namespace core {
namespace {

// Builds "Record(field: value, field: value)".
class TextForm {
public:
    explicit TextForm(QString record)
        : m_text(std::move(record) + u'(')
    {
    }

    // The other overloads turn their value into a string and end here, where the separator is
    // written. Values go in unescaped, so the result is for reading, not for parsing back.
    TextForm &add(QStringView field, const QString &value)
    {
        if (!m_first)
            m_text += u", "_s;
        m_first = false;
        m_text += field.toString() + u": "_s + value;
        return *this;
    }
    TextForm &add(QStringView field, bool value) { return add(field, value ? u"true"_s : u"false"_s); }
    // A plain int would fit the bool, qint64 and double overloads equally well and not compile, so
    // callers cast first, as in qint64(port).
    TextForm &add(QStringView field, qint64 value) { return add(field, QString::number(value)); }
    TextForm &add(QStringView field, double value)
    {
        QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
        // Keeps a whole number recognisable as a double: 3 becomes "3.0", while 0.5 and 1e+20 stay
        // as they are. Infinities and NaN get no suffix.
        if (qIsFinite(value) && !text.contains(u'.') && !text.contains(u'e'))
            text += u".0"_s;
        return add(field, text);
    }
    template<NamedEnum E> TextForm &add(QStringView field, E value) { return add(field, enumTextForm(value)); }
    TextForm &add(QStringView field, const QDateTime &value) { return add(field, dateTimeText(value)); }
    TextForm &add(QStringView field, const QList<int> &values)
    {
        QStringList parts;
        for (int v : values)
            parts << QString::number(v);
        return add(field, u'[' + parts.join(u", "_s) + u']');
    }
    template<typename T> TextForm &add(QStringView field, const std::optional<T> &value)
    {
        if (!value)
            return add(field, u"null"_s);
        return add(field, *value);
    }

    QString text() const { return m_text + u')'; }

private:
    QString m_text;
    bool m_first = true;
};

// Mixes in true beside a present value, so that a present zero or empty value does not take the
// same path as an absent one. The global qHash is named outright because the overloads in core
// hide it from an unqualified call.
template<typename T> size_t hashOptional(const std::optional<T> &value, size_t seed)
{
    return value ? qHashMulti(seed, true, *value) : ::qHash(0, seed);
}

QDebug printed(QDebug debug, const QString &text)
{
    // Puts the caller's quoting and spacing back on return; without it noquote and nospace would
    // stay in force for the rest of the stream.
    QDebugStateSaver saver(debug);
    debug.noquote().nospace() << text;
    return debug;
}

} // namespace

QString ProjectorNode::toString() const
{
    return TextForm(u"ProjectorNode"_s)
        .add(u"id", id)
        .add(u"name", name)
        .add(u"ipAddress", ipAddress)
        .add(u"port", qint64(port))
        .add(u"login", login)
        // The text form may reach a console or a bug report; the secret must not.
        .add(u"password", password.isEmpty() ? QString() : u"<hidden>"_s)
        .add(u"x", x)
        .add(u"y", y)
        .add(u"isSelected", isSelected)
        .add(u"powerStatus", powerStatus)
        .add(u"shutterStatus", shutterStatus)
        .add(u"connectionStatus", connectionStatus)
        .add(u"serialNumber", serialNumber)
        .add(u"runtime", runtime)
        .add(u"intakeTemp", intakeTemp)
        .add(u"exhaustTemp", exhaustTemp)
        .add(u"acVoltage", acVoltage)
        .add(u"errors", errors)
        .add(u"input", input)
        .add(u"signal", signal)
        .add(u"groupId", groupId)
        .text();
}

size_t qHash(const ProjectorNode &n, size_t seed) noexcept
{
    seed = qHashMulti(seed, u"ProjectorNode"_s, n.id, n.name, n.ipAddress, n.port, n.login, n.password, n.x, n.y,
        n.isSelected, n.powerStatus, n.shutterStatus, n.connectionStatus);
    seed = qHashMulti(
        seed, n.serialNumber, n.runtime, n.intakeTemp, n.exhaustTemp, n.acVoltage, n.errors, n.input, n.signal);
    return hashOptional(n.groupId, seed);
}

QDebug operator<<(QDebug debug, const ProjectorNode &node)
{
    return printed(debug, node.toString());
}

QString ProjectorGroup::toString() const
{
    return TextForm(u"ProjectorGroup"_s)
        .add(u"id", id)
        .add(u"name", name)
        .add(u"color", qint64(color))
        .add(u"oscAddress", oscAddress)
        .text();
}

size_t qHash(const ProjectorGroup &g, size_t seed) noexcept
{
    return qHashMulti(seed, u"ProjectorGroup"_s, g.id, g.name, g.color, g.oscAddress);
}

QDebug operator<<(QDebug debug, const ProjectorGroup &group)
{
    return printed(debug, group.toString());
}

QString ScheduledTask::toString() const
{
    return TextForm(u"ScheduledTask"_s)
        .add(u"id", id)
        .add(u"name", name)
        .add(u"command", command)
        .add(u"commandLabel", commandLabel)
        .add(u"target", target)
        .add(u"targetGroupId", targetGroupId)
        .add(u"scheduleType", scheduleType)
        .add(u"oneTimeAt", oneTimeAt)
        .add(u"timeOfDay", timeOfDay)
        .add(u"weekdays", weekdays)
        .add(u"enabled", enabled)
        .add(u"lastRunAt", lastRunAt)
        .text();
}

// Takes in the same fields the defaulted == compares, so equal tasks hash alike. A field added to
// the struct but not here would keep that rule and merely cost more collisions.
size_t qHash(const ScheduledTask &t, size_t seed) noexcept
{
    seed = qHashMulti(seed, u"ScheduledTask"_s, t.id, t.name, t.command, t.commandLabel, t.target);
    seed = hashOptional(t.targetGroupId, seed);
    seed = qHashMulti(seed, t.scheduleType);
    seed = hashOptional(t.oneTimeAt, seed);
    seed = hashOptional(t.timeOfDay, seed);
    seed = hashOptional(t.weekdays, seed);
    seed = qHashMulti(seed, t.enabled);
    return hashOptional(t.lastRunAt, seed);
}

QDebug operator<<(QDebug debug, const ScheduledTask &task)
{
    return printed(debug, task.toString());
}

QString LogValue::text() const
{
    const auto *text = std::get_if<QString>(&m_value);
    return text ? *text : QString();
}

qint64 LogValue::number() const
{
    const auto *number = std::get_if<qint64>(&m_value);
    return number ? *number : 0;
}

// A value that is not a message yields one shared empty message, static so that the reference
// outlives the call. Otherwise the reference points into the message this value shares, so keep
// the value while using it.
const LogMessage &LogValue::message() const
{
    static const LogMessage empty;
    const auto *message = std::get_if<std::shared_ptr<const LogMessage>>(&m_value);
    return message ? **message : empty;
}

bool LogValue::operator==(const LogValue &other) const
{
    if (m_value.index() != other.m_value.index())
        return false;
    // The variant would compare the shared pointers, making two messages with equal contents but
    // separate storage differ, so messages are compared by content.
    if (isMessage())
        return message() == other.message();
    return m_value == other.m_value;
}

QDebug operator<<(QDebug debug, const LogMessage &message)
{
    QDebugStateSaver saver(debug);
    // Quoting is left as the caller set it, unlike in printed(), so strings normally appear in
    // quotes.
    debug.nospace() << "LogMessage(" << message.key;
    for (auto it = message.params.cbegin(); it != message.params.cend(); ++it) {
        debug << ", " << it.key() << ": ";
        if (it->isMessage())
            debug << it->message();
        else if (it->isNumber())
            debug << it->number();
        else
            debug << it->text();
    }
    debug << ')';
    return debug;
}

} // namespace core
