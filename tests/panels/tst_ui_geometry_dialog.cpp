/*
 * Opens the geometry dialog against a fake projector and checks what it shows, what it sends and
 * how often it reads. A mode's values are read separately from the mode itself, so open() and
 * chooseMode() both wait for that second reading before a test goes on. describe() turns the
 * visible controls into one line for the read tests; short scripts of steps drive the controls for
 * the sending tests. The remaining tests cover the session's memory of modes already read, the
 * repaints of the corner preview, and the way the keyboard focus passes fields that are locked.
 */
#include "adjustment_fixture.h"

#include "l10n/app_localizations.h"
#include "panels/geometry_session.h"
#include "panels/ui/corner_drag_canvas.h"
#include "panels/ui/geometry_dialog.h"
#include "panels/ui/number_spinner_field.h"
#include "panels/ui/slider_field_row.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QToolButton>

using namespace Qt::StringLiterals;
using panels::GeometryDialog;
using panels::SliderFieldRow;
using testing::AdjustmentProjector;
using testing::ProjectorMood;

class TestGeometryDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void readBackIsShown_data();
    void readBackIsShown();
    void operatorActionsSend_data();
    void operatorActionsSend();
    void eachModeIsReadOnce();
    void cornerPreviewRepaintsOnlyWhatChanged();
    void tabPassesTheLockedFields();
    void keyboardThroughEveryFieldSendsOnlyChanges_data();
    void keyboardThroughEveryFieldSendsOnlyChanges();

private:
    // Waits for the mode's values too, because the dialog can be open while they are still being
    // read.
    void open(AdjustmentProjector &projector)
    {
        QVERIFY(m_dialog.open(projector, QSize(780, 620)));
        waitForMode();
    }
    // As with any QVERIFY in a helper, a timeout marks the test as failed but only leaves the
    // helper.
    void waitForMode() { QTRY_VERIFY_WITH_TIMEOUT(!m_dialog->session().state().isLoadingMode, testing::patienceMs); }
    // The index is the position in the list, not the projector's code: corner is position 3 but
    // code 10.
    void chooseMode(int index)
    {
        auto *mode = m_dialog->findChild<QComboBox *>(u"correctionMode"_s);
        mode->setCurrentIndex(index);
        // setCurrentIndex() does not emit activated, the signal for a pick by the user, so it is
        // emitted here.
        Q_EMIT mode->activated(index);
        waitForMode();
    }
    // Null when no such row is visible, for example because another mode's page is shown.
    SliderFieldRow *row(const QString &item) const { return m_dialog.visibleChild<SliderFieldRow>(item); }
    QString describe() const;

    testing::DialogUnderTest<GeometryDialog> m_dialog;
};

void TestGeometryDialog::init()
{
    m_dialog.start();
}

void TestGeometryDialog::cleanup()
{
    m_dialog.stop();
}

// Lists only what is visible, so the text also proves that the other modes' controls are hidden.
// Locked rows are marked, and the session's problem comes last.
QString TestGeometryDialog::describe() const
{
    QStringList parts { m_dialog->findChild<QComboBox *>(u"correctionMode"_s)->currentText() };
    // Only the first line of the message is kept, which keeps the expected texts short.
    if (auto *off = m_dialog->findChild<QLabel *>(u"geometryOff"_s); off && off->isVisible())
        parts << off->text().section(u'\n', 0, 0);
    // findChildren() also returns the rows of hidden pages, hence the test for visibility.
    for (SliderFieldRow *item : m_dialog->findChildren<SliderFieldRow *>()) {
        if (item->isVisible())
            parts << item->objectName() + u'=' + item->field()->shownText()
                    + (item->slider()->isEnabled() ? QString() : u" locked"_s);
    }
    // More than one page has a field of this name, so all are searched and the visible one is
    // reported.
    for (auto *ratio : m_dialog->findChildren<panels::NumberSpinnerField *>(u"throwRatio"_s)) {
        if (ratio->isVisible())
            parts << u"ratio="_s + ratio->shownText();
    }
    if (auto *keep = m_dialog->findChild<QAbstractButton *>(u"keepAspect"_s); keep && keep->isVisible())
        parts << (keep->isChecked() ? u"aspect on"_s : u"aspect off"_s);
    if (auto *canvas = m_dialog->canvas(); canvas && canvas->isVisible()) {
        // Point 0 is the upper left corner, in the canvas's own coordinates. With no correction it
        // lies at 80,50.
        const QPointF ul = canvas->painterInputs().points[0];
        parts << u"ul=%1,%2"_s.arg(ul.x()).arg(ul.y());
        parts << u"linearity "_s
                + QString::number(m_dialog->findChild<panels::SegmentedSelector *>(u"linearityMode"_s)->selected());
    }
    parts << testing::noticeKind(m_dialog->session().problem());
    return parts.join(u" | "_s);
}

// The reads column counts connections. Off needs one, for the mode. Keystone adds its four rows
// and the throw ratio: 1 + 4 + 1 = 6.
void TestGeometryDialog::readBackIsShown_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<ProjectorMood>("mood");
    QTest::addColumn<QStringList>("replies");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("reads");

    QTest::newRow("simulated, off") << 0 << ProjectorMood::simulated << QStringList()
                                    << u"Off | Geometry correction is disabled. | none"_s << 1;
    QTest::newRow("simulated, keystone")
        << 2 << ProjectorMood::simulated << QStringList()
        << u"Keystone | GMKS8=4.6 | GMKS9=0 | GMKI4=0 | GMKI7=-12 | ratio=1.5 | none"_s << 6;
    // Sixteen reads: the mode, the linearity switch, six rows and two values for each of four
    // corners, 1 + 1 + 6 + 8. Linearity 0 is automatic, which locks the rows.
    QTest::newRow("simulated, corner")
        << 1 << ProjectorMood::simulated << QStringList()
        << u"Corner | GMFI5=0 locked | GMFIA=0 locked | GMFIB=0 locked | GMFIC=0 locked | GMFID=0 locked | "
           "GMFIE=0 locked | ul=95,60 | linearity 0 | none"_s
        << 16;
    // The mode reply lacks its item name and is still understood. Linearity is on 1 here, so the
    // same six rows come out unlocked.
    QTest::newRow("mode without its item name")
        << 0 << ProjectorMood::simulated << QStringList { u"QVX:GMMI0=00+00010"_s, u"QVX:GMFIF=00GMFIF=+00001"_s }
        << u"Corner | GMFI5=0 | GMFIA=0 | GMFIB=0 | GMFIC=0 | GMFID=0 | GMFIE=0 | ul=80,50 | linearity 1 | none"_s
        << 16;
    // Code 3 belongs to no mode, although 3 is corner's position in the list. It shows as Off, and
    // no further values are read.
    QTest::newRow("unknown mode code") << 1 << ProjectorMood::simulated << QStringList { u"QVX:GMMI0=00+00003"_s }
                                       << u"Off | Geometry correction is disabled. | none"_s << 1;
    // 50 is held at the row's top of 15 and the query is reported, while the values around it are
    // shown as read. The nine reads are the mode, six rows, the ratio and the switch.
    QTest::newRow("curved, switch on, value beyond its range")
        << 0 << ProjectorMood::simulated
        << QStringList { u"QVX:GMMI0=00GMMI0=+00002"_s, u"QVX:GMCIA=00GMCIA=+00001"_s, u"QVX:GMCS9=00GMCS9=+50.0"_s,
               u"QVX:GMCS0=00GMCS0=+03.5"_s }
        << u"Curved | GMCI3=0 | GMCI7=0 | GMCS8=0 | GMCS9=15 | GMCI2=0 | GMCI6=0 | ratio=3.5 | aspect on | "
           "outOfRange QVX:GMCS9"_s
        << 9;
    // Both replies are valid numbers for a double but too large for a signed 64-bit integer, so
    // they must be limited before any conversion. They end at 40 and 16.5, the upper ends of their
    // fields.
    QTest::newRow("keystone, a value no number type holds")
        << 0 << ProjectorMood::simulated
        << QStringList { u"QVX:GMMI0=00GMMI0=+00001"_s, u"QVX:GMKS8=00GMKS8=1e300"_s, u"QVX:GMKS0=001e19"_s }
        << u"Keystone | GMKS8=40 | GMKS9=0 | GMKI4=0 | GMKI7=0 | ratio=16.5 | outOfRange QVX:GMKS0, QVX:GMKS8"_s
        << 6;
    // Only 1 means on for this switch. A 2 counts as off and is not reported.
    QTest::newRow("curved, switch 2 is off")
        << 0 << ProjectorMood::simulated << QStringList { u"QVX:GMMI0=00GMMI0=+00002"_s, u"QVX:GMCIA=00GMCIA=+00002"_s }
        << u"Curved | GMCI3=0 | GMCI7=0 | GMCS8=0 | GMCS9=0 | GMCI2=0 | GMCI6=0 | ratio=1.5 | aspect off | none"_s << 9;
    // The two refused values leave the upper left corner at 80,50, where this projector would
    // otherwise show 95,60. The refusals don't stop the rest, so there are still sixteen reads.
    QTest::newRow("a model without corner correction")
        << 1 << ProjectorMood::simulated << QStringList { u"QVX:GMFI6=ER401"_s, u"QVX:GMFI1=ER401"_s }
        << u"Corner | GMFI5=0 locked | GMFIA=0 locked | GMFIB=0 locked | GMFIC=0 locked | GMFID=0 locked | "
           "GMFIE=0 locked | ul=80,50 | linearity 0 | readRefused ER401"_s
        << 16;
    // After one unanswered attempt nothing more is tried.
    QTest::newRow("no answer") << 1 << ProjectorMood::silent << QStringList()
                               << u"Off | Geometry correction is disabled. | noAnswer"_s << 1;
    // Offered once in each letter case, and not again once refused in both.
    QTest::newRow("wrong password") << 1 << ProjectorMood::wrongPassword << QStringList()
                                    << u"Off | Geometry correction is disabled. | wrongLogin"_s << 2;
    QTest::newRow("wrong password, refused before") << 1 << ProjectorMood::refusedBefore << QStringList()
                                                    << u"Off | Geometry correction is disabled. | wrongLogin"_s << 0;
}

void TestGeometryDialog::readBackIsShown()
{
    QFETCH(int, index);
    QFETCH(ProjectorMood, mood);
    QFETCH(QStringList, replies);
    AdjustmentProjector projector(index, mood);
    testing::setReplies(projector, replies);
    open(projector);
    QTEST(describe(), "shown");
    QFETCH(int, reads);
    // connectionsSince() tells refused logins apart: two for a password tried now, none for one
    // already refused.
    QCOMPARE(projector.connectionsSince(), reads);
    // A value beyond its range shows at the row's end, in the slider and the field alike.
    if (SliderFieldRow *far = row(u"GMCS9"_s); far && far->field()->shownText() == u"15"_s)
        QCOMPARE(far->slider()->shownValue(), 15.0);
}

// An action is a list of steps split at semicolons, each a verb with arguments. The sent column
// must match in full and in order, including what the preparing steps send.
void TestGeometryDialog::operatorActionsSend_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("sent");

    QTest::newRow("off to keystone") << 0 << u"mode 1"_s << QStringList { u"VXX:GMMI0=+00001"_s };
    // Number formats differ by item: this one has a sign and one decimal without padding, so -3
    // goes out as -3.0. Whole numbers are padded to five digits, and the throw ratio to two before
    // the point.
    QTest::newRow("GMKS8 at 12.4") << 2 << u"slide GMKS8 12.4"_s << QStringList { u"VXX:GMKS8=+12.4"_s };
    QTest::newRow("GMKS8 at -3") << 2 << u"slide GMKS8 -3"_s << QStringList { u"VXX:GMKS8=-3.0"_s };
    // The row is read as 0, so it is moved to 5 first; only then is going back to 0 a change.
    QTest::newRow("GMKS9 back to 0") << 2 << u"slide GMKS9 5; slide GMKS9 0"_s
                                     << QStringList { u"VXX:GMKS9=+5.0"_s, u"VXX:GMKS9=+0.0"_s };
    QTest::newRow("GMKI4 typed") << 2 << u"type GMKI4 -7"_s << QStringList { u"VXX:GMKI4=-00007"_s };
    QTest::newRow("throw ratio, keystone") << 2 << u"ratio 2"_s << QStringList { u"VXX:GMKS0=+02.0"_s };
    // The ratio belongs to the mode: in curved mode the same kind of field sends GMCS0 instead of
    // GMKS0.
    QTest::newRow("throw ratio, curved") << 0 << u"mode 2; ratio 2"_s
                                         << QStringList { u"VXX:GMMI0=+00002"_s, u"VXX:GMCS0=+02.0"_s };
    QTest::newRow("keep the aspect ratio") << 0 << u"mode 2; aspect"_s
                                           << QStringList { u"VXX:GMMI0=+00002"_s, u"VXX:GMCIA=+00001"_s };
    // Two items for each of four corners. GMFI5 is left out because it is one of the slider rows,
    // not a corner.
    QTest::newRow("reset all corners")
        << 1 << u"reset"_s
        << QStringList { u"VXX:GMFI1=+00000"_s, u"VXX:GMFI2=+00000"_s, u"VXX:GMFI3=+00000"_s, u"VXX:GMFI4=+00000"_s,
               u"VXX:GMFI6=+00000"_s, u"VXX:GMFI7=+00000"_s, u"VXX:GMFI8=+00000"_s, u"VXX:GMFI9=+00000"_s };
    QTest::newRow("manual linearity, then a value")
        << 1 << u"linearity 1; slide GMFI5 10"_s << QStringList { u"VXX:GMFIF=+00001"_s, u"VXX:GMFI5=+00010"_s };
    QTest::newRow("automatic linearity takes no values") << 1 << u"locked GMFIB"_s << QStringList();
    // The drag goes far past the edge, and the corner stops at -384 and -240. Both values are sent
    // once, on release.
    QTest::newRow("dragging a corner handle to its limits")
        << 1 << u"drag ul -2000 -2000"_s << QStringList { u"VXX:GMFI6=-00384"_s, u"VXX:GMFI1=-00240"_s };
    // The arrow key acts on the corner tapped before. It moves one axis, but both of the corner's
    // items go out.
    QTest::newRow("a corner nudged with the arrow key")
        << 1 << u"tap lr; key left"_s << QStringList { u"VXX:GMFI9=-00001"_s, u"VXX:GMFI4=-00048"_s };
    // The two taps follow each other without a wait, so they count as a double tap.
    QTest::newRow("a double tap puts a corner back")
        << 1 << u"tap ul; tap ul"_s << QStringList { u"VXX:GMFI6=+00000"_s, u"VXX:GMFI1=+00000"_s };
}

void TestGeometryDialog::operatorActionsSend()
{
    QFETCH(int, index);
    QFETCH(QString, action);
    AdjustmentProjector projector(index);
    open(projector);
    // Works out where a handle is at the moment of the call, so it stays right after a corner has
    // moved. The names are in the order of the canvas's points, and the result is in widget
    // coordinates for the mouse.
    const auto handleCentre = [this](const QString &corner) {
        static const QStringList names { u"ul"_s, u"ur"_s, u"ll"_s, u"lr"_s };
        const auto *canvas = m_dialog->canvas();
        return canvas->canvasToWidget(canvas->painterInputs().points.at(std::size_t(names.indexOf(corner))))
            .toPoint();
    };

    for (const QString &step : action.split(u';')) {
        const QStringList words = step.trimmed().split(u' ');
        const QString &verb = words.at(0);
        if (verb == u"mode"_s) {
            chooseMode(words.at(1).toInt());
        } else if (verb == u"slide"_s) {
            testing::dragSlider(row(words.at(1))->slider(), words.at(2).toDouble(), 1.0);
        } else if (verb == u"type"_s) {
            testing::typeInto(row(words.at(1))->field(), words.at(2));
        } else if (verb == u"ratio"_s) {
            // The hidden pages have a field of the same name; typing goes only into the one that
            // is shown.
            for (auto *field : m_dialog->findChildren<panels::NumberSpinnerField *>(u"throwRatio"_s)) {
                if (field->isVisible())
                    testing::typeInto(field, words.at(1));
            }
        } else if (verb == u"aspect"_s) {
            m_dialog->findChild<QAbstractButton *>(u"keepAspect"_s)->click();
        } else if (verb == u"reset"_s) {
            m_dialog->findChild<QToolButton *>(u"resetAllCorners"_s)->click();
        } else if (verb == u"linearity"_s) {
            m_dialog->findChild<QToolButton *>(u"segment"_s + words.at(1))->click();
            // Waits until the switch has been sent, so that the rows are unlocked for the next
            // step. The count of 1 means this has to be the script's first step that sends.
            QTRY_COMPARE(projector.settings().size(), 1);
        } else if (verb == u"locked"_s) {
            // Tries the slider, the keyboard and the arrow button in turn. None may change the
            // field, and the empty sent column checks that nothing went out either.
            SliderFieldRow *locked = row(words.at(1));
            QVERIFY(!locked->slider()->isEnabled());
            testing::dragSlider(locked->slider(), 40, 20.0);
            testing::typeInto(locked->field(), u"12"_s);
            QTest::mouseClick(locked->field()->upArrow(), Qt::LeftButton);
            QTest::qWait(100);
            QCOMPARE(locked->field()->shownText(), u"0"_s);
        } else if (verb == u"drag"_s) {
            auto *canvas = m_dialog->canvas();
            const QPoint from = handleCentre(words.at(1));
            const QPoint to = from + QPoint(words.at(2).toInt(), words.at(3).toInt());
            QTest::mousePress(canvas, Qt::LeftButton, {}, from);
            // The first movement goes the other way, inwards; only the last position may count in
            // what is sent.
            QTest::mouseMove(canvas, from + QPoint(10, 10));
            QTest::mouseMove(canvas, to);
            QCOMPARE(projector.settings(), QStringList()); // nothing goes out during the drag
            QTest::mouseRelease(canvas, Qt::LeftButton, {}, to);
        } else if (verb == u"tap"_s) {
            QTest::mouseClick(m_dialog->canvas(), Qt::LeftButton, {}, handleCentre(words.at(1)));
        } else if (verb == u"key"_s) {
            // The key goes straight to the canvas, whether or not it has the focus. A word other
            // than "left" means the right arrow.
            QTest::keyClick(m_dialog->canvas(), words.at(1) == u"left"_s ? Qt::Key_Left : Qt::Key_Right);
        }
    }
    QFETCH(QStringList, sent);
    QTRY_COMPARE(projector.settings().size(), sent.size());
    // Leaves time for a surplus command to arrive before the lists are compared.
    QTest::qWait(50);
    QCOMPARE(projector.settings(), sent);
    QVERIFY(!m_dialog->session().problem());
}

void TestGeometryDialog::eachModeIsReadOnce()
{
    AdjustmentProjector projector(2); // keystone
    open(projector);
    // Goes to corner, back to keystone and to corner again, so both modes are visited twice.
    chooseMode(3);
    chooseMode(1);
    chooseMode(3);
    // One query of each mode stands for its whole reading: it must occur once, however often the
    // mode is chosen.
    QCOMPARE(projector.fake().commands().count(u"QVX:GMKS0"_s), 1);
    QCOMPARE(projector.fake().commands().count(u"QVX:GMFI1"_s), 1);
    // The second visit shows what was set in this dialog, not a new read.
    chooseMode(1);
    testing::dragSlider(row(u"GMKI4"_s)->slider(), 20, 10.0);
    chooseMode(2);
    chooseMode(1);
    // The value set by the drag has to outlive the visit to another mode. The count after it shows
    // that it came from the session and not from a new read.
    QCOMPARE(row(u"GMKI4"_s)->field()->shownText(), u"20"_s);
    QCOMPARE(projector.fake().commands().count(u"QVX:GMKS0"_s), 1);
}

// The dialog rebuilds after every change; the corner preview is drawn again only when a corner
// or one of its colours moved.
void TestGeometryDialog::cornerPreviewRepaintsOnlyWhatChanged()
{
    AdjustmentProjector projector(1); // corner mode
    open(projector);
    panels::CornerDragCanvas *canvas = m_dialog->canvas();
    QVERIFY(canvas && canvas->isVisible());
    // Repaints from opening and laying out the dialog are not of interest, so later counts are
    // compared with this one.
    const int before = canvas->repaintRequests();

    m_dialog->findChild<panels::SegmentedSelector *>(u"linearityMode"_s)->findChild<QToolButton *>(u"segment1"_s)->click();
    // Waiting for the command makes sure that the change has gone through, and the dialog with it,
    // before the repaints are counted.
    QTRY_COMPARE(projector.settings(), QStringList { u"VXX:GMFIF=+00001"_s });
    testing::dragSlider(row(u"GMFI5"_s)->slider(), 12, 30.0);
    QTRY_COMPARE(projector.settings().size(), 2);
    // Two changes have been sent by now, but neither touched a corner.
    QCOMPARE(canvas->repaintRequests(), before);

    // The controller is driven directly, so the movement is exact and no mouse or hover event adds
    // a repaint.
    auto &controller = canvas->controller();
    controller.startDrag(panels::Corner::ur, false, QPointF(0, 0));
    controller.updateDrag(QPointF(-12, 6), 1.0);
    QCOMPARE(canvas->repaintRequests(), before + 1);
    controller.updateDrag(QPointF(-12, 6), 1.0); // no movement
    QCOMPARE(canvas->repaintRequests(), before + 1);
    controller.endDrag();
    // Two commands from before and two for the dragged corner.
    QTRY_COMPARE(projector.settings().size(), 4);

    QPalette palette = canvas->palette();
    palette.setColor(QPalette::Highlight, Qt::red);
    canvas->setPalette(palette);
    // One repaint for the movement and one for the colour. The end of the drag and the sending of
    // its values have added none.
    QCOMPARE(canvas->repaintRequests(), before + 2);
}

// With linearity and pincushion on Auto their fields are locked: the keyboard goes past them
// instead of stopping in a field that takes no key, not even Tab.
void TestGeometryDialog::tabPassesTheLockedFields()
{
    AdjustmentProjector projector(1); // corner mode, linearity on Auto
    open(projector);
    m_dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
    auto *locked = row(u"GMFI5"_s);
    QVERIFY(locked);
    QSet<QWidget *> visited;
    QWidget *focus = m_dialog->findChild<QComboBox *>(u"correctionMode"_s);
    // A known starting point, so the Tab presses below run through the dialog's own order.
    focus->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 40; ++i) {
        // The key goes to whichever widget has the focus, as it would from a real keyboard.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *now = QApplication::focusWidget();
        QVERIFY(now);
        // The focus sits in a widget inside the row, so the row is tested as an ancestor rather
        // than compared itself.
        QVERIFY2(!locked->isAncestorOf(now), qPrintable(now->objectName()));
        visited.insert(now);
    }
    // If the focus never left the first widget, the loop above would pass as well. This shows that
    // it really moved.
    QVERIFY(visited.size() > 3);

    // On Manual the fields take the focus again.
    m_dialog->findChild<panels::SegmentedSelector *>(u"linearityMode"_s)->findChild<QToolButton *>(u"segment1"_s)->click();
    bool reached = false;
    // The same limit of 40 presses, but ending as soon as the row is reached.
    for (int i = 0; i < 40 && !reached; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached = locked->isAncestorOf(QApplication::focusWidget());
    }
    QVERIFY(reached);
}

// The number 9 is typed in each row and is within range for all three fields, so only the format
// differs: +09.0 for the ratio, +00009 for the whole numbers.
void TestGeometryDialog::keyboardThroughEveryFieldSendsOnlyChanges_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("mode"); // chosen after opening; -1 keeps the projector's
    QTest::addColumn<QString>("typed"); // the field typed into at the end: a row's item or the throw ratio
    QTest::addColumn<QString>("sent");
    QTest::newRow("keystone") << 2 << -1 << u"throwRatio"_s << u"VXX:GMKS0=+09.0"_s;
    QTest::newRow("curved") << 0 << 2 << u"GMCI3"_s << u"VXX:GMCI3=+00009"_s;
    QTest::newRow("corner, manual linearity") << 1 << -1 << u"GMFIB"_s << u"VXX:GMFIB=+00009"_s;
}

void TestGeometryDialog::keyboardThroughEveryFieldSendsOnlyChanges()
{
    QFETCH(int, index);
    QFETCH(int, mode);
    QFETCH(QString, typed);
    QFETCH(QString, sent);
    AdjustmentProjector projector(index);
    open(projector);
    m_dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
    if (mode >= 0)
        chooseMode(mode);
    // The corner rows are locked while linearity is automatic, so this row of the table switches
    // to manual first.
    if (typed == u"GMFIB"_s) {
        m_dialog->findChild<panels::SegmentedSelector *>(u"linearityMode"_s)->findChild<QToolButton *>(u"segment1"_s)->click();
    }
    // Choosing a mode or switching linearity has sent one command of its own; the keystone row has
    // sent none.
    QTRY_COMPARE(projector.settings().size(), mode >= 0 || typed == u"GMFIB"_s ? 1 : 0);
    // What the preparation sent is kept as the base, so the checks below look only at what the
    // keyboard adds.
    const QStringList before = projector.settings();
    // The throw ratio is a field standing alone; the other names belong to slider rows, whose
    // inner field is used.
    panels::NumberSpinnerField *field = typed == u"throwRatio"_s
        ? m_dialog.visibleChild<panels::NumberSpinnerField>(typed)
        : row(typed)->field();
    QVERIFY(field);

    // Going through the dialog by keyboard without editing must not send any value again.
    testing::roundTheDialog(m_dialog.get(), field);
    QCOMPARE(projector.settings(), before);
    // A typo dropped with Esc goes nowhere; Enter then leaving the field sends once.
    testing::dropTypo(field);
    QCOMPARE(projector.settings(), before);
    testing::typeEnterAndLeave(field, u"9"_s);
    QTRY_COMPARE(projector.settings(), before + QStringList { sent });
    // Time for a second send on leaving the field, which would show up as an extra entry in the
    // last comparison.
    QTest::qWait(50);
    QCOMPARE(projector.settings(), before + QStringList { sent });
}

QTEST_MAIN(TestGeometryDialog)
#include "tst_ui_geometry_dialog.moc"
