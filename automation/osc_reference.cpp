/*
 * Builds the HTML reference page from fixed text and the live command map, saves it in the user's
 * folder and asks the system to open it. The page is assembled once, on first use, and then
 * reused. Its command tables come from the same map that resolves incoming addresses, so paths are
 * not written out twice. Opening runs in strict order, file first and browser second, and the
 * result records how far it got.
 */
#include "automation/osc_reference.h"

#include "automation/diagnostics.h"
#include "automation/osc_command_map.h"
#include "platform/url_opener.h"
#include "platform/whole_file.h"

#include <QDir>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace automation {

namespace {

using Family = OscCommandFamily;

// Ties a family to its heading and to the anchor that both the contents link and the heading id
// use.
struct Section {
    Family family;
    QString anchor;
    QString title;
};

// The order here is the order on the page. A family without an entry gets neither a contents link
// nor a table, even if the command map holds commands for it.
const QList<Section> &familySections()
{
    static const QList<Section> sections {
        { Family::power, u"power"_s, u"Power"_s },
        { Family::shutter, u"shutter"_s, u"Shutter"_s },
        { Family::osd, u"osd"_s, u"OSD"_s },
        { Family::input, u"input"_s, u"Input"_s },
        { Family::lensShift, u"lens-shift"_s, u"Lens Shift"_s },
        { Family::focus, u"focus"_s, u"Focus"_s },
        { Family::zoom, u"zoom"_s, u"Zoom"_s },
        { Family::testPattern, u"test-patterns"_s, u"Test Patterns"_s },
        { Family::pictureMode, u"picture-mode"_s, u"Picture Mode"_s },
        { Family::backColor, u"back-color"_s, u"Back Color"_s },
        { Family::startupLogo, u"startup-logo"_s, u"Startup Logo"_s },
        { Family::projection, u"projection-method"_s, u"Projection Method"_s },
        { Family::quadPixel, u"quad-pixel-drive"_s, u"Quad Pixel Drive"_s },
    };
    return sections;
}

// Makes a path segment readable by turning its hyphens into spaces.
QString spaced(QStringView segment)
{
    return segment.toString().replace(u'-', u' ');
}

// Gives known inputs their customary spelling. A name not in the table comes back unchanged, so a
// new input still gets a usable description.
QString inputName(QStringView name)
{
    static const QHash<QString, QString> names {
        { u"hdmi1"_s, u"HDMI 1"_s },
        { u"hdmi2"_s, u"HDMI 2"_s },
        { u"sdi1"_s, u"SDI 1"_s },
        { u"sdi2"_s, u"SDI 2"_s },
        { u"digital-link"_s, u"DIGITAL LINK"_s },
        { u"dvi-d"_s, u"DVI-D"_s },
        { u"displayport"_s, u"DisplayPort"_s },
    };
    return names.value(name.toString(), name.toString());
}

// "lens/shift/up/fast" -> "up at fast speed"
QString motion(const QStringList &parts)
{
    // The direction is the second last part and the speed the last. With a single part, value()
    // gives an empty direction instead of reading out of range.
    return parts.value(parts.size() - 2) + u" at "_s + parts.last() + u" speed"_s;
}

// Derives the text from the path's segments rather than from the command, so a new path in an
// existing family must keep that family's segment order.
QString describe(const OscCommand &entry)
{
    // Splitting yields at least one part even for a path without a slash, which keeps first() and
    // last() valid.
    const QStringList parts = entry.path.split(u'/');
    const QString last = parts.last();
    switch (entry.family) {
    case Family::power:
        return last == u"on" ? u"Power on the projector"_s : u"Power off to standby"_s;
    case Family::shutter:
        // The family also holds the fades, so the first segment tells them apart. A fade path
        // ending in "2" reads as a time of "2 s (0 = instant)".
        if (parts.first() == u"shutter")
            return last == u"open" ? u"Open the shutter (image on)"_s : u"Close the shutter (image off)"_s;
        return (parts.first() == u"shutter-fade-in" ? u"Shutter fade-in time: "_s : u"Shutter fade-out time: "_s) + last
            + u" s (0 = instant)"_s;
    case Family::osd:
        return last == u"on" ? u"Show the on-screen display"_s : u"Hide the on-screen display"_s;
    case Family::input:
        return u"Select the input "_s + inputName(last);
    case Family::lensShift:
        // Home and calibration have no direction or speed segment, so they must be handled before
        // motion() reads the last two parts.
        if (last == u"home")
            return u"Move the lens to its home position"_s;
        if (last == u"calibration")
            return u"Run the lens calibration"_s;
        return u"Shift the lens "_s + motion(parts);
    case Family::focus:
        return u"Focus "_s + motion(parts);
    case Family::zoom:
        // The second segment gives the direction; whatever is not "in" is described as zooming
        // out.
        return (parts.value(1) == u"in" ? u"Zoom in (tele) at "_s : u"Zoom out (wide) at "_s) + last + u" speed"_s;
    case Family::testPattern:
        return last == u"off" ? u"Switch the test pattern off"_s : u"Show the test pattern "_s + spaced(last);
    case Family::pictureMode:
        return u"Picture mode "_s + spaced(last);
    case Family::backColor:
        return u"Show "_s + spaced(last) + u" when there is no signal"_s;
    case Family::startupLogo:
        return last == u"off" ? u"No logo at start-up"_s : u"Show the "_s + spaced(last) + u" at start-up"_s;
    case Family::projection:
        // The hyphens become spaces and then commas, so "front-ceiling" would read "front,
        // ceiling".
        return u"Projection method: "_s + spaced(last).replace(u' ', u", "_s);
    case Family::quadPixel:
        return last == u"on" ? u"Switch quad pixel drive on"_s : u"Switch quad pixel drive off"_s;
    }
    // Reached only by a value outside the enumeration. Leaving out a default label lets compilers
    // warn when a new family has no case.
    return {};
}

// Scans the whole map for one family and keeps the map's order for the rows. Path and description
// are escaped because they are inserted into markup.
QString commandTable(Family family)
{
    QString rows;
    for (const OscCommand &entry : oscCommandMap()) {
        if (entry.family == family) {
            rows += u"<tr><td><code>"_s + entry.path.toHtmlEscaped() + u"</code></td><td>"_s
                + describe(entry).toHtmlEscaped() + u"</td></tr>\n"_s;
        }
    }
    return u"<table>\n<tr><th>Command</th><th>Description</th></tr>\n"_s + rows + u"</table>\n"_s;
}

// Opens the html, body and main elements that the last block closes. The raw literal ends at the
// first closing parenthesis followed by a double quote, so the page text must not contain that
// pair.
const auto pageHead = uR"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>OSC Reference — kestrava</title>
<style>
body { margin: 0; background: #f4f5f7; color: #1d2330;
  font-family: system-ui, -apple-system, "Segoe UI", Roboto, "Helvetica Neue", Arial, sans-serif; line-height: 1.5; }
main { max-width: 860px; margin: 0 auto; padding: 32px 24px 64px; }
h1 { margin-bottom: 0; }
.subtitle { color: #5a6475; margin-top: 4px; }
h2 { margin-top: 40px; border-bottom: 1px solid #d6dae1; padding-bottom: 4px; }
code, .pattern { font-family: ui-monospace, "Cascadia Mono", Consolas, "DejaVu Sans Mono", monospace; }
.pattern { display: block; background: #1d2330; color: #e8ecf3; border-radius: 6px; padding: 10px 14px; margin: 8px 0; }
table { width: 100%; border-collapse: collapse; background: #ffffff; margin: 12px 0; }
th, td { text-align: left; padding: 6px 10px; border-bottom: 1px solid #e3e6eb; }
th { background: #e8ebf0; }
tr:nth-child(even) td { background: #f7f8fa; }
.note { background: #fff6d6; border-left: 4px solid #e0b000; padding: 10px 14px; border-radius: 4px; }
nav ul { columns: 2; }
</style>
</head>
<body>
<main>
<h1>OSC Reference</h1>
<p class="subtitle">kestrava — Open Sound Control integration guide</p>
)"_s;

// The heading id is the target of a fixed link written in buildPage(); the two must change
// together.
const auto sendingCommands = uR"(<h2 id="sending-commands">Sending Commands</h2>
<p>Incoming commands follow one of two patterns: all projectors, or one named group, followed by a command from this reference.</p>
<p>All projectors:</p>
<span class="pattern">/brixo/all/{command}</span>
<p>Examples: <code>/brixo/all/power/on</code>, <code>/brixo/all/shutter/open</code></p>
<p>One group:</p>
<span class="pattern">/brixo/group/{group-name}/{command}</span>
<p>Examples: <code>/brixo/group/stage/shutter/open</code>, <code>/brixo/group/auditorium/power/off</code></p>
<p><code>{group-name}</code> is the group's OSC address without its <code>/group/</code> prefix: a group with the OSC address <code>/group/stage</code> is addressed as <code>stage</code>.</p>
<p class="note">OSC messages carry no arguments: the address alone determines the action.</p>
)"_s;

// Must come last on the page, since it closes main, body and html. Its two heading ids are also
// link targets written by hand in buildPage().
const auto customAndStatus = uR"(<h2 id="custom-commands">Custom Commands</h2>
<p>Commands created in the Custom tab of the control panel can be triggered with the same two patterns:</p>
<span class="pattern">/brixo/all/custom/{slug}</span>
<span class="pattern">/brixo/group/{group-name}/custom/{slug}</span>
<p>The slug is derived from the command's name (lower case, spaces and special characters replaced by hyphens) and is shown in the address preview of the custom-command editor.</p>
<p>Example: a command named Warm Up Sequence has the slug <code>warm-up-sequence</code> and the address <code>/brixo/all/custom/warm-up-sequence</code>.</p>
<h2 id="outgoing-status">Outgoing Status Messages</h2>
<p>The application sends status updates over UDP whenever the projector counts change, to the configured send IP and send port.</p>
<table>
<tr><th>Address</th><th>Value type</th><th>Sent when</th></tr>
<tr><td><code>/brixo/status/online</code></td><td>int</td><td>the number of connected projectors changes</td></tr>
<tr><td><code>/brixo/status/offline</code></td><td>int</td><td>the number of offline projectors changes</td></tr>
<tr><td><code>/brixo/status/warning</code></td><td>int</td><td>the number of projectors with errors or with unauthorized status changes</td></tr>
</table>
<p>Sending <code>/brixo/status</code> without arguments requests all three values at once, bypassing the change detection.</p>
</main>
</body>
</html>
)"_s;

// Joins the parts in reading order: head, contents, sending rules, one table for each section,
// then the closing block.
QString buildPage()
{
    QString page = pageHead;
    page += u"<nav>\n<h2>Contents</h2>\n<ul>\n<li><a href=\"#sending-commands\">Sending Commands</a></li>\n"_s;
    // Passing both texts in one arg() call fills the markers in a single pass, so a percent sign
    // in an inserted text is not taken for a marker.
    for (const Section &section : familySections())
        page += u"<li><a href=\"#%1\">%2</a></li>\n"_s.arg(section.anchor, section.title);
    page += u"<li><a href=\"#custom-commands\">Custom Commands</a></li>\n"
            u"<li><a href=\"#outgoing-status\">Outgoing Status</a></li>\n</ul>\n</nav>\n"_s;
    page += sendingCommands;
    // Uses the same list as the contents above, so each section link finds its heading.
    for (const Section &section : familySections()) {
        page += u"<h2 id=\"%1\">%2</h2>\n"_s.arg(section.anchor, section.title);
        page += commandTable(section.family);
    }
    page += customAndStatus;
    return page;
}

} // namespace

QString oscReferenceHtml()
{
    // Built on the first call; later calls return a cheap, implicitly shared copy.
    static const QString page = buildPage();
    return page;
}

// The name is fixed, so each opening writes to the same path instead of adding files.
QString oscReferenceFilePath(const platform::Folders &folders)
{
    return QDir(folders.user).filePath(u"osc_reference.html"_s);
}

// The opener is held by reference and must outlive this service.
DocsService::DocsService(platform::Folders folders, platform::UrlOpener &opener)
    : m_folders(std::move(folders))
    , m_opener(opener)
{
}

OscReferenceOpening DocsService::openOscReference()
{
    OscReferenceOpening result;
    const QString path = oscReferenceFilePath(m_folders);
    result.path = path;
    // Logs the reason in every case but stores it only while nothing has been written. A page that
    // was saved but not opened therefore returns written true, opened false and an empty error.
    const auto fail = [&result](const QString &reason) {
        diagnostic(u"DocsService: error opening OSC reference — "_s + reason);
        if (!result.written)
            result.error = reason;
        return result;
    };
    QString error;
    // A failed write returns here, so the system is not asked to open a missing or outdated page.
    if (!platform::writeWholeFile(path, oscReferenceHtml().toUtf8(), platform::FileAccess::usual, &error))
        return fail(printable(error));
    // Must be set before the opening attempt, because fail() uses it to tell the two kinds of
    // failure apart.
    result.written = true;
    // fromLocalFile() builds a proper file URL; parsed as a plain URL, a Windows drive letter
    // would be read as the scheme.
    if (!m_opener.open(QUrl::fromLocalFile(path)))
        return fail(u"the system could not open "_s + printable(QDir::toNativeSeparators(path)));
    result.opened = true;
    return result;
}

} // namespace automation
