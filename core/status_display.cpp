/*
 * Turns a projector's raw replies into display texts and writes them over a copy of the live node.
 * withStatusReadings looks up each reply through readValue, which yields nothing for a missing,
 * timed-out or refused one, so that field keeps its earlier text. The replies that remain are
 * stored as they are, mapped to a state, or passed through the formatter for their kind. The "no
 * errors" text links two functions: errorsText produces it and hasProjectorErrors compares against
 * it.
 */
#include "core/status_display.h"

#include <array>
#include <utility>

using namespace Qt::StringLiterals;

namespace core {
namespace {

const QString notReported = u"ER401"_s;
const QString noSignal = u"NO SIGNAL"_s;
const QString noErrors = u"NO ERRORS"_s;

// The reply without its echoed query name, e.g. "NSGS1=" before the signal text.
QString withoutMarker(const QString &reply, QLatin1StringView marker)
{
    // Works on a copy because remove() edits in place. A reply that came without the marker is
    // only trimmed.
    QString text = reply;
    return text.remove(marker).trimmed();
}

QString inputName(const QString &reply)
{
    static const std::array<std::pair<QLatin1StringView, QLatin1StringView>, 7> names { {
        { "HD1"_L1, "HDMI 1"_L1 },
        { "HD2"_L1, "HDMI 2"_L1 },
        { "SD1"_L1, "SDI 1"_L1 },
        { "SD2"_L1, "SDI 2"_L1 },
        { "DL1"_L1, "DIGITAL LINK"_L1 },
        { "DVI"_L1, "DVI-D"_L1 },
        { "DP1"_L1, "DISPLAY PORT"_L1 },
    } };
    for (const auto &[code, name] : names) {
        if (reply == code)
            return QString(name);
    }
    // A code missing from the table is shown as it came, so an unlisted input stays visible.
    return reply;
}

QString signalText(const QString &reply)
{
    const QString text = withoutMarker(reply, "NSGS1="_L1);
    if (text.isEmpty() || text == notReported || text == noSignal)
        return noSignal;
    return text;
}

QString runtimeText(const QString &reply)
{
    const QString text = withoutMarker(reply, "RTMS1="_L1);
    if (text.isEmpty() || text == notReported)
        return ProjectorNode::noValue();
    return text + u'H';
}

// The part before "/" carries a two-character lead in front of the degrees.
QString temperatureText(const QString &reply)
{
    // "0025/0077" has its slash at 4, so two characters are taken from position 2, giving "25°C".
    // With the slash at 1 the count would be -1, which mid() reads as "all the rest".
    const qsizetype slash = reply.indexOf(u'/');
    if (slash >= 0) {
        if (slash < 2)
            return ProjectorNode::noValue();
        return reply.mid(2, slash - 2) + u"°C"_s;
    }
    if (reply == notReported)
        return ProjectorNode::noValue();
    return reply;
}

QString acVoltageText(const QString &reply)
{
    // Longer texts lose their first three characters: "001230" becomes "230V", while a bare "230"
    // is used whole. The not-reported code must be ruled out first, as its five characters would
    // otherwise give "01V".
    const QString text = withoutMarker(reply, "VMOI2="_L1);
    if (text != notReported && text.size() > 3)
        return text.mid(3) + u'V';
    if (text.size() == 3)
        return text + u'V';
    return ProjectorNode::noValue();
}

QString errorsText(const QString &reply)
{
    const QString text = withoutMarker(reply, "ERRS2="_L1);
    return text.isEmpty() ? noErrors : text;
}

// A value that the link could not read, or that the projector refused to a login it no longer
// takes, is treated as not read at all: it says nothing about the projector.
std::optional<QString> readValue(const StatusMap &status, QStringView key)
{
    auto value = status.value(key);
    if (value
        && (*value == ntcontrol::timeoutText || *value == ntcontrol::invalidHandshakeText
            || ntcontrol::isRefusedLogin(*value)))
        return std::nullopt;
    return value;
}

} // namespace

ProjectorNode withStatusReadings(const ProjectorNode &live, const StatusMap &status, ConnectionStatus connection)
{
    ProjectorNode node = live;
    // Runs the writer only when there is a usable reply, which is what leaves the other fields of
    // the copy untouched.
    const auto apply = [&](QStringView key, auto &&write) {
        if (const auto reply = readValue(status, key))
            write(*reply);
    };
    apply(u"modelName", [&](const QString &r) { node.name = r; });
    apply(u"serialNumber", [&](const QString &r) { node.serialNumber = r; });
    apply(
        u"power", [&](const QString &r) { node.powerStatus = r == "001"_L1 ? PowerStatus::on : PowerStatus::standby; });
    apply(u"shutter",
        [&](const QString &r) { node.shutterStatus = r == "1"_L1 ? ShutterStatus::closed : ShutterStatus::open; });
    apply(u"input", [&](const QString &r) { node.input = inputName(r); });
    apply(u"signal", [&](const QString &r) { node.signal = signalText(r); });
    apply(u"runtime", [&](const QString &r) { node.runtime = runtimeText(r); });
    apply(u"intakeTemp", [&](const QString &r) { node.intakeTemp = temperatureText(r); });
    apply(u"exhaustTemp", [&](const QString &r) { node.exhaustTemp = temperatureText(r); });
    apply(u"acVoltage", [&](const QString &r) { node.acVoltage = acVoltageText(r); });
    apply(u"errors", [&](const QString &r) { node.errors = errorsText(r); });
    // Set whatever the replies held, since it comes from the caller and not from a reading.
    node.connectionStatus = connection;
    return node;
}

bool hasProjectorErrors(const ProjectorNode &node)
{
    return node.errors != noErrors && node.errors != ProjectorNode::noValue();
}

} // namespace core
