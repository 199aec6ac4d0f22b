/*
 * Starts from the compiled-in address, which a non-blank environment value replaces; the
 * certificate variable is passed on even when it is not set.
 */
#include "admin/update/update_endpoint.h"

namespace admin {

QUrl builtInUpdateUrl()
{
    return QUrl(QStringLiteral(KESTRAVA_UPDATE_URL));
}

UpdateEndpoint updateEndpointFromEnvironment()
{
    UpdateEndpoint endpoint { builtInUpdateUrl(), {} };
    const QString url = qEnvironmentVariable("KESTRAVA_UPDATE_URL").trimmed();
    if (!url.isEmpty())
        endpoint.baseUrl = QUrl(url);
    endpoint.trust = trustWithAuthorityFile(qEnvironmentVariable("KESTRAVA_UPDATE_CA_FILE"));
    return endpoint;
}

} // namespace admin
