#include "core/user_file.h"

#include "core/event_log_notifier.h"
#include "core/json_text.h"
#include "platform/regular_file.h"
#include "platform/whole_file.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QThreadPool>
#include <QWaitCondition>

using namespace Qt::StringLiterals;

namespace core {

namespace {

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// "app_settings.json" -> "app_settings.damaged-1a2b3c4d.json" (then "...-1a2b3c4d-2.json" when
// `n` is 2); a name without an extension gets the mark at its end.
QString asidePathNumbered(const QString &path, QByteArrayView bytes, int n)
{
    const QFileInfo info(path);
    const QString fileName = info.fileName();
    QString mark = u".damaged-"_s
        + QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(8));
    if (n > 1)
        mark += u'-' + QString::number(n);
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return info.dir().filePath(dot <= 0 ? fileName + mark : fileName.left(dot) + mark + fileName.mid(dot));
}

// The one thread that writes the per-user files for callers that do not wait. Each path has at
// most one write waiting, the newest; the pool's single thread takes them in the order handed over.
class Writer {
public:
    static Writer &instance()
    {
        static Writer *const writer = new Writer; // lives as long as the program: writes may come until its end
        return *writer;
    }

    void add(const QString &path, QByteArray bytes, UserFileReports *reports)
    {
        const QMutexLocker lock(&m_mutex);
        const bool waiting = m_waiting.contains(path);
        m_waiting.insert(path, { std::move(bytes), reports });
        // The write already waiting for this path takes the newer bytes in its turn.
        if (!waiting)
            m_pool.start([this, path] { write(path); });
    }

    // Drops the path's waiting write and waits for one under way.
    void settle(const QString &path)
    {
        QMutexLocker lock(&m_mutex);
        m_waiting.remove(path);
        while (m_writing == path)
            m_done.wait(&m_mutex);
    }

    void forget(const UserFileReports *reports)
    {
        const QMutexLocker lock(&m_mutex);
        for (Waiting &waiting : m_waiting) {
            if (waiting.reports == reports)
                waiting.reports = nullptr;
        }
        if (m_writingReports == reports)
            m_writingReports = nullptr;
    }

    bool waitForDone(std::chrono::milliseconds timeout)
    {
        return m_pool.waitForDone(int(timeout.count()));
    }

    void hold(bool held)
    {
        const QMutexLocker lock(&m_mutex);
        m_held += held ? 1 : -1;
        m_done.wakeAll();
    }

private:
    Writer()
    {
        m_pool.setObjectName(u"user files"_s);
        m_pool.setMaxThreadCount(1); // one after another, in order
    }

    void write(const QString &path)
    {
        QMutexLocker lock(&m_mutex);
        while (m_held > 0)
            m_done.wait(&m_mutex);
        // A write of the caller's own thread may have replaced it meanwhile.
        const auto found = m_waiting.constFind(path);
        if (found == m_waiting.cend())
            return;
        const QByteArray bytes = found->bytes;
        m_writingReports = found->reports;
        m_waiting.erase(found);
        m_writing = path;
        lock.unlock();

        QString error;
        const bool written = platform::writeWholeFile(path, bytes, platform::FileAccess::usual, &error);

        lock.relock();
        // Posted under the lock: reports being destroyed wait here, then drop what was posted.
        if (!written && m_writingReports) {
            QMetaObject::invokeMethod(
                m_writingReports, [reports = m_writingReports, path, error] { reports->notSaved(path, error); },
                Qt::QueuedConnection);
        }
        m_writing.clear();
        m_writingReports = nullptr;
        m_done.wakeAll();
    }

    struct Waiting {
        QByteArray bytes;
        UserFileReports *reports = nullptr;
    };

    QThreadPool m_pool;
    QMutex m_mutex;
    QWaitCondition m_done;
    QHash<QString, Waiting> m_waiting;
    QString m_writing;
    UserFileReports *m_writingReports = nullptr;
    int m_held = 0;
};

} // namespace

// ---- UserFileReports ----

UserFileReports::UserFileReports(EventLogNotifier *log, QObject *parent)
    : QObject(parent)
    , m_log(log)
{
}

UserFileReports::~UserFileReports()
{
    Writer::instance().forget(this);
}

LogMessage UserFileReports::notSavedMessage(const QString &path, const QString &reason)
{
    return { u"logFileNotSaved"_s, { { u"file"_s, LogValue(shown(path)) }, { u"error"_s, LogValue(reason) } } };
}

void UserFileReports::notSaved(const QString &path, const QString &reason)
{
    report(LogSeverity::error, notSavedMessage(path, reason));
}

void UserFileReports::keptAside(const QString &path, const QString &copy, const QString &reason)
{
    report(LogSeverity::warning,
        { u"logFileKeptAside"_s,
            { { u"file"_s, LogValue(shown(path)) }, { u"copy"_s, LogValue(shown(copy)) },
                { u"error"_s, LogValue(reason) } } });
}

void UserFileReports::setAside(const QString &path, const QString &copy, const QString &reason)
{
    report(LogSeverity::warning,
        { u"logFileSetAside"_s,
            { { u"file"_s, LogValue(shown(path)) }, { u"copy"_s, LogValue(shown(copy)) },
                { u"error"_s, LogValue(reason) } } });
}

void UserFileReports::leftAsItIs(const QString &path, const QString &reason)
{
    report(LogSeverity::error,
        { u"logFileLeftAsItIs"_s, { { u"file"_s, LogValue(shown(path)) }, { u"error"_s, LogValue(reason) } } });
}

void UserFileReports::unusable(LogMessage message)
{
    report(LogSeverity::error, std::move(message));
}

QList<UserFileReports::Report> UserFileReports::takeEarlier()
{
    m_watched = true;
    return std::exchange(m_earlier, {});
}

void UserFileReports::report(LogSeverity severity, LogMessage message)
{
    if (m_log)
        m_log->log(severity, LogEventType::command, message);
    if (!m_watched)
        m_earlier.append({ message, severity });
    Q_EMIT reported(message, severity);
}

// ---- UserFile ----

UserFile::UserFile(QString path, UserFileReports *reports)
    : m_path(std::move(path))
    , m_reports(reports)
{
}

QString UserFile::asidePath(const QString &path, QByteArrayView bytes)
{
    return asidePathNumbered(path, bytes, 1);
}

std::optional<QByteArray> UserFile::readBytes()
{
    m_read.clear();
    QFile file(m_path);
    if (!QFileInfo::exists(m_path))
        return std::nullopt;
    // No further than the limit, whatever size the file claims.
    QByteArray bytes;
    QString error;
    if (platform::openRegularFile(file, &error)) {
        bytes = file.read(maxUserFileBytes + 1);
        if (file.error() != QFileDevice::NoError)
            error = file.errorString();
    }
    if (!error.isEmpty()) {
        // There but unreadable (no permission, a bad disk, a named pipe in its place): what it
        // holds is unknown, so it stays.
        m_keepOriginal = true;
        if (m_reports)
            m_reports->leftAsItIs(m_path, error);
        return std::nullopt;
    }
    file.close();
    if (bytes.size() <= maxUserFileBytes) {
        m_read = bytes;
        return bytes;
    }
    // Nothing of it is used, so it is moved rather than copied: no second copy of a large file.
    const QString reason = u"larger than %1 KiB"_s.arg(maxUserFileBytes / 1024);
    // Only the beginning names it, so another large file may have taken the name already.
    QString aside = asidePath(m_path, bytes);
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = asidePathNumbered(m_path, bytes, n);
    if (QFile::rename(m_path, aside)) {
        if (m_reports)
            m_reports->setAside(m_path, aside, reason);
    } else {
        m_keepOriginal = true;
        if (m_reports)
            m_reports->leftAsItIs(m_path, reason);
    }
    return std::nullopt;
}

std::optional<QCborValue> UserFile::readJson()
{
    const auto bytes = readBytes();
    // An empty file holds nothing to keep.
    if (!bytes || bytes->isEmpty())
        return std::nullopt;
    auto document = json::parse(*bytes);
    if (!document) {
        damaged(document.error(), Used::nothing);
        return std::nullopt;
    }
    return std::move(document).value();
}

void UserFile::damaged(const QString &why, Used used)
{
    const QString aside = asidePath(m_path, m_read);
    // The same content was kept before (an earlier start read the same file): once is enough.
    QString error;
    if (QFileInfo(aside).isFile() || platform::writeWholeFile(aside, m_read, platform::FileAccess::usual, &error)) {
        if (m_reports && used == Used::part)
            m_reports->keptAside(m_path, aside, why);
        else if (m_reports)
            m_reports->setAside(m_path, aside, why);
        return;
    }
    m_keepOriginal = true;
    if (m_reports)
        m_reports->leftAsItIs(m_path, u"%1; no copy could be made: %2"_s.arg(why, error));
}

bool UserFile::writeBytes(QByteArrayView bytes)
{
    if (!keptOriginal()) {
        Writer::instance().settle(m_path);
        if (platform::writeWholeFile(m_path, bytes, platform::FileAccess::usual, &m_lastError)) {
            m_lastError.clear();
            return true;
        }
        if (m_reports)
            m_reports->notSaved(m_path, m_lastError);
    }
    return false;
}

bool UserFile::writeJson(const QCborValue &value)
{
    return writeBytes(json::compact(value));
}

bool UserFile::writeBytesLater(QByteArray bytes)
{
    if (keptOriginal())
        return false;
    Writer::instance().add(m_path, std::move(bytes), m_reports);
    return true;
}

bool UserFile::writeJsonLater(const QCborValue &value)
{
    return writeBytesLater(json::compact(value));
}

bool UserFile::keptOriginal()
{
    if (!m_keepOriginal)
        return false;
    m_lastError = u"the file could not be read whole and no copy of it could be made, so it is not written over"_s;
    if (m_reports)
        m_reports->notSaved(m_path, m_lastError);
    return true;
}

bool waitForUserFileWrites(std::chrono::milliseconds timeout)
{
    return Writer::instance().waitForDone(timeout);
}

UserFileWritesHeld::UserFileWritesHeld()
{
    Writer::instance().hold(true);
}

UserFileWritesHeld::~UserFileWritesHeld()
{
    Writer::instance().hold(false);
}

// ---- start-up sweep ----

QStringList removeStaleSaveTemporaries(const QStringList &paths, const QDateTime &staleBefore)
{
    QStringList removed;
    for (const QString &path : paths) {
        const QFileInfo target(path);
        const QDir folder = target.dir();
        // The name a save gives its temporary: the file's own name, a dot and six letters or digits.
        const QRegularExpression temporary(
            u"^%1\\.[A-Za-z0-9]{6}$"_s.arg(QRegularExpression::escape(target.fileName())));
        const QString filter = target.fileName() + u".??????"_s;
        for (const QFileInfo &candidate : folder.entryInfoList({ filter }, QDir::Files | QDir::Hidden)) {
            if (!temporary.match(candidate.fileName()).hasMatch() || candidate.lastModified() >= staleBefore)
                continue;
            if (QFile::remove(candidate.filePath()))
                removed << candidate.filePath();
        }
    }
    return removed;
}

} // namespace core
