/*
 * Compares icons made by tintedIcon() pixel by pixel with references drawn directly, at several
 * sizes and device pixel ratios, in the disabled mode and after a change of colour. The references
 * come from iconPixmap(), so these tests check how the icon picks size, ratio and colour, not what
 * the picture looks like. Painting a rotated icon is checked apart from that, by counting dark
 * pixels, because its edges need not match exactly.
 */
#include "widgets/icons.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QtTest>

// Icons of one colour are drawn for the screen they are shown on: the pixel grid of every device
// pixel ratio, not a 2x picture scaled down, and never larger than they were made.
class TestTintedIcon : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void renderedForTheScreen_data();
    void renderedForTheScreen();
    void largerAreaKeepsTheIconsSize();
    void disabledLookComesFromTheStyle();
    void colourIsTakenWhenPainted();
    void turnedIconKeepsItsShape_data();
    void turnedIconKeepsItsShape();
};

using namespace Qt::StringLiterals;

void TestTintedIcon::renderedForTheScreen_data()
{
    QTest::addColumn<QSize>("asked");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<int>("logicalSide"); // what the icon shows

    QTest::newRow("its own size") << QSize(16, 16) << 1.0 << 16;
    // A 16 pixel icon at 125 % needs 16 * 1.25 = 20 device pixels, and at 150 % it needs 24; the
    // logical side stays 16 in both.
    QTest::newRow("125 %") << QSize(16, 16) << 1.25 << 16;
    QTest::newRow("150 %") << QSize(16, 16) << 1.5 << 16;
    QTest::newRow("200 %") << QSize(16, 16) << 2.0 << 16;
    QTest::newRow("a smaller area shrinks it") << QSize(12, 12) << 1.0 << 12;
}

void TestTintedIcon::renderedForTheScreen()
{
    QFETCH(QSize, asked);
    QFETCH(qreal, ratio);
    QFETCH(int, logicalSide);
    const QColor ink(0x22, 0xd3, 0xee);
    const QIcon icon = widgets::tintedIcon(u"power"_s, ink, 16);
    const QPixmap shown = icon.pixmap(asked, ratio);
    QCOMPARE(shown.deviceIndependentSize(), QSizeF(logicalSide, logicalSide));
    // An exact match with a picture drawn at this very ratio: one scaled from another size would
    // have different edge pixels and fail.
    QCOMPARE(shown.toImage(), widgets::iconPixmap(u"power"_s, ink, logicalSide, ratio).toImage());
}

// In an area larger than the icon, it keeps its size and sits in the middle, sharp.
void TestTintedIcon::largerAreaKeepsTheIconsSize()
{
    const QColor ink(0x22, 0xd3, 0xee);
    const QIcon icon = widgets::tintedIcon(u"power"_s, ink, 16);
    const QPixmap shown = icon.pixmap(QSize(24, 24), 1.5);
    QCOMPARE(shown.deviceIndependentSize(), QSizeF(24, 24));
    // 24 logical pixels at a ratio of 1.5 are 36 device pixels.
    QImage expected(36, 36, QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::transparent);
    // Set before the painter opens, so that the painter works in logical coordinates.
    expected.setDevicePixelRatio(1.5);
    QPainter painter(&expected);
    // (24 - 16) / 2 = 4 logical pixels of margin are 6 device pixels, a whole number, so the icon
    // lands on the pixel grid without being resampled.
    painter.drawImage(QPointF(4, 4), widgets::iconPixmap(u"power"_s, ink, 16, 1.5).toImage());
    painter.end();
    // QImage's comparison takes the format into account, so both sides are brought to the same
    // one.
    QCOMPARE(shown.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), expected);
}

void TestTintedIcon::disabledLookComesFromTheStyle()
{
    const QColor ink(0x22, 0xd3, 0xee);
    const QIcon icon = widgets::tintedIcon(u"power"_s, ink, 16);
    QStyleOption option;
    option.palette = QGuiApplication::palette();
    const QPixmap expected = QApplication::style()->generatedIconPixmap(
        QIcon::Disabled, widgets::iconPixmap(u"power"_s, ink, 16, 1.0), &option);
    QCOMPARE(icon.pixmap(QSize(16, 16), 1.0, QIcon::Disabled).toImage(), expected.toImage());
    // Without this, a style that returns the pixmap unchanged would let the comparison above pass
    // with no disabled look at all.
    QVERIFY(expected.toImage() != widgets::iconPixmap(u"power"_s, ink, 16, 1.0).toImage());
}

void TestTintedIcon::colourIsTakenWhenPainted()
{
    QColor ink(Qt::red);
    // The icon keeps the function and not a colour. It captures `ink` by reference, so `ink` has
    // to outlive the icon, as the order of declaration ensures.
    const QIcon icon = widgets::tintedIcon(u"power"_s, [&ink] { return ink; }, 16);
    QCOMPARE(icon.pixmap(QSize(16, 16), 1.0).toImage(), widgets::iconPixmap(u"power"_s, ink, 16, 1.0).toImage());
    ink = Qt::green;
    // The same icon is asked for the same size again, so a pixmap cached for red would be caught
    // here.
    QCOMPARE(icon.pixmap(QSize(16, 16), 1.0).toImage(), widgets::iconPixmap(u"power"_s, ink, 16, 1.0).toImage());
}

void TestTintedIcon::turnedIconKeepsItsShape_data()
{
    QTest::addColumn<qreal>("angle");
    QTest::addColumn<qreal>("zoom");
    QTest::newRow("quarter turn") << 90.0 << 1.0;
    QTest::newRow("quarter turn back") << -90.0 << 1.0;
    QTest::newRow("half turn") << 180.0 << 1.0;
    QTest::newRow("quarter turn, zoomed") << 90.0 << 2.0;
}

// A collapsed section turns its chevron a quarter: it stays a chevron, drawn as sharp as the
// upright one, not a pale square.
void TestTintedIcon::turnedIconKeepsItsShape()
{
    QFETCH(qreal, angle);
    QFETCH(qreal, zoom);
    const auto draw = [zoom](qreal turn) {
        QImage image(QSize(32, 32) * zoom, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        // The painter applies the last transform first: the icon is centred on the origin, turned
        // about its own centre, moved to the middle of the 32 x 32 canvas and only then zoomed.
        painter.scale(zoom, zoom);
        painter.translate(16, 16);
        painter.rotate(turn);
        widgets::paintIcon(painter, QRectF(-7, -7, 14, 14), u"chevron_down"_s, Qt::black);
        return image;
    };
    // The reference turns finished pixels. Quarter and half turns of a square image only move
    // pixels to new places, so its edges stay as sharp as they were drawn.
    const QImage upright = draw(0).transformed(QTransform().rotate(angle));
    const QImage turned = draw(angle);
    const auto inked = [](const QImage &image) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
        return count;
    };
    const int expected = inked(upright);
    // Two blank images would agree with each other, so the reference must have some ink.
    QVERIFY(expected > 0);
    // A tenth of the count is allowed for edge pixels that smoothing puts on the other side of the
    // threshold. The division is whole: 57 dark pixels allow a difference of 5.
    QVERIFY2(qAbs(inked(turned) - expected) <= expected / 10,
        qPrintable(u"%1 dark pixels, upright %2"_s.arg(inked(turned)).arg(expected)));
}

QTEST_MAIN(TestTintedIcon)
#include "tst_ui_tinted_icon.moc"
