#pragma once

#include <QString>
#include <QStringView>

namespace core {

// The OSC key of a custom command: its name in lower case, runs of anything but a-z and 0-9
// folded into one "-", no "-" at either end. Empty for a name without letters or digits.
QString customCommandSlug(QStringView name);

} // namespace core
