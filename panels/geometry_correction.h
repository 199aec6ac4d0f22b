#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <utility>

namespace l10n {
class Messages;
}

namespace panels {

enum class GeometryMode { off, keystone, curved, corner };
inline constexpr std::array geometryModes { GeometryMode::off, GeometryMode::keystone, GeometryMode::curved,
    GeometryMode::corner };

inline constexpr double defaultThrowRatio = 1.5;
inline constexpr double minThrowRatio = 0.7;
inline constexpr double maxThrowRatio = 16.5;

// One adjustable item of a geometry pane.
struct GeometryRow {
    enum class Kind { integer, decimal };
    QLatin1StringView item;
    QString (l10n::Messages::*label)() const;
    double min;
    double max;
    Kind kind;
    double step() const { return kind == Kind::decimal ? 0.2 : 1.0; }
    // One slider position per step.
    int divisions() const;
};

// The rows of the keystone, curved and corner panes, top to bottom (the throw ratio apart).
const QList<GeometryRow> &keystoneRows();
const QList<GeometryRow> &curvedRows();
const QList<GeometryRow> &cornerLinearityRows();

// The values of one mode, by item; an item never read or set is 0.
struct GeometryItems {
    QHash<QString, double> values;
    double value(QStringView item) const { return values.value(item.toString(), 0.0); }
    void set(QStringView item, double value) { values.insert(item.toString(), value); }
    bool operator==(const GeometryItems &) const = default;
};

struct KeystoneGeometry {
    double throwRatio = defaultThrowRatio;
    GeometryItems items; // GMKI4, GMKI7, GMKS8, GMKS9
    bool operator==(const KeystoneGeometry &) const = default;
};

struct CurvedGeometry {
    double throwRatio = defaultThrowRatio;
    GeometryItems items; // GMCI2, GMCI3, GMCI6, GMCI7, GMCS8, GMCS9
    bool GMCIA = false; // keep the aspect ratio
    bool operator==(const CurvedGeometry &) const = default;
};

// Fifteen integers: the eight corner offsets, the six linearity and pincushion values and the
// switch that lets the operator set those six (1) or not (0).
struct CornerGeometry {
    GeometryItems items;
    int value(QStringView item) const { return int(items.value(item)); }
    void set(QStringView item, int value) { items.set(item, value); }
    bool linearityManual() const;
    bool operator==(const CornerGeometry &) const = default;
};

// "-" or "+", then at least five digits: -40 gives "-00040".
QString formatSigned5(int value);
// Rounded to one decimal, "+" for zero and above: 1.4 gives "+1.4", -0.0 gives "+0.0".
QString formatSignedDecimal1(double value);
// "+", one decimal, padded with zeros to four characters: 1.5 gives "+01.5".
QString formatThrowRatio(double value);

// The text after "<item>=", or after the first "=", or the whole reply; trimmed.
std::optional<QString> geometryReplyValue(const std::optional<QString> &reply, QStringView item);
std::optional<int> geometryIntValue(const std::optional<QString> &reply, QStringView item);
std::optional<double> geometryRealValue(const std::optional<QString> &reply, QStringView item);
GeometryMode parseGeometryMode(QStringView text);

QString geometryModeQuery();
QString geometryModeCommand(GeometryMode mode);
// Integer items and the switches.
QString geometryItemCommand(QStringView item, int value);
QString geometryRowCommand(const GeometryRow &row, double value);
// GMKS0 in keystone mode, GMCS0 in curved mode.
QString throwRatioCommand(GeometryMode mode, double ratio);

// The items a mode reads the first time it is shown, in their order.
QStringList geometryItemQueries(GeometryMode mode);
// Every value is held to its row's range (the corner offsets to their handle's); the queries
// whose replies had to be are added to `outOfRange`.
KeystoneGeometry applyKeystoneReadBack(
    const QList<std::optional<QString>> &replies, QStringList *outOfRange = nullptr);
CurvedGeometry applyCurvedReadBack(const QList<std::optional<QString>> &replies, QStringList *outOfRange = nullptr);
CornerGeometry applyCornerReadBack(const QList<std::optional<QString>> &replies, QStringList *outOfRange = nullptr);

using GeometryPair = std::pair<QString, int>;
// The eight corner offsets, in the order in which a reset sends them.
const QList<QLatin1StringView> &cornerOffsetItems();

} // namespace panels
