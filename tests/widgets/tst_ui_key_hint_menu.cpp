// A menu entry's key hint: at the entry's trailing end, fainter than its label, and never over
// the label however long the label is.
#include "widgets/key_hint_menu.h"

#include <QApplication>
#include <QScopeGuard>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// How far a pixel stands from the background towards the text colour, 0 to 1.
qreal inkStrength(QRgb pixel, QRgb background, QRgb text)
{
    // The difference keeps its sign, so the ratio also works for dark text on a light background.
    // With the colours used below the background's grey is 25 and the text's 255, so a pixel of
    // grey 140 gives 115 / 230 = 0.5.
    const qreal full = qGray(text) - qGray(background);
    // Equal greys would divide by zero; they count as no ink.
    return full == 0 ? 0 : (qGray(pixel) - qGray(background)) / full;
}

// The strongest ink in `area`, and the columns it covers.
struct Ink {
    // With no ink found, left stays above right, and the caller uses that to tell that nothing was
    // drawn.
    qreal strongest = 0;
    int left = INT_MAX;
    int right = INT_MIN;
};

Ink inkIn(const QImage &shot, const QRect &area, QRgb background, QRgb text)
{
    Ink ink;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const qreal strength = inkStrength(shot.pixel(x, y), background, text);
            // Leaves out the faintest edge pixels, which would widen the measured columns. With a
            // span of 230 greys over a background of 25, grey 59 is skipped and grey 60 counts.
            if (strength < 0.15)
                continue;
            ink.strongest = std::max(ink.strongest, strength);
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
        }
    }
    return ink;
}

} // namespace

class TestKeyHintMenu : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void hintIsFaintAndAtTheTrailingEnd_data();
    void hintIsFaintAndAtTheTrailingEnd();
};

void TestKeyHintMenu::hintIsFaintAndAtTheTrailingEnd_data()
{
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("hint");
    QTest::newRow("short") << Qt::LeftToRight << u"Undo"_s << u"Ctrl+Z"_s;
    QTest::newRow("long label") << Qt::LeftToRight << u"Save the whole project under another name"_s
                                << u"Ctrl+Shift+S"_s;
    QTest::newRow("right to left") << Qt::RightToLeft << u"\u062a\u0631\u0627\u062c\u0639"_s << u"Ctrl+Z"_s;
    QTest::newRow("right to left, long") << Qt::RightToLeft
                                         << u"\u062d\u0641\u0638 \u0627\u0644\u0645\u0634\u0631\u0648\u0639 "
                                            u"\u0628\u0627\u0633\u0645 \u0622\u062e\u0631 \u0641\u064a "
                                            u"\u0645\u0643\u0627\u0646 \u0622\u062e\u0631"_s
                                         << u"Ctrl+Shift+S"_s;
}

void TestKeyHintMenu::hintIsFaintAndAtTheTrailingEnd()
{
    QFETCH(Qt::LayoutDirection, direction);
    QFETCH(QString, label);
    QFETCH(QString, hint);
    QApplication::setLayoutDirection(direction);
    // The direction is set for the whole application, so it is put back even when a failed check
    // returns early.
    const auto back = qScopeGuard([] { QApplication::setLayoutDirection(Qt::LeftToRight); });
    const QRgb background = qRgb(20, 24, 40);
    const QRgb text = qRgb(255, 255, 255);
    QPalette palette;
    // All the roles a menu may paint its background with get one colour, and the text roles below
    // another, so that ink can be measured against two known values.
    for (const auto role : { QPalette::Window, QPalette::Base, QPalette::Button })
        palette.setColor(role, background);
    for (const auto role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
        palette.setColor(role, text);

    widgets::KeyHintMenu menu(220);
    menu.setPalette(palette);
    QAction *entry = menu.addAction(label);
    widgets::KeyHintMenu::setKeyHint(entry, hint);
    menu.addAction(u"Without a hint"_s);
    menu.popup(QPoint(200, 200));
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    const QImage shot = menu.grab().toImage().convertToFormat(QImage::Format_RGB32);

    // Both rectangles are in the menu's own coordinates, which are also those of the grabbed
    // picture.
    const QRect row = menu.actionGeometry(entry);
    const QRect hintArea = menu.hintRect(entry);
    QVERIFY(!hintArea.isEmpty());
    QVERIFY2(row.contains(hintArea), "the hint lies inside its entry");
    // At the trailing end of the entry.
    if (direction == Qt::LeftToRight)
        QVERIFY(hintArea.left() > row.center().x());
    else
        QVERIFY(hintArea.right() < row.center().x());

    const Ink hintInk = inkIn(shot, hintArea, background, text);
    // Has to come before the strength check, so that a missing hint is reported as missing and not
    // as too faint.
    QVERIFY2(hintInk.left <= hintInk.right, "the hint is drawn");
    // On this palette the limits lie at greys of about 94 and 163. The upper one also catches a
    // label that runs into the hint's area, because its ink is near full strength.
    QVERIFY2(hintInk.strongest > 0.3 && hintInk.strongest < 0.6,
        qPrintable(u"hint ink at %1 of the text colour"_s.arg(hintInk.strongest)));

    // The label, everywhere in the entry but the hint: full strength, and clear of the hint.
    const QRect labelSide = direction == Qt::LeftToRight
        ? QRect(QPoint(row.left(), row.top()), QPoint(hintArea.left() - 1, row.bottom()))
        : QRect(QPoint(hintArea.right() + 1, row.top()), row.bottomRight());
    const Ink labelInk = inkIn(shot, labelSide, background, text);
    // Also proves that some label ink was found, without which the columns compared below would
    // still hold their starting values.
    QVERIFY2(labelInk.strongest > 0.85, qPrintable(u"label ink at %1"_s.arg(labelInk.strongest)));
    // Counted from the last inked column to the edge of the hint's area: with the hint starting at
    // 150, a label ending at 142 passes and one ending at 143 fails.
    constexpr int clearance = 8;
    if (direction == Qt::LeftToRight)
        QVERIFY2(labelInk.right + clearance <= hintArea.left(),
            qPrintable(u"label ends at %1, hint starts at %2"_s.arg(labelInk.right).arg(hintArea.left())));
    else
        QVERIFY2(labelInk.left - clearance >= hintArea.right(),
            qPrintable(u"label starts at %1, hint ends at %2"_s.arg(labelInk.left).arg(hintArea.right())));
    menu.close();
}

QTEST_MAIN(TestKeyHintMenu)
#include "tst_ui_key_hint_menu.moc"
