#include "widgets/compact_icon_button.h"
#include "widgets/dialog_kit.h"
#include "widgets/elided_text.h"
#include "widgets/hover_tooltip.h"
#include "widgets/message_bar.h"
#include "widgets/toggle_switch.h"

#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using widgets::HoverTooltip;

class TestSmallViews : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void bubblePosition_data();
    void bubblePosition();
    void tooltipShowsOnceAndHides();
    void windowHidesWhileItsBubbleShows();
    void compactButtonWithoutAction();
    void windowClosedByItsOwnButtonWhileTheTooltipShows();
    void noticeShowsAboveTheDialogThatRaisedIt_data();
    void noticeShowsAboveTheDialogThatRaisedIt();
    void toggleKnobSitsAtTheTrailingEndWhenOn_data();
    void toggleKnobSitsAtTheTrailingEndWhenOn();
    void toggleDrawsKeyboardFocus();
    void dividerFollowsTheTheme();
    void relativeFontSize_data();
    void relativeFontSize();
    void longTextsAreCutBeforeTheyAreLaidOut_data();
    void longTextsAreCutBeforeTheyAreLaidOut();
};

namespace {

// The roles the kit paints with, in colours that cannot be mistaken for one another.
QPalette kitPalette(QColor line = Qt::darkGray)
{
    QPalette palette;
    palette.setColor(QPalette::Highlight, QColor(0, 0, 255));
    palette.setColor(QPalette::HighlightedText, QColor(255, 255, 255));
    palette.setColor(QPalette::Mid, line);
    palette.setColor(QPalette::Button, QColor(220, 220, 220));
    return palette;
}

} // namespace

void TestSmallViews::bubblePosition_data()
{
    QTest::addColumn<QPoint>("target");
    QTest::addColumn<QSize>("bubble");
    QTest::addColumn<QRect>("expected");
    // overlay 400 wide, target 28 x 28
    QTest::newRow("centred above") << QPoint(186, 100) << QSize(60, 20) << QRect(170, 74, 60, 20);
    QTest::newRow("near the left edge") << QPoint(4, 100) << QSize(60, 20) << QRect(8, 74, 60, 20);
    QTest::newRow("near the right edge") << QPoint(390, 100) << QSize(60, 20) << QRect(400 - 60 - 8, 74, 60, 20);
    QTest::newRow("at the top: goes above, not below") << QPoint(186, 0) << QSize(60, 20) << QRect(170, -26, 60, 20);
    QTest::newRow("wider than the overlay") << QPoint(186, 100) << QSize(900, 20) << QRect(8, 74, 384, 20);
}

void TestSmallViews::bubblePosition()
{
    QFETCH(QPoint, target);
    QFETCH(QSize, bubble);
    QFETCH(QRect, expected);
    QCOMPARE(widgets::tooltipBubbleGeometry(400, target, QSize(28, 28), bubble), expected);
}

void TestSmallViews::tooltipShowsOnceAndHides()
{
    QWidget window;
    window.resize(400, 300);
    auto *tip = new HoverTooltip(u"A\nB\nC"_s, new QLabel(u"x"_s), widgets::TooltipPlacement::top, &window);
    tip->setGeometry(4, 150, 30, 30);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    tip->showHoverTooltip();
    QWidget *first = tip->bubble();
    QVERIFY(first);
    tip->showHoverTooltip(); // entering twice shows one bubble
    QCOMPARE(tip->bubble(), first);
    QVERIFY(first->testAttribute(Qt::WA_TransparentForMouseEvents));
    QCOMPARE(first->geometry().left(), 8);
    QCOMPARE(first->geometry().bottom() + 1 + 6, 150);
    tip->hideHoverTooltip();
    QVERIFY(!tip->bubble());
    tip->showHoverTooltip();
    QVERIFY(tip->bubble());
    delete tip; // removing the control hides its bubble
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(window.findChildren<QWidget *>().size(), 0);
}

// The bubble is a child of the window: hiding the window hides the control and its bubble in one
// pass over the window's children, as a dialog closed by its own button beside its tooltip does.
void TestSmallViews::windowHidesWhileItsBubbleShows()
{
    QWidget window;
    window.resize(400, 300);
    auto *tip = new HoverTooltip(u"Close"_s, new QLabel(u"x"_s), widgets::TooltipPlacement::top, &window);
    tip->setGeometry(4, 150, 30, 30);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    tip->showHoverTooltip();
    QPointer<QWidget> bubble = tip->bubble();
    QVERIFY(bubble);
    window.hide();
    QVERIFY(!tip->bubble());
    QTRY_VERIFY(!bubble);
}

void TestSmallViews::compactButtonWithoutAction()
{
    int pressed = 0;
    widgets::CompactIconButton active(u"close"_s, u"Clear"_s, [&] { ++pressed; });
    widgets::CompactIconButton inert(u"close"_s, u"Clear"_s, nullptr);
    active.button()->click();
    QCOMPARE(pressed, 1);
    QVERIFY(!inert.button()->isEnabled());
    QVERIFY(active.button()->minimumSize().width() >= 28);
    QCOMPARE(active.tooltip()->message(), u"Clear"_s);
}

// The pointer is over the close button, so its bubble shows, when the click closes the
// dialog: hiding the dialog hides the button, which must not pull the bubble out from under
// the dialog's own walk over its children.
void TestSmallViews::windowClosedByItsOwnButtonWhileTheTooltipShows()
{
    QDialog dialog;
    dialog.resize(300, 200);
    auto *close = new widgets::CompactIconButton(u"close"_s, u"Close"_s, [&dialog] { dialog.reject(); }, &dialog);
    close->setGeometry(250, 20, 30, 30);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    close->tooltip()->showHoverTooltip();
    QPointer bubble = close->tooltip()->bubble();
    QVERIFY(bubble);
    QTest::mouseClick(close->button(), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QVERIFY(!close->tooltip()->bubble());
    QTRY_VERIFY(!bubble);
}

void TestSmallViews::noticeShowsAboveTheDialogThatRaisedIt_data()
{
    QTest::addColumn<QRect>("dialogGeometry");
    QTest::addColumn<bool>("atTheBottom");
    QTest::newRow("dialog in the middle") << QRect(250, 180, 300, 200) << true;
    QTest::newRow("dialog down to the window's bottom") << QRect(200, 180, 400, 316) << false;
    QTest::newRow("dialog over the whole window") << QRect(100, 100, 600, 400) << false;
}

// A dialog that stays open over the main window says how its work ended: the notice is seen
// above every window, near the bottom of the main window but never over the dialog's buttons,
// and goes with the window when it moves. A short notice stays on one line.
void TestSmallViews::noticeShowsAboveTheDialogThatRaisedIt()
{
    QFETCH(QRect, dialogGeometry);
    QFETCH(bool, atTheBottom);
    // The application's style sheet pads the bar, as the theme does.
    qApp->setStyleSheet(u"#MessageBar { padding: 10px 16px; }"_s);
    const auto plain = qScopeGuard([] { qApp->setStyleSheet({}); });
    QWidget window;
    window.setGeometry(100, 100, 600, 400);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QDialog dialog(&window);
    dialog.setModal(true);
    dialog.setGeometry(dialogGeometry);
    auto *buttons = new QPushButton(u"Cancel"_s, &dialog);
    buttons->setGeometry(dialog.width() - 100, dialog.height() - 40, 90, 30);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    const QString notice = u"Range Scan finished: 3 devices found on 192.168.1.0/24"_s;
    widgets::showMessageBar(&dialog, notice, std::chrono::seconds(30), widgets::MessageTone::error);
    QCOMPARE(widgets::currentMessageBarText(&window), notice);
    auto *bar = window.findChild<QLabel *>(u"MessageBar"_s);
    QVERIFY(bar);
    QTRY_VERIFY(bar->isVisible());
    const QRect shown = bar->geometry();
    const QString where = u"bar at %1,%2 %3x%4"_s.arg(shown.x()).arg(shown.y()).arg(shown.width()).arg(shown.height());
    QVERIFY2(bar->screen()->availableGeometry().contains(shown), qPrintable(where));
    QCOMPARE(QGuiApplication::topLevelAt(shown.center()), bar->windowHandle());
    const QRect button(buttons->mapToGlobal(QPoint(0, 0)), buttons->size());
    QVERIFY2(!shown.intersects(button), qPrintable(where));
    if (atTheBottom) {
        QVERIFY2(window.geometry().contains(shown), qPrintable(where));
        QVERIFY(shown.bottom() > dialog.geometry().bottom());
    }
    QVERIFY2(bar->fontMetrics().horizontalAdvance(notice) <= bar->contentsRect().width(), qPrintable(where));
    QVERIFY2(bar->contentsRect().height() >= bar->fontMetrics().height(), qPrintable(where));

    dialog.move(dialog.pos() + QPoint(40, 30));
    window.move(window.pos() + QPoint(40, 30));
    QTRY_COMPARE(bar->geometry().topLeft(), shown.topLeft() + QPoint(40, 30));
    // Minimised or hidden with its window: nothing is left floating over the desktop, and a
    // notice raised meanwhile does not show either.
    QPointer<QLabel> watched = bar;
    dialog.hide();
    window.showMinimized();
    QTRY_VERIFY(!watched);
    widgets::showMessageBar(&window, u"Finished"_s, std::chrono::seconds(30));
    watched = window.findChild<QLabel *>(u"MessageBar"_s);
    QVERIFY(watched);
    QVERIFY(!watched->isVisible());
    window.showNormal();
    widgets::showMessageBar(&window, u"Finished"_s, std::chrono::seconds(30));
    watched = window.findChild<QLabel *>(u"MessageBar"_s);
    QTRY_VERIFY(watched && watched->isVisible());
    window.hide();
    QTRY_VERIFY(!watched);
}

void TestSmallViews::toggleKnobSitsAtTheTrailingEndWhenOn_data()
{
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::addColumn<bool>("on");
    QTest::addColumn<bool>("knobAtRight");
    QTest::newRow("left to right, off") << Qt::LeftToRight << false << false;
    QTest::newRow("left to right, on") << Qt::LeftToRight << true << true;
    QTest::newRow("right to left, off") << Qt::RightToLeft << false << true;
    QTest::newRow("right to left, on") << Qt::RightToLeft << true << false;
}

void TestSmallViews::toggleKnobSitsAtTheTrailingEndWhenOn()
{
    QFETCH(Qt::LayoutDirection, direction);
    QFETCH(bool, on);
    QFETCH(bool, knobAtRight);
    widgets::ToggleSwitch toggle;
    toggle.setPalette(kitPalette());
    toggle.setLayoutDirection(direction);
    toggle.setChecked(on);
    toggle.resize(toggle.sizeHint());
    const QImage image = toggle.grab().toImage();
    // The knob's centre is 11 pixels in from either end.
    const int y = image.height() / 2;
    const QPoint left(11, y);
    const QPoint right(image.width() - 12, y);
    const QColor knob = on ? QColor(255, 255, 255) : QColor(Qt::darkGray);
    QCOMPARE(image.pixelColor(knobAtRight ? right : left), knob);
    QVERIFY(image.pixelColor(knobAtRight ? left : right) != knob);
}

void TestSmallViews::toggleDrawsKeyboardFocus()
{
    QWidget window;
    auto *other = new QPushButton(u"x"_s, &window);
    auto *toggle = new widgets::ToggleSwitch(&window);
    toggle->setPalette(kitPalette());
    toggle->move(0, 40);
    toggle->resize(toggle->sizeHint());
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    other->setFocus();
    const QPoint topEdge(toggle->width() / 2, 0);
    const QColor unfocused = toggle->grab().toImage().pixelColor(topEdge);
    toggle->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(toggle->hasFocus());
    QVERIFY(toggle->grab().toImage().pixelColor(topEdge) != unfocused);
}

void TestSmallViews::dividerFollowsTheTheme()
{
    QWidget parent;
    parent.setPalette(kitPalette(QColor(200, 0, 0)));
    QFrame *divider = widgets::makeDivider(&parent);
    divider->resize(50, 1);
    QCOMPARE(divider->grab().toImage().pixelColor(25, 0), QColor(200, 0, 0));
    // A new theme reaches it through the palette, without building the dialog again.
    parent.setPalette(kitPalette(QColor(0, 150, 0)));
    QCOMPARE(divider->grab().toImage().pixelColor(25, 0), QColor(0, 150, 0));
}

void TestSmallViews::relativeFontSize_data()
{
    QTest::addColumn<QFont>("reference");
    QTest::addColumn<qreal>("factor");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<qreal>("pointSize");
    QFont pixels;
    pixels.setPixelSize(15);
    QFont points;
    points.setPointSizeF(10);
    // The application's font is sized in pixels; its point size reads -1.
    QTest::newRow("pixels") << pixels << 0.85 << 13 << -1.0;
    QTest::newRow("points") << points << 0.9 << -1 << 9.0;
}

void TestSmallViews::relativeFontSize()
{
    QFETCH(QFont, reference);
    QFETCH(qreal, factor);
    QFETCH(int, pixelSize);
    QFETCH(qreal, pointSize);
    QFont other; // another family, sized in points, takes the reference's unit
    other.setFamily(u"monospace"_s);
    other.setPointSizeF(30);
    const QFont sized = widgets::withRelativeSize(other, reference, factor);
    QCOMPARE(sized.pixelSize(), pixelSize);
    QCOMPARE(sized.pointSizeF(), pointSize);
    QCOMPARE(sized.family(), u"monospace"_s);
}

void TestSmallViews::longTextsAreCutBeforeTheyAreLaidOut_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("sameAsWholeText"); // the line shows what eliding the whole text shows
    QTest::newRow("fits") << u"Projector 12"_s << true;
    QTest::newRow("a little too long") << u"Projector in the north balcony, stage left"_s << true;
    QTest::newRow("100 000 characters") << QString(100000, u'w') << true;
    // Characters outside the basic plane are two code units; the cut never splits one.
    QString faces;
    for (int i = 0; i < 2000; ++i)
        faces += QString::fromUcs4(U"\U0001F3AD");
    QTest::newRow("a long run of faces") << u"x"_s + faces << true;
    // Characters without width would fit whole; the line still says that the text goes on.
    QTest::newRow("marks without width") << u"A"_s + QString(5000, QChar(0x200B)) << false;
}

void TestSmallViews::longTextsAreCutBeforeTheyAreLaidOut()
{
    QFETCH(QString, text);
    QFETCH(bool, sameAsWholeText);
    QFont font = QGuiApplication::font();
    font.setPixelSize(13);
    const QFontMetrics metrics(font);
    const QFontMetricsF metricsF(font);
    constexpr int width = 100;

    const QString head = widgets::headForLine(text, width);
    QVERIFY(head.size() <= width + 2);
    QVERIFY(text.startsWith(head));
    QVERIFY(head.isEmpty() || !head.back().isHighSurrogate());
    const QString shown = widgets::elidedLine(metrics, text, width);
    QCOMPARE(widgets::elidedLine(metricsF, text, width), shown);
    QVERIFY(metrics.horizontalAdvance(shown) <= width);
    if (sameAsWholeText)
        QCOMPARE(shown, metrics.elidedText(text, Qt::ElideRight, width));
    else
        QVERIFY(shown.endsWith(QChar(0x2026)));
}

QTEST_MAIN(TestSmallViews)
#include "tst_ui_small_views.moc"
