/*
 * Checks the tables that tie a projector command string to the name or picture shown for it.
 * Tables with fixed names are passed straight in as test data, while those with translated names
 * are built inside the tests from a language catalogue. Most checks go through optionName(), which
 * finds a name by its exact command. The lens arrows have no table: their commands and picture
 * paths are put together from item, speed and direction. The last test ties the list of test
 * patterns to the list of their icons, which must agree entry by entry.
 */
#include "core/ntcontrol_commands.h"
#include "l10n/app_localizations.h"
#include "panels/option_tables.h"
#include "panels/ui/panel_icons.h"

#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace core::ntcontrol;
using namespace panels;

// Makes the enums known to Qt's meta type system, which QTest columns of a custom type rely on.
// The macro has to stand at global scope, outside any namespace.
Q_DECLARE_METATYPE(core::ntcontrol::LensItem)
Q_DECLARE_METATYPE(core::ntcontrol::LensSpeed)
Q_DECLARE_METATYPE(core::ntcontrol::LensDirection)

class TestOptionTables : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lensArrowCommands_data();
    void lensArrowCommands();
    void lensArrowAssets();
    void fixedTables_data();
    void fixedTables();
    void catalogueTables_data();
    void catalogueTables();
    void catalogueTablesFollowTheLanguage();
    void testPatternsHaveIcons();
};

// The command's parts vary independently. The digit after LNSI follows the item, the hundreds
// follow the speed (0 slow, 1 normal, 2 fast), and the last digit follows the direction (0 for up
// and right, 1 for down and left). Shift down fast is thus LNSI3 with 200 + 1, written +00201.
void TestOptionTables::lensArrowCommands_data()
{
    QTest::addColumn<LensItem>("item");
    QTest::addColumn<LensSpeed>("speed");
    QTest::addColumn<LensDirection>("direction");
    QTest::addColumn<QString>("command");
    // The typed parameters make the compiler reject a row with its values in the wrong order,
    // which a bare chain of << would only report when the test runs.
    const auto row = [](const char *name, LensItem item, LensSpeed speed, LensDirection direction, QString command) {
        QTest::newRow(name) << item << speed << direction << command;
    };
    row("shift up slow", LensItem::shiftVertical, LensSpeed::slow, LensDirection::up, u"VXX:LNSI3=+00000"_s);
    row("shift up normal", LensItem::shiftVertical, LensSpeed::normal, LensDirection::up, u"VXX:LNSI3=+00100"_s);
    row("shift up fast", LensItem::shiftVertical, LensSpeed::fast, LensDirection::up, u"VXX:LNSI3=+00200"_s);
    row("shift down fast", LensItem::shiftVertical, LensSpeed::fast, LensDirection::down, u"VXX:LNSI3=+00201"_s);
    // Slow adds nothing to the hundreds, so only the direction digit is left. The five digits and
    // the plus sign stay.
    row("shift left slow", LensItem::shiftHorizontal, LensSpeed::slow, LensDirection::left, u"VXX:LNSI2=+00001"_s);
    row("shift left normal", LensItem::shiftHorizontal, LensSpeed::normal, LensDirection::left, u"VXX:LNSI2=+00101"_s);
    row("shift left fast", LensItem::shiftHorizontal, LensSpeed::fast, LensDirection::left, u"VXX:LNSI2=+00201"_s);
    row("shift right normal", LensItem::shiftHorizontal, LensSpeed::normal, LensDirection::right,
        u"VXX:LNSI2=+00100"_s);
    // Focus and zoom use left and right only, with the same last digits as the horizontal shift.
    row("focus left fast", LensItem::focus, LensSpeed::fast, LensDirection::left, u"VXX:LNSI4=+00201"_s);
    row("focus left slow", LensItem::focus, LensSpeed::slow, LensDirection::left, u"VXX:LNSI4=+00001"_s);
    row("focus right slow", LensItem::focus, LensSpeed::slow, LensDirection::right, u"VXX:LNSI4=+00000"_s);
    row("focus right fast", LensItem::focus, LensSpeed::fast, LensDirection::right, u"VXX:LNSI4=+00200"_s);
    row("zoom left normal", LensItem::zoom, LensSpeed::normal, LensDirection::left, u"VXX:LNSI5=+00101"_s);
    row("zoom right normal", LensItem::zoom, LensSpeed::normal, LensDirection::right, u"VXX:LNSI5=+00100"_s);
}

void TestOptionTables::lensArrowCommands()
{
    QFETCH(LensItem, item);
    QFETCH(LensSpeed, speed);
    QFETCH(LensDirection, direction);
    QFETCH(QString, command);
    QCOMPARE(lensCommand(item, speed, direction), command);
}

// The first two lines pin the path pattern, direction then speed. The loop then covers all 4 * 3 =
// 12 combinations, so a new picture name without its file is noticed here.
void TestOptionTables::lensArrowAssets()
{
    QCOMPARE(lensArrowAsset(LensDirection::up, LensSpeed::fast), u"assets/icons/lens_shift/up_fast.svg"_s);
    QCOMPARE(lensArrowAsset(LensDirection::left, LensSpeed::slow), u"assets/icons/lens_shift/left_slow.svg"_s);
    // Every arrow picture is compiled in.
    for (const auto direction : { LensDirection::up, LensDirection::down, LensDirection::left, LensDirection::right }) {
        for (const auto speed : { LensSpeed::slow, LensSpeed::normal, LensSpeed::fast }) {
            const QString name = assetIconName(lensArrowAsset(direction, speed));
            // A path that starts with ":/" is looked up in the resources built into the program,
            // not on disk. The icon name is printed on failure, because the loop would otherwise
            // not tell which picture is absent.
            QVERIFY2(QFile::exists(u":/icons/"_s + name + u".svg"_s), qPrintable(name));
        }
    }
}

// Each row carries the whole table, one position in it and the expected size. The positions fix
// the order of the entries as well as their content.
void TestOptionTables::fixedTables_data()
{
    QTest::addColumn<OptionTable>("table");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("size");
    QTest::newRow("lens first") << lensTypeOptions() << 0 << u"VXX:LNEI1=+00001"_s << u"ET-D75LE6"_s << 9;
    // The sixth model has the ninth code.
    QTest::newRow("lens sixth") << lensTypeOptions() << 5 << u"VXX:LNEI1=+00009"_s << u"ET-D75LE50"_s << 9;
    // After the out-of-order sixth entry the codes fall back by one: position 6 has code 6 and the
    // last, position 8, has code 8. A code can therefore not be worked out from the position.
    QTest::newRow("lens seventh") << lensTypeOptions() << 6 << u"VXX:LNEI1=+00006"_s << u"ET-D75LE8"_s << 9;
    QTest::newRow("lens last") << lensTypeOptions() << 8 << u"VXX:LNEI1=+00008"_s << u"ET-D75LE90"_s << 9;
    // Zero has a label of its own, with "(OFF)" added, while the command keeps the plain number.
    QTest::newRow("fade in off") << shutterFadeInOptions() << 0 << u"VXX:SEFS1=0.0"_s << u"0.0s (OFF)"_s << 12;
    QTest::newRow("fade in 4.0") << shutterFadeInOptions() << 8 << u"VXX:SEFS1=4.0"_s << u"4.0s"_s << 12;
    // The even steps of 0.5 end at position 8, where 8 * 0.5 = 4.0. Position 9 is already 5.0, not
    // 4.5.
    QTest::newRow("fade in 5.0") << shutterFadeInOptions() << 9 << u"VXX:SEFS1=5.0"_s << u"5.0s"_s << 12;
    QTest::newRow("fade out 10.0") << shutterFadeOutOptions() << 11 << u"VXX:SEFS2=10.0"_s << u"10.0s"_s << 12;
    QTest::newRow("fade out 0.5") << shutterFadeOutOptions() << 1 << u"VXX:SEFS2=0.5"_s << u"0.5s"_s << 12;
    QTest::newRow("input DVI") << inputQuickButtons() << 0 << u"IIS:DVI"_s << u"DVI"_s << 4;
    // The name and the code in the command differ for this input, so one cannot be derived from
    // the other.
    QTest::newRow("input HDMI") << inputQuickButtons() << 1 << u"IIS:HD1"_s << u"HDMI"_s << 4;
    QTest::newRow("input SDI") << inputQuickButtons() << 2 << u"IIS:SD1"_s << u"SDI"_s << 4;
    QTest::newRow("input DLINK") << inputQuickButtons() << 3 << u"IIS:DL1"_s << u"DLINK"_s << 4;
}

void TestOptionTables::fixedTables()
{
    QFETCH(OptionTable, table);
    QFETCH(int, position);
    QFETCH(QString, command);
    QFETCH(QString, name);
    QFETCH(int, size);
    // The size comes first because a failed QCOMPARE leaves the function, so at() below is not
    // reached with a position beyond a table that is too short.
    QCOMPARE(table.size(), size);
    QCOMPARE(table.at(position), (CommandOption { command, name }));
    // Looking the command up again must lead to the same name. An earlier entry with the same
    // command would show here.
    QCOMPARE(optionName(table, command), name);
}

// The tables need a catalogue to be built, so a row holds only a key for the table. An empty
// English name means that the command must not be found.
void TestOptionTables::catalogueTables_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("english");
    QTest::newRow("picture dynamic") << u"picture"_s << u"VPM:DYN"_s << u"Dynamic"_s;
    QTest::newRow("picture dicom") << u"picture"_s << u"VPM:DIC"_s << u"DICOM Sim."_s;
    QTest::newRow("picture user") << u"picture"_s << u"VPM:USR"_s << u"User"_s;
    QTest::newRow("back blue") << u"back"_s << u"OBC:0"_s << u"Blue"_s;
    QTest::newRow("back default logo") << u"back"_s << u"OBC:3"_s << u"Default Logo"_s;
    QTest::newRow("startup user logo") << u"startup"_s << u"MLO:1"_s << u"User Logo"_s;
    QTest::newRow("projection rear ceiling") << u"projection"_s << u"OIL:3"_s << u"Rear / Ceiling"_s;
    QTest::newRow("projection rear auto") << u"projection"_s << u"OIL:5"_s << u"Rear / Auto"_s;
    QTest::newRow("pattern reversed window") << u"pattern"_s << u"OTS:06"_s << u"Reversed Window"_s;
    QTest::newRow("pattern focus") << u"pattern"_s << u"OTS:78"_s << u"Focus"_s;
    QTest::newRow("pattern circle") << u"pattern"_s << u"OTS:87"_s << u"Circle"_s;
    QTest::newRow("off is not a pattern entry") << u"pattern"_s << u"OTS:00"_s << QString();
    // "VPM:DY" is the beginning of "VPM:DYN", so a lookup by prefix would wrongly find Dynamic.
    QTest::newRow("no partial match") << u"picture"_s << u"VPM:DY"_s << QString();
}

void TestOptionTables::catalogueTables()
{
    QFETCH(QString, table);
    QFETCH(QString, command);
    QFETCH(QString, english);
    const l10n::AppLocalizations en(l10n::CatalogueLocale::en);
    // The last branch takes every key that is not named above it, not just "pattern". A misspelt
    // key in a row would be tested against the test patterns.
    const OptionTable options = table == u"picture"_s ? pictureModeOptions(en)
        : table == u"back"_s                          ? backColorOptions(en)
        : table == u"startup"_s                       ? startupLogoOptions(en)
        : table == u"projection"_s                    ? projectionMethodOptions(en)
                                                      : testPatternOptions(en);
    const auto name = optionName(options, command);
    // Found or not found is compared first, which makes the test for a value below enough: when
    // there is none, the row has already shown that none was expected.
    QCOMPARE(name.has_value(), !english.isEmpty());
    if (name)
        QCOMPARE(*name, english);
}

void TestOptionTables::catalogueTablesFollowTheLanguage()
{
    const l10n::AppLocalizations en(l10n::CatalogueLocale::en);
    const l10n::AppLocalizations de(l10n::CatalogueLocale::de);
    // The size check also guards the at(3) that follows.
    QCOMPARE(pictureModeOptions(de).size(), 7);
    QCOMPARE(pictureModeOptions(de).at(3).command, u"VPM:CIN"_s);
    // The name is compared with the catalogue's own text, so a reworded translation does not break
    // the test. The command in the line above must be the same in every language.
    QCOMPARE(pictureModeOptions(de).at(3).name, de.cinema());
    QCOMPARE(testPatternOptions(de).at(0).name, de.white());
    // The line before would also pass if both catalogues held the same text. This one shows that
    // the German table really differs from the English one.
    QVERIFY(testPatternOptions(de).at(0).name != testPatternOptions(en).at(0).name);
}

void TestOptionTables::testPatternsHaveIcons()
{
    const l10n::AppLocalizations en(l10n::CatalogueLocale::en);
    const OptionTable patterns = testPatternOptions(en);
    const auto &icons = testPatternIcons();
    // Both sizes are fixed before the loop, so one index is valid in both lists. Adding a pattern
    // means adding its icon at the same position and raising both numbers.
    QCOMPARE(patterns.size(), 22);
    QCOMPARE(icons.size(), 22);
    for (qsizetype i = 0; i < patterns.size(); ++i) {
        QCOMPARE(icons.at(i).code, patterns.at(i).command);
        QVERIFY(isKnownTestPattern(patterns.at(i).command));
        const auto icon = testPatternIcon(patterns.at(i).command);
        // The icon is tested for presence before its size is read, and the && stops there if there
        // is none. The centre pixel (9, 9) in the next check relies on this size of 18 by 18.
        QVERIFY2(icon && icon->size() == QSize(18, 18), qPrintable(patterns.at(i).command));
        // Drawn, not blank: the frame's centre carries the pattern's colour.
        QVERIFY(icon->toImage().pixelColor(9, 9).alpha() > 0);
    }
    QCOMPARE(testPatternIconAsset(u"OTS:51"_s), u"assets/icons/test_patterns/tp_colorbar_horiz.svg"_s);
    // The command for "off" has no icon, just as it has no entry in the pattern table.
    QVERIFY(!testPatternIcon(u"OTS:00"_s));
    QVERIFY(!isKnownTestPattern(u"OTS:99"_s));
}

// The icons are drawn and converted with toImage(), which needs a GUI application, unlike the
// other tests in this folder.
QTEST_MAIN(TestOptionTables)
#include "tst_option_tables.moc"
