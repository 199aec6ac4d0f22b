/*
 * Turns core values into the text QCOMPARE shows on failure. QTest finds these overloads by
 * argument-dependent lookup, so they must stay in the namespace of the types they print.
 */
#pragma once

// Lets QCOMPARE print records and enumeration values by name when a comparison fails.

#include "core/enums.h"
#include "core/log_entry.h"
#include "core/projector_group.h"
#include "core/projector_node.h"
#include "core/scheduled_task.h"

#include <QDebug>
#include <QtTest/qtestcase.h>

namespace core {

template<NamedEnum E> char *enumToTestString(E value)
{
    // QTest frees the text with delete[], so it has to be a qstrdup() copy; the UTF-8 bytes
    // themselves are gone when this statement ends.
    return qstrdup(enumTextForm(value).toUtf8().constData());
}

// Plain overloads, so they win over QTest's own template for enumerations.
inline char *toString(PowerStatus v)
{
    return enumToTestString(v);
}
inline char *toString(ShutterStatus v)
{
    return enumToTestString(v);
}
inline char *toString(ConnectionStatus v)
{
    return enumToTestString(v);
}
inline char *toString(ProbeResult v)
{
    return enumToTestString(v);
}
inline char *toString(ScheduleTarget v)
{
    return enumToTestString(v);
}
inline char *toString(ScheduleType v)
{
    return enumToTestString(v);
}
inline char *toString(LogSeverity v)
{
    return enumToTestString(v);
}
inline char *toString(LogEventType v)
{
    return enumToTestString(v);
}
inline char *toString(AppThemeVariant v)
{
    return enumToTestString(v);
}
inline char *toString(WorkspaceView v)
{
    return enumToTestString(v);
}

inline char *toString(const ProjectorNode &node)
{
    return qstrdup(node.toString().toUtf8().constData());
}

inline char *toString(const ProjectorGroup &group)
{
    return qstrdup(group.toString().toUtf8().constData());
}

inline char *toString(const ScheduledTask &task)
{
    return qstrdup(task.toString().toUtf8().constData());
}

inline char *toString(const LogMessage &message)
{
    QString text;
    // The stream is a temporary on purpose: it is destroyed at the end of this statement, which
    // flushes what it holds into `text` before the next line reads it.
    QDebug(&text) << message;
    return qstrdup(text.toUtf8().constData());
}

} // namespace core
