#pragma once

#include "sim/service/feedback_routes.h"
#include "sim/service/update_routes.h"

#include <QHostAddress>
#include <QHttpServer>
#include <QObject>
#include <QSslCertificate>
#include <QUrl>

namespace servicesim {

// The maker's web services on this machine, over HTTPS with a certificate made at start, and the
// same services over plain http on a second port (a service on this machine may be reached so,
// and a redirect may point there; on ::1 too, where the system has it). Each service keeps its routes in a file of its own and is
// installed on both.
class ServiceSimulator : public QObject {
    Q_OBJECT
public:
    struct Options {
        QHostAddress address = QHostAddress::LocalHost;
        quint16 port = 0; // 0 picks a free one
        QString certificateFile; // where to write the certificate (PEM) that clients must trust
    };

    explicit ServiceSimulator(QObject *parent = nullptr);

    // Empty on success, else why the service could not start.
    QString start(const Options &options);

    // Both services encode their answers so.
    void setCompression(Compression compression)
    {
        m_update.setCompression(compression);
        m_feedback.setCompression(compression);
    }

    QUrl origin() const { return m_origin; }
    QUrl plainOrigin() const { return m_plainOrigin; }
    // The plain service also answers on [::1], at the same port.
    bool plainOnIpv6() const { return m_plainOnIpv6; }
    const QSslCertificate &certificate() const { return m_certificate; }
    UpdateRoutes &update() { return m_update; }
    const UpdateRoutes &update() const { return m_update; }
    FeedbackRoutes &feedback() { return m_feedback; }
    const FeedbackRoutes &feedback() const { return m_feedback; }

private:
    QHttpServer m_server;
    QHttpServer m_plain;
    QSslCertificate m_certificate;
    QUrl m_origin;
    QUrl m_plainOrigin;
    bool m_plainOnIpv6 = false;
    UpdateRoutes m_update;
    FeedbackRoutes m_feedback;
};

} // namespace servicesim
