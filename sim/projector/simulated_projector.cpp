/*
 * Answers projector commands as text from a small state that the commands themselves change.
 * reply() tries the command forms in a fixed order: power, shutter, input, extended settings,
 * status queries, plain settings, and the error reply for what is left. Settings that were written
 * sit in two hashes and take precedence over the shared default tables, which stay untouched.
 * Status values are computed on request, with drift() adding variation when changing readings are
 * switched on.
 */
#include "sim/projector/simulated_projector.h"

#include <array>

using namespace Qt::StringLiterals;

namespace testing {

namespace {

constexpr std::array models { "DZ21KE", "RZ31K", "RQ22K", "DW17K", "DZ16KE" };
constexpr QByteArray::value_type errorReply[] = "ER401";

// Values a projector reports for settings nobody has changed yet.
const QHash<QString, QString> &extendedDefaults()
{
    static const QHash<QString, QString> defaults {
        { u"OPEI1"_s, u"+00000"_s },
        { u"LOPI2"_s, u"+01000"_s },
        { u"LOPI3"_s, u"+01000"_s },
        { u"CMAI0"_s, u"+00000"_s },
        { u"GMMI0"_s, u"+00000"_s },
        { u"QPDI1"_s, u"+00000"_s },
        { u"C7CS0"_s, u"2048,0000,0000"_s },
        { u"C7CS1"_s, u"0000,2048,0000"_s },
        { u"C7CS2"_s, u"0000,0000,2048"_s },
        { u"C7CS3"_s, u"0000,2048,2048"_s },
        { u"C7CS4"_s, u"2048,0000,2048"_s },
        { u"C7CS5"_s, u"2048,2048,0000"_s },
        { u"C7CS6"_s, u"2048,2048,2048"_s },
        { u"GMKS0"_s, u"+01.5"_s },
        { u"GMKS8"_s, u"+0.0"_s },
        { u"GMKS9"_s, u"+0.0"_s },
        { u"GMKI4"_s, u"+00000"_s },
        { u"GMKI7"_s, u"+00000"_s },
        { u"GMCS0"_s, u"+01.5"_s },
        { u"GMCS8"_s, u"+0.0"_s },
        { u"GMCS9"_s, u"+0.0"_s },
        { u"GMCI2"_s, u"+00000"_s },
        { u"GMCI3"_s, u"+00000"_s },
        { u"GMCI6"_s, u"+00000"_s },
        { u"GMCI7"_s, u"+00000"_s },
        { u"GMCIA"_s, u"+00000"_s },
        { u"GMFI1"_s, u"+00000"_s },
        { u"GMFI2"_s, u"+00000"_s },
        { u"GMFI3"_s, u"+00000"_s },
        { u"GMFI4"_s, u"+00000"_s },
        { u"GMFI5"_s, u"+00000"_s },
        { u"GMFI6"_s, u"+00000"_s },
        { u"GMFI7"_s, u"+00000"_s },
        { u"GMFI8"_s, u"+00000"_s },
        { u"GMFI9"_s, u"+00000"_s },
        { u"GMFIA"_s, u"+00000"_s },
        { u"GMFIB"_s, u"+00000"_s },
        { u"GMFIC"_s, u"+00000"_s },
        { u"GMFID"_s, u"+00000"_s },
        { u"GMFIE"_s, u"+00000"_s },
        { u"GMFIF"_s, u"+00000"_s },
    };
    return defaults;
}

// Settings in which the projectors of a fleet differ, so each dialog has something to show:
// every second one is set up in a user mode with a corner correction, every third one in
// colour matching with a custom temperature and a keystone correction.
void applyFleetVariety(int index, QHash<QString, QString> &extended, QHash<QString, QString> &plain)
{
    // The two blocks are not exclusive, and their order matters. Index 5 meets both conditions (5
    // % 2 is 1, 5 % 3 is 2), so the second block overwrites GMMI0 with "+00001" and QTE with
    // "7200", while OPEI1 and QHR from the first remain. Index 0 meets neither and keeps the
    // defaults.
    if (index % 2 == 1) {
        extended.insert(u"OPEI1"_s, u"+00101"_s);
        extended.insert(u"LOPI2"_s, u"+00700"_s);
        extended.insert(u"LOPI3"_s, u"+00850"_s);
        extended.insert(u"GMMI0"_s, u"+00010"_s);
        extended.insert(u"GMFI6"_s, u"+00090"_s);
        extended.insert(u"GMFI1"_s, u"+00060"_s);
        extended.insert(u"GMFI4"_s, u"-00048"_s);
        plain.insert(u"QTE"_s, u"04"_s);
        plain.insert(u"QHR"_s, u"140"_s);
        plain.insert(u"QOB"_s, u"120"_s);
    }
    if (index % 3 == 2) {
        extended.insert(u"CMAI0"_s, u"+00001"_s);
        extended.insert(u"GMMI0"_s, u"+00001"_s);
        extended.insert(u"GMKS8"_s, u"+4.6"_s);
        extended.insert(u"GMKI7"_s, u"-00012"_s);
        plain.insert(u"QMR"_s, u"1980,0040,0000"_s);
        plain.insert(u"QTE"_s, u"7200"_s);
    }
}

const QHash<QString, QString> &plainDefaults()
{
    static const QHash<QString, QString> defaults {
        { u"QMR"_s, u"2048,0000,0000"_s },
        { u"QMG"_s, u"0000,2048,0000"_s },
        { u"QMB"_s, u"0000,0000,2048"_s },
        { u"QTE"_s, u"10"_s },
        { u"QHR"_s, u"128"_s },
        { u"QHG"_s, u"128"_s },
        { u"QHB"_s, u"128"_s },
        { u"QOR"_s, u"128"_s },
        { u"QOG"_s, u"128"_s },
        { u"QOB"_s, u"128"_s },
        { u"QPM"_s, u"STD"_s },
        { u"QOS"_s, u"1"_s },
        { u"QTS"_s, u"00"_s },
    };
    return defaults;
}

QByteArray ok(const QString &text)
{
    return "00" + text.toLatin1();
}

} // namespace

// The values follow from the index alone, so a fleet looks the same on each run. Index 7 gives
// model 7 % 5 = 2, "RQ22K", serial 4210000 + 259 as "SH4210259", 1200 + 2429 = 3629 hours and a
// base temperature of 24 + 2 = 26.
SimulatedProjector::SimulatedProjector(int index)
    : m_model(QString::fromLatin1(models.at(std::size_t(index) % models.size())))
    , m_serial(u"SH%1"_s.arg(4210000 + index * 37, 7, 10, QLatin1Char('0')))
    , m_runtimeHours(1200 + (index * 347) % 9000)
    , m_baseTemperature(24 + index % 5)
{
    applyFleetVariety(index, m_extended, m_plain);
}

QByteArray SimulatedProjector::reply(const QString &command)
{
    if (command == u"PON"_s || command == u"POF"_s) {
        m_powerOn = command == u"PON"_s;
        return ok(command);
    }
    if (command == u"OSH:0"_s || command == u"OSH:1"_s) {
        m_shutterClosed = command.endsWith(u'1');
        return ok(command);
    }
    // A bare "IIS:" names no input. It matches none of the later forms either and ends in the
    // error reply, leaving the current input as it was.
    if (command.startsWith(u"IIS:"_s) && command.size() > 4) {
        m_input = command.mid(4);
        return ok(command);
    }
    // Extended settings: "VXX:KEY=value" is read back by "QVX:KEY" as "KEY=value".
    if (command.startsWith(u"VXX:"_s)) {
        // The key starts at position 4, so an equals sign at 4 means an empty key and -1 means
        // there is none; both are refused. In "VXX:OPEI1=+00101" it is at 9, which gives the key
        // "OPEI1" and the value "+00101".
        const qsizetype equals = command.indexOf(u'=');
        if (equals < 5)
            return errorReply;
        m_extended.insert(command.mid(4, equals - 4), command.mid(equals + 1));
        return ok(command);
    }
    if (command.startsWith(u"QVX:"_s)) {
        const QString key = command.mid(4);
        // Computed readings come first, so writing a key such as RTMS1 with VXX is accepted but
        // does not change what its query returns.
        if (const QByteArray status = statusReply(command); !status.isEmpty())
            return status;
        // The written value wins over the default. An unknown key and a key written with an empty
        // value both come out empty here and get the error reply.
        const QString value = m_extended.value(key, extendedDefaults().value(key));
        return value.isEmpty() ? QByteArray(errorReply) : ok(key + u'=' + value);
    }
    if (const QByteArray status = statusReply(command); !status.isEmpty())
        return status;
    // Plain settings such as "VHR:200" or "OTE:10" are read back by "QHR" or "QTE".
    if (command.size() > 4 && command.at(3) == u':' && !command.startsWith(u'Q')) {
        // The first letter of the command is dropped and replaced by Q, so commands that differ
        // only in that letter write the same setting. "VHR:200" stores "200" under "QHR".
        m_plain.insert(u'Q' + command.mid(1, 2), command.mid(4));
        return ok(command);
    }
    if (command.size() == 3 && command.startsWith(u'Q')) {
        const QString value = m_plain.value(command, plainDefaults().value(command));
        if (!value.isEmpty())
            return ok(value);
    }
    return errorReply;
}

// Counts reads separately for each query text. The count is raised before the modulo, so the first
// read gives 1 and the seventh 0. With changing readings off, the count stands still.
int SimulatedProjector::drift(const QString &query)
{
    // A cycle of seven: a client that reads between two passes of another (up to six reads) still
    // leaves the next pass a different value.
    return m_changing ? ++m_reads[query] % 7 : 0;
}

// An empty result means that the command is no status query, and reply() goes on with its other
// forms. This is unambiguous because ok() puts "00" in front of whatever it is given.
QByteArray SimulatedProjector::statusReply(const QString &command)
{
    if (command == u"QID"_s)
        return ok(m_model);
    if (command == u"QSN"_s)
        return ok(m_serial);
    if (command == u"QPW"_s)
        return ok(m_powerOn ? u"001"_s : u"000"_s);
    if (command == u"QSH"_s)
        return ok(m_shutterClosed ? u"1"_s : u"0"_s);
    if (command == u"QIN"_s)
        return ok(m_input);
    // The read count moves only while the power is on; an odd drift shows 50p, an even one 60p.
    if (command == u"QVX:NSGS1"_s)
        return ok(!m_powerOn ? u"NSGS1=NO SIGNAL"_s : drift(command) % 2 ? u"NSGS1=1080/50p"_s : u"NSGS1=1080/60p"_s);
    if (command == u"QVX:RTMS1"_s)
        return ok(u"RTMS1=%1"_s.arg(m_runtimeHours));
    if (command == u"QTM:0"_s)
        return temperature(m_baseTemperature + (m_powerOn ? 8 : 0) + drift(command));
    if (command == u"QTM:1"_s)
        return temperature(m_baseTemperature + (m_powerOn ? 17 : 1) + drift(command));
    if (command == u"QVX:VMOI2"_s)
        return ok(u"VMOI2=+%1"_s.arg(230 + drift(command), 5, 10, QLatin1Char('0')));
    if (command == u"QVX:ERRS2"_s)
        return ok(u"NO ERRORS"_s);
    return {};
}

// Celsius and Fahrenheit, as in "+034/093".
QByteArray SimulatedProjector::temperature(int celsius) const
{
    // Integer arithmetic drops the fraction: 34 * 9 is 306, divided by 5 gives 61, and adding 32
    // gives 93.
    const int fahrenheit = celsius * 9 / 5 + 32;
    return ok(u"+%1/%2"_s.arg(celsius, 3, 10, QLatin1Char('0')).arg(fahrenheit, 3, 10, QLatin1Char('0')));
}

} // namespace testing
