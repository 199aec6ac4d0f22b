#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace testing {

// Collects the debug-console lines written while it lives (one at a time per process), and
// still passes them on to the previous handler.
class MessageCapture {
public:
    MessageCapture();
    ~MessageCapture();
    MessageCapture(const MessageCapture &) = delete;
    MessageCapture &operator=(const MessageCapture &) = delete;

    const QStringList &lines() const { return m_lines; }
    QStringList linesStartingWith(const QString &prefix) const;
    bool contains(const QString &line) const { return m_lines.contains(line); }
    void clear() { m_lines.clear(); }

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &message);

    QStringList m_lines;
    QtMessageHandler m_previous = nullptr;
};

} // namespace testing
