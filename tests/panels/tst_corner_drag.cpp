// The corner canvas's gestures and the (item, value) pairs they hand on.
#include "panels/corner_drag.h"
#include "tests/support/fake_clock.h"

#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace panels;

namespace {

// The result is the name's index in the list cast to Corner, so the list must stay in the enum's
// order. A name not in the list gives index -1, which is cast all the same, so a script must spell
// its corners exactly.
Corner cornerNamed(const QString &name)
{
    static const QStringList names { u"ul"_s, u"ur"_s, u"ll"_s, u"lr"_s };
    return Corner(names.indexOf(name));
}

int keyNamed(const QString &name)
{
    static const QHash<QString, int> keys { { u"left"_s, Qt::Key_Left }, { u"right"_s, Qt::Key_Right },
        { u"up"_s, Qt::Key_Up }, { u"down"_s, Qt::Key_Down }, { u"a"_s, Qt::Key_A } };
    // An unlisted name gives 0, the default int. "a" is in the table to stand for a key that is
    // not an arrow.
    return keys.value(name);
}

} // namespace

// Most behaviour is tested through gestures(), which plays one script per data row against a fresh
// controller. The other two slots call the geometry and scale functions directly.
class TestCornerDrag : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void gestures_data();
    void gestures();
    void positionsFollowTheValues();
    void canvasScale();
};

// The numbers in the rows follow from one rule: at scale 1 a pixel is worth 6 units, and a smaller
// scale divides the distance. So 10 pixels give 60, and 10 pixels at 0.5 give 10 / 0.5 * 6 = 120.
// An arrow move is 1 unit whatever the scale.
void TestCornerDrag::gestures_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("sent");

    // Steps: tap / mtap (with Ctrl, Shift or Meta) a handle, drag / mdrag a handle by dx,dy pixels
    // (@scale), outside (a tap beside the handles), arrow (press and release), press, release,
    // hold KEY ms, blur (the keyboard focus goes elsewhere), wait ms. Sent: one group of pairs per
    // send, "|" between sends; a key that the canvas leaves to the window adds "passed".
    QTest::newRow("drag ul to its box limits") << u"drag ul -1000,-1000"_s << u"GMFI6=-384 GMFI1=-240"_s;
    QTest::newRow("drag lr to its box limits") << u"drag lr 1000,1000"_s << u"GMFI9=384 GMFI4=240"_s;
    // 100 pixels left ask for -600 on both handles. The first stops at -384 and the second at
    // -480, so a handle at its limit does not hold back the others in the selection.
    QTest::newRow("each handle clamps in its own box")
        << u"tap ul; mtap ur; drag ul -100,0"_s << u"GMFI6=-384 GMFI1=0 GMFI7=-480 GMFI2=0"_s;
    QTest::newRow("selected handles move together")
        << u"tap ul; mtap lr; drag lr 5,-5"_s << u"GMFI6=30 GMFI1=-30 GMFI9=30 GMFI4=-30"_s;
    QTest::newRow("half scale doubles the way") << u"drag ul 10,0@0.5"_s << u"GMFI6=120 GMFI1=0"_s;
    QTest::newRow("dragging an unselected handle selects only it")
        << u"tap ul; drag lr 5,0"_s << u"GMFI9=30 GMFI4=0"_s;
    QTest::newRow("with a modifier it joins") << u"tap ul; mdrag lr 5,0"_s << u"GMFI6=30 GMFI1=0 GMFI9=30 GMFI4=0"_s;
    QTest::newRow("one arrow press") << u"tap ul; mtap lr; arrow right"_s << u"GMFI6=1 GMFI1=0 GMFI9=1 GMFI4=0"_s;
    // One move comes at once, then one each at 440, 480 and so on up to 1000 ms, which is 15 more.
    // That makes 16, sent as a single group on release.
    QTest::newRow("held arrow: one at once, then every 40 ms from 440 ms")
        << u"tap ur; hold right 1000"_s << u"GMFI7=16 GMFI2=0"_s;
    QTest::newRow("released before the repeat") << u"tap ll; hold up 399"_s << u"GMFI8=0 GMFI3=-1"_s;
    // The second press moves the corner but sends nothing. Both releases then send, and since
    // nothing moved in between, the two groups are equal.
    QTest::newRow("a second arrow takes over the repeat")
        << u"tap ul; press right; press down; release down; release right"_s
        << u"GMFI6=1 GMFI1=1 | GMFI6=1 GMFI1=1"_s;
    // The window includes 300 ms itself; the next row takes 301. The drag before the first tap
    // does not count as a tap. The reset sends its zeros at once, and the handle stays selected,
    // so the arrow still moves it.
    QTest::newRow("double tap within 300 ms resets")
        << u"drag ul 10,10; tap ul; wait 300; tap ul; arrow left"_s
        << u"GMFI6=60 GMFI1=60 | GMFI6=0 GMFI1=0 | GMFI6=-1 GMFI1=0"_s;
    QTest::newRow("taps 301 ms apart only select") << u"drag ul 10,10; tap ul; wait 301; tap ul"_s
                                                   << u"GMFI6=60 GMFI1=60"_s;
    QTest::newRow("double tap on two handles is no double tap") << u"tap ul; tap ur; arrow down"_s
                                                                << u"GMFI7=0 GMFI2=1"_s;
    QTest::newRow("modifier tap removes a selected handle")
        << u"tap ul; mtap lr; mtap ul; arrow down"_s << u"GMFI9=0 GMFI4=1"_s;
    QTest::newRow("plain tap leaves only that handle") << u"tap ul; mtap lr; tap ur; arrow left"_s
                                                      << u"GMFI7=-1 GMFI2=0"_s;
    QTest::newRow("arrows with nothing selected pass on") << u"arrow right"_s << u"passed"_s;
    QTest::newRow("a tap beside the handles clears the selection") << u"tap ul; outside; arrow right"_s
                                                                   << u"passed"_s;
    QTest::newRow("other keys pass on") << u"tap ul; arrow a"_s << u"passed"_s;
    // The blur sends the first move and ends the hold, so the next press counts as a new one and
    // goes on from 1 to 2. Had the hold survived, the value after one press would not tell the two
    // cases apart from a repeat.
    QTest::newRow("focus leaving while an arrow is held stops the repeat and sends")
        << u"tap ul; press right; blur; press right; release right"_s << u"GMFI6=1 GMFI1=0 | GMFI6=2 GMFI1=0"_s;
    QTest::newRow("focus leaving with no arrow held sends nothing") << u"tap ul; arrow up; blur"_s
                                                                    << u"GMFI6=0 GMFI1=-1"_s;
    // The first press has already moved the corner to 1 when the selection goes. The release then
    // has nothing to send and passes on, but the 1 is kept, so the last arrow sends 2. The wait of
    // 400 ms keeps the second tap out of the double tap window, where it would reset the corner to
    // 0.
    QTest::newRow("selection cleared while an arrow is held: the next press moves")
        << u"tap ul; press right; outside; release right; wait 400; tap ul; arrow right"_s
        << u"passed | GMFI6=2 GMFI1=0"_s;
}

void TestCornerDrag::gestures()
{
    QFETCH(QString, script);

    // The clock, the geometry and the list are declared before the controller, so they outlive it.
    // The send callback holds a reference to the list.
    testing::FakeClock clock;
    CornerGeometry geometry;
    QStringList sent;
    const CornerCanvasTimings timings;
    CornerDragController canvas(
        geometry, [] {},
        [&sent](QList<GeometryPair> pairs) -> QCoro::Task<void> {
            // The co_return below makes this a coroutine. A QCoro task starts running when it is
            // called, and this body never suspends, so the group is in the list as soon as the
            // call returns and the size checks further down can rely on it.
            QStringList group;
            for (const auto &[item, value] : pairs)
                group << item + u'=' + QString::number(value);
            sent << group.join(u' ');
            co_return;
        },
        clock, timings);

    const auto press = [&](int key, bool autoRepeat = false) {
        if (!canvas.keyPress(key, autoRepeat))
            sent << u"passed"_s;
    };
    // A key that passes on does so at press and at release, and the pair should read as one
    // "passed". The release therefore adds the word only if it is not already the last entry. When
    // the press was taken and the release is not, as after a cleared selection, it is still
    // recorded.
    const auto release = [&](int key, bool autoRepeat = false) {
        if (!canvas.keyRelease(key, autoRepeat) && !sent.endsWith(u"passed"_s))
            sent << u"passed"_s;
    };

    for (const QString &step : script.split(u';')) {
        const QStringList words = step.trimmed().split(u' ');
        const QString &verb = words.at(0);
        if (verb == u"tap"_s || verb == u"mtap"_s) {
            canvas.tapHandle(cornerNamed(words.at(1)), verb == u"mtap"_s);
        } else if (verb == u"drag"_s || verb == u"mdrag"_s) {
            const QStringList scaled = words.at(2).split(u'@');
            const QStringList xy = scaled.at(0).split(u',');
            const double scale = scaled.size() > 1 ? scaled.at(1).toDouble() : 1.0;
            // The start is an arbitrary point, not where the handle rests, so the rows hold only
            // if the controller uses the distance from it.
            const QPointF start(200, 100);
            const qsizetype before = sent.size();
            canvas.startDrag(cornerNamed(words.at(1)), verb == u"mdrag"_s, start);
            // Two updates, half way and then the whole way, show that each is measured from the
            // start. If the distances were added up, a drag of 10 pixels would give 15 * 6 = 90
            // instead of 60.
            canvas.updateDrag(start + QPointF(xy.at(0).toDouble() / 2, xy.at(1).toDouble() / 2), scale);
            canvas.updateDrag(start + QPointF(xy.at(0).toDouble(), xy.at(1).toDouble()), scale);
            QCOMPARE(sent.size(), before); // nothing goes out while dragging
            canvas.endDrag();
        } else if (verb == u"outside"_s) {
            canvas.tapOutside();
        } else if (verb == u"arrow"_s) {
            press(keyNamed(words.at(1)));
            release(keyNamed(words.at(1)));
        } else if (verb == u"press"_s) {
            press(keyNamed(words.at(1)));
        } else if (verb == u"release"_s) {
            release(keyNamed(words.at(1)));
        } else if (verb == u"hold"_s) {
            const int key = keyNamed(words.at(1));
            const int held = words.at(2).toInt();
            const qsizetype before = sent.size();
            // No real time passes during a hold. The event loop does not run here, so the timers
            // never fire; the test checks that they are started with the right intervals and calls
            // their handlers itself.
            press(key);
            QVERIFY(canvas.repeatDelayTimer()->isActive());
            QCOMPARE(canvas.repeatDelayTimer()->intervalAsDuration(), timings.repeatDelay);
            // The system's own repeats are swallowed: the canvas keeps its own rhythm.
            press(key, true);
            release(key, true);
            // A hold shorter than the delay, such as 399 ms, gets no repeat at all and keeps only
            // the move made by the press.
            if (held >= timings.repeatDelay.count()) {
                canvas.onRepeatDelayElapsed();
                QVERIFY(canvas.repeatTimer()->isActive());
                QCOMPARE(canvas.repeatTimer()->intervalAsDuration(), timings.repeatInterval);
                // The end of the delay only starts the rhythm. The first repeated move comes one
                // interval later, so the count begins at delay plus interval, and a tick that
                // falls exactly on the release time is included.
                for (auto t = timings.repeatDelay + timings.repeatInterval; t.count() <= held;
                     t += timings.repeatInterval)
                    canvas.onRepeatTick();
            }
            QCOMPARE(sent.size(), before); // nothing goes out while the key is held
            release(key);
            QVERIFY(!canvas.repeatDelayTimer()->isActive());
            QVERIFY(!canvas.repeatTimer()->isActive());
        } else if (verb == u"blur"_s) {
            canvas.focusLost();
        } else if (verb == u"wait"_s) {
            // This moves only the fake clock, which decides what is a double tap. It does not make
            // the repeat timers tick.
            clock.advance(words.at(1).toInt());
        } else {
            // QFAIL leaves the test function, so a misspelt verb fails its row instead of being
            // skipped.
            QFAIL(qPrintable(u"unknown step "_s + step));
        }
    }

    QTEST(sent.join(u" | "_s), "sent");
    // Once no key is held, nothing moves the corners on its own.
    if (!script.split(u';').constLast().trimmed().startsWith(u"press"_s)) {
        QVERIFY(!canvas.repeatDelayTimer()->isActive());
        QVERIFY(!canvas.repeatTimer()->isActive());
    }
    // Every value the canvas wrote lies within its corner's ranges.
    for (Corner corner : corners) {
        // All four corners are read, also those the script did not touch. This covers values that
        // were written but never sent, which the comparison above cannot see.
        const CornerSpec &spec = cornerSpec(corner);
        QVERIFY(geometry.value(QString(spec.horizontalItem)) >= spec.horizontalMin);
        QVERIFY(geometry.value(QString(spec.horizontalItem)) <= spec.horizontalMax);
        QVERIFY(geometry.value(QString(spec.verticalItem)) >= spec.verticalMin);
        QVERIFY(geometry.value(QString(spec.verticalItem)) <= spec.verticalMax);
    }
}

void TestCornerDrag::positionsFollowTheValues()
{
    CornerGeometry geometry;
    for (Corner corner : corners)
        QCOMPARE(cornerPosition(geometry, corner), cornerSpec(corner).rest);
    // Read-back values outside the box are drawn where they put the handle.
    geometry.set(u"GMFI9", 600);
    // 600 lies beyond the 384 that a drag can reach, and is still drawn 600 / 6 = 100 pixels right
    // of the resting place. -12 is drawn 2 pixels above it. From the resting point (400, 250) that
    // gives (500, 248).
    geometry.set(u"GMFI4", -12);
    QCOMPARE(cornerPosition(geometry, Corner::lr), QPointF(500, 248));
    // Halves of a value round away from zero.
    setCornerPosition(geometry, Corner::ul, QPointF(80.25, 49.75));
    // The handle rests at (80, 50), so the offsets are 0.25 and -0.25 pixels, or 1.5 and -1.5
    // units. They become 2 and -2, where cutting off would give 1 and -1.
    QCOMPARE(cornerCommandPairs(geometry, Corner::ul), (QList<GeometryPair> { { u"GMFI6"_s, 2 }, { u"GMFI1"_s, -2 } }));
}

// The scale is the smaller of width / 480 and height / 300, held to at most 1. A width of 0 means
// no limit and leaves the height to decide; taken as a plain number it would shrink the canvas to
// nothing.
void TestCornerDrag::canvasScale()
{
    QCOMPARE(cornerCanvasScale(960, 600), 1.0); // never enlarged
    QCOMPARE(cornerCanvasScale(240, 600), 0.5);
    QCOMPARE(cornerCanvasScale(480, 150), 0.5);
    QCOMPARE(cornerCanvasScale(0, 150), 0.5); // unbounded width
}

// The timers need an application object to start, but nothing here draws, so a core application
// without a display is enough.
QTEST_GUILESS_MAIN(TestCornerDrag)
#include "tst_corner_drag.moc"
