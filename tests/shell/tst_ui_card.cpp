/*
 * Checks what a single projector card draws, when it asks to be drawn again, what its menu offers
 * and where its name lies. Some tests paint a node straight into a small image and read pixels at
 * fixed card coordinates. Others keep a card object, feed it inputs and look at the pixmap it
 * returns or at its answer on whether a repaint is due. The test object holds no fields, so each
 * test builds its own nodes, cards and menus and none depends on the order of the others.
 */
#include "core/workspace_notifier.h"
#include "l10n/app_locale.h"
#include "shell/theme.h"
#include "shell/ui/projector_card.h"
#include "tests/support/canvas_fixture.h"
#include "tests/support/image_checks.h"

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QTest>

using namespace Qt::StringLiterals;
using core::ConnectionStatus;

// Qt Test runs the private slots by name: a slot ending in _data fills a table, and the slot it is
// named after then runs once for each row.
class TestCard : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void connectionDot_data();
    void connectionDot();
    void warningOnlyForRealErrors_data();
    void warningOnlyForRealErrors();
    void selectionDoesNotShiftContent();
    void imageFollowsZoomAndSurvivesMoves();
    void eachCardShowsItsOwnGroupColour();
    void repaintOnlyForWhatTheCardShows_data();
    void repaintOnlyForWhatTheCardShows();
    void menuEntries();
    void nameStaysWhereCardsPlacedOverItLeaveRoom_data();
    void nameStaysWhereCardsPlacedOverItLeaveRoom();

private:
    // The painter is neither moved nor scaled, so a pixel position in the result is a position on
    // the card itself. The tests that call this can therefore name places such as (106, 15)
    // directly.
    static QImage render(const core::ProjectorNode &node, const std::optional<core::ProjectorGroup> &group = {})
    {
        QImage image(140, 130, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels. Without this fill, two renders of the same card
        // could differ wherever the card draws nothing.
        image.fill(Qt::black);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        shell::ProjectorCard::paint(painter, node, group, colors(), QApplication::font());
        return image;
    }
    // One fixed palette keeps the expected pixels independent of the theme. The status colours the
    // tests look for, such as 0x4CAF50 and 0xFFC107, are not among these.
    static shell::CardColors colors()
    {
        return { QColor(0x0B1220), QColor(0x18233A), QColor(0x2A3A57), QColor(0x22D3EE), QColor(0xE6F1FF),
            QColor(0xEF4444) };
    }
    static bool hasColourNear(const QImage &image, const QRect &area, const QColor &wanted)
    {
        return testing::hasColourNear(image, area, wanted);
    }
};

// The connection dot sits at the right end of the header: x 102..110, centred on y 15.
void TestCard::connectionDot_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QColor>("dot");
    QTest::addColumn<QColor>("lock"); // invalid: no padlock
    QTest::newRow("never polled") << int(ConnectionStatus::offline) << QColor(0xF44336) << QColor();
    QTest::newRow("connected") << int(ConnectionStatus::connected) << QColor(0x4CAF50) << QColor();
    QTest::newRow("unprotected") << int(ConnectionStatus::unprotected) << QColor(0x4CAF50) << QColor(0x2196F3);
    QTest::newRow("unauthorized") << int(ConnectionStatus::unauthorized) << QColor(0xFFC107) << QColor(0xFFC107);
}

void TestCard::connectionDot()
{
    QFETCH(int, status);
    QFETCH(QColor, dot);
    QFETCH(QColor, lock);
    auto node = testing::canvasNode(u"a"_s, 0, 0);
    node.connectionStatus = ConnectionStatus(status);
    const QImage image = render(node);
    // The middle of the dot, (102 + 110) / 2 = 106, is away from its smoothed edge, so the colour
    // can be compared exactly.
    QCOMPARE(image.pixelColor(106, 15).rgb(), dot.rgb());
    // Covers x 86 to 97 and so ends before the dot at 102. That matters for "unauthorized", whose
    // dot and padlock are the same amber: a wider area would find the dot and pass without a
    // padlock.
    const QRect lockArea(86, 9, 12, 12);
    if (lock.isValid())
        QVERIFY(hasColourNear(image, lockArea, lock));
    else
        QVERIFY(!hasColourNear(image, lockArea, QColor(0x2196F3)) && !hasColourNear(image, lockArea, QColor(0xFFC107)));
    // Power and shutter of a never-polled projector are red.
    if (status == int(ConnectionStatus::offline)) {
        // The header icons stand 18 pixels apart: power from x 10, shutter from 28, and the
        // warning that the next test looks for from 46.
        QVERIFY(hasColourNear(image, QRect(10, 8, 14, 14), QColor(0xF44336)));
        QVERIFY(hasColourNear(image, QRect(28, 8, 14, 14), QColor(0xF44336)));
    }
}

void TestCard::warningOnlyForRealErrors_data()
{
    QTest::addColumn<QString>("errors");
    QTest::addColumn<bool>("warning");
    // Both this text and the "-" below are non-empty but report no fault, so a check for an empty
    // string alone would not be enough.
    QTest::newRow("none reported") << u"NO ERRORS"_s << false;
    QTest::newRow("never polled") << u"-"_s << false;
    QTest::newRow("lamp") << u"LAMP"_s << true;
}

void TestCard::warningOnlyForRealErrors()
{
    QFETCH(QString, errors);
    QFETCH(bool, warning);
    const QImage image = render(testing::canvasNode(u"a"_s, 0, 0).withErrors(errors));
    QCOMPARE(hasColourNear(image, QRect(46, 8, 14, 14), QColor(0xFF9800)), warning);
}

void TestCard::selectionDoesNotShiftContent()
{
    // The name is too long for the card. If the selected border took room from the text, the cut
    // would fall elsewhere and the pixels inside would differ.
    const auto node = testing::canvasNode(u"a"_s, 0, 0, u"A very long projector name that is cut"_s);
    const QImage plain = render(node);
    const QImage selected = render(node.withIsSelected(true));
    // Guards the comparison below, which would also hold if selection drew nothing at all.
    QVERIFY(plain != selected); // the border changed
    const QRect inside(10, 2, 100, 96); // away from the rounded corners
    QCOMPARE(plain.copy(inside), selected.copy(inside));
}

void TestCard::imageFollowsZoomAndSurvivesMoves()
{
    shell::ProjectorCard card;
    const auto node = testing::canvasNode(u"a"_s, 100, 100);
    card.setInputs(node, std::nullopt, 0.5);
    const QPixmap first = card.image(colors(), QApplication::font(), 1.0);
    const QRectF area = shell::CardGeometry::paintedArea();
    // The size is rounded up, so that a fraction of a pixel at the edge is not cut off: a width of
    // 121 at zoom 0.5 would give 61.
    QCOMPARE(first.width(), qCeil(area.width() * 0.5));
    card.setInputs(node.withX(400).withY(20), std::nullopt, 0.5);
    // Copies of a QPixmap share one cache key, and a newly drawn one gets another, so equal keys
    // prove that the same picture was handed out.
    QCOMPARE(card.image(colors(), QApplication::font(), 1.0).cacheKey(), first.cacheKey()); // moved, not redrawn
    card.setInputs(node.withName(u"Renamed"_s), std::nullopt, 0.5);
    QVERIFY(card.image(colors(), QApplication::font(), 1.0).cacheKey() != first.cacheKey());
}

// Cards of one look share their drawn frame; the colour of each card's group is its own.
void TestCard::eachCardShowsItsOwnGroupColour()
{
    const QRgb colours[] = { 0xFFE53935, 0xFF1E88E5, 0xFF43A047 };
    QList<QPixmap> images;
    std::vector<std::unique_ptr<shell::ProjectorCard>> cards;
    for (const QRgb colour : colours) {
        auto &card = cards.emplace_back(std::make_unique<shell::ProjectorCard>());
        // The nodes are identical and only the group differs, so a colour kept in the shared frame
        // would show up on the next card.
        card->setInputs(testing::canvasNode(u"a"_s, 100, 100), core::ProjectorGroup { u"g"_s, u"G"_s, colour, {} }, 1.0);
        images.append(card->image(colors(), QApplication::font(), 1.0));
    }
    // Comes after the coloured cards on purpose: a group colour left behind in the shared frame
    // would show here.
    auto &ungrouped = cards.emplace_back(std::make_unique<shell::ProjectorCard>());
    ungrouped->setInputs(testing::canvasNode(u"a"_s, 100, 100), std::nullopt, 1.0);
    images.append(ungrouped->image(colors(), QApplication::font(), 1.0));

    // The group bar runs along the top of the header, inside the border.
    const QPointF bar = QPointF(60, 3) - shell::CardGeometry::paintedArea().topLeft();
    for (qsizetype i = 0; i < images.size(); ++i) {
        const QRgb shown = images.at(i).toImage().pixel(bar.toPoint());
        // Indexes 0 to 2 expect their group's colour, and index 3, the ungrouped card, the plain
        // header. Both sides include an alpha of FF, as a QColor made from a plain RGB number is
        // opaque.
        const QRgb wanted = i < qsizetype(std::size(colours)) ? colours[i] : colors().header.rgba();
        QVERIFY2(shown == wanted,
            qPrintable(u"card %1: %2 instead of %3"_s.arg(i).arg(shown, 8, 16).arg(wanted, 8, 16)));
    }
}

void TestCard::repaintOnlyForWhatTheCardShows_data()
{
    // Must stay equal to the node the test sets first, in id, place and name. Otherwise the rows
    // that expect no repaint would differ by more than the reading they name.
    const auto node = testing::canvasNode(u"a"_s, 100, 100, u"Stage left"_s);
    QTest::addColumn<core::ProjectorNode>("next");
    QTest::addColumn<bool>("group");
    QTest::addColumn<bool>("repaint");
    QTest::newRow("same record") << node << false << false;
    QTest::newRow("temperature read") << node.withIntakeTemp(u"31"_s).withExhaustTemp(u"40"_s) << false << false;
    QTest::newRow("signal and mains read") << node.withSignal(u"1080p"_s).withAcVoltage(u"230"_s) << false << false;
    QTest::newRow("power") << node.withPowerStatus(core::PowerStatus::on) << false << true;
    QTest::newRow("connection") << node.withConnectionStatus(ConnectionStatus::connected) << false << true;
    QTest::newRow("error") << node.withErrors(u"Lamp"_s) << false << true;
    QTest::newRow("selected") << node.withIsSelected(true) << false << true;
    // A move counts as a repaint although the card keeps its drawn image, as
    // imageFollowsZoomAndSurvivesMoves shows: the canvas has to paint it at another place.
    QTest::newRow("moved") << node.withX(120) << false << true;
    // The record is unchanged here; only the group passed beside it differs.
    QTest::newRow("grouped") << node << true << true;
}

// The canvas repaints a card only when this says so.
void TestCard::repaintOnlyForWhatTheCardShows()
{
    QFETCH(core::ProjectorNode, next);
    QFETCH(bool, group);
    QFETCH(bool, repaint);
    shell::ProjectorCard card;
    // Sets the starting point. Its own answer is ignored, and only that of the second call is
    // compared.
    card.setInputs(testing::canvasNode(u"a"_s, 100, 100, u"Stage left"_s), std::nullopt, 1.0);
    const std::optional<core::ProjectorGroup> shownGroup
        = group ? std::optional(core::ProjectorGroup { u"g"_s, u"Stage"_s, 0xFF2196F3, {} }) : std::nullopt;
    QCOMPARE(card.setInputs(next, shownGroup, 1.0), repaint);
}

void TestCard::menuEntries()
{
    testing::WorkspaceFixture fixture; // the catalogue
    QWidget context;
    int selectGroup = 0;
    shell::CardActions actions;
    QMenu ungrouped;
    shell::ProjectorCard::fillMenu(ungrouped, actions, colors(), &context);
    QStringList texts;
    for (QAction *action : ungrouped.actions()) {
        if (!action->isSeparator())
            texts.append(action->text());
    }
    QCOMPARE(texts,
        (QStringList { u"Edit"_s, u"Open in Browser"_s, u"Select All in Group"_s, u"Assign to Group"_s, u"Delete"_s }));
    // Positions in actions() count separators, which the texts above leave out: "Select All in
    // Group" is the third text but stands at index 3.
    QVERIFY(!ungrouped.actions().at(3)->isEnabled()); // no group: shown disabled

    actions.onSelectGroup = [&] { ++selectGroup; };
    QMenu grouped;
    shell::ProjectorCard::fillMenu(grouped, actions, colors(), &context);
    QVERIFY(grouped.actions().at(3)->isEnabled());
    grouped.actions().at(3)->trigger();
    QCOMPARE(selectGroup, 1);

    // The per-projector dialogs come right after Edit, each only when it can be opened.
    QStringList opened;
    actions.onLightOutput = [&] { opened << u"light"_s; };
    actions.onColorAdjust = [&] { opened << u"colour"_s; };
    actions.onGeometry = [&] { opened << u"geometry"_s; };
    QMenu withDialogs;
    shell::ProjectorCard::fillMenu(withDialogs, actions, colors(), &context);
    QStringList dialogTexts;
    // Separators are not skipped here, so the comparison also proves that none stands between
    // "Edit" and "Open in Browser".
    for (QAction *action : withDialogs.actions().mid(0, 5))
        dialogTexts.append(action->text());
    QCOMPARE(dialogTexts,
        (QStringList { u"Edit"_s, u"Brightness Control"_s, u"Color Correction"_s, u"Geometry Correction"_s,
            u"Open in Browser"_s }));
    for (QAction *action : withDialogs.actions().mid(1, 3))
        action->trigger();
    // The order shows that each entry calls its own handler and not a neighbour's.
    QCOMPARE(opened, (QStringList { u"light"_s, u"colour"_s, u"geometry"_s }));
}

void TestCard::nameStaysWhereCardsPlacedOverItLeaveRoom_data()
{
    QTest::addColumn<QString>("language");
    for (const char *language : { "en", "de", "ja", "ko", "zh", "ar", "ru" })
        QTest::newRow(language) << QString::fromLatin1(language);
}

// An import onto a full canvas puts cards over others and leaves only this band of each in sight.
void TestCard::nameStaysWhereCardsPlacedOverItLeaveRoom()
{
    QFETCH(QString, language);
    // The fallback fonts depend on the language and the name's area on the font, so a band that
    // fits one language need not fit another.
    const QFont font = shell::appFont(l10n::localeFontFallbacks(l10n::AppLocale { language, {}, {} }));
    const QRectF name = shell::ProjectorCard::nameArea(font);
    const QRectF band(core::workspace::cardNameInset, core::workspace::cardNameTop,
        core::workspace::cardWidth - 2 * core::workspace::cardNameInset,
        core::workspace::cardNameBottom - core::workspace::cardNameTop);
    // The whole rectangle must lie within the band, though its edges may touch. The message gives
    // the measured edges, as the row name tells only the language.
    QVERIFY2(band.contains(name),
        qPrintable(u"name at %1..%2 x %3..%4"_s.arg(name.left()).arg(name.right()).arg(name.top()).arg(name.bottom())));
}

// Creates the QApplication before any test runs; the fonts, pixmaps and menus used above need it.
QTEST_MAIN(TestCard)
#include "tst_ui_card.moc"
