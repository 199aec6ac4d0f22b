#pragma once

#include "core/ntcontrol_commands.h"

#include <QColor>
#include <QPixmap>
#include <QString>

#include <optional>

namespace panels {

// The asset of a lens arrow, e.g. "assets/icons/lens_shift/up_fast.svg".
QString lensArrowAsset(core::ntcontrol::LensDirection direction, core::ntcontrol::LensSpeed speed);

// The icon name under which an asset path ("assets/icons/lens_shift/up_fast.svg") is compiled in
// ("lens_shift/up_fast").
QString assetIconName(const QString &assetPath);

inline constexpr int testPatternIconSize = 18;

// The pattern's picture at 18 x 18, or none for a code without one (such as "OTS:00").
std::optional<QPixmap> testPatternIcon(const QString &code, qreal devicePixelRatio = 1.0);

// Whether a Control key is down on the keyboard right now.
bool isControlKeyPressed();

} // namespace panels
