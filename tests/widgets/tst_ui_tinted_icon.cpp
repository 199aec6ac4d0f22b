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
};

using namespace Qt::StringLiterals;

void TestTintedIcon::renderedForTheScreen_data()
{
    QTest::addColumn<QSize>("asked");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<int>("logicalSide"); // what the icon shows

    QTest::newRow("its own size") << QSize(16, 16) << 1.0 << 16;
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
    QCOMPARE(shown.toImage(), widgets::iconPixmap(u"power"_s, ink, logicalSide, ratio).toImage());
}

// In an area larger than the icon, it keeps its size and sits in the middle, sharp.
void TestTintedIcon::largerAreaKeepsTheIconsSize()
{
    const QColor ink(0x22, 0xd3, 0xee);
    const QIcon icon = widgets::tintedIcon(u"power"_s, ink, 16);
    const QPixmap shown = icon.pixmap(QSize(24, 24), 1.5);
    QCOMPARE(shown.deviceIndependentSize(), QSizeF(24, 24));
    QImage expected(36, 36, QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::transparent);
    expected.setDevicePixelRatio(1.5);
    QPainter painter(&expected);
    painter.drawImage(QPointF(4, 4), widgets::iconPixmap(u"power"_s, ink, 16, 1.5).toImage());
    painter.end();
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
    QVERIFY(expected.toImage() != widgets::iconPixmap(u"power"_s, ink, 16, 1.0).toImage());
}

void TestTintedIcon::colourIsTakenWhenPainted()
{
    QColor ink(Qt::red);
    const QIcon icon = widgets::tintedIcon(u"power"_s, [&ink] { return ink; }, 16);
    QCOMPARE(icon.pixmap(QSize(16, 16), 1.0).toImage(), widgets::iconPixmap(u"power"_s, ink, 16, 1.0).toImage());
    ink = Qt::green;
    QCOMPARE(icon.pixmap(QSize(16, 16), 1.0).toImage(), widgets::iconPixmap(u"power"_s, ink, 16, 1.0).toImage());
}

QTEST_MAIN(TestTintedIcon)
#include "tst_ui_tinted_icon.moc"
