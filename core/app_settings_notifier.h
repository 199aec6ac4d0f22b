#pragma once

#include "core/app_settings.h"
#include "core/user_file.h"
#include "platform/folders.h"

#include <QCborMap>
#include <QCborValue>
#include <QObject>

namespace core {

QString appSettingsFilePath(const platform::Folders &folders);

// The settings a decoded file holds. A key that is absent or null, or whose value cannot be used
// (a wrong type, an unknown name), gives its default alone; `dropped` gets the reason for each
// unusable one. Out-of-range intervals and ports are clamped.
AppSettings appSettingsFromJson(const QCborValue &document, QStringList *dropped = nullptr);
// The keys of a decoded file that this version neither reads nor writes, in file order. A
// rewrite keeps them, so a file written by another version loses nothing here.
QCborMap appSettingsOtherKeys(const QCborValue &document);
// The known keys in their fixed order, then `otherKeys`.
QCborMap appSettingsToJson(const AppSettings &settings, const QCborMap &otherKeys = {});

// The stored settings as the file holds them (defaults for what it lacks); nothing is kept aside.
AppSettings loadAppSettings(const platform::Folders &folders);
// False when the file could not be written.
bool saveAppSettings(const platform::Folders &folders, const AppSettings &settings, const QCborMap &otherKeys = {});

// Holds the settings. A dialog's Save writes through before it returns; a single setting's change
// holds at once and is written on the writing thread. A file that could not be read whole is kept
// aside before the first write; every failed write is reported.
class AppSettingsNotifier : public QObject {
    Q_OBJECT
public:
    explicit AppSettingsNotifier(
        platform::Folders folders, UserFileReports *reports = nullptr, QObject *parent = nullptr);

    const AppSettings &state() const { return m_state; }

    // The whole record from a dialog's Save: it becomes the state only when the file took it, so
    // a dialog that cannot save keeps its edits and says why (lastWriteError()).
    bool saveSettings(const AppSettings &next);
    const QString &lastWriteError() const { return m_file.lastError(); }
    const QString &filePath() const { return m_file.path(); }

    // One field: it holds for this run whatever the file does, and the file is written on the
    // writing thread. False (and reported) when the file is kept and not written over; a write
    // that fails later is reported.
    bool setPollingIntervalSeconds(int seconds);
    bool setThemeVariant(AppThemeVariant variant);
    bool setOscActive(bool active);
    bool setOscNetworkDevice(const QString &address);
    bool setOscReceivePort(int port);
    bool setOscSendIp(const QString &address);
    bool setOscSendPort(int port);
    bool setShowLogs(bool show);
    bool setWorkspaceView(WorkspaceView view);
    bool setLocaleCode(const QString &code);
    // Writes nothing when the id is the current one.
    bool setFeedbackLastSeenReplyId(qint64 id);
    bool setAutoUpdateCheck(bool enabled);

Q_SIGNALS:
    void changed();
    // For the few watchers that rebuild on one field only.
    void themeVariantChanged();
    void localeCodeChanged();

private:
    bool replace(AppSettings next);
    void publish(const AppSettings &previous);

    UserFile m_file;
    AppSettings m_state;
    QCborMap m_otherKeys;
};

} // namespace core
