#include "admin/event_log_text.h"

#include "l10n/generated_messages.h"

#include <QVarLengthArray>

using namespace Qt::StringLiterals;

namespace admin {

QString translateLogMessage(const l10n::Messages &messages, const core::LogMessage &message)
{
    return translateLogKey(messages, message.key, message.params);
}

QString translateLogKey(const l10n::Messages &messages, const QString &key, const QMap<QString, core::LogValue> &params)
{
    if (key == u"raw"_s) {
        const auto text = params.constFind(u"text"_s);
        return text != params.constEnd() ? translateLogParam(messages, *text) : QString();
    }
    // Only the messages the log stores render here; anything else, such as a key from a newer
    // writer, shows as the key so the line still says something.
    const std::optional<l10n::MessageId> id = l10n::messageIdForKey(key);
    if (!id || !l10n::isEventLogMessage(*id))
        return key;

    const auto declared = l10n::messageValues(*id);
    if (declared.empty())
        return messages.messageText(*id);
    QVarLengthArray<QString, 3> texts;
    for (const l10n::MessageValue &value : declared) {
        const auto param = params.constFind(value.name.toString());
        // Writers always supply their values; a broken entry shows its bare key.
        if (param == params.constEnd())
            return key;
        texts.append(translateLogParam(messages, *param));
    }
    QVarLengthArray<QStringView, 3> views;
    for (const QString &text : std::as_const(texts))
        views.append(text);
    return messages.formatMessage(*id, std::span<const QStringView>(views.constData(), std::size_t(views.size())));
}

QString translateLogParam(const l10n::Messages &messages, const core::LogValue &value)
{
    if (value.isMessage())
        return translateLogMessage(messages, value.message());
    if (value.isNumber())
        return QString::number(value.number());
    return value.text();
}

QString formatLogTime(const QDateTime &time)
{
    return time.toLocalTime().time().toString(u"HH:mm:ss"_s);
}

} // namespace admin
