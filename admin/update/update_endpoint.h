#pragma once

#include "admin/update/https_get.h"

#include <QUrl>

namespace admin {

// Where the update service is and whom to trust for it.
struct UpdateEndpoint {
    QUrl baseUrl;
    HttpsTrust trust;
};

// The build's update address (the KESTRAVA_UPDATE_URL setting of CMake). For tests and for trying
// the flow against the local service simulator, the environment may name another address
// (KESTRAVA_UPDATE_URL) and one more certificate authority to trust, as a PEM file
// (KESTRAVA_UPDATE_CA_FILE). A file that cannot be read fails every download and check.
UpdateEndpoint updateEndpointFromEnvironment();

// The compiled-in address.
QUrl builtInUpdateUrl();

} // namespace admin
