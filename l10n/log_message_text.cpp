/*
 * Renders stored event-log messages as display text. Key lookup and value rendering call each
 * other, so a value that is itself a message becomes finished text before its parent is assembled.
 */
#include "l10n/log_message_text.h"

#include <QVarLengthArray>

using namespace Qt::StringLiterals;

namespace l10n {

QString translateLogMessage(const AppLocalizations &catalogue, const core::LogMessage &message)
{
    return translateLogKey(catalogue, message.key, message.params);
}

QString translateLogKey(const AppLocalizations &catalogue, QStringView key, const QMap<QString, core::LogValue> &params)
{
    if (key == u"raw") {
        const auto text = params.constFind(u"text"_s);
        return text == params.constEnd() ? QString() : translateLogParam(catalogue, *text);
    }
    const std::optional<MessageId> id = messageIdForKey(key);
    if (!id || !isEventLogMessage(*id))
        return key.toString();
    const std::span<const MessageValue> declared = messageValues(*id);
    QVarLengthArray<QString, 3> texts;
    // Values are matched by name but appended in declared order, because the message's pieces
    // refer to them by index. A missing one adds an empty text, so later indexes still fit;
    // undeclared ones are ignored.
    for (const MessageValue &value : declared) {
        const auto param = params.constFind(value.name.toString());
        texts.append(param == params.constEnd() ? QString() : translateLogParam(catalogue, *param));
    }
    // The views own nothing: texts keeps the rendered strings alive until formatMessage returns.
    QVarLengthArray<QStringView, 3> views;
    for (const QString &text : texts)
        views.append(text);
    return catalogue.formatMessage(*id, std::span<const QStringView>(views.data(), std::size_t(views.size())));
}

QString translateLogParam(const AppLocalizations &catalogue, const core::LogValue &value)
{
    if (value.isMessage())
        return translateLogMessage(catalogue, value.message());
    if (value.isNumber())
        return QString::number(value.number());
    return value.text();
}

} // namespace l10n
