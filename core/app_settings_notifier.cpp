/*
 * Reads and writes the user's settings as a JSON map and keeps the live copy that the rest of the
 * program listens to. Reading goes key by key, so one bad value costs only its own default, and
 * the reasons are gathered for the notifier to report. Keys the writer does not know are carried
 * from the file that was read into each later write. The setters build a changed copy and pass it
 * through replace, which updates the state, hands the file its new content and then signals;
 * saveSettings instead changes the state only once the write has succeeded.
 */
#include "core/app_settings_notifier.h"

#include "core/enums.h"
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

// One key of the file: its value, or the default when it is absent, null or unusable. An unusable
// value drops that key alone; `dropped` gets the reason.
template<typename T, typename Read>
T readKey(const QCborValue &document, T fallback, QStringList *dropped, Read read)
{
    json::ObjectReader r(document, u"settings"_s);
    std::optional<T> value = read(r);
    if (!r.ok()) {
        if (dropped)
            dropped->append(r.error());
        return fallback;
    }
    return value.value_or(fallback);
}

// An absent name is no error and leads to the default; an unknown name marks the reader as failed,
// so readKey also reports it.
template<NamedEnum E> std::optional<E> namedValue(json::ObjectReader &r, QLatin1StringView key)
{
    const auto name = r.optionalString(key);
    if (!name)
        return std::nullopt;
    const auto value = enumFromName<E>(*name);
    if (!value)
        r.failValue(key, u"no value is named \"%1\""_s.arg(*name));
    return value;
}

// The older boolean key counts only while workspaceView is absent or null. A workspaceView with an
// unknown name gives the default view and does not fall back to the older key.
std::optional<WorkspaceView> readWorkspaceView(json::ObjectReader &r)
{
    const QCborValue view = r.value(keyWorkspaceView);
    if (view.isUndefined() || view.isNull()) {
        const bool monitoring = r.optionalBool(keyIsMonitoringView).value_or(false);
        return monitoring ? WorkspaceView::monitoring : WorkspaceView::controls;
    }
    return namedValue<WorkspaceView>(r, keyWorkspaceView);
}

} // namespace

QString appSettingsFilePath(const platform::Folders &folders)
{
    return QDir(folders.user).filePath(u"app_settings.json"_s);
}

// Returns a complete set of settings for any input. `dropped` may be null, as in loadAppSettings,
// when nobody needs the reasons.
AppSettings appSettingsFromJson(const QCborValue &document, QStringList *dropped)
{
    const AppSettings d;
    if (!document.isMap()) {
        // This reader is made only for its error text, so a document that is not a map is reported
        // in the same words as other reading errors.
        json::ObjectReader r(document, u"settings"_s);
        if (dropped)
            dropped->append(r.error());
        return d;
    }
    const auto integer = [&](QLatin1StringView key, qint64 fallback) {
        return readKey<qint64>(document, fallback, dropped, [key](auto &r) { return r.optionalInteger(key); });
    };
    const auto text = [&](QLatin1StringView key, const QString &fallback) {
        return readKey<QString>(document, fallback, dropped, [key](auto &r) { return r.optionalString(key); });
    };
    const auto boolean = [&](QLatin1StringView key, bool fallback) {
        return readKey<bool>(document, fallback, dropped, [key](auto &r) { return r.optionalBool(key); });
    };
    AppSettings s;
    // Clamped numbers are not added to `dropped`: a stored 0 reads as a one-second interval
    // without counting as damage.
    s.pollingIntervalSeconds
        = clampPositive(integer(keyPollingIntervalSeconds, d.pollingIntervalSeconds), maxPollingIntervalSeconds);
    s.themeVariant = readKey<AppThemeVariant>(document, d.themeVariant, dropped, [](json::ObjectReader &r) {
        return namedValue<AppThemeVariant>(r, keyThemeVariant);
    });
    s.oscActive = boolean(keyOscActive, d.oscActive);
    s.oscNetworkDevice = text(keyOscNetworkDevice, d.oscNetworkDevice);
    s.oscReceivePort = clampPositive(integer(keyOscReceivePort, d.oscReceivePort), maxPort);
    s.oscSendIp = text(keyOscSendIp, d.oscSendIp);
    s.oscSendPort = clampPositive(integer(keyOscSendPort, d.oscSendPort), maxPort);
    s.showLogs = boolean(keyShowLogs, d.showLogs);
    s.workspaceView = readKey<WorkspaceView>(document, d.workspaceView, dropped, readWorkspaceView);
    s.localeCode = text(keyLocaleCode, d.localeCode);
    s.feedbackLastSeenReplyId = integer(keyFeedbackLastSeenReplyId, d.feedbackLastSeenReplyId);
    s.autoUpdateCheck = boolean(keyAutoUpdateCheck, d.autoUpdateCheck);
    s.feedbackServiceUrl = text(keyFeedbackServiceUrl, d.feedbackServiceUrl);
    return s;
}

QCborMap appSettingsOtherKeys(const QCborValue &document)
{
    // The writer's own output serves as the list of known keys, so a field added to
    // appSettingsToJson is excluded here without further work. The older isMonitoringView is not
    // in that list and is therefore carried along; workspaceView, written beside it, takes
    // precedence on reading.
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
    // These go in last and would overwrite a setting of the same name, so the map must hold only
    // keys that are not settings, as appSettingsOtherKeys returns.
    for (auto it = otherKeys.cbegin(); it != otherKeys.cend(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

// Reads the file without a notifier. When it cannot be read the defaults are returned, and the
// caller is not told the difference.
AppSettings loadAppSettings(const platform::Folders &folders)
{
    const auto document = json::readFile(appSettingsFilePath(folders));
    return document ? appSettingsFromJson(*document) : AppSettings();
}

// The written map is built from the arguments alone, not merged with the file on disk: other keys
// survive only if the caller passes them.
bool saveAppSettings(const platform::Folders &folders, const AppSettings &settings, const QCborMap &otherKeys)
{
    return json::writeFile(appSettingsFilePath(folders), appSettingsToJson(settings, otherKeys));
}

AppSettingsNotifier::AppSettingsNotifier(platform::Folders folders, UserFileReports *reports, QObject *parent)
    : QObject(parent)
    , m_file(appSettingsFilePath(folders), reports)
{
    // Without a readable document the members keep their defaults, and there are no other keys to
    // carry.
    const auto document = m_file.readJson();
    if (!document)
        return;
    QStringList dropped;
    m_state = appSettingsFromJson(*document, &dropped);
    m_otherKeys = appSettingsOtherKeys(*document);
    // The next write stores the defaults of what was dropped; the operator's file is kept first.
    if (!dropped.isEmpty())
        m_file.damaged(dropped.join(u"; "_s), document->isMap() ? UserFile::Used::part : UserFile::Used::nothing);
}

// The file comes first here: when the write fails, the state stays as it was and no signal goes
// out.
bool AppSettingsNotifier::saveSettings(const AppSettings &next)
{
    if (!m_file.writeJson(appSettingsToJson(next, m_otherKeys)))
        return false;
    // The exchange finishes before publish runs, so the state is already the new one when
    // listeners read it, and the old one is passed along for comparison.
    publish(std::exchange(m_state, next));
    return true;
}

bool AppSettingsNotifier::replace(AppSettings next)
{
    // The old state is kept for publish, which needs both sides to tell what changed.
    const AppSettings previous = std::exchange(m_state, std::move(next));
    // The new value holds for this run even when the file does not take it; the failure is said.
    const bool saved = m_file.writeJsonLater(appSettingsToJson(m_state, m_otherKeys));
    publish(previous);
    return saved;
}

// Call it only after m_state holds the new value. Equal settings emit nothing; otherwise the
// general signal goes first, then the one for theme or locale if that field differs.
void AppSettingsNotifier::publish(const AppSettings &previous)
{
    if (previous == m_state)
        return;
    Q_EMIT changed();
    if (previous.themeVariant != m_state.themeVariant)
        Q_EMIT themeVariantChanged();
    if (previous.localeCode != m_state.localeCode)
        Q_EMIT localeCodeChanged();
}

// Like the setters below, it changes one field in a copy of the current state. The result tells
// whether the file took the value; the state has changed either way.
bool AppSettingsNotifier::setPollingIntervalSeconds(int seconds)
{
    return replace(m_state.withPollingIntervalSeconds(seconds));
}

bool AppSettingsNotifier::setThemeVariant(AppThemeVariant variant)
{
    return replace(m_state.withThemeVariant(variant));
}

bool AppSettingsNotifier::setOscActive(bool active)
{
    return replace(m_state.withOscActive(active));
}

bool AppSettingsNotifier::setOscNetworkDevice(const QString &address)
{
    return replace(m_state.withOscNetworkDevice(address));
}

bool AppSettingsNotifier::setOscReceivePort(int port)
{
    return replace(m_state.withOscReceivePort(port));
}

bool AppSettingsNotifier::setOscSendIp(const QString &address)
{
    return replace(m_state.withOscSendIp(address));
}

bool AppSettingsNotifier::setOscSendPort(int port)
{
    return replace(m_state.withOscSendPort(port));
}

bool AppSettingsNotifier::setShowLogs(bool show)
{
    return replace(m_state.withShowLogs(show));
}

bool AppSettingsNotifier::setWorkspaceView(WorkspaceView view)
{
    return replace(m_state.withWorkspaceView(view));
}

bool AppSettingsNotifier::setLocaleCode(const QString &code)
{
    return replace(m_state.withLocaleCode(code));
}

bool AppSettingsNotifier::setFeedbackLastSeenReplyId(qint64 id)
{
    // An id already stored returns here without touching the file, whereas the other setters pass
    // even an unchanged value on to be written.
    if (id == m_state.feedbackLastSeenReplyId)
        return true;
    return replace(m_state.withFeedbackLastSeenReplyId(id));
}

bool AppSettingsNotifier::setAutoUpdateCheck(bool enabled)
{
    return replace(m_state.withAutoUpdateCheck(enabled));
}

} // namespace core
