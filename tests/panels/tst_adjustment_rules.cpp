// The read-back rules and command texts of the light output, colour and geometry dialogs.
#include "panels/adjustment_link.h"
#include "panels/color_adjust.h"
#include "panels/geometry_correction.h"
#include "panels/light_output.h"
#include "panels/spinner_number.h"
#include "sim/projector/fake_projector.h"
#include "sim/projector/simulated_projector.h"
#include "tests/support/workspace_harness.h"

#include <QCoro/QCoroTask>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace panels;
using testing::FakeProjector;

using Replies = QList<std::optional<QString>>;
// A test row stores its cells by metatype, so the types used as columns below are declared here.
// The macro specialises a Qt template and therefore has to stand at global scope, ahead of the
// anonymous namespace.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(Replies)
Q_DECLARE_METATYPE(testing::FakeProjector::DigestCase)

namespace {

// An empty reply with its full type. Streaming into a test row goes by the type of the argument,
// so a bare std::nullopt would not fit a column of std::optional<QString>.
const std::optional<QString> none = std::nullopt;

// Wraps a string for the same reason: a plain QString streamed into a column of optionals would be
// a type mismatch when the row is filled.
std::optional<QString> text(const QString &value)
{
    return value;
}

} // namespace

// Checks the rules that turn projector replies into dialog state and dialog values into command
// texts. A slot ending in _data fills a table, and Qt Test runs the slot of the same name once per
// row; the two are paired by name alone, so they must be renamed together. Replies are matched to
// queries by position, which is why the tests also pin the query lists. Nearly all of it is plain
// function calls; readBackOffersALoginOncePerCase alone talks to a projector over a socket and
// needs the event loop.
class TestAdjustmentRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lightReadBack_data();
    void lightReadBack();
    void lightModeChoiceAndMaximumLimitTheLightOutput();
    void lightSliderLimits_data();
    void lightSliderLimits();
    void lightCommands();

    void colorReadBack_data();
    void colorReadBack();
    void colorCommands_data();
    void colorCommands();
    void colorSliderRules();

    void geometryReplyValues_data();
    void geometryReplyValues();
    void geometryNumberFormats_data();
    void geometryNumberFormats();
    void geometryReadBack();
    void readBackHeldToRange_data();
    void readBackHeldToRange();

    void linkReplies_data();
    void linkReplies();
    void changeProblemOutlivesReadUntilAChangeSucceeds();
    void readBackOffersALoginOncePerCase_data();
    void readBackOffersALoginOncePerCase();
};

// ---- light output ----

void TestAdjustmentRules::lightReadBack_data()
{
    // The replies stand in the order of lightOutputQueries(): mode, light output, maximum. The
    // other columns are the state expected after the read.
    QTest::addColumn<Replies>("replies");
    QTest::addColumn<OperatingMode>("mode");
    QTest::addColumn<double>("light");
    QTest::addColumn<double>("maximum");

    // With no reply at all the defaults remain: normal mode, and 100 for both the light output and
    // its maximum.
    QTest::newRow("nothing answers") << Replies { none, none, none } << OperatingMode::normal << 100.0 << 100.0;
    // Levels travel in tenths of a percent, so +00750 is 75.0 and +00800 is 80.0.
    QTest::newRow("read back") << Replies { text(u"OPEI1=+00102"_s), text(u"LOPI2=+00750"_s), text(u"LOPI3=+00800"_s) }
                               << OperatingMode::user2 << 75.0 << 80.0;
    // Both levels are held to 8..100: 1200 would be 120 % and becomes 100, while 0 becomes 8.
    QTest::newRow("quiet, limits") << Replies { text(u"OPEI1=+00021"_s), text(u"LOPI2=+01200"_s), text(u"LOPI3=0"_s) }
                                   << OperatingMode::quiet << 100.0 << 8.0;
    QTest::newRow("unknown mode code is normal")
        << Replies { text(u"OPEI1=+00007"_s), none, none } << OperatingMode::normal << 100.0 << 100.0;
    // A light reply has to name the item that was asked for. The first two replies have no key,
    // and the third answers for LOPI2 in the place of LOPI3, so none of them is used.
    QTest::newRow("reply without its key keeps the default")
        << Replies { text(u"+00001"_s), text(u"+00750"_s), text(u"LOPI2=+00500"_s) } << OperatingMode::normal
        << 100.0 << 100.0;
    // One bad reply does not spoil the others: the mode is still read as eco while the light
    // output keeps its default.
    QTest::newRow("unreadable number") << Replies { text(u"OPEI1=+00001"_s), text(u"LOPI2=seven"_s), none }
                                       << OperatingMode::eco << 100.0 << 100.0;
    // Anything after the number voids the whole reply. The result is the default 100, neither the
    // 50 of the first number nor the 90 of the second.
    QTest::newRow("text after the number")
        << Replies { none, text(u"LOPI2=-00500 LOPI2=+00900"_s), none } << OperatingMode::normal << 100.0 << 100.0;
    // Spaces around the key and after the equals sign are accepted, and the minus is ignored:
    // -00500 is read as 500, which is 50.0.
    QTest::newRow("sign dropped") << Replies { none, text(u" LOPI2= -00500"_s), none } << OperatingMode::normal
                                  << 50.0 << 100.0;
}

void TestAdjustmentRules::lightReadBack()
{
    QFETCH(Replies, replies);
    QFETCH(OperatingMode, mode);
    QFETCH(double, light);
    QFETCH(double, maximum);
    // The read-back is applied to a default state. Loading has to end even when every reply is
    // missing, or a dialog on a dead projector would never leave its loading state.
    const auto state = applyLightOutputReadBack({}, replies);
    QVERIFY(!state.isLoading);
    QCOMPARE(state.mode, mode);
    QCOMPARE(state.lightOutput2, light);
    QCOMPARE(state.lightOutput3, maximum);
}

void TestAdjustmentRules::lightModeChoiceAndMaximumLimitTheLightOutput()
{
    // The light output starts above the maximum, so that a mode which applies the limit gives a
    // different result from one which does not.
    LightOutputDialogState state;
    state.isLoading = false;
    state.lightOutput2 = 90;
    state.lightOutput3 = 60;
    // Outside the user modes the maximum does not hold the light output down.
    QCOMPARE(chooseOperatingMode(state, OperatingMode::eco).lightOutput2, 90.0);
    // Choosing a user mode brings the maximum into force at once, so 90 drops to 60.
    QCOMPARE(chooseOperatingMode(state, OperatingMode::user1).lightOutput2, 60.0);

    // In a user mode, dragging the maximum pulls the light output down but never up: 50 turns 70
    // into 50, while 75 leaves it at 70. Both calls start from the same state, because the
    // function returns a changed copy and leaves its argument alone.
    state.mode = OperatingMode::user3;
    state.lightOutput2 = 70;
    state.lightOutput3 = 80;
    QCOMPARE(dragMaxLightOutput(state, 50).lightOutput2, 50.0);
    QCOMPARE(dragMaxLightOutput(state, 75).lightOutput2, 70.0);
}

void TestAdjustmentRules::lightSliderLimits_data()
{
    QTest::addColumn<OperatingMode>("mode");
    QTest::addColumn<double>("light");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<double>("sliderMax");
    QTest::addColumn<double>("sliderValue");
    QTest::addColumn<int>("divisions");

    // The slider starts at 8 and has one division per percent, so up to 100 it has 100 - 8 = 92.
    QTest::newRow("eco ignores the maximum") << OperatingMode::eco << 95.0 << 40.0 << 100.0 << 95.0 << 92;
    // In a user mode the slider ends at the maximum: 40 - 8 = 32 divisions, and a stored light
    // output of 95 is shown as 40 so that the handle stays on the scale.
    QTest::newRow("user mode up to the maximum") << OperatingMode::user1 << 95.0 << 40.0 << 40.0 << 40.0 << 32;
    // Here the range is empty, 8 - 8 = 0, but one division is still expected, so code that divides
    // by the number of divisions never meets a zero.
    QTest::newRow("maximum at 8 %") << OperatingMode::user2 << 50.0 << 8.0 << 8.0 << 8.0 << 1;
}

void TestAdjustmentRules::lightSliderLimits()
{
    QFETCH(OperatingMode, mode);
    QFETCH(double, light);
    QFETCH(double, maximum);
    LightOutputDialogState state;
    state.mode = mode;
    state.lightOutput2 = light;
    state.lightOutput3 = maximum;
    // QTEST compares with the column of the given name, and the types must agree exactly: double
    // for the first two, int for the divisions.
    QTEST(state.lightSliderMax(), "sliderMax");
    QTEST(state.lightSliderValue(), "sliderValue");
    QTEST(state.lightSliderDivisions(), "divisions");
}

void TestAdjustmentRules::lightCommands()
{
    QCOMPARE(operatingModeCommand(OperatingMode::user2), u"VXX:OPEI1=+00102"_s);
    QCOMPARE(operatingModeCommand(OperatingMode::quiet), u"VXX:OPEI1=+00021"_s);
    // The reverse of the read-back: percent times ten, written as a sign and five digits, so 75
    // becomes 750 and then +00750.
    QCOMPARE(lightOutputCommand(75), u"VXX:LOPI2=+00750"_s);
    QCOMPARE(lightOutputCommand(8), u"VXX:LOPI2=+00080"_s);
    // More than one decimal is rounded away: 50.04 gives 500.4 and is sent as 500.
    QCOMPARE(lightOutputCommand(50.04), u"VXX:LOPI2=+00500"_s);
    QCOMPARE(lightOutputCommand(12.25), u"VXX:LOPI2=+00123"_s); // halves away from zero
    QCOMPARE(maxLightOutputCommand(100), u"VXX:LOPI3=+01000"_s);
    // This order is a contract with applyLightOutputReadBack, which takes the replies by position.
    // Changing one without the other would put a level into the wrong field.
    QCOMPARE(lightOutputQueries(), (QStringList { u"QVX:OPEI1"_s, u"QVX:LOPI2"_s, u"QVX:LOPI3"_s }));
}

// ---- colour ----

void TestAdjustmentRules::colorReadBack_data()
{
    // The position in colorReadBackQueries() of the one query that gets an answer; -1 leaves them
    // all unanswered.
    QTest::addColumn<int>("index"); // of the query
    QTest::addColumn<std::optional<QString>>("reply");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("shown");

    // Each row answers one query; every other query stays silent.
    QTest::newRow("silence") << -1 << none << u"all"_s << u"off 128,128,128 0,0,0 default 6500"_s;
    QTest::newRow("matching +00002") << 0 << text(u"CMAI0=+00002"_s) << u"mode"_s << u"2"_s;
    // The matching mode needs its plus sign. Without it the reply is not taken and the mode stays
    // 0.
    QTest::newRow("matching without +") << 0 << text(u"00002"_s) << u"mode"_s << u"0"_s;
    // The digits must be plain decimal. A hexadecimal form is refused as a whole instead of being
    // read up to the x.
    QTest::newRow("matching + then letters") << 0 << text(u"CMAI0=+0x2"_s) << u"mode"_s << u"0"_s;
    // Unlike the light output replies, a colour reply may come without its key.
    QTest::newRow("matching 3") << 0 << text(u"+00003"_s) << u"mode"_s << u"3"_s;
    // Spaces around the numbers are dropped, and each level is held to its range on its own, so
    // -0005 becomes 0 while the other two stay as sent.
    QTest::newRow("QMG triple") << 2 << text(u" 0010, 2000 ,-0005 "_s) << u"matching3 Green"_s << u"10,2000,0"_s;
    QTest::newRow("QMR two numbers") << 1 << text(u"2048,0000"_s) << u"matching3 Red"_s << u"2048,0,0"_s;
    QTest::newRow("C7CS3 after =") << 7 << text(u"C7CS3=0,2048,2048"_s) << u"matching7 Cyan"_s << u"0,2048,2048"_s;
    // Exactly three numbers are needed. With four, the colour keeps its default of 0,2048,2048
    // instead of taking the first three.
    QTest::newRow("C7CS3 four numbers") << 7 << text(u"C7CS3=1,2,3,4"_s) << u"matching7 Cyan"_s << u"0,2048,2048"_s;
    QTest::newRow("C7CS6 hex") << 10 << text(u"C7CS6=0x1,2,3"_s) << u"matching7 White"_s << u"2048,2048,2048"_s;
    // 04 and 09 are codes for the two user settings, not temperatures, so the kelvin value stays
    // at its default of 6500.
    QTest::newRow("QTE 04") << 11 << text(u"04"_s) << u"temperature"_s << u"user1 6500"_s;
    QTest::newRow("QTE 09") << 11 << text(u"09"_s) << u"temperature"_s << u"user2 6500"_s;
    // A temperature is cut down to whole hundreds, so 6549 becomes 6500 and the mode becomes
    // custom.
    QTest::newRow("QTE 6549") << 11 << text(u"6549"_s) << u"temperature"_s << u"custom 6500"_s;
    // A temperature outside the range is dropped, not held to the nearest limit: 13001 and 3100
    // both leave the default mode and 6500, while 13000 is still accepted.
    QTest::newRow("QTE 13001") << 11 << text(u"13001"_s) << u"temperature"_s << u"default 6500"_s;
    QTest::newRow("QTE 3100") << 11 << text(u"3100"_s) << u"temperature"_s << u"default 6500"_s;
    QTest::newRow("QTE 13000") << 11 << text(u"13000"_s) << u"temperature"_s << u"custom 13000"_s;
    // Query 13 is the green gain, so only the middle number changes; 300 is held to 255.
    QTest::newRow("gain 300") << 13 << text(u"300"_s) << u"gain"_s << u"128,255,128"_s;
    QTest::newRow("gain garbage") << 12 << text(u"12a"_s) << u"gain"_s << u"128,128,128"_s;
    // Offsets travel shifted by 128. 000 would be -128 and is held to -127, which keeps the range
    // even on both sides; 255 gives 127.
    QTest::newRow("offset 000") << 15 << text(u"000"_s) << u"offset"_s << u"-127,0,0"_s;
    QTest::newRow("offset 255") << 17 << text(u"255"_s) << u"offset"_s << u"0,0,127"_s;
}

void TestAdjustmentRules::colorReadBack()
{
    QFETCH(int, index);
    QFETCH(std::optional<QString>, reply);
    QFETCH(QString, field);
    QFETCH(QString, shown);

    // The whole list is pinned because the index column and applyColorReadBack both go by
    // position. A query inserted in the middle shifts the meaning of every later row.
    QCOMPARE(colorReadBackQueries(),
        (QStringList { u"QVX:CMAI0"_s, u"QMR"_s, u"QMG"_s, u"QMB"_s, u"QVX:C7CS0"_s, u"QVX:C7CS1"_s, u"QVX:C7CS2"_s,
            u"QVX:C7CS3"_s, u"QVX:C7CS4"_s, u"QVX:C7CS5"_s, u"QVX:C7CS6"_s, u"QTE"_s, u"QHR"_s, u"QHG"_s, u"QHB"_s,
            u"QOR"_s, u"QOG"_s, u"QOB"_s }));
    // One slot for each of the 18 queries above; the size has to follow that list.
    Replies replies(18, none);
    if (index >= 0)
        replies[index] = reply;
    const auto state = applyColorReadBack({}, replies);
    QVERIFY(!state.isLoading);

    const auto triple = [](const ColorTriple &t) { return u"%1,%2,%3"_s.arg(t[0]).arg(t[1]).arg(t[2]); };
    const auto temp = [&state] {
        // Listed in the order of the TempMode enumerators, since the enum value is used as the
        // index. Reordering the enum calls for the same change here.
        static const QStringList names { u"default"_s, u"user1"_s, u"user2"_s, u"custom"_s };
        return names.at(int(state.tempMode)) + u' ' + QString::number(state.kelvin);
    };
    if (field == u"all"_s) {
        QCOMPARE(u"%1 %2 %3 %4"_s.arg(state.matchingMode ? u"on"_s : u"off"_s, triple(state.gain),
                     triple(state.offset), temp()),
            shown);
        // Two spot checks of the default levels: each colour starts as its own pure mix, at 2048
        // for the channels it contains and 0 for the rest.
        QCOMPARE(state.matching3[1], (ColorTriple { 0, 2048, 0 }));
        QCOMPARE(state.matching7[4], (ColorTriple { 2048, 0, 2048 }));
    } else if (field == u"mode"_s) {
        QCOMPARE(QString::number(state.matchingMode), shown);
    } else if (field.startsWith(u"matching3"_s)) {
        // The colour name is the second word of the field. The optional from colorIndex is
        // dereferenced unchecked, so a row must use a name it knows, and here one of the first
        // three colours.
        QCOMPARE(triple(state.matching3.at(std::size_t(*colorIndex(field.section(u' ', 1))))), shown);
    } else if (field.startsWith(u"matching7"_s)) {
        QCOMPARE(triple(state.matching7.at(std::size_t(*colorIndex(field.section(u' ', 1))))), shown);
    } else if (field == u"temperature"_s) {
        QCOMPARE(temp(), shown);
    } else if (field == u"gain"_s) {
        QCOMPARE(triple(state.gain), shown);
    } else if (field == u"offset"_s) {
        QCOMPARE(triple(state.offset), shown);
    } else {
        // A mistyped field name fails the row, which would otherwise pass without comparing
        // anything.
        QFAIL("unknown field");
    }
}

void TestAdjustmentRules::colorCommands_data()
{
    // The commands are built while the table is filled, so each row already holds the finished
    // text and the test itself only compares two strings.
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("expected");

    const ColorTriple full { 2048, 0, 0 };
    QTest::newRow("matching mode") << colorMatchingModeCommand(2) << u"VXX:CMAI0=+00002"_s;
    QTest::newRow("3-colour red") << colorMatching3Command(u"Red", full) << u"VMR:2048,0000,0000"_s;
    QTest::newRow("3-colour green") << colorMatching3Command(u"Green", { 1, 22, 333 }) << u"VMG:0001,0022,0333"_s;
    // Any colour other than red and green ends up in the blue command, as Cyan shows. The caller
    // has to pass one of the three primaries.
    QTest::newRow("3-colour other") << colorMatching3Command(u"Cyan", { 0, 0, 7 }) << u"VMB:0000,0000,0007"_s;
    QTest::newRow("7-colour white") << colorMatching7Command(u"White", { 2048, 2048, 2048 }).value_or(QString())
                                    << u"VXX:C7CS6=2048,2048,2048"_s;
    // The seven-colour command has no such fallback: an unknown name gives an empty optional,
    // replaced here by a word that can be compared.
    QTest::newRow("7-colour unknown") << colorMatching7Command(u"Orange", full).value_or(u"nothing"_s)
                                      << u"nothing"_s;
    // The minus comes in front of the four digits, so -5 is written -0005. The command does not
    // hold the level to its range; that happens on reading.
    QTest::newRow("7-colour negative read back")
        << colorMatching7Command(u"Yellow", { -5, 2048, 0 }).value_or(QString()) << u"VXX:C7CS5=-0005,2048,0000"_s;
    // The kelvin argument matters only for the custom mode. The 7000 passed here must not show up
    // in the text.
    QTest::newRow("temperature default") << colorTemperatureCommand(TempMode::defaultTemp, 7000) << u"OTE:10"_s;
    QTest::newRow("temperature user1") << colorTemperatureCommand(TempMode::user1, 7000) << u"OTE:04"_s;
    QTest::newRow("temperature user2") << colorTemperatureCommand(TempMode::user2, 7000) << u"OTE:09"_s;
    QTest::newRow("temperature custom") << colorTemperatureCommand(TempMode::custom, 6500) << u"OTE:6500"_s;
    QTest::newRow("gain") << colorGainCommand(2, 7) << u"VHB:007"_s;
    // The reverse of the read-back shift: -127 + 128 = 1, written with three digits as 001. In the
    // same way 0 becomes 128 and 127 becomes 255.
    QTest::newRow("offset -127") << colorOffsetCommand(0, -127) << u"VOR:001"_s;
    QTest::newRow("offset 0") << colorOffsetCommand(1, 0) << u"VOG:128"_s;
    QTest::newRow("offset 127") << colorOffsetCommand(2, 127) << u"VOB:255"_s;
    QTest::newRow("offset -4") << colorOffsetCommand(0, -4) << u"VOR:124"_s;
    // The offset is held to -127 before the shift. Otherwise -200 + 128 would put a negative
    // number into the command.
    QTest::newRow("offset beyond range") << colorOffsetCommand(0, -200) << u"VOR:001"_s;
}

void TestAdjustmentRules::colorCommands()
{
    QFETCH(QString, command);
    QFETCH(QString, expected);
    QCOMPARE(command, expected);
}

void TestAdjustmentRules::colorSliderRules()
{
    // The slider snaps to zero near the middle: after rounding, anything from -3 to 3 is stored as
    // 0. So 2.6 rounds to 3 and gives 0, while 4 is the first value that counts.
    const QList<std::pair<double, int>> offsets { { 3, 0 }, { -3, 0 }, { 2.6, 0 }, { 4, 4 }, { -4, -4 }, { 126.6, 127 } };
    for (const auto &[moved, stored] : offsets)
        QCOMPARE(offsetFromSlider(moved), stored);
    // The value is rounded to a whole number first and then cut down to hundreds. That order
    // matters for 6599.6, which becomes 6600; cutting first would give 6500.
    const QList<std::pair<double, int>> kelvins { { 6549, 6500 }, { 6599.6, 6600 }, { 3200, 3200 }, { 12999, 12900 } };
    for (const auto &[moved, stored] : kelvins)
        QCOMPARE(kelvinFromSlider(moved), stored);
}

// ---- geometry ----

void TestAdjustmentRules::geometryReplyValues_data()
{
    // One reply goes through three readers, as raw text, as an integer and as a real number. A
    // dash stands for an empty result.
    QTest::addColumn<std::optional<QString>>("reply");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("integer");
    QTest::addColumn<QString>("real");

    QTest::newRow("no reply") << none << u"GMKI4"_s << u"-"_s << u"-"_s << u"-"_s;
    QTest::newRow("item=") << text(u"GMKI4=-00012"_s) << u"GMKI4"_s << u"-00012"_s << u"-12"_s << u"-12"_s;
    // The geometry readers do not insist on the key: when another item is named, the text after
    // the first equals sign is used.
    QTest::newRow("other item, first =") << text(u"X=+00007"_s) << u"GMKI4"_s << u"+00007"_s << u"7"_s << u"7"_s;
    QTest::newRow("no =") << text(u" +00010 "_s) << u"GMMI0"_s << u"+00010"_s << u"10"_s << u"10"_s;
    // The integer reader refuses a decimal outright instead of cutting 12.4 down to 12.
    QTest::newRow("decimal") << text(u"GMKS8=+12.4"_s) << u"GMKS8"_s << u"+12.4"_s << u"-"_s << u"12.4"_s;
    QTest::newRow("letters") << text(u"GMKS8=abc"_s) << u"GMKS8"_s << u"abc"_s << u"-"_s << u"-"_s;
    // Qt's own conversion accepts inf as a number, so the reader has to turn away values that are
    // not finite by itself.
    QTest::newRow("not finite") << text(u"GMKS8=inf"_s) << u"GMKS8"_s << u"inf"_s << u"-"_s << u"-"_s;
    QTest::newRow("empty") << text(u"GMKS8="_s) << u"GMKS8"_s << u""_s << u"-"_s << u"-"_s;
}

void TestAdjustmentRules::geometryReplyValues()
{
    QFETCH(std::optional<QString>, reply);
    QFETCH(QString, item);
    // The branch is chosen at compile time because QString::number has no form that takes a
    // QString; an ordinary if would not compile for the raw text.
    const auto shown = [](const auto &value) {
        if (!value)
            return u"-"_s;
        if constexpr (std::is_same_v<std::decay_t<decltype(*value)>, QString>)
            return *value;
        else
            return QString::number(*value);
    };
    QTEST(shown(geometryReplyValue(reply, item)), "value");
    QTEST(shown(geometryIntValue(reply, item)), "integer");
    QTEST(shown(geometryRealValue(reply, item)), "real");
}

void TestAdjustmentRules::geometryNumberFormats_data()
{
    QTest::addColumn<QString>("formatted");
    QTest::addColumn<QString>("expected");
    QTest::newRow("signed5 0") << formatSigned5(0) << u"+00000"_s;
    QTest::newRow("signed5 -40") << formatSigned5(-40) << u"-00040"_s;
    QTest::newRow("signed5 127") << formatSigned5(127) << u"+00127"_s;
    // Five digits is a minimum width. A longer number is written in full, never cut.
    QTest::newRow("signed5 wide") << formatSigned5(-123456) << u"-123456"_s;
    QTest::newRow("decimal 1.4") << formatSignedDecimal1(1.4) << u"+1.4"_s;
    QTest::newRow("decimal -12.6") << formatSignedDecimal1(-12.6) << u"-12.6"_s;
    QTest::newRow("decimal -0.0") << formatSignedDecimal1(-0.0) << u"+0.0"_s;
    // The sign is decided after rounding: -0.04 rounds to zero and must be written +0.0, not -0.0.
    QTest::newRow("decimal -0.04") << formatSignedDecimal1(-0.04) << u"+0.0"_s;
    QTest::newRow("decimal -3") << formatSignedDecimal1(-3) << u"-3.0"_s;
    // The throw ratio has two digits before the point, so 1.5 is padded to +01.5, unlike the plain
    // decimal format, which would give +1.5.
    QTest::newRow("ratio 1.5") << formatThrowRatio(1.5) << u"+01.5"_s;
    QTest::newRow("ratio 0.7") << formatThrowRatio(0.7) << u"+00.7"_s;
    QTest::newRow("ratio 16.5") << formatThrowRatio(16.5) << u"+16.5"_s;
    QTest::newRow("ratio 2") << formatThrowRatio(2) << u"+02.0"_s;
    QTest::newRow("mode corner") << geometryModeCommand(GeometryMode::corner) << u"VXX:GMMI0=+00010"_s;
    // Each row brings its own item and number format: the first is a decimal, the third a
    // five-digit integer. The rows are not in query order; GMKS8 is the first row but the fourth
    // query.
    QTest::newRow("keystone row") << geometryRowCommand(keystoneRows().at(0), 12.4) << u"VXX:GMKS8=+12.4"_s;
    QTest::newRow("balance row") << geometryRowCommand(keystoneRows().at(2), -7) << u"VXX:GMKI4=-00007"_s;
    // Curved and keystone each have a throw ratio item of their own, and the mode picks which one
    // is written.
    QTest::newRow("curved ratio") << throwRatioCommand(GeometryMode::curved, 2) << u"VXX:GMCS0=+02.0"_s;
    QTest::newRow("keystone ratio") << throwRatioCommand(GeometryMode::keystone, 2) << u"VXX:GMKS0=+02.0"_s;
}

void TestAdjustmentRules::geometryNumberFormats()
{
    QFETCH(QString, formatted);
    QFETCH(QString, expected);
    QCOMPARE(formatted, expected);
}

void TestAdjustmentRules::geometryReadBack()
{
    // Spaces are tolerated but the plus sign is required, so a bare 1 counts as unknown. Unknown
    // codes mean off.
    for (const auto &[code, mode] : { std::pair { u"+00001"_s, GeometryMode::keystone },
             std::pair { u"+00002"_s, GeometryMode::curved }, std::pair { u" +00010"_s, GeometryMode::corner },
             std::pair { u"+00003"_s, GeometryMode::off }, std::pair { u"1"_s, GeometryMode::off } })
        QCOMPARE(parseGeometryMode(code), mode);

    // Keystone: throw ratio, GMKI4, GMKI7, GMKS8, GMKS9.
    QCOMPARE(geometryItemQueries(GeometryMode::keystone),
        (QStringList { u"QVX:GMKS0"_s, u"QVX:GMKI4"_s, u"QVX:GMKI7"_s, u"QVX:GMKS8"_s, u"QVX:GMKS9"_s }));
    // The ratio got no reply and keeps its default of 1.5. The refusal in third place is not a
    // number, so GMKI7 stays 0 and the replies after it still land in their own items.
    const auto keystone = applyKeystoneReadBack({ none, text(u"GMKI4=+00012"_s), text(u"ER"_s),
        text(u"GMKS8=-3.4"_s), text(u"GMKS9=+50.0"_s) });
    QCOMPARE(keystone.throwRatio, 1.5);
    QCOMPARE(keystone.items.value(u"GMKI4"), 12.0);
    QCOMPARE(keystone.items.value(u"GMKI7"), 0.0);
    QCOMPARE(keystone.items.value(u"GMKS8"), -3.4);
    QCOMPARE(keystone.items.value(u"GMKS9"), 15.0); // out of range: held to the row's limit

    QCOMPARE(geometryItemQueries(GeometryMode::curved).size(), 8);
    // Only the value 1 switches GMCIA on; another number or a word leaves it off.
    for (const auto &[reply, on] : { std::pair { u"GMCIA=+00001"_s, true }, std::pair { u"GMCIA=+00002"_s, false },
             std::pair { u"GMCIA=on"_s, false } }) {
        Replies replies(8, none);
        replies[0] = u"GMCS0=+02.5"_s;
        replies[7] = reply;
        const auto curved = applyCurvedReadBack(replies);
        QCOMPARE(curved.GMCIA, on);
        QCOMPARE(curved.throwRatio, 2.5);
    }

    const QStringList cornerQueries = geometryItemQueries(GeometryMode::corner);
    // The corner items are not asked in the order of their names: GMFI6 is fifth and GMFI5 ninth.
    // The positions are checked because the replies below are placed by them.
    QCOMPARE(cornerQueries.size(), 15);
    QCOMPARE(cornerQueries.first(), u"QVX:GMFI1"_s);
    QCOMPARE(cornerQueries.at(8), u"QVX:GMFI5"_s);
    QCOMPARE(cornerQueries.last(), u"QVX:GMFIF"_s);
    Replies replies(15, none);
    replies[4] = u"GMFI6=-00384"_s;
    replies[14] = u"GMFIF=+00001"_s;
    const auto corner = applyCornerReadBack(replies);
    QCOMPARE(corner.value(u"GMFI6"), -384);
    QCOMPARE(corner.value(u"GMFI1"), 0);
    QVERIFY(corner.linearityManual());
    // With the correction off there is nothing to read, so no query is sent.
    QCOMPARE(geometryItemQueries(GeometryMode::off), QStringList());
}

void TestAdjustmentRules::readBackHeldToRange_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<int>("index"); // of the query
    QTest::addColumn<QString>("reply");
    // The first word says which part of the state to look at and the rest is what it must show;
    // for a colour matching, the colour name comes in between.
    QTest::addColumn<QString>("value"); // what is shown of it
    QTest::addColumn<QStringList>("outOfRange");

    // Taking the shift of 128 from the smallest int would overflow, which is undefined in C++. The
    // row demands that such a reply still ends at -127.
    QTest::newRow("colour offset at the integer limit")
        << u"colour"_s << 15 << u"-2147483648"_s << u"offset -127,0,0"_s << QStringList { u"QOR"_s };
    QTest::newRow("colour offset at the other limit")
        << u"colour"_s << 17 << u"2147483647"_s << u"offset 0,0,127"_s << QStringList { u"QOB"_s };
    // Out by just one: 0 - 128 is -128. The value is held to -127 and the query is still reported.
    QTest::newRow("colour offset 000") << u"colour"_s << 15 << u"000"_s << u"offset -127,0,0"_s
                                       << QStringList { u"QOR"_s };
    QTest::newRow("colour offset in range") << u"colour"_s << 16 << u"100"_s << u"offset 0,-28,0"_s << QStringList {};
    QTest::newRow("colour gain 300") << u"colour"_s << 13 << u"300"_s << u"gain 128,255,128"_s
                                     << QStringList { u"QHG"_s };
    QTest::newRow("colour gain 0 in range") << u"colour"_s << 12 << u"000"_s << u"gain 0,128,128"_s << QStringList {};
    // Two of the three levels are out of range and are held separately, -1 to 0 and 4096 to 2048,
    // but the query is listed only once.
    QTest::newRow("colour seven-colour level") << u"colour"_s << 6 << u"C7CS2=0,-1,4096"_s
                                               << u"matching7 Blue 0,0,2048"_s << QStringList { u"QVX:C7CS2"_s };
    QTest::newRow("colour three-colour level") << u"colour"_s << 1 << u"99999,0,0"_s << u"matching3 Red 2048,0,0"_s
                                               << QStringList { u"QMR"_s };
    // The fourth keystone reply is the vertical keystone, a decimal row of -40..40.
    QTest::newRow("keystone 1e19") << u"keystone"_s << 3 << u"1e19"_s << u"GMKS8 40"_s
                                   << QStringList { u"QVX:GMKS8"_s };
    // The same limit applies with the key in front as without it. A number this large is finite,
    // so it is held to 40 instead of being dropped as inf is.
    QTest::newRow("keystone GMKS8=1e300") << u"keystone"_s << 3 << u"GMKS8=1e300"_s << u"GMKS8 40"_s
                                          << QStringList { u"QVX:GMKS8"_s };
    QTest::newRow("keystone -1e300") << u"keystone"_s << 4 << u"-1e300"_s << u"GMKS9 -15"_s
                                     << QStringList { u"QVX:GMKS9"_s };
    QTest::newRow("keystone in range") << u"keystone"_s << 3 << u"GMKS8=-3.4"_s << u"GMKS8 -3.4"_s << QStringList {};
    QTest::newRow("keystone throw ratio") << u"keystone"_s << 0 << u"GMKS0=1e300"_s << u"ratio 16.5"_s
                                          << QStringList { u"QVX:GMKS0"_s };
    QTest::newRow("curved balance") << u"curved"_s << 1 << u"GMCI2=-00999"_s << u"GMCI2 -60"_s
                                    << QStringList { u"QVX:GMCI2"_s };
    QTest::newRow("curved throw ratio") << u"curved"_s << 0 << u"0.1"_s << u"ratio 0.7"_s
                                        << QStringList { u"QVX:GMCS0"_s };
    // The limits belong to the single item: GMFI1 stops at -240, while geometryReadBack expects
    // GMFI6 to keep -384.
    QTest::newRow("corner offset") << u"corner"_s << 0 << u"GMFI1=-99999"_s << u"GMFI1 -240"_s
                                   << QStringList { u"QVX:GMFI1"_s };
    QTest::newRow("corner linearity") << u"corner"_s << 8 << u"GMFI5=+00500"_s << u"GMFI5 127"_s
                                      << QStringList { u"QVX:GMFI5"_s };
    QTest::newRow("light output") << u"light"_s << 1 << u"LOPI2=+01200"_s << u"light 100"_s
                                  << QStringList { u"QVX:LOPI2"_s };
    QTest::newRow("light maximum") << u"light"_s << 2 << u"LOPI3=+00000"_s << u"maximum 8"_s
                                   << QStringList { u"QVX:LOPI3"_s };
    QTest::newRow("light in range") << u"light"_s << 1 << u"LOPI2=+00750"_s << u"light 75"_s << QStringList {};
}

void TestAdjustmentRules::readBackHeldToRange()
{
    QFETCH(QString, dialog);
    QFETCH(int, index);
    QFETCH(QString, reply);
    QFETCH(QString, value);

    const auto triple = [](const ColorTriple &t) { return u"%1,%2,%3"_s.arg(t[0]).arg(t[1]).arg(t[2]); };
    // As the field beside the slider shows it.
    const auto field = [](double v) { return formatSpinnerNumber(v); };
    const QString item = value.section(u' ', 0, 0);
    // Filled through the pointer handed to each read-back function. The names are the queries
    // exactly as they were sent, prefix included.
    QStringList outOfRange;
    QString shown;
    if (dialog == u"colour"_s) {
        Replies replies(18, none);
        replies[index] = reply;
        const auto state = applyColorReadBack({}, replies, &outOfRange);
        if (item == u"offset"_s)
            shown = triple(state.offset);
        else if (item == u"gain"_s)
            shown = triple(state.gain);
        else if (item == u"matching3"_s)
            shown = value.section(u' ', 1, 1) + u' '
                + triple(state.matching3.at(std::size_t(*colorIndex(value.section(u' ', 1, 1)))));
        else
            shown = value.section(u' ', 1, 1) + u' '
                + triple(state.matching7.at(std::size_t(*colorIndex(value.section(u' ', 1, 1)))));
    } else if (dialog == u"light"_s) {
        Replies replies(3, none);
        replies[index] = reply;
        const auto state = applyLightOutputReadBack({}, replies, &outOfRange);
        shown = field(item == u"light"_s ? state.lightOutput2 : state.lightOutput3);
    } else {
        // Any other dialog name is treated as corner, so a new row must spell its dialog as one of
        // the names used here.
        const GeometryMode mode = dialog == u"keystone"_s ? GeometryMode::keystone
            : dialog == u"curved"_s                       ? GeometryMode::curved
                                                          : GeometryMode::corner;
        // Sized from the query list of the mode, because the number of replies differs: 5 for
        // keystone, 8 for curved and 15 for corner.
        Replies replies(geometryItemQueries(mode).size(), none);
        replies[index] = reply;
        if (mode == GeometryMode::keystone) {
            const auto keystone = applyKeystoneReadBack(replies, &outOfRange);
            shown = field(item == u"ratio"_s ? keystone.throwRatio : keystone.items.value(item));
        } else if (mode == GeometryMode::curved) {
            const auto curved = applyCurvedReadBack(replies, &outOfRange);
            shown = field(item == u"ratio"_s ? curved.throwRatio : curved.items.value(item));
        } else {
            shown = field(applyCornerReadBack(replies, &outOfRange).value(item));
        }
    }
    QCOMPARE(item + u' ' + shown, value);
    // Compared for the rows in range too, where the list must stay empty. Otherwise an operator
    // would be warned about a good value.
    QTEST(outOfRange, "outOfRange");
}

// ---- what the operator is told ----

void TestAdjustmentRules::linkReplies_data()
{
    QTest::addColumn<QStringList>("replies");
    QTest::addColumn<QString>("problem");

    QTest::newRow("all answered") << QStringList { u"OPEI1=+00000"_s, u""_s } << u"none"_s;
    // The letters ER alone do not make a refusal. ERWI0= is the key of an ordinary value and must
    // count as an answer.
    QTest::newRow("data that starts with ER") << QStringList { u"ERWI0=+00128"_s } << u"none"_s;
    QTest::newRow("silence") << QStringList { u"Timeout"_s, u"Timeout"_s } << u"noAnswer"_s;
    QTest::newRow("not a projector") << QStringList { u"Error: Invalid Handshake"_s } << u"noAnswer"_s;
    QTest::newRow("ER401 among answers") << QStringList { u"OPEI1=+00000"_s, u"ER401"_s } << u"readRefused ER401"_s;
    // The worst problem wins wherever it stands in the list: a wrong login beats silence, and
    // silence beats a refused read.
    QTest::newRow("silence beats refusal") << QStringList { u"ER401"_s, u"Timeout"_s } << u"noAnswer"_s;
    QTest::newRow("wrong login beats all") << QStringList { u"Timeout"_s, u"ERRA"_s, u"ER401"_s } << u"wrongLogin"_s;
}

void TestAdjustmentRules::linkReplies()
{
    QFETCH(QStringList, replies);
    QList<LinkReply> classified;
    for (const QString &reply : replies)
        classified << classifyLinkReply({ reply, false });
    const auto problem = readProblem(classified);
    QString shown = u"none"_s;
    if (problem) {
        // In the order of the LinkProblem::Kind enumerators, which serve as the index. noticeKind
        // in the fixture keeps the same list, so a new kind has to be added in both.
        static const QStringList kinds { u"noAnswer"_s, u"wrongLogin"_s, u"readRefused"_s, u"changeRefused"_s,
            u"outOfRange"_s };
        shown = kinds.at(int(problem->kind)) + (problem->code.isEmpty() ? QString() : u' ' + problem->code);
    }
    QTEST(shown, "problem");
    // Only what answered carries a value.
    for (qsizetype i = 0; i < replies.size(); ++i)
        QCOMPARE(classified.at(i).value.has_value(), classified.at(i).outcome == LinkOutcome::answered);
}

void TestAdjustmentRules::changeProblemOutlivesReadUntilAChangeSucceeds()
{
    // The health keeps the result of reads, changes and range checks apart and shows the most
    // pressing one. The steps below build on each other, so their order matters.
    LinkHealth health;
    health.readFinished({ classifyLinkReply({ u"ER401"_s, false }) });
    QCOMPARE(health.problem(), (LinkProblem { LinkProblem::Kind::readRefused, u"ER401"_s }));
    health.changeFinished(classifyLinkReply({ u"ER402"_s, false }));
    QCOMPARE(health.problem(), (LinkProblem { LinkProblem::Kind::changeRefused, u"ER402"_s }));
    // A change that succeeds clears only the change problem. The refused read from the start is
    // still there and is shown again.
    health.changeFinished(classifyLinkReply({ u"OPEI1=+00001"_s, false }));
    QCOMPARE(health.problem(), (LinkProblem { LinkProblem::Kind::readRefused, u"ER401"_s }));
    // Only a read without problems removes the read problem.
    health.readFinished({ classifyLinkReply({ u"+00000"_s, false }) });
    QCOMPARE(health.problem(), std::nullopt);

    // A value out of range is told while nothing worse is.
    health.valuesChecked({ u"QOR"_s, u"QHB"_s });
    QCOMPARE(health.problem(), (LinkProblem { LinkProblem::Kind::outOfRange, u"QOR, QHB"_s }));
    // A refused change hides the range notice while it lasts.
    health.changeFinished(classifyLinkReply({ u"ER402"_s, false }));
    QCOMPARE(health.problem()->kind, LinkProblem::Kind::changeRefused);
    health.changeFinished(classifyLinkReply({ u"OPEI1=+00001"_s, false }));
    // The next check replaces the list of the earlier one; an empty list withdraws the notice.
    health.valuesChecked({});
    QCOMPARE(health.problem(), std::nullopt);
}

void TestAdjustmentRules::readBackOffersALoginOncePerCase_data()
{
    QTest::addColumn<FakeProjector::DigestCase>("projectorCase");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("memory"); // the program's memory of each projector's login
    QTest::addColumn<QString>("earlier"); // the password of an exchange before the read; empty: none
    // Counts connections made by the read itself, those of the earlier exchange left out.
    QTest::addColumn<int>("connections"); // of the read
    QTest::addColumn<QString>("outcome"); // of every query

    using Case = FakeProjector::DigestCase;
    // An accepted login costs one connection per query, so the expected count follows the length
    // of the query list.
    const int all = int(colorReadBackQueries().size());
    // The first query tries the password in both letter cases and is refused twice. The remaining
    // queries must not try again, so the count is 2 and not two per query.
    QTest::newRow("wrong password: one refusal per case")
        << Case::lower << u"wrong"_s << true << QString() << 2 << u"wrongLogin"_s;
    // The limit holds within one read even without a shared memory.
    QTest::newRow("wrong password, no memory") << Case::lower << u"wrong"_s << false << QString() << 2
                                               << u"wrongLogin"_s;
    // With both cases already refused for this very password, the read must not connect at all and
    // still report a wrong login.
    QTest::newRow("wrong password, refused before: none")
        << Case::lower << u"wrong"_s << true << u"wrong"_s << 0 << u"wrongLogin"_s;
    // A refusal is remembered for the password that caused it, so a different one gets its own two
    // attempts.
    QTest::newRow("wrong password, another one refused before")
        << Case::lower << u"wrong"_s << true << u"older"_s << 2 << u"wrongLogin"_s;
    QTest::newRow("corrected password after a refusal")
        << Case::lower << u"right"_s << true << u"wrong"_s << all << u"answered"_s;
    QTest::newRow("right password") << Case::lower << u"right"_s << true << QString() << all << u"answered"_s;
    // The first query is refused in lower case and repeated in upper case. The others use what it
    // learned, which makes one connection more than there are queries.
    QTest::newRow("right password, upper case learned by the first query")
        << Case::upper << u"right"_s << true << QString() << all + 1 << u"answered"_s;
    // Here the earlier exchange has already paid for learning the case, so the extra connection is
    // gone.
    QTest::newRow("right password, taken before") << Case::upper << u"right"_s << true << u"right"_s << all
                                                  << u"answered"_s;
    // A projector that answers nothing answers the others no better.
    QTest::newRow("silent projector") << Case::lower << u"right"_s << true << QString() << 1 << u"noAnswer"_s;
}

// A projector with a wrong password in the project: some firmware locks its network login after
// repeated refusals, so a dialog's read-back may not offer it once per query.
void TestAdjustmentRules::readBackOffersALoginOncePerCase()
{
    QFETCH(FakeProjector::DigestCase, projectorCase);
    QFETCH(QString, password);
    QFETCH(bool, memory);
    QFETCH(QString, earlier);
    QFETCH(int, connections);
    QFETCH(QString, outcome);

    FakeProjector fake;
    fake.listen();
    testing::SimulatedProjector simulated;
    fake.setResponder([&simulated](const QString &command) { return simulated.reply(command); });
    fake.setProtected(u"admin"_s, u"right"_s);
    fake.setDigestCase(projectorCase);
    fake.setSilent(outcome == u"noAnswer"_s);
    // Short timeouts are used only where the silence has to run out. Elsewhere a slow machine
    // could turn a late answer into a timeout and change the outcome. Without a memory the link
    // gets a null pointer.
    const core::ProjectorLink link(
        outcome == u"noAnswer"_s ? testing::quickLinkTimeouts() : testing::patientLinkTimeouts(),
        memory ? std::make_shared<core::ntcontrol::DigestCaseMemory>() : nullptr);
    // This exchange exists for its effect on the memory held by the link; its reply is not looked
    // at.
    if (!earlier.isEmpty())
        QCoro::waitFor(link.queryValue(fake.ip(), fake.port(), u"admin"_s, earlier, u"QPW"_s));

    // Taken after the earlier exchange, so that only the connections of the read are counted.
    const int before = fake.connectionCount();
    core::ProjectorNode node;
    node.ipAddress = fake.ip();
    node.port = fake.port();
    node.login = u"admin"_s;
    node.password = password;
    // The wait keeps the event loop turning, which the fake projector needs in order to answer
    // from this same thread. The temporary AdjustmentLink lives until the end of the full
    // expression, so it outlasts the coroutine.
    const auto replies = QCoro::waitFor(AdjustmentLink(node, link).queryAll(colorReadBackQueries()));
    QCOMPARE(fake.connectionCount() - before, connections);
    // Every query gets a reply even when the read gave up after the first one; the read-back
    // functions rely on the positions.
    QCOMPARE(replies.size(), colorReadBackQueries().size());
    const LinkOutcome expected = outcome == u"answered"_s ? LinkOutcome::answered
        : outcome == u"noAnswer"_s                        ? LinkOutcome::noAnswer
                                                          : LinkOutcome::wrongLogin;
    for (const LinkReply &reply : replies) {
        // The simulated projector refuses what its model lacks; that still took the login.
        if (expected == LinkOutcome::answered && reply.outcome == LinkOutcome::refused)
            continue;
        QCOMPARE(reply.outcome, expected);
    }
}

// The sockets need an event loop but no test here opens a window, so a core application is enough
// and the tests run without a display.
QTEST_GUILESS_MAIN(TestAdjustmentRules)
#include "tst_adjustment_rules.moc"
