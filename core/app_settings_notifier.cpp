#include "core/app_settings_notifier.h"

#include "core/json_text.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace core {
namespace {

constexpr auto keyPollingIntervalSeconds = "pollingIntervalSeconds"_L1;
constexpr auto keyThemeVariant = "themeVariant"_L1;
constexpr auto keyOscActive = "oscActive"_L1;
constexpr auto keyOscNetworkDevice = "oscNetworkDevice"_L1;
constexpr auto keyOscReceivePort = "oscReceivePort"_L1;
constexpr auto keyOscSendIp = "oscSendIp"_L1;
constexpr auto keyOscSendPort = "oscSendPort"_L1;
constexpr auto keyShowLogs = "showLogs"_L1;
constexpr auto keyWorkspaceView = "workspaceView"_L1;
constexpr auto keyIsMonitoringView = "isMonitoringView"_L1; // written by older versions
constexpr auto keyLocaleCode = "localeCode"_L1;
constexpr auto keyFeedbackLastSeenReplyId = "feedbackLastSeenReplyId"_L1;
constexpr auto keyAutoUpdateCheck = "autoUpdateCheck"_L1;
constexpr auto keyFeedbackServiceUrl = "feedbackServiceUrl"_L1;

constexpr int maxPort = 65535;

// A hand-edited zero or negative value would make the poll spin or a socket refuse to bind.
int clampPositive(qint64 value, qint64 max = std::numeric_limits<int>::max())
{
    return static_cast<int>(std::clamp<qint64>(value, 1, max));
}

WorkspaceView readWorkspaceView(json::ObjectReader &r)
{
    const QCborValue view = r.value(keyWorkspaceView);
    if (view.isUndefined() || view.isNull()) {
        const bool monitoring = r.optionalBool(keyIsMonitoringView).value_or(false);
        return monitoring ? WorkspaceView::monitoring : WorkspaceView::controls;
    }
    if (!view.isString()) {
        r.fail(keyWorkspaceView, "a string"_L1);
        return WorkspaceView::controls;
    }
    return enumFromName(view.toString(), WorkspaceView::controls);
}

} // namespace

QString appSettingsFilePath(const platform::Folders &folders)
{
    return QDir(folders.user).filePath(u"app_settings.json"_s);
}

AppSettings appSettingsFromJson(const QCborValue &document)
{
    json::ObjectReader r(document, u"settings"_s);
    const AppSettings d;
    AppSettings s;
    s.pollingIntervalSeconds = clampPositive(
        r.optionalInteger(keyPollingIntervalSeconds).value_or(d.pollingIntervalSeconds), maxPollingIntervalSeconds);
    const QCborValue theme = r.value(keyThemeVariant);
    s.themeVariant = theme.isString() ? enumFromName(theme.toString(), d.themeVariant) : d.themeVariant;
    s.oscActive = r.optionalBool(keyOscActive).value_or(d.oscActive);
    s.oscNetworkDevice = r.optionalString(keyOscNetworkDevice).value_or(d.oscNetworkDevice);
    s.oscReceivePort = clampPositive(r.optionalInteger(keyOscReceivePort).value_or(d.oscReceivePort), maxPort);
    s.oscSendIp = r.optionalString(keyOscSendIp).value_or(d.oscSendIp);
    s.oscSendPort = clampPositive(r.optionalInteger(keyOscSendPort).value_or(d.oscSendPort), maxPort);
    s.showLogs = r.optionalBool(keyShowLogs).value_or(d.showLogs);
    s.workspaceView = readWorkspaceView(r);
    s.localeCode = r.optionalString(keyLocaleCode).value_or(d.localeCode);
    s.feedbackLastSeenReplyId = r.optionalInteger(keyFeedbackLastSeenReplyId).value_or(d.feedbackLastSeenReplyId);
    s.autoUpdateCheck = r.optionalBool(keyAutoUpdateCheck).value_or(d.autoUpdateCheck);
    s.feedbackServiceUrl = r.optionalString(keyFeedbackServiceUrl).value_or(d.feedbackServiceUrl);
    // One bad value discards the whole file rather than mixing stored and default values.
    return r.ok() ? s : d;
}

QCborMap appSettingsOtherKeys(const QCborValue &document)
{
    const QCborMap written = appSettingsToJson(AppSettings());
    QCborMap other;
    if (!document.isMap())
        return other;
    const QCborMap map = document.toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (!written.contains(it.key()))
            other.insert(it.key(), it.value());
    }
    return other;
}

QCborMap appSettingsToJson(const AppSettings &s, const QCborMap &otherKeys)
{
    QCborMap map;
    map.insert(keyPollingIntervalSeconds, s.pollingIntervalSeconds);
    map.insert(keyThemeVariant, enumName(s.themeVariant));
    map.insert(keyOscActive, s.oscActive);
    map.insert(keyOscNetworkDevice, s.oscNetworkDevice);
    map.insert(keyOscReceivePort, s.oscReceivePort);
    map.insert(keyOscSendIp, s.oscSendIp);
    map.insert(keyOscSendPort, s.oscSendPort);
    map.insert(keyShowLogs, s.showLogs);
    map.insert(keyWorkspaceView, enumName(s.workspaceView));
    map.insert(keyLocaleCode, s.localeCode);
    map.insert(keyFeedbackLastSeenReplyId, s.feedbackLastSeenReplyId);
    map.insert(keyAutoUpdateCheck, s.autoUpdateCheck);
    map.insert(keyFeedbackServiceUrl, s.feedbackServiceUrl);
    for (auto it = otherKeys.cbegin(); it != otherKeys.cend(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

AppSettings loadAppSettings(const platform::Folders &folders)
{
    const auto document = json::readFile(appSettingsFilePath(folders));
    return document ? appSettingsFromJson(*document) : AppSettings();
}

void saveAppSettings(const platform::Folders &folders, const AppSettings &settings, const QCborMap &otherKeys)
{
    json::writeFile(appSettingsFilePath(folders), appSettingsToJson(settings, otherKeys));
}

AppSettingsNotifier::AppSettingsNotifier(platform::Folders folders, QObject *parent)
    : QObject(parent)
    , m_folders(std::move(folders))
{
    if (const auto document = json::readFile(appSettingsFilePath(m_folders))) {
        m_state = appSettingsFromJson(*document);
        m_otherKeys = appSettingsOtherKeys(*document);
    }
}

void AppSettingsNotifier::replace(AppSettings next)
{
    const AppSettings previous = std::exchange(m_state, std::move(next));
    saveAppSettings(m_folders, m_state, m_otherKeys);
    if (previous == m_state)
        return;
    Q_EMIT changed();
    if (previous.themeVariant != m_state.themeVariant)
        Q_EMIT themeVariantChanged();
    if (previous.localeCode != m_state.localeCode)
        Q_EMIT localeCodeChanged();
}

void AppSettingsNotifier::setPollingIntervalSeconds(int seconds)
{
    replace(m_state.withPollingIntervalSeconds(seconds));
}

void AppSettingsNotifier::setThemeVariant(AppThemeVariant variant)
{
    replace(m_state.withThemeVariant(variant));
}

void AppSettingsNotifier::setOscActive(bool active)
{
    replace(m_state.withOscActive(active));
}

void AppSettingsNotifier::setOscNetworkDevice(const QString &address)
{
    replace(m_state.withOscNetworkDevice(address));
}

void AppSettingsNotifier::setOscReceivePort(int port)
{
    replace(m_state.withOscReceivePort(port));
}

void AppSettingsNotifier::setOscSendIp(const QString &address)
{
    replace(m_state.withOscSendIp(address));
}

void AppSettingsNotifier::setOscSendPort(int port)
{
    replace(m_state.withOscSendPort(port));
}

void AppSettingsNotifier::setShowLogs(bool show)
{
    replace(m_state.withShowLogs(show));
}

void AppSettingsNotifier::setWorkspaceView(WorkspaceView view)
{
    replace(m_state.withWorkspaceView(view));
}

void AppSettingsNotifier::setLocaleCode(const QString &code)
{
    replace(m_state.withLocaleCode(code));
}

void AppSettingsNotifier::setFeedbackLastSeenReplyId(qint64 id)
{
    if (id == m_state.feedbackLastSeenReplyId)
        return;
    replace(m_state.withFeedbackLastSeenReplyId(id));
}

void AppSettingsNotifier::setAutoUpdateCheck(bool enabled)
{
    replace(m_state.withAutoUpdateCheck(enabled));
}

} // namespace core
