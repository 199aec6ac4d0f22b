/*
 * Routes Qt's log messages through one static handler, which files the text with the living
 * capture and then hands it to the handler installed before.
 */
#include "tests/support/message_capture.h"

namespace testing {

namespace {
MessageCapture *active = nullptr;
QtMessageHandler passOn = nullptr;
} // namespace

MessageCapture::MessageCapture()
{
    Q_ASSERT(!active);
    active = this;
    m_previous = qInstallMessageHandler(&MessageCapture::handler);
    passOn = m_previous;
}

MessageCapture::~MessageCapture()
{
    // The old handler goes back first, so new messages no longer arrive here once the pointers are
    // cleared.
    qInstallMessageHandler(m_previous);
    active = nullptr;
    passOn = nullptr;
}

QStringList MessageCapture::linesStartingWith(const QString &prefix) const
{
    QStringList matching;
    for (const QString &line : m_lines) {
        if (line.startsWith(prefix))
            matching.append(line);
    }
    return matching;
}

void MessageCapture::handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (active)
        active->m_lines.append(message);
    if (passOn)
        passOn(type, context, message);
}

} // namespace testing
