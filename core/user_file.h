#pragma once

#include "core/log_entry.h"

#include <QByteArray>
#include <QCborValue>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace core {

class EventLogNotifier;

// None of the per-user files comes near this; a larger one is not read at all, so a file that
// grew by mistake can neither slow the start nor be rewritten whole on every change.
inline constexpr qint64 maxUserFileBytes = 1024 * 1024;

// What the operator is told about the per-user files: a write that failed, a file that could not
// be read whole and was kept aside. Every report goes to the event log; the main window shows it
// in its message bar.
class UserFileReports : public QObject {
    Q_OBJECT
public:
    explicit UserFileReports(EventLogNotifier *log = nullptr, QObject *parent = nullptr);
    // A failure of a write still on the writing thread is no longer reported here.
    ~UserFileReports() override;

    void notSaved(const QString &path, const QString &reason);
    // Part of the file was used; the whole of it is kept as `copy`.
    void keptAside(const QString &path, const QString &copy, const QString &reason);
    // Nothing of the file was used; it is kept as `copy`.
    void setAside(const QString &path, const QString &copy, const QString &reason);
    // The file could not be read whole, nor a copy of it made: it stays as it is.
    void leftAsItIs(const QString &path, const QString &reason);
    // A store's file that could not be used, told in the store's own words (the lock record that
    // no copy of holds any more, say).
    void unusable(LogMessage message);

    struct Report {
        LogMessage message;
        LogSeverity severity;
    };
    // The reports made before the window watched (they come from the first reads at start),
    // oldest first. From the first call on, reports are only signalled.
    QList<Report> takeEarlier();

    static LogMessage notSavedMessage(const QString &path, const QString &reason);

Q_SIGNALS:
    void reported(const core::LogMessage &message, core::LogSeverity severity);

private:
    void report(LogSeverity severity, LogMessage message);

    EventLogNotifier *m_log = nullptr;
    bool m_watched = false;
    QList<Report> m_earlier;
};

// One per-user file of a store: read under the size limit, written whole, and never written
// over while the program could not read it whole and could not keep a copy of it.
class UserFile {
public:
    UserFile(QString path, UserFileReports *reports);

    const QString &path() const { return m_path; }

    // The file's bytes; none when it is missing or unreadable. A file over the size limit is
    // moved aside (and said) and reads as missing.
    std::optional<QByteArray> readBytes();
    // The file's JSON. A file that is not JSON is kept aside (and said) and reads as missing.
    std::optional<QCborValue> readJson();
    // How much of a damaged file the store used.
    enum class Used { part, nothing };
    // The store used only part of what was read, or nothing (`why` says what it left): a copy of
    // the file is kept beside it, once per content, and said.
    void damaged(const QString &why, Used used = Used::part);

    // Replaces the file whole; false on any failure, which is reported and kept in lastError().
    // Writes of this file handed to the writing thread and not yet begun are dropped (this one is
    // newer), and one under way is waited for.
    bool writeBytes(QByteArrayView bytes);
    bool writeJson(const QCborValue &value);
    // Replaces the file whole on the writing thread, for a caller that does not wait for the
    // result: the files' writes land in the order given, and a write that a newer one for the same
    // file replaces before it began is skipped. A failure is reported to the reports' thread.
    // False only when the file is kept and not written over (reported at once).
    bool writeBytesLater(QByteArray bytes);
    bool writeJsonLater(const QCborValue &value);
    const QString &lastError() const { return m_lastError; }

    // Where a copy of these bytes is kept: beside the file, named after it and the content.
    static QString asidePath(const QString &path, QByteArrayView bytes);

private:
    // True, and reported, when the file is kept and not written over.
    bool keptOriginal();

    QString m_path;
    UserFileReports *m_reports = nullptr;
    QByteArray m_read; // what the last read found, for the copy a damaged read keeps
    bool m_keepOriginal = false;
    QString m_lastError;
};

// Waits, at most `timeout`, for the writes handed to the writing thread; true when none is left.
bool waitForUserFileWrites(std::chrono::milliseconds timeout);

// For tests: while one is held, the writing thread begins no write.
class UserFileWritesHeld {
public:
    UserFileWritesHeld();
    ~UserFileWritesHeld();
    UserFileWritesHeld(const UserFileWritesHeld &) = delete;
    UserFileWritesHeld &operator=(const UserFileWritesHeld &) = delete;
};

// Temporaries that an interrupted save leaves beside one of `paths` ("recent.json.Ab12Cd"), when
// they were last changed before `staleBefore`. Nothing else in the folders is touched. Returns the
// files removed.
QStringList removeStaleSaveTemporaries(const QStringList &paths, const QDateTime &staleBefore);

} // namespace core
