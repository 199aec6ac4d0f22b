#pragma once

#include <QSslCertificate>
#include <QSslKey>
#include <QStringList>

namespace servicesim {

struct TestCertificate {
    QSslCertificate certificate;
    QSslKey key;
    QString error; // why none could be made
};

// A fresh self-signed certificate and its P-256 key, valid for a day from an hour ago, for the
// given host names and IP addresses. Clients trust it by adding it as an authority.
TestCertificate makeTestCertificate(const QStringList &dnsNames, const QStringList &ipAddresses);

} // namespace servicesim
