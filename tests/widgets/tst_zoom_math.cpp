/*
 * Checks the arithmetic of zooming, then the control that uses it. Steps have to land exactly on
 * tenths and stop at 0.5 and 2.0, and a scroll offset has to keep the point under the pointer in
 * place. The control is told its zoom and answers a click with a signal carrying the zoom it asks
 * for.
 */
#include "widgets/zoom_control.h"
#include "widgets/zoom_math.h"

#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

class TestZoomMath : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void stepsLandOnTenths();
    void stepsStopAtLimits_data();
    void stepsStopAtLimits();
    void focalPointStays();
    void controlShowsPercentAndRequestsSteps();
};

void TestZoomMath::stepsLandOnTenths()
{
    double zoom = 1.0;
    QList<double> seen;
    for (int i = 0; i < 10; ++i) {
        // Each result is fed into the next step, so rounding errors would add up: in doubles, 0.1
        // added three times already gives 0.30000000000000004.
        zoom = widgets::steppedZoom(zoom, 0.1);
        seen.append(zoom);
    }
    const QList<double> expected { 1.1, 1.2, 1.3, 1.4, 1.5, 1.6, 1.7, 1.8, 1.9, 2.0 };
    QCOMPARE(seen, expected); // exact equality, not fuzzy
    for (int i = 0; i < 10; ++i)
        QVERIFY(seen[i] == expected[i]);
}

void TestZoomMath::stepsStopAtLimits_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("delta");
    QTest::addColumn<QList<double>>("sequence");
    QTest::newRow("down from 1.0") << 1.0 << -0.1 << QList<double> { 0.9, 0.8, 0.7, 0.6, 0.5, 0.5, 0.5 };
    QTest::newRow("up at 2.0") << 2.0 << 0.1 << QList<double> { 2.0, 2.0 };
    // 1.04 + 0.1 is 1.14, which rounds to 1.1; from there the steps are on tenths.
    QTest::newRow("odd start rounds") << 1.04 << 0.1 << QList<double> { 1.1, 1.2 };
}

void TestZoomMath::stepsStopAtLimits()
{
    QFETCH(double, start);
    QFETCH(double, delta);
    QFETCH(QList<double>, sequence);
    double zoom = start;
    for (double expected : sequence) {
        zoom = widgets::steppedZoom(zoom, delta);
        // 17 significant digits tell any two doubles apart, so a failure shows even an error in
        // the last bit.
        QVERIFY2(zoom == expected, qPrintable(QString::number(zoom, 'g', 17)));
    }
}

void TestZoomMath::focalPointStays()
{
    // A content point at pixel 600 with offset 200 is 400 px into the view; after
    // doubling it is at 1200 and must still be 400 px in: offset 800.
    QCOMPARE(widgets::offsetKeepingFocal(2.0, 1.0, 600, 200), 800.0);
    // At half size the point is at 300; keeping it 400 px into the view takes 300 - 400 = -100,
    // which is returned as it is.
    QCOMPARE(widgets::offsetKeepingFocal(0.5, 1.0, 600, 200), -100.0); // clamped later by the scroll bar
}

void TestZoomMath::controlShowsPercentAndRequestsSteps()
{
    widgets::ZoomControl control;
    QSignalSpy spy(&control, &widgets::ZoomControl::changed);
    control.setZoom(0.5);
    QCOMPARE(control.percentText(), u"50%"_s);
    control.zoomOutButton()->click();
    // The click still sends the signal at the limit. takeFirst() needs an entry to take, and it
    // removes it, so the next check reads a later signal.
    QCOMPARE(spy.takeFirst().at(0).toDouble(), 0.5); // unchanged at the limit
    control.setZoom(2.0);
    QCOMPARE(control.percentText(), u"200%"_s);
    control.setZoom(1.2);
    control.zoomInButton()->click();
    // The first entry left is the click's 1.3, which also shows that the setZoom() calls before it
    // sent no signal.
    QVERIFY(spy.takeFirst().at(0).toDouble() == 1.3);
}

QTEST_MAIN(TestZoomMath)
#include "tst_zoom_math.moc"
