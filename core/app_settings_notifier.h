#pragma once

#include "core/app_settings.h"
#include "platform/folders.h"

#include <QCborMap>
#include <QCborValue>
#include <QObject>

namespace core {

QString appSettingsFilePath(const platform::Folders &folders);

// The settings a decoded file holds; defaults for all fields when the text is damaged or a
// value has the wrong type. Out-of-range intervals and ports are clamped.
AppSettings appSettingsFromJson(const QCborValue &document);
// The keys of a decoded file that this version neither reads nor writes, in file order. A
// rewrite keeps them, so a file written by another version loses nothing here.
QCborMap appSettingsOtherKeys(const QCborValue &document);
// The known keys in their fixed order, then `otherKeys`.
QCborMap appSettingsToJson(const AppSettings &settings, const QCborMap &otherKeys = {});

// The stored settings, or the defaults when the file is missing or damaged.
AppSettings loadAppSettings(const platform::Folders &folders);
// Never fails towards the caller: the settings stay in memory when the file cannot be written.
void saveAppSettings(const platform::Folders &folders, const AppSettings &settings, const QCborMap &otherKeys = {});

// Holds the settings and writes every change through before the setter returns.
class AppSettingsNotifier : public QObject {
    Q_OBJECT
public:
    explicit AppSettingsNotifier(platform::Folders folders, QObject *parent = nullptr);

    const AppSettings &state() const { return m_state; }

    void setPollingIntervalSeconds(int seconds);
    void setThemeVariant(AppThemeVariant variant);
    void setOscActive(bool active);
    void setOscNetworkDevice(const QString &address);
    void setOscReceivePort(int port);
    void setOscSendIp(const QString &address);
    void setOscSendPort(int port);
    void setShowLogs(bool show);
    void setWorkspaceView(WorkspaceView view);
    void setLocaleCode(const QString &code);
    void setFeedbackLastSeenReplyId(qint64 id);
    void setAutoUpdateCheck(bool enabled);

Q_SIGNALS:
    void changed();
    // For the few watchers that rebuild on one field only.
    void themeVariantChanged();
    void localeCodeChanged();

private:
    void replace(AppSettings next);

    platform::Folders m_folders;
    AppSettings m_state;
    QCborMap m_otherKeys;
};

} // namespace core
