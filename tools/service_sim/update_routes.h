#pragma once

#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <QUrl>

class QHttpServer;
class QHttpServerRequest;
class QHttpServerResponder;

namespace servicesim {

// The update service: "<base>/latest.json" describes one release, "<base>/download/<file>" serves
// its installer. A mode makes it misbehave in one of the ways a real service or network can.
class UpdateRoutes : public QObject {
    Q_OBJECT
public:
    enum class Mode {
        good,
        wrongHash, // the manifest's sha256 is not the installer's
        noHash, // the manifest has no sha256
        truncated, // the installer's body ends early, below its announced length
        slow, // the installer trickles in chunks
        missing, // the installer answers 404
        missingOnce, // the first installer request answers 404, later ones succeed
        manifestMissing, // latest.json answers 404
        oversize, // the installer is larger than the manifest's size and carries no length
        plainHttpUrl, // the manifest's url is http
    };
    static std::optional<Mode> modeFromName(const QString &name);
    static QStringList modeNames();

    static constexpr auto pathPrefix = "/update/";

    explicit UpdateRoutes(QObject *parent = nullptr);

    void install(QHttpServer &server);
    void setOrigin(const QUrl &origin) { m_origin = origin; }
    // The service's base address, as the application's KESTRAVA_UPDATE_URL.
    QUrl baseUrl() const;

    void setMode(Mode mode) { m_mode = mode; }
    void setOfferedVersion(const QString &version) { m_version = version; }
    void setNotes(const QStringList &notes) { m_notes = notes; }
    // A deterministic installer body of this many bytes.
    void setInstallerSize(qint64 bytes);
    void setSlowChunkDelayMs(int ms) { m_slowDelayMs = ms; }
    void setSlowChunkCount(int count) { m_slowChunks = qMax(1, count); }

    QString offeredVersion() const { return m_version; }
    const QByteArray &installer() const { return m_installer; }
    QString installerSha256() const;
    QString installerFileName() const;
    QUrl installerUrl() const;
    int manifestRequests() const { return m_manifestRequests; }
    int installerRequests() const { return m_installerRequests; }
    QByteArray manifestJson() const;

private:
    void serveInstaller(const QString &file, QHttpServerResponder &&responder);

    QUrl m_origin;
    Mode m_mode = Mode::good;
    QString m_version = QStringLiteral("1.6.0");
    QStringList m_notes;
    QByteArray m_installer;
    int m_slowDelayMs = 150;
    int m_slowChunks = 40;
    int m_manifestRequests = 0;
    int m_installerRequests = 0;
};

} // namespace servicesim
