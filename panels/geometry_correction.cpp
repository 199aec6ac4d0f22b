/*
 * Turns geometry values into command text and the text of replies back into values. A mode's item
 * list fixes the order of its queries, and the read-back functions find a reply by its position in
 * that same list, so replies must arrive in query order. Reply text is stripped of the item name
 * and plus signs, parsed strictly, replaced by a default if unusable, and then held to its range.
 * The row tables supply those ranges and also decide whether a value is written with a decimal or
 * as a signed whole number.
 */
#include "panels/geometry_correction.h"

#include "core/ntcontrol_adjustments.h"
#include "l10n/app_localizations.h"
#include "panels/corner_drag.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace panels {

namespace geometry = core::ntcontrol::geometry;
using l10n::Messages;
using Kind = GeometryRow::Kind;

namespace {

// An optional "-" and decimal digits.
std::optional<int> strictInteger(const QString &text)
{
    // QString::toInt alone would also take surrounding spaces and a plus sign, so the text is
    // checked first.
    QStringView digits = text;
    if (digits.startsWith(u'-'))
        digits = digits.mid(1);
    // The empty test is needed because all_of is true for no digits: a lone "-" would pass.
    if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit(); }))
        return std::nullopt;
    // Digits alone do not prove a fit: "99999999999" gets this far, overflows int and gives no
    // value.
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

std::optional<QString> unsignedValue(const std::optional<QString> &reply, QStringView item)
{
    // strictInteger refuses a plus sign, so it is removed here: "+00040" becomes "00040", while
    // "-00040" keeps its sign.
    auto value = geometryReplyValue(reply, item);
    if (value)
        value->remove(u'+');
    return value;
}

double roundedToTenth(double value)
{
    // Halves go away from zero: 0.25 gives 0.3. A small negative such as -0.04 gives -0.0, which
    // formatSignedDecimal1 must allow for.
    return std::round(value * 10.0) / 10.0;
}

const QList<QLatin1StringView> &keystoneItems()
{
    // The throw ratio must stay first, since applyKeystoneReadBack takes it from reply 0. The
    // other items are looked up by position and may be reordered.
    static const QList<QLatin1StringView> items { geometry::keystoneThrowRatio, geometry::keystoneBalanceVertical,
        geometry::keystoneBalanceHorizontal, geometry::keystoneVertical, geometry::keystoneHorizontal };
    return items;
}

const QList<QLatin1StringView> &curvedItems()
{
    // Here too the throw ratio must stay first, for applyCurvedReadBack.
    static const QList<QLatin1StringView> items { geometry::curvedThrowRatio, geometry::curvedBalanceVertical,
        geometry::curvedArcVertical, geometry::curvedBalanceHorizontal, geometry::curvedArcHorizontal,
        geometry::curvedKeystoneVertical, geometry::curvedKeystoneHorizontal, geometry::curvedKeepAspect };
    return items;
}

const QList<QLatin1StringView> &cornerItems()
{
    // Built once, on first use: the eight offsets, six linearity and pincushion items, then the
    // manual switch.
    static const QList<QLatin1StringView> items = [] {
        QList<QLatin1StringView> all = cornerOffsetItems();
        all << geometry::linearityVertical << geometry::linearityHorizontal << geometry::pincushionTop
            << geometry::pincushionBottom << geometry::pincushionLeft << geometry::pincushionRight
            << geometry::linearityManual;
        return all;
    }();
    return items;
}

QStringList queriesFor(const QList<QLatin1StringView> &items)
{
    QStringList queries;
    for (QLatin1StringView item : items)
        queries << core::ntcontrol::extendedQuery(item);
    return queries;
}

// A value read back within [min, max]; an item outside it is named in `outOfRange`.
double within(double value, double min, double max, QLatin1StringView item, QStringList *outOfRange)
{
    // The bounds themselves are accepted. With a range of -40 to 40, a value of 45 becomes 40 and
    // its query is noted.
    if (value >= min && value <= max)
        return value;
    if (outOfRange)
        *outOfRange << core::ntcontrol::extendedQuery(item);
    return std::clamp(value, min, max);
}

// The decimal and integer items of a pane, read as the row says.
GeometryItems readItems(const QList<GeometryRow> &rows, const QList<QLatin1StringView> &order,
    const QList<std::optional<QString>> &replies, QStringList *outOfRange)
{
    GeometryItems items;
    for (const GeometryRow &row : rows) {
        // Rows are in display order and replies in query order, so the index is looked up: the
        // vertical keystone is row 0 but reply 3. QList::value gives an empty optional when the
        // reply list is too short.
        const auto reply = replies.value(order.indexOf(row.item));
        const QString item(row.item);
        // A missing or unreadable reply counts as 0. That lies inside the range of each row in the
        // tables, so it is not reported as out of range.
        const double value = row.kind == Kind::decimal ? geometryRealValue(reply, item).value_or(0.0)
                                                       : geometryIntValue(reply, item).value_or(0);
        items.set(item, within(value, row.min, row.max, row.item, outOfRange));
    }
    return items;
}

double readThrowRatio(const std::optional<QString> &reply, QLatin1StringView item, QStringList *outOfRange)
{
    // The default of 1.5 is within the limits, so an unreadable ratio is replaced without being
    // reported.
    const double ratio = geometryRealValue(reply, QString(item)).value_or(defaultThrowRatio);
    return within(ratio, minThrowRatio, maxThrowRatio, item, outOfRange);
}

} // namespace

int GeometryRow::divisions() const
{
    // A step of 0.2 has no exact binary form, so the quotient may fall just short of a whole
    // number, and the cast would then lose a position. From -40 to 40 this gives 400.
    return int(std::round((max - min) / step()));
}

const QList<GeometryRow> &keystoneRows()
{
    // These limits also clamp what is read back, so a change here affects more than the slider.
    static const QList<GeometryRow> rows {
        { geometry::keystoneVertical, &Messages::verticalKeystone, -40, 40, Kind::decimal },
        { geometry::keystoneHorizontal, &Messages::horizontalKeystone, -15, 15, Kind::decimal },
        { geometry::keystoneBalanceVertical, &Messages::verticalBalance, -60, 60, Kind::integer },
        { geometry::keystoneBalanceHorizontal, &Messages::horizontalBalance, -30, 30, Kind::integer },
    };
    return rows;
}

const QList<GeometryRow> &curvedRows()
{
    static const QList<GeometryRow> rows {
        { geometry::curvedArcVertical, &Messages::verticalArc, -40, 40, Kind::integer },
        { geometry::curvedArcHorizontal, &Messages::horizontalArc, -40, 40, Kind::integer },
        { geometry::curvedKeystoneVertical, &Messages::verticalKeystone, -40, 40, Kind::decimal },
        { geometry::curvedKeystoneHorizontal, &Messages::horizontalKeystone, -15, 15, Kind::decimal },
        { geometry::curvedBalanceVertical, &Messages::verticalBalance, -60, 60, Kind::integer },
        { geometry::curvedBalanceHorizontal, &Messages::horizontalBalance, -30, 30, Kind::integer },
    };
    return rows;
}

const QList<GeometryRow> &cornerLinearityRows()
{
    // GeometrySession::isLocked uses this table as well: an item added here cannot be moved or
    // sent while the manual switch is off.
    static const QList<GeometryRow> rows {
        { geometry::linearityVertical, &Messages::linearityV, -127, 127, Kind::integer },
        { geometry::linearityHorizontal, &Messages::linearityH, -127, 127, Kind::integer },
        { geometry::pincushionTop, &Messages::pincushionTop, -100, 100, Kind::integer },
        { geometry::pincushionBottom, &Messages::pincushionBottom, -100, 100, Kind::integer },
        { geometry::pincushionLeft, &Messages::pincushionLeft, -100, 100, Kind::integer },
        { geometry::pincushionRight, &Messages::pincushionRight, -100, 100, Kind::integer },
    };
    return rows;
}

const QList<QLatin1StringView> &cornerOffsetItems()
{
    // cornerItems() starts from this list, so its order sets the query order too.
    static const QList<QLatin1StringView> items { geometry::upperLeftVertical, geometry::upperRightVertical,
        geometry::lowerLeftVertical, geometry::lowerRightVertical, geometry::upperLeftHorizontal,
        geometry::upperRightHorizontal, geometry::lowerLeftHorizontal, geometry::lowerRightHorizontal };
    return items;
}

bool CornerGeometry::linearityManual() const
{
    // The switch is stored unclamped, so only an exact 1 counts as on; 0, a missing reply and any
    // other number mean off.
    return value(QString(geometry::linearityManual)) == 1;
}

QString formatSigned5(int value)
{
    // Widening to qint64 first keeps std::abs defined for the smallest int. The sign is added
    // afterwards, so that the zeros stand between it and the number.
    const QString digits = u"%1"_s.arg(std::abs(qint64(value)), 5, 10, QLatin1Char('0'));
    return (value < 0 ? u'-' : u'+') + digits;
}

QString formatSignedDecimal1(double value)
{
    // The sign is chosen after rounding, so -0.04 is written "+0.0" and not "-0.0".
    const double rounded = roundedToTenth(value);
    // -0.0 >= 0 holds, so a negative zero is written "+0.0".
    return (rounded >= 0 ? u'+' : u'-') + QString::number(std::abs(rounded), 'f', 1);
}

QString formatThrowRatio(double value)
{
    // The plus sign is fixed, so the ratio must not be negative. The width of four counts the
    // point: 0.7 gives "+00.7" and 16.5 gives "+16.5".
    return u'+' + u"%1"_s.arg(roundedToTenth(value), 4, 'f', 1, QLatin1Char('0'));
}

std::optional<QString> geometryReplyValue(const std::optional<QString> &reply, QStringView item)
{
    // No reply stays distinct from an empty one, which gives an empty string.
    if (!reply)
        return std::nullopt;
    // The item's own marker is tried first, so text before it, even with another "=", is skipped.
    const QString marker = item.toString() + u'=';
    if (const qsizetype at = reply->indexOf(marker); at >= 0)
        return reply->mid(at + marker.size()).trimmed();
    if (const qsizetype at = reply->indexOf(u'='); at >= 0)
        return reply->mid(at + 1).trimmed();
    return reply->trimmed();
}

std::optional<int> geometryIntValue(const std::optional<QString> &reply, QStringView item)
{
    // "+00040" gives 40; "12.5" or an empty text gives no value.
    const auto value = unsignedValue(reply, item);
    return value ? strictInteger(*value) : std::nullopt;
}

std::optional<double> geometryRealValue(const std::optional<QString> &reply, QStringView item)
{
    const auto value = unsignedValue(reply, item);
    if (!value || value->isEmpty())
        return std::nullopt;
    bool ok = false;
    const double number = value->toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

GeometryMode parseGeometryMode(QStringView text)
{
    const QStringView code = text.trimmed();
    // The enum value is the index into modeCodes, so both must keep the same order. Off is not
    // tried, because unknown text ends there anyway.
    for (GeometryMode mode : { GeometryMode::keystone, GeometryMode::curved, GeometryMode::corner }) {
        if (code == geometry::modeCodes.at(std::size_t(mode)))
            return mode;
    }
    return GeometryMode::off;
}

QString geometryModeQuery()
{
    return core::ntcontrol::extendedQuery(geometry::mode);
}

QString geometryModeCommand(GeometryMode mode)
{
    return core::ntcontrol::extendedSet(geometry::mode, geometry::modeCodes.at(std::size_t(mode)));
}

QString geometryItemCommand(QStringView item, int value)
{
    return core::ntcontrol::extendedSet(item, formatSigned5(value));
}

QString geometryRowCommand(const GeometryRow &row, double value)
{
    if (row.kind == Kind::decimal)
        return core::ntcontrol::extendedSet(row.item, formatSignedDecimal1(value));
    // The cast alone would cut towards zero; rounding first makes 2.7 go out as "+00003".
    return geometryItemCommand(QString(row.item), int(std::round(value)));
}

QString throwRatioCommand(GeometryMode mode, double ratio)
{
    // Any mode but curved gets the keystone item, so callers must rule out corner and off
    // beforehand, as commitThrowRatio does.
    const QLatin1StringView item
        = mode == GeometryMode::curved ? geometry::curvedThrowRatio : geometry::keystoneThrowRatio;
    return core::ntcontrol::extendedSet(item, formatThrowRatio(ratio));
}

QStringList geometryItemQueries(GeometryMode mode)
{
    // Off has no items and yields an empty list.
    switch (mode) {
    case GeometryMode::keystone:
        return queriesFor(keystoneItems());
    case GeometryMode::curved:
        return queriesFor(curvedItems());
    case GeometryMode::corner:
        return queriesFor(cornerItems());
    case GeometryMode::off:
        break;
    }
    return {};
}

KeystoneGeometry applyKeystoneReadBack(const QList<std::optional<QString>> &replies, QStringList *outOfRange)
{
    KeystoneGeometry keystone;
    keystone.throwRatio = readThrowRatio(replies.value(0), geometry::keystoneThrowRatio, outOfRange);
    keystone.items = readItems(keystoneRows(), keystoneItems(), replies, outOfRange);
    return keystone;
}

CurvedGeometry applyCurvedReadBack(const QList<std::optional<QString>> &replies, QStringList *outOfRange)
{
    CurvedGeometry curved;
    curved.throwRatio = readThrowRatio(replies.value(0), geometry::curvedThrowRatio, outOfRange);
    curved.items = readItems(curvedRows(), curvedItems(), replies, outOfRange);
    const QString aspectItem(geometry::curvedKeepAspect);
    // An empty optional compares unequal to 1, so a missing or unreadable reply leaves this false.
    curved.GMCIA
        = geometryIntValue(replies.value(curvedItems().indexOf(geometry::curvedKeepAspect)), aspectItem) == 1;
    return curved;
}

CornerGeometry applyCornerReadBack(const QList<std::optional<QString>> &replies, QStringList *outOfRange)
{
    CornerGeometry corner;
    const auto &items = cornerItems();
    // All fifteen items are first stored as read, with 0 for an unusable reply; the ranges are
    // applied afterwards, in place. The manual switch has no range and stays as it is.
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QString item(items.at(i));
        corner.set(item, geometryIntValue(replies.value(i), item).value_or(0));
    }
    const auto hold = [&](QLatin1StringView item, int min, int max) {
        const QString name(item);
        corner.set(name, int(within(corner.value(name), min, max, item, outOfRange)));
    };
    // The limits come from the corner's handle, because the four corners are described by their
    // own specs and not by a row table.
    for (Corner c : corners) {
        const CornerSpec &spec = cornerSpec(c);
        hold(spec.verticalItem, spec.verticalMin, spec.verticalMax);
        hold(spec.horizontalItem, spec.horizontalMin, spec.horizontalMax);
    }
    for (const GeometryRow &row : cornerLinearityRows())
        hold(row.item, int(row.min), int(row.max));
    return corner;
}

} // namespace panels
