/*
 * Builds the program's root widget on temporary folders and checks what the settings drive
 * throughout the application: palette, fonts, icons, menu texts, layout direction, and the texts
 * and dates that Qt draws itself. A test changes a setting through the notifier, or clicks the
 * theme picker, and reads the effect from QApplication or from widgets that were already open.
 * Colours and direction must follow at once, while menu titles are awaited because they may be
 * rebuilt later. Direction and default locale belong to the whole process, so RootUnderTest puts
 * them back when it goes.
 */
#include "core/app_settings_notifier.h"
#include "core/providers.h"
#include "l10n/app_localizations.h"
#include "shell/app_root.h"
#include "shell/main_shell.h"
#include "shell/theme.h"
#include "shell/ui/main_menu_bar.h"
#include "shell/ui/theme_picker.h"
#include "shell/ui/workspace_header.h"
#include "tests/shell/untitled_project_store.h"
#include "tests/support/temporary_folders.h"
#include "tests/support/workspace_harness.h"
#include "widgets/icons.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLibraryInfo>
#include <QPushButton>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStyleOptionButton>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

struct RootUnderTest {
    // The function passed in runs when the settings exist but the root does not. The root then
    // starts with that setting, as after a restart, instead of switching to it while running.
    explicit RootUnderTest(const std::function<void(core::AppSettingsNotifier &)> &before = {})
        : providers(core::Environment { folders.folders(), std::make_shared<core::SystemClock>(),
            testing::quickLinkTimeouts(), testing::quickWorkspaceTimings() })
    {
        if (before)
            before(providers.appSettingsProvider());
        root = std::make_unique<shell::AppRoot>(providers, project);
        root->resize(1280, 720);
        root->show();
    }
    ~RootUnderTest()
    {
        // The root goes first, so the resets below do not reach its widgets.
        root.reset();
        QApplication::setLayoutDirection(Qt::LeftToRight);
        QLocale::setDefault(locale);
    }

    core::AppSettingsNotifier &settings() { return providers.appSettingsProvider(); }

    // Takes the default locale as it was before the root could change it, so it has to be
    // initialised before root is made.
    const QLocale locale;
    // Declared before providers, which are built from these folders.
    testing::TemporaryFolders folders;
    core::Providers providers;
    shell::UntitledProjectStore project;
    // Last, so that it is destroyed before the providers and the project it was given.
    std::unique_ptr<shell::AppRoot> root;
};

} // namespace

class TestAppRoot : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void variantColours_data();
    void variantColours();
    void pickerSwitchesThemeEverywhere();
    void contentIsBuiltInTheThemesFontAndColours();
    void buttonIconsFollowTheTheme_data();
    void buttonIconsFollowTheTheme();
    void checkBoxFrameStandsOutOnEveryTheme_data();
    void checkBoxFrameStandsOutOnEveryTheme();
    void languageSwitchRebuildsTexts();
    void everyMenuStaysOnTheBarAcrossLanguages();
    void qtTextsAndDatesFollowTheLanguage_data();
    void qtTextsAndDatesFollowTheLanguage();
    void fontFallbacksFollowTheLocale_data();
    void fontFallbacksFollowTheLocale();
};

// The row number is the variant's index. Blue, teal, indigo and champagne use their primary colour
// as the swatch.
void TestAppRoot::variantColours_data()
{
    QTest::addColumn<int>("variant");
    QTest::addColumn<QString>("primary");
    QTest::addColumn<QString>("surface");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("swatch");
    QTest::newRow("blue") << 0 << u"#22d3ee"_s << u"#0b1220"_s << u"#22304a"_s << u"#22d3ee"_s;
    QTest::newRow("teal") << 1 << u"#2dd4bf"_s << u"#05141a"_s << u"#1d4e5e"_s << u"#2dd4bf"_s;
    QTest::newRow("indigo") << 2 << u"#818cf8"_s << u"#0b0e1f"_s << u"#2e3766"_s << u"#818cf8"_s;
    QTest::newRow("champagne") << 3 << u"#e8d9a8"_s << u"#141107"_s << u"#3e3520"_s << u"#e8d9a8"_s;
    // The one variant whose swatch is not its primary: the picker shows near-black, while
    // highlights are white.
    QTest::newRow("black") << 4 << u"#ffffff"_s << u"#0d0d0d"_s << u"#3a3a3a"_s << u"#111111"_s;
}

void TestAppRoot::variantColours()
{
    QFETCH(int, variant);
    QFETCH(QString, primary);
    QFETCH(QString, surface);
    QFETCH(QString, line);
    QFETCH(QString, swatch);
    const shell::AppTheme theme = shell::buildAppTheme(variant, {});
    QCOMPARE(theme.scheme.primary.name(), primary);
    QCOMPARE(theme.scheme.surface.name(), surface);
    QCOMPARE(theme.scheme.lineColor.name(), line);
    QCOMPARE(theme.scheme.pickerSwatch.name(), swatch);
    // The error colour is the same in each variant, so it has no column.
    QCOMPARE(theme.scheme.error.name(), u"#ef4444"_s);
    // The palette must repeat the scheme: Highlight is the primary colour, Window the surface and
    // Dark the line colour.
    QCOMPARE(theme.palette.color(QPalette::Highlight).name(), primary);
    QCOMPARE(theme.palette.color(QPalette::Window).name(), surface);
    QCOMPARE(theme.palette.color(QPalette::Dark).name(), line);
}

void TestAppRoot::pickerSwitchesThemeEverywhere()
{
    RootUnderTest t;
    // The temporary folders hold no saved choice, so the program starts in blue.
    QCOMPARE(QApplication::palette().color(QPalette::Highlight).name(), u"#22d3ee"_s);
    // Open before the change, to show that existing windows take the new colours as well.
    QWidget openDialog(t.root.get(), Qt::Dialog);
    openDialog.show();
    shell::ThemePicker *picker = t.root->mainShell()->menuBar()->themePicker();
    // Swatches count from 0, so index 1 is teal. The area is in the picker's own coordinates.
    QTest::mouseClick(picker, Qt::LeftButton, {}, picker->swatchArea(1).center());
    QCOMPARE(t.settings().state().themeVariant, core::AppThemeVariant::teal);
    QCOMPARE(QApplication::palette().color(QPalette::Highlight).name(), u"#2dd4bf"_s);
    QCOMPARE(openDialog.palette().color(QPalette::Highlight).name(), u"#2dd4bf"_s);
    QCOMPARE(picker->currentVariant(), 1);
    // The choice survives a restart.
    QCOMPARE(core::loadAppSettings(t.folders.folders()).themeVariant, core::AppThemeVariant::teal);
}

// Widgets are measured as they are built, before control is back in the event loop: with the
// platform's font they would be measured again, and the menu bar would look for a font to stand in.
void TestAppRoot::contentIsBuiltInTheThemesFontAndColours()
{
    // The platform's look, as the program starts with, and a window made before the theme.
    QApplication::setFont(QFont(u"Sans Serif"_s, 9));
    // A white look from before the theme; a widget that kept it would differ from the theme's
    // surface below.
    QApplication::setPalette(QPalette(Qt::white));
    QMainWindow window;
    testing::TemporaryFolders folders;
    core::Providers providers(core::Environment { folders.folders(), std::make_shared<core::SystemClock>(),
        testing::quickLinkTimeouts(), testing::quickWorkspaceTimings() });
    shell::UntitledProjectStore project;
    auto *root = new shell::AppRoot(providers, project, {}, {}, &window);
    window.setCentralWidget(root);
    // No events have been processed since the root was made, so font and colours must already be
    // in place. The window is included because it existed before the theme.
    for (QWidget *widget : { static_cast<QWidget *>(&window), static_cast<QWidget *>(root->mainShell()),
             static_cast<QWidget *>(root->mainShell()->menuBar()->menuBar()) }) {
        QCOMPARE(widget->font().families().value(0), u"Inter"_s);
        QCOMPARE(widget->font().pixelSize(), 13);
        QCOMPARE(widget->palette().color(QPalette::Window), root->theme().scheme.surface);
    }
}

// Icons on the window's buttons are drawn in the theme's ink, and follow a change of theme: the view
// switch, and the arrow a menu bar shows when its menus do not fit (one of our icons, not the style's).
void TestAppRoot::buttonIconsFollowTheTheme_data()
{
    QTest::addColumn<QString>("button"); // its object name
    QTest::addColumn<QString>("icon");
    QTest::newRow("view switch") << u"monitoring"_s << u"table"_s;
    // The name Qt itself gives to the menu bar's arrow button, which is why it is searched for as
    // a child.
    QTest::newRow("menu bar overflow") << u"qt_menubar_ext_button"_s << u"chevron_down"_s;
}

void TestAppRoot::buttonIconsFollowTheTheme()
{
    QFETCH(QString, button);
    QFETCH(QString, icon);
    RootUnderTest t;
    const QToolButton *shown = button == u"monitoring"_s
        ? t.root->mainShell()->header()->viewButton(core::WorkspaceView::monitoring)
        : t.root->mainShell()->menuBar()->menuBar()->findChild<QToolButton *>(button);
    QVERIFY(shown);
    // Blue is the theme at the start, so champagne comes first and both steps are real changes.
    for (const auto variant : { core::AppThemeVariant::champagne, core::AppThemeVariant::blue }) {
        t.settings().setThemeVariant(variant);
        const QColor ink = shell::variantColorScheme(int(variant)).onSurface;
        // Same size and a pixel ratio of 1, so that the two pictures can be equal pixel for pixel.
        QCOMPARE(shown->icon().pixmap(QSize(16, 16), 1.0).toImage(), widgets::iconPixmap(icon, ink, 16, 1.0).toImage());
    }
}

void TestAppRoot::checkBoxFrameStandsOutOnEveryTheme_data()
{
    QTest::addColumn<core::AppThemeVariant>("variant");
    for (const auto variant : { core::AppThemeVariant::blue, core::AppThemeVariant::teal, core::AppThemeVariant::indigo,
             core::AppThemeVariant::champagne, core::AppThemeVariant::black })
        QTest::newRow(core::enumName(variant).toUtf8().constData()) << variant;
}

void TestAppRoot::checkBoxFrameStandsOutOnEveryTheme()
{
    QFETCH(core::AppThemeVariant, variant);
    // Set before the root is built, so the box is drawn in a theme the program started with.
    RootUnderTest t([variant](core::AppSettingsNotifier &settings) { settings.setThemeVariant(variant); });
    QCheckBox box(t.root.get());
    box.move(20, 20);
    box.show();
    const QImage image = box.grab().toImage();
    QStyleOptionButton option;
    option.initFrom(&box);
    // Asks the style where it draws the indicator, so the test holds no positions of its own.
    const QRect indicator = box.style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, &box);
    // The frame's strongest pixel along the indicator's left edge, against the window behind it.
    const QColor window = t.root->palette().color(QPalette::Window);
    // The largest difference on a single channel, over two columns in case the line is not on the
    // outermost one. A pixel #22304a on #0b1220 differs by 23, 30 and 42, so it counts as 42 and
    // would pass.
    int strongest = 0;
    for (int y = indicator.top(); y <= indicator.bottom(); ++y) {
        for (int x = indicator.left(); x <= indicator.left() + 1; ++x) {
            const QColor pixel = image.pixelColor(x, y);
            strongest = std::max({ strongest, std::abs(pixel.red() - window.red()),
                std::abs(pixel.green() - window.green()), std::abs(pixel.blue() - window.blue()) });
        }
    }
    QVERIFY2(strongest >= 40, qPrintable(QString::number(strongest)));
}

void TestAppRoot::languageSwitchRebuildsTexts()
{
    RootUnderTest t;
    // The pointer is used throughout the test, so a language change must give this menu a new
    // title and not replace the menu.
    QMenu *file = t.root->mainShell()->menuBar()->fileMenu();
    QCOMPARE(file->title(), u"File"_s);
    t.settings().setLocaleCode(u"ar"_s);
    const l10n::AppLocalizations arabic(l10n::CatalogueLocale::ar);
    // A single "&" in a menu title marks the shortcut letter, so one in the translated text has to
    // be doubled.
    QTRY_COMPARE(file->title(), QString(arabic.file()).replace(u'&', u"&&"_s));
    QCOMPARE(QApplication::layoutDirection(), Qt::RightToLeft);
    QCOMPARE(QApplication::font().families().value(1), u"Noto Sans Arabic"_s);
    t.settings().setLocaleCode(u"de"_s);
    QCOMPARE(QApplication::layoutDirection(), Qt::LeftToRight);
    // German after Arabic also shows that the direction turns back.
    QTRY_COMPARE(
        file->title(), QString(l10n::AppLocalizations(l10n::CatalogueLocale::de).file()).replace(u'&', u"&&"_s));
}

// Switching while running, Arabic first (right to left), then each language in turn and back.
void TestAppRoot::everyMenuStaysOnTheBarAcrossLanguages()
{
    RootUnderTest t;
    QVERIFY(QTest::qWaitForWindowExposed(t.root.get()));
    QMenuBar *bar = t.root->mainShell()->menuBar()->menuBar();
    // Fourteen switches in all. With Arabic at the start and again near the end, the bar turns
    // right to left twice and back twice.
    QStringList codes { u"ar"_s, u"en"_s };
    for (const QString &code : { u"zh"_s, u"zh-Hant"_s, u"de"_s, u"fr"_s, u"ja"_s, u"ko"_s, u"es"_s, u"it"_s, u"pt"_s,
             u"ru"_s, u"ar"_s, u"en"_s })
        codes << code;
    // What is wrong with the bar, once its layout has settled: nothing.
    const auto folded = [bar] {
        // Returns the names of the items at fault, not a flag, so a failed comparison shows which
        // ones they are.
        QStringList off;
        for (QAction *item : bar->actions()) {
            const QRect place = bar->actionGeometry(item);
            if (item->isVisible() && (place.isEmpty() || !bar->rect().contains(place)))
                off << item->text();
        }
        // isHidden() tells whether the arrow itself was hidden, whatever the state of its parents.
        const auto *overflow = bar->findChild<QWidget *>(u"qt_menubar_ext_button"_s);
        if (overflow && !overflow->isHidden())
            off << u"(overflow arrow)"_s;
        return off;
    };
    for (const QString &code : std::as_const(codes)) {
        t.settings().setLocaleCode(code);
        const QString file = l10n::lookupAppLocalizations(l10n::resolveLocaleSetting(code, {})).file();
        // The title is awaited first; otherwise the layout check could pass on the bar of the
        // previous language.
        QTRY_COMPARE(t.root->mainShell()->menuBar()->fileMenu()->title(), QString(file).replace(u'&', u"&&"_s));
        QTRY_COMPARE_WITH_TIMEOUT(folded(), QStringList(), 1000);
    }
}

void TestAppRoot::qtTextsAndDatesFollowTheLanguage_data()
{
    QTest::addColumn<QString>("localeCode");
    // Not simply the locale code: zh-Hant uses zh_TW and pt uses pt_BR.
    QTest::addColumn<QString>("qtbase"); // Qt's translation file that says Cancel in this language
    QTest::addColumn<QString>("cancel");
    QTest::addColumn<QString>("january");
    QTest::newRow("de") << u"de"_s << u"qtbase_de"_s << u"Abbrechen"_s << u"Januar"_s;
    QTest::newRow("ar") << u"ar"_s << u"qtbase_ar"_s << u"\u0623\u0644\u063A\u0650"_s << u"يناير"_s;
    QTest::newRow("ja") << u"ja"_s << u"qtbase_ja"_s << u"キャンセル"_s << u"1月"_s;
    QTest::newRow("zh-Hant") << u"zh-Hant"_s << u"qtbase_zh_TW"_s << u"取消"_s << u"1月"_s;
    QTest::newRow("pt") << u"pt"_s << u"qtbase_pt_BR"_s << u"Cancelar"_s << u"janeiro"_s;
}

// Switching the language switches what Qt draws by itself: its standard buttons and the
// calendar's month names, also in a window that is already open.
void TestAppRoot::qtTextsAndDatesFollowTheLanguage()
{
    QFETCH(QString, localeCode);
    QFETCH(QString, qtbase);
    QFETCH(QString, cancel);
    QFETCH(QString, january);
    RootUnderTest t;
    QWidget open;
    auto *calendar = new QCalendarWidget(&open);
    // A fixed page, so the month button shows January whatever the day of the test.
    calendar->setCurrentPage(2030, 1);
    // The button box is made anew for each call, so it has the text of the current language. The
    // "&" for the shortcut is removed before comparing.
    const auto cancelText = [] {
        const QDialogButtonBox box(QDialogButtonBox::Cancel);
        return box.button(QDialogButtonBox::Cancel)->text().remove(u'&');
    };
    const auto shownMonth
        = [calendar] { return calendar->findChild<QToolButton *>(u"qt_calendar_monthbutton"_s)->text(); };
    QCOMPARE(shownMonth(), u"January"_s);

    t.settings().setLocaleCode(localeCode);
    QCOMPARE(QLocale().monthName(1, QLocale::LongFormat), january);
    // The calendar was opened in English, so agreement here shows that an open window followed.
    QCOMPARE(QLocale().standaloneMonthName(1), shownMonth());
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // Qt's translations may not be installed on the machine. That gives a warning and not a
    // failure, since the rest of the test does not depend on them.
    if (QFile::exists(folder + u'/' + qtbase + u".qm"_s))
        QCOMPARE(cancelText(), cancel);
    else
        qWarning("%s.qm is not installed: Qt's own texts stay English", qPrintable(qtbase));

    // The way back matters too: a translation left in place would still say Cancel in the other
    // language.
    t.settings().setLocaleCode(u"en"_s);
    QCOMPARE(cancelText(), u"Cancel"_s);
    QCOMPARE(shownMonth(), u"January"_s);
}

void TestAppRoot::fontFallbacksFollowTheLocale_data()
{
    QTest::addColumn<QString>("localeCode");
    QTest::addColumn<QString>("second");
    QTest::addColumn<int>("families");
    // The list for German has 11 families with SC right after Inter; Traditional Chinese and
    // Japanese have one more and another font in second place.
    QTest::newRow("de") << u"de"_s << u"Noto Sans SC"_s << 11;
    QTest::newRow("zh-Hant") << u"zh-Hant"_s << u"Noto Sans TC"_s << 12;
    QTest::newRow("ja") << u"ja"_s << u"Noto Sans JP"_s << 12;
}

void TestAppRoot::fontFallbacksFollowTheLocale()
{
    QFETCH(QString, localeCode);
    QFETCH(QString, second);
    QFETCH(int, families);
    RootUnderTest t([&](core::AppSettingsNotifier &s) { s.setLocaleCode(localeCode); });
    const QStringList list = QApplication::font().families();
    QCOMPARE(list.first(), u"Inter"_s);
    QCOMPARE(list.value(1), second);
    // The size catches a fallback that was lost or added further down, which the first two entries
    // would not show.
    QCOMPARE(list.size(), families);
}

QTEST_MAIN(TestAppRoot)
#include "tst_ui_app_root.moc"
