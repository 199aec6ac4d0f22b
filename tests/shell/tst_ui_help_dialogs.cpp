/*
 * Checks the two help windows, the legend of keyboard shortcuts and the paged tutorial, together
 * with the layout helpers they lean on. Content is first compared as plain data from
 * shortcutSections and tutorialPages, then as widgets found by object name in the shown dialogs.
 * The later tests measure real layout: text lines through QTextLayout, and drawn pixels through
 * grabbed widgets. Some of them change the application's layout direction or the shared locale,
 * and scope guards put both back so that the order of the tests does not matter.
 */
#include "l10n/app_locale.h"
#include "l10n/app_localizations.h"
#include "shell/ui/keyboard_shortcuts_dialog.h"
#include "shell/ui/tutorial_dialog.h"
#include "shell/ui/tutorial_views.h"
#include "tests/support/image_checks.h"
#include "widgets/elided_text.h"

#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTextLayout>
#include <QtTest>

#include <algorithm>

using namespace Qt::StringLiterals;
using shell::ShortcutRow;
using shell::TutorialDialog;

class TestHelpDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void legendRows();
    void legendCaps();
    void tutorialSize_data();
    void tutorialSize();
    void tutorialNavigation();
    void tutorialStepMarkers();
    void tutorialImagesAreShipped();
    void arabicAddressRangeReadsInOrder();
    void bulletsPointAtTheirText_data();
    void bulletsPointAtTheirText();
    void legendLeavesNoCharacterAlone_data();
    void legendLeavesNoCharacterAlone();
    void headingSubtitleStandsBesideIt_data();
    void headingSubtitleStandsBesideIt();

private:
    // Read from the scope and not kept, so it follows a setLocale made in the middle of a test.
    const l10n::AppLocalizations &texts() { return m_scope.localizations(); }
    l10n::LocalizationScope m_scope { l10n::AppLocale { u"en"_s, {}, {} } };
};

void TestHelpDialogs::legendRows()
{
    const auto &t = texts();
    const auto sections = shell::shortcutSections(t);
    QStringList titles;
    qsizetype rows = 0;
    // Holds just the rows with a single key, from key to description. A key that appeared twice
    // would keep its last description.
    QHash<QString, QString> single;
    for (const auto &section : sections) {
        titles.append(section.title);
        rows += section.rows.size();
        for (const ShortcutRow &row : section.rows) {
            if (row.keys.size() == 1)
                single.insert(row.keys.first(), row.description);
            // Ctrl+3 does switch the view, as the main shell's tests show; the legend just does
            // not list it.
            QVERIFY2(row.keys != (QStringList { u"Ctrl"_s, u"3"_s }), "the third view has no row");
        }
    }
    QCOMPARE(titles,
        (QStringList { t.project(), t.canvasNavigation(), t.selection(), t.projectorControl(), t.edit(), t.view(),
            t.lensShift() }));
    // Catches a row that is dropped or added by accident; a new shortcut has to raise this number
    // and the one in legendCaps.
    QCOMPARE(rows, 24);
    // The canvas closes the shutter on I ("OSH:1") and opens it on O ("OSH:0").
    QCOMPARE(single.value(u"I"_s), t.closeShutterSelectedProjectors());
    QCOMPARE(single.value(u"O"_s), t.openShutterSelectedProjectors());
    QCOMPARE(single.value(u"F5"_s), t.refreshAlt());
    QCOMPARE(single.value(u"Delete"_s), t.deleteSelectedProjectorsLabel());
}

void TestHelpDialogs::legendCaps()
{
    shell::KeyboardShortcutsDialog dialog;
    dialog.show();
    const auto rows = dialog.findChildren<QWidget *>(u"shortcutRow"_s);
    QCOMPARE(rows.size(), 24);
    // Finds a row by its description and returns its key caps in the order of the child widgets,
    // which is the order they are read in. An unknown description gives an empty list, so a
    // comparison with real keys fails.
    const auto capsOf = [&](const QString &description) {
        QStringList keys;
        for (QWidget *row : rows) {
            if (row->findChild<QLabel *>(u"description"_s)->text() != description)
                continue;
            for (auto *cap : row->findChildren<shell::ShortcutKeyCap *>())
                keys.append(cap->key());
        }
        return keys;
    };
    QCOMPARE(capsOf(texts().saveAs()), (QStringList { u"Ctrl"_s, u"Shift"_s, u"S"_s }));
    // The four arrows share one cap, unlike a combination such as Ctrl+Shift+S, which gets a cap
    // for each key.
    QCOMPARE(capsOf(texts().lensShiftNormalSpeed()), QStringList { u"↑ ↓ ← →"_s });
    const auto titles = dialog.findChildren<QLabel *>(u"sectionTitle"_s);
    // The capitals are made by the dialog; the section data keeps the text as translated.
    QCOMPARE(titles.first()->text(), texts().project().toUpper());
}

void TestHelpDialogs::tutorialSize_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QSize>("expected");
    // The small screen loses 64 px in each direction: 1024 - 64 = 960 and 700 - 64 = 636.
    QTest::newRow("small screen") << QSize(1024, 700) << QSize(960, 636);
    QTest::newRow("full HD") << QSize(1920, 1080) << QSize(980, 680);
    // Taking 64 off here would give 996 x 696, so the fixed 980 x 680 applies from this size on.
    QTest::newRow("exactly the thresholds") << QSize(1060, 760) << QSize(980, 680);
}

void TestHelpDialogs::tutorialSize()
{
    QFETCH(QSize, screen);
    QFETCH(QSize, expected);
    QCOMPARE(shell::tutorialDialogSize(screen), expected);
}

void TestHelpDialogs::tutorialNavigation()
{
    TutorialDialog dialog;
    dialog.show();
    auto *back = dialog.findChild<QPushButton *>(u"back"_s);
    auto *next = dialog.findChild<QPushButton *>(u"next"_s);
    // Looks the label up at each call, because changing the chapter may replace the page and the
    // label with it.
    const auto pageTitle = [&] { return dialog.findChild<QLabel *>(u"pageTitle"_s)->text(); };
    QCOMPARE(pageTitle(), texts().guideChapter1Title());
    QVERIFY(!back->isEnabled());
    QCOMPARE(next->text(), texts().next());

    // The names count from zero, so step4 is the fifth and last chapter. The QPointer would turn
    // null if the click destroyed the item.
    QPointer chapter = dialog.findChild<QAbstractButton *>(u"step4"_s);
    chapter->click();
    QVERIFY(chapter); // the list is rebuilt, but not under the chapter's own handler
    QCOMPARE(pageTitle(), texts().guideChapter5Title());
    QCOMPARE(next->text(), texts().finish());
    back->click();
    QCOMPARE(pageTitle(), texts().guideChapter4Title());
    // Leads from the fourth chapter to the last one and must not close the dialog; only a further
    // press, now labelled Finish, accepts it.
    next->click();
    QVERIFY(dialog.isVisible());
    next->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());
}

void TestHelpDialogs::tutorialStepMarkers()
{
    TutorialDialog dialog;
    dialog.show();
    // Index 2 is the third page: the two before it are done, it is the current one, and the two
    // after it are neither. The counter shown to the reader starts at one, hence "3 / 5".
    dialog.showPage(2);
    QList<std::pair<bool, bool>> markers;
    for (int i = 0; i < dialog.pageCount(); ++i) {
        auto *item = dialog.findChild<shell::TutorialStepItem *>(u"step%1"_s.arg(i));
        markers.append({ item->isCurrent(), item->isDone() });
    }
    QCOMPARE(markers,
        (QList<std::pair<bool, bool>> {
            { false, true }, { false, true }, { true, false }, { false, false }, { false, false } }));
    QCOMPARE(dialog.findChild<QLabel *>(u"stepCounter"_s)->text(), u"3 / 5"_s);
}

void TestHelpDialogs::tutorialImagesAreShipped()
{
    int images = 0;
    for (const auto &page : shell::tutorialPages(texts())) {
        for (const auto &block : page.blocks) {
            if (block.kind != shell::_BlockKind::image)
                continue;
            ++images;
            // A QPixmap is null when its file cannot be found or decoded, so this catches an image
            // missing from the resources as well as one that cannot be read.
            QVERIFY2(!QPixmap(shell::tutorialImageResource(block.imageAssetPath)).isNull(),
                qPrintable(block.imageAssetPath));
        }
    }
    // Without the count, the loop would also pass if no page had an image block.
    QCOMPARE(images, 6);
    // The last tip of the last chapter is the only warning.
    const auto last = shell::tutorialPages(texts()).constLast().blocks.constLast();
    QVERIFY(last.isWarning);
}

// Laid out right to left, the example range still reads 192.168.1.10-20: its digits come left to
// right in the order they are written.
void TestHelpDialogs::arabicAddressRangeReadsInOrder()
{
    // The Arabic catalogue is built directly, so the locale of the application stays English.
    const QString text = l10n::AppLocalizations(l10n::CatalogueLocale::ar).batchAddIpRangeSuch();
    const QString range = u"192.168.1.10-20"_s;
    const qsizetype start = text.indexOf(range);
    QVERIFY(start >= 0);
    QTextLayout layout(text, QApplication::font());
    QTextOption option;
    // Sets the direction of the whole paragraph. It decides how the digit groups around the dots
    // and the hyphen are ordered, which is the point of this test.
    option.setTextDirection(Qt::RightToLeft);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // Wide enough to keep the text on one line, so the single createLine call covers the whole
    // range.
    line.setLineWidth(10000);
    layout.endLayout();
    QList<qreal> xs;
    // Takes the horizontal place of each character in the order it is written. If 10 and 20
    // changed places on screen, the positions would step back at some point and no longer be
    // sorted.
    for (qsizetype i = start; i < start + range.size(); ++i)
        xs << line.cursorToX(int(i));
    QVERIFY2(std::is_sorted(xs.cbegin(), xs.cend()), qPrintable(u"%1"_s.arg(xs.first()) + u".."_s + QString::number(xs.last())));
}

void TestHelpDialogs::bulletsPointAtTheirText_data()
{
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::newRow("left to right") << Qt::LeftToRight;
    QTest::newRow("right to left") << Qt::RightToLeft;
}

// An arrow's tip is its narrow end: the bullet's inked height is smaller on the side of its text.
void TestHelpDialogs::bulletsPointAtTheirText()
{
    QFETCH(Qt::LayoutDirection, direction);
    // Set before the dialog is made, so that it is laid out this way from the start. It applies to
    // the whole application, hence the guard after it.
    QApplication::setLayoutDirection(direction);
    const auto back = qScopeGuard([] { QApplication::setLayoutDirection(Qt::LeftToRight); });
    TutorialDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *page = dialog.findChild<QWidget *>(u"tutorialPage"_s);
    QVERIFY(page);
    const QList<QWidget *> bullets = page->findChildren<QWidget *>(u"bullet"_s);
    QVERIFY(!bullets.isEmpty());
    QWidget *bullet = bullets.first();
    const QImage shot = bullet->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // Counts the pixels of one column that are more than half opaque and differ from the page's
    // background; a grabbed widget may bring that background along, so opacity alone would not do.
    const auto inkedHeight = [&](int x) {
        int inked = 0;
        for (int y = 0; y < shot.height(); ++y)
            inked += qAlpha(shot.pixel(x, y)) > 128 && shot.pixelColor(x, y) != page->palette().color(QPalette::Window);
        return inked;
    };
    int leftInk = 0, rightInk = 0;
    // Compares the outer thirds from both edges inwards. With 12 columns, 0 to 3 count as left and
    // 11 down to 8 as right, and the middle is ignored.
    for (int x = 0; x < shot.width() / 3; ++x) {
        leftInk += inkedHeight(x);
        rightInk += inkedHeight(shot.width() - 1 - x);
    }
    // An empty picture gives 0 on both sides, so the inequality also rules out a bullet that was
    // not drawn.
    QVERIFY2(leftInk != rightInk, "the bullet is drawn");
    // Its text, the label in the same row.
    QLabel *text = nullptr;
    for (QLabel *label : page->findChildren<QLabel *>()) {
        // Same row means tops less than 4 px apart. The minimum width of 100 px passes over small
        // labels, such as the bullet itself if it is one.
        if (std::abs(label->geometry().top() - bullet->geometry().top()) < 4 && label->width() > 100)
            text = label;
    }
    QVERIFY(text);
    const bool textOnTheRight = text->geometry().center().x() > bullet->geometry().center().x();
    QCOMPARE(textOnTheRight, direction == Qt::LeftToRight);
    // The side next to the text must have less ink, because the arrow narrows towards its tip.
    QVERIFY2(textOnTheRight ? rightInk < leftInk : leftInk < rightInk,
        qPrintable(u"ink %1 at the left, %2 at the right"_s.arg(leftInk).arg(rightInk)));
}

void TestHelpDialogs::legendLeavesNoCharacterAlone_data()
{
    QTest::addColumn<QString>("language");
    for (const char *language : { "ja", "zh-Hans", "zh-Hant", "ko", "en" })
        QTest::newRow(language) << QString::fromLatin1(language);
}

// Wherever a legend line wraps, its last line holds more than one character: a Chinese,
// Japanese or Korean line may break between any two, and "閉じる" would end as "閉じ" and "る".
void TestHelpDialogs::legendLeavesNoCharacterAlone()
{
    QFETCH(QString, language);
    const l10n::AppLocalizations catalogue = l10n::lookupAppLocalizations(*l10n::parseLocaleCode(language));
    // Measured with a 13 px font made here and not with a shown dialog, so the widths depend on
    // the test alone.
    QFont font = QApplication::font();
    font.setPixelSize(13);
    const QFontMetricsF metrics(font);
    for (const auto &section : shell::shortcutSections(catalogue)) {
        for (const ShortcutRow &row : section.rows) {
            const QString shown = widgets::withoutOrphan(row.description);
            const qreal full = metrics.horizontalAdvance(row.description);
            // withoutOrphan may add characters that keep others together, but they must have no
            // width of their own, or the legend's columns would shift.
            QCOMPARE(metrics.horizontalAdvance(shown), full); // nothing seen added
            // Begins one pixel too narrow for a single line and goes down in steps of 3 to just
            // above half. A text 100 px wide is tried at 99, 96 and so on to 51, so that many
            // break positions come up.
            for (qreal width = full - 1; width > full / 2; width -= 3) {
                QTextLayout layout(shown, font);
                QTextOption option;
                option.setWrapMode(QTextOption::WordWrap);
                layout.setTextOption(option);
                layout.beginLayout();
                QTextLine last;
                // createLine returns an invalid line once the text is used up. The width has to be
                // set before the next call, since it decides where the next line starts.
                for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                    line.setLineWidth(width);
                    last = line;
                }
                layout.endLayout();
                // The word joiner U+2060 cannot be seen but counts as a character, so it is taken
                // out before the length of the last line is judged.
                const QString ending = shown.mid(last.textStart(), last.textLength()).remove(QChar(0x2060)).trimmed();
                QVERIFY2(ending.size() > 1, qPrintable(row.description + u" at "_s + QString::number(width)));
            }
        }
    }
}

void TestHelpDialogs::headingSubtitleStandsBesideIt_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("en") << u"en"_s;
    QTest::newRow("de") << u"de"_s;
    QTest::newRow("ar") << u"ar"_s;
}

// "BIOS / UEFI power settings" beside "Enable Wake On LAN" stands on one line where the page has
// the room, right beside its heading: not wrapped into a narrow column.
void TestHelpDialogs::headingSubtitleStandsBesideIt()
{
    QFETCH(QString, language);
    m_scope.setLocale(*l10n::parseLocaleCode(language));
    const auto english = qScopeGuard([this] { m_scope.setLocale(l10n::AppLocale { u"en"_s, {}, {} }); });
    const bool rtl = texts().isRightToLeft();
    // Changing the locale of the scope and turning the layout around are separate steps here, so
    // both are made before the dialog and both are undone by a guard.
    QApplication::setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    const auto back = qScopeGuard([] { QApplication::setLayoutDirection(Qt::LeftToRight); });
    TutorialDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.showPage(4);
    auto *page = dialog.findChild<QWidget *>(u"tutorialPage"_s);
    QVERIFY(page);
    QLabel *heading = nullptr;
    QLabel *subtitle = nullptr;
    // The labels are found by their translated text, because the heading and its subtitle are part
    // of the page's content.
    for (QLabel *label : page->findChildren<QLabel *>()) {
        if (label->text() == texts().enableWakeOnLan())
            heading = label;
        if (label->text() == texts().biosUefiPowerSettings())
            subtitle = label;
    }
    QVERIFY(heading && subtitle);
    // The new page gets its geometry in a later turn of the event loop, so the width is waited for
    // before it is used.
    QTRY_VERIFY(subtitle->width() > 0);
    // One line.
    QVERIFY2(subtitle->heightForWidth(subtitle->width()) < 2 * subtitle->fontMetrics().height(),
        qPrintable(u"%1 px for %2"_s.arg(subtitle->width()).arg(subtitle->fontMetrics().horizontalAdvance(subtitle->text()))));
    // Its text starts next to the heading, whichever way the page reads.
    const QRect drawn = testing::drawnArea(subtitle->grab().toImage());
    QVERIFY(!drawn.isEmpty());
    // Measured from the heading's near edge to the first ink. Left to right, a heading ending at
    // 200 and a subtitle at 208 with ink from 2 give 208 + 2 - 200 = 10 px; right to left the same
    // is taken from the other side.
    const int gap = rtl ? heading->geometry().left() - (subtitle->geometry().left() + drawn.right())
                        : subtitle->geometry().left() + drawn.left() - heading->geometry().right();
    QVERIFY2(gap < 24, qPrintable(u"%1 px apart"_s.arg(gap)));
}

QTEST_MAIN(TestHelpDialogs)
#include "tst_ui_help_dialogs.moc"
