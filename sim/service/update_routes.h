#pragma once

#include "sim/service/compression.h"

#include <QByteArray>
#include <QByteArrayList>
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
        trickle, // the installer comes one byte per chunk delay, with its whole length announced
        endless, // the installer never ends and carries no length
        hugeSize, // the manifest announces 10^15 bytes; the installer never ends, without a length
        manifestOversize, // latest.json announces 2 MiB in its head and sends nothing more
        manifestPadded, // latest.json is a good manifest padded with blanks to 2 MiB, without a length
        redirectChain, // latest.json and the installer are each reached through 3 redirects
        redirectHttp, // the installer redirects to plain http on this machine
    };
    static std::optional<Mode> modeFromName(const QString &name);
    static QStringList modeNames();

    static constexpr auto pathPrefix = "/update/";
    static constexpr qint64 hugeAnnouncedSize = 1'000'000'000'000'000;
    static constexpr qint64 oversizeManifestBytes = 2 * 1024 * 1024;
    static constexpr int redirectHops = 3;

    explicit UpdateRoutes(QObject *parent = nullptr);

    void install(QHttpServer &server);
    void setOrigin(const QUrl &origin) { m_origin = origin; }
    // The same service without TLS, where a redirect may point.
    void setPlainOrigin(const QUrl &origin) { m_plainOrigin = origin; }
    // The service's base address, as the application's KESTRAVA_UPDATE_URL.
    QUrl baseUrl() const;

    void setMode(Mode mode) { m_mode = mode; }
    void setCompression(Compression compression) { m_compression = compression; }
    void setOfferedVersion(const QString &version) { m_version = version; }
    void setNotes(const QStringList &notes) { m_notes = notes; }
    // A deterministic installer body of this many bytes.
    void setInstallerSize(qint64 bytes);
    void setSlowChunkDelayMs(int ms) { m_slowDelayMs = ms; }
    void setSlowChunkCount(int count) { m_slowChunks = qMax(1, count); }
    // How much an endless installer sends before it ends after all; below 0, it never does.
    void setEndlessBytes(qint64 bytes) { m_endlessBytes = bytes; }

    QString offeredVersion() const { return m_version; }
    const QByteArray &installer() const { return m_installer; }
    QString installerSha256() const;
    QString installerFileName() const;
    QUrl installerUrl() const;
    int manifestRequests() const { return m_manifestRequests; }
    int installerRequests() const { return m_installerRequests; }
    // The Accept-Encoding of every request, in order (empty where none was sent).
    const QByteArrayList &acceptEncodings() const { return m_acceptEncodings; }
    QByteArray manifestJson() const;

private:
    void serveManifest(const QHttpServerRequest &request, QHttpServerResponder &&responder);
    void serveInstaller(const QString &file, const QHttpServerRequest &request, QHttpServerResponder &&responder);
    // In the redirect chain: the next hop's answer, when this request is not the last hop.
    bool redirectOnward(const QHttpServerRequest &request, QHttpServerResponder &responder) const;
    // The status line and headers of an answer of `contentLength` encoded bytes (-1: not said).
    QByteArray head(qint64 contentLength, const QByteArray &contentType = "application/octet-stream") const;
    // A whole answer of 200, encoded as the service is told to.
    void answer(QHttpServerResponder &responder, const QByteArray &body, const QByteArray &contentType);
    QByteArray encoded(const QByteArray &body) const { return encodedBody(m_compression, body); }

    QUrl m_origin;
    QUrl m_plainOrigin;
    Mode m_mode = Mode::good;
    Compression m_compression = Compression::none;
    QByteArrayList m_acceptEncodings;
    QString m_version = QStringLiteral("1.6.0");
    QStringList m_notes;
    QByteArray m_installer;
    int m_slowDelayMs = 150;
    int m_slowChunks = 40;
    qint64 m_endlessBytes = -1;
    int m_manifestRequests = 0;
    int m_installerRequests = 0;
};

} // namespace servicesim
