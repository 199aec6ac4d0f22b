#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace automation {

// The sections of the reference page; the fades are shown with the shutter.
enum class OscCommandFamily {
    power,
    shutter,
    osd,
    input,
    lensShift,
    focus,
    zoom,
    testPattern,
    pictureMode,
    backColor,
    startupLogo,
    projection,
    quadPixel,
};

struct OscCommand {
    QString path; // after "/brixo/all/" or "/brixo/group/<name>/"
    QString command; // NTCONTROL command text
    OscCommandFamily family;
};

// Every command path in its fixed order.
const QList<OscCommand> &oscCommandMap();

// Exact, case-sensitive match of the whole path.
std::optional<QString> oscCommandFor(QStringView path);

} // namespace automation
