/*
 * Opens the colour adjust dialog against a fake projector, works its controls and compares the
 * commands that arrive. A projector is made from an index and a mood, given replies that replace
 * its simulated ones, and only then handed to open(), because opening reads everything. Reading is
 * checked through describe(), which condenses both tabs into one line of text; sending is checked
 * through the projector's list of settings, whose order counts. Two further tests grab widgets as
 * images to check drawing in both layout directions. The data rows carry small scripts or expected
 * texts, so a new case seldom needs new code.
 */
#include "adjustment_fixture.h"

#include "l10n/app_localizations.h"
#include "panels/color_adjust_session.h"
#include "panels/ui/color_adjust_dialog.h"
#include "panels/ui/number_spinner_field.h"
#include "panels/ui/slider_field_row.h"
#include "widgets/compact_icon_button.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QTabBar>
#include <QToolButton>

using namespace Qt::StringLiterals;
using panels::ColorAdjustDialog;
using panels::SliderFieldRow;
using testing::AdjustmentProjector;
using testing::ProjectorMood;

// The dialog holder is a member, started and stopped around each test function and data row. A
// projector is a local of its test, so it is already gone when cleanup() stops the dialog.
class TestColorAdjustDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void readBackIsShown_data();
    void readBackIsShown();
    void operatorActionsSend_data();
    void operatorActionsSend();
    void closesWithItsButtonAfterUse();
    void keyboardThroughEveryFieldSendsOnlyChanges_data();
    void keyboardThroughEveryFieldSendsOnlyChanges();
    void refusedLoginSendsNothingUntilRetried();
    void rightToLeftKeepsColoursInPlace();
    void handleLeavesTheChannelLetterFree_data();
    void handleLeavesTheChannelLetterFree();

private:
    // A failed QVERIFY here returns from this helper only, not from the test that called it.
    void open(AdjustmentProjector &projector) { QVERIFY(m_dialog.open(projector)); }
    template<typename T>
    T *child(const QString &name) const
    {
        // The result may be null: describe() and the typing steps use that to learn whether a
        // widget is on the shown page.
        return m_dialog.visibleChild<T>(name);
    }
    // Gives "-" for a row that isn't shown, so a missing row turns up as a readable difference in
    // the compared text instead of a crash.
    QString field(const QString &row) const
    {
        auto *found = child<SliderFieldRow>(row);
        return found ? found->field()->shownText() : u"-"_s;
    }
    // The page as the operator sees it, in one line.
    QString describe() const;

    testing::DialogUnderTest<ColorAdjustDialog> m_dialog;
};

void TestColorAdjustDialog::init()
{
    m_dialog.start();
}

void TestColorAdjustDialog::cleanup()
{
    m_dialog.stop();
}

// Although const, this changes the dialog: it goes to the matching tab, then to the temperature
// tab, and leaves the second one open. The tab has to be switched before its widgets are looked
// up, since child() finds only visible ones.
QString TestColorAdjustDialog::describe() const
{
    QStringList parts;
    m_dialog->tabs()->setCurrentIndex(0);
    const int segment = child<panels::SegmentedSelector>(u"matchingMode"_s)->selected();
    int sections = 0;
    // Sections are numbered from 0 without gaps, so the first name not found is the count: 0 with
    // matching off, 3 or 7 with it on.
    while (child<QAbstractButton>(u"section%1"_s.arg(sections)))
        ++sections;
    parts << u"matching %1/%2"_s.arg(segment).arg(sections);
    if (auto *off = child<QLabel>(u"matchingOff"_s))
        parts << off->text();
    if (sections > 0)
        parts << u"red "_s + field(u"matching0R"_s) + u',' + field(u"matching0G"_s) + u',' + field(u"matching0B"_s);
    // Section 3 exists only in the seven-colour layout, where it is cyan; with three colours the
    // last index is 2.
    if (sections > 3)
        parts << u"cyan "_s + field(u"matching3R"_s) + u',' + field(u"matching3G"_s) + u',' + field(u"matching3B"_s);
    m_dialog->tabs()->setCurrentIndex(1);
    parts << child<QComboBox>(u"temperatureMode"_s)->currentText();
    // The kelvin field is shown for the custom temperature and the gain and offset rows for the
    // user ones, so their presence in the text also tells which page was built.
    if (auto *kelvin = child<panels::NumberSpinnerField>(u"kelvinField"_s))
        parts << kelvin->shownText() + u'K';
    if (child<SliderFieldRow>(u"gainR"_s)) {
        parts << u"gain "_s + field(u"gainR"_s) + u',' + field(u"gainG"_s) + u',' + field(u"gainB"_s);
        parts << u"offset "_s + field(u"offsetR"_s) + u',' + field(u"offsetG"_s) + u',' + field(u"offsetB"_s);
    }
    // The problem comes last and is part of the compared line, so a row that expects "none" also
    // fails on an unexpected notice.
    parts << testing::noticeKind(m_dialog->session().problem());
    return parts.join(u" | "_s);
}

void TestColorAdjustDialog::readBackIsShown_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<ProjectorMood>("mood");
    QTest::addColumn<QStringList>("replies"); // query=reply lines that replace the simulated ones
    QTest::addColumn<QString>("shown");

    QTest::newRow("simulated, all neutral")
        << 0 << ProjectorMood::simulated << QStringList()
        << u"matching 0/0 | Color matching is disabled | Default | none"_s;
    // Gains show the number as read, while offsets are shown around zero with 128 taken off, so a
    // raw 120 appears as -8.
    QTest::newRow("simulated, user 1") << 1 << ProjectorMood::simulated << QStringList()
                                       << u"matching 0/0 | Color matching is disabled | User 1 | gain 140,128,128 | "
                                          "offset 0,0,-8 | none"_s;
    QTest::newRow("simulated, 3-colour and custom")
        << 2 << ProjectorMood::simulated << QStringList()
        << u"matching 1/3 | red 1980,40,0 | Custom | 7200K | none"_s;
    // Replies are written as query=reply and split at the first equals sign, since the reply holds
    // one itself. The code 00002 gives seven sections, and the leading zeros of 0010 are gone in
    // the field.
    QTest::newRow("seven colours") << 0 << ProjectorMood::simulated
                                   << QStringList { u"QVX:CMAI0=00CMAI0=+00002"_s, u"QVX:C7CS3=00C7CS3=0010,2000,2040"_s }
                                   << u"matching 2/7 | red 2048,0,0 | cyan 10,2000,2040 | Default | none"_s;
    // This reply leaves out the item name and is understood all the same. Code 3 has no segment of
    // its own, hence -1, but its seven sections are shown.
    QTest::newRow("mode 3: seven colours, no segment")
        << 0 << ProjectorMood::simulated << QStringList { u"QVX:CMAI0=00+00003"_s }
        << u"matching -1/7 | red 2048,0,0 | cyan 0,2048,2048 | Default | none"_s;
    // A reply with two numbers instead of three is dropped and red keeps 2048,0,0. The refused
    // read leaves cyan at its neutral value, and it alone is reported as the problem.
    QTest::newRow("two numbers and ER401 keep cyan")
        << 0 << ProjectorMood::simulated
        << QStringList { u"QVX:CMAI0=00CMAI0=+00002"_s, u"QVX:C7CS3=ER401"_s, u"QVX:C7CS0=00C7CS0=1,2"_s }
        << u"matching 2/7 | red 2048,0,0 | cyan 0,2048,2048 | Default | readRefused ER401"_s;
    // The gain of 300 is held at 255. A raw offset of 0 would be 0 - 128 = -128, one below the
    // lowest shown value, so it becomes -127. Both queries are named in the notice.
    QTest::newRow("gain 300, offset 000") << 0 << ProjectorMood::simulated
                                          << QStringList { u"QTE=0009"_s, u"QHB=00300"_s, u"QOR=00000"_s }
                                          << u"matching 0/0 | Color matching is disabled | User 2 | gain 128,128,255 | "
                                             "offset -127,0,0 | outOfRange QHB, QOR"_s;
    // Taking 128 off the smallest 32-bit integer would overflow, so the range has to be dealt with
    // before or without that subtraction. The field ends at its minimum of -127.
    QTest::newRow("offset at the integer limit")
        << 0 << ProjectorMood::simulated << QStringList { u"QTE=0004"_s, u"QOG=00-2147483648"_s }
        << u"matching 0/0 | Color matching is disabled | User 1 | gain 128,128,128 | offset 0,-127,0 | "
           "outOfRange QOG"_s;
    // Kelvin is shown in steps of a hundred: 6549 lies just short of half way to 6600 and becomes
    // 6500.
    QTest::newRow("QTE 6549") << 0 << ProjectorMood::simulated << QStringList { u"QTE=006549"_s }
                              << u"matching 0/0 | Color matching is disabled | Custom | 6500K | none"_s;
    // One above the top of 13000, the number no longer counts as a custom temperature. It falls
    // back to Default without a notice.
    QTest::newRow("QTE 13001") << 0 << ProjectorMood::simulated << QStringList { u"QTE=0013001"_s }
                               << u"matching 0/0 | Color matching is disabled | Default | none"_s;
    // Index 1 would show User 1 if it answered. With nothing read, the page stays at its defaults.
    QTest::newRow("no answer") << 1 << ProjectorMood::silent << QStringList()
                               << u"matching 0/0 | Color matching is disabled | Default | noAnswer"_s;
    QTest::newRow("wrong password") << 1 << ProjectorMood::wrongPassword << QStringList()
                                    << u"matching 0/0 | Color matching is disabled | Default | wrongLogin"_s;
    QTest::newRow("wrong password, refused before")
        << 1 << ProjectorMood::refusedBefore << QStringList()
        << u"matching 0/0 | Color matching is disabled | Default | wrongLogin"_s;
}

void TestColorAdjustDialog::readBackIsShown()
{
    QFETCH(int, index);
    QFETCH(ProjectorMood, mood);
    QFETCH(QStringList, replies);
    AdjustmentProjector projector(index, mood);
    // The replies must be in place before open(), which does the reading.
    testing::setReplies(projector, replies);
    open(projector);
    QCOMPARE(m_dialog->session().state().isLoading, false);
    // QTEST compares with the current row's "shown" column, so that column needs no QFETCH.
    QTEST(describe(), "shown");
    QVERIFY(child<QComboBox>(u"temperatureMode"_s)->isVisible());
    // The number is the same for the simulated rows whatever mode or error their replies bring, so
    // neither cuts the reading short or adds to it.
    if (mood == ProjectorMood::simulated)
        QCOMPARE(projector.fake().connectionCount(), 18);
    // A wrong password is offered once in each letter case, and not again once refused in both.
    if (mood == ProjectorMood::wrongPassword || mood == ProjectorMood::refusedBefore)
        QCOMPARE(projector.connectionsSince(), mood == ProjectorMood::wrongPassword ? 2 : 0);
}

// The action column is a verb with its arguments, split at spaces and carried out by
// operatorActionsSend(). The sent column is the full list of commands expected, in order.
void TestColorAdjustDialog::operatorActionsSend_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("replies");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("sent");

    QTest::newRow("seven colours chosen") << 0 << QStringList() << u"segment 2"_s
                                          << QStringList { u"VXX:CMAI0=+00002"_s };
    // A section is sent as a whole: only red moves to 1000, while green and blue go along as read,
    // 40 and 0, padded to four digits.
    QTest::newRow("3-colour red moved") << 2 << QStringList() << u"slide matching0R 1000"_s
                                        << QStringList { u"VMR:1000,0040,0000"_s };
    // Section 2 is blue, so with three colours the command is VMB. The seven-colour rows further
    // down address the section by its index instead.
    QTest::newRow("3-colour blue typed") << 2 << QStringList() << u"type matching2G 12"_s
                                         << QStringList { u"VMB:0000,0012,2048"_s };
    QTest::newRow("7-colour white typed") << 0 << QStringList { u"QVX:CMAI0=00CMAI0=+00002"_s }
                                          << u"type matching6G 12"_s
                                          << QStringList { u"VXX:C7CS6=2048,0012,2048"_s };
    // Section 1 is green, 0,2048,0 when neutral. Raising its blue to 2048 sends all three, and the
    // command follows the seven sections shown, not the missing segment.
    QTest::newRow("mode 3 uses the seven-colour command")
        << 0 << QStringList { u"QVX:CMAI0=00+00003"_s } << u"slide matching1B 2048"_s
        << QStringList { u"VXX:C7CS1=0000,2048,2048"_s };
    // Entry 3 of the list is the custom one. It has no code of its own and sends a temperature,
    // whereas entry 2 in the next row sends the short code 09.
    QTest::newRow("custom sends the kelvin read") << 0 << QStringList() << u"temperature 3"_s
                                                  << QStringList { u"OTE:6500"_s };
    QTest::newRow("user 2") << 0 << QStringList() << u"temperature 2"_s << QStringList { u"OTE:09"_s };
    QTest::newRow("kelvin slider") << 2 << QStringList() << u"kelvin 8000"_s << QStringList { u"OTE:8000"_s };
    // The typed 13050 is beyond the maximum, so the maximum is sent rather than nothing.
    QTest::newRow("kelvin typed beyond the top") << 2 << QStringList() << u"type kelvinField 13050"_s
                                                 << QStringList { u"OTE:13000"_s };
    // Gains go out as shown, without the 128 that is added to offsets.
    QTest::newRow("gain") << 1 << QStringList() << u"slide gainG 200"_s << QStringList { u"VHG:200"_s };
    // From -10: the slide ends on 0, which the dead zone around it snaps to.
    QTest::newRow("offset inside the dead zone") << 1 << QStringList { u"QOR=00118"_s } << u"slide offsetR 3"_s
                                                 << QStringList { u"VOR:128"_s };
    // The first value outside the dead zone: -4 goes out as 128 - 4 = 124, where 3 in the row
    // before was still sent as 128.
    QTest::newRow("offset -4") << 1 << QStringList() << u"slide offsetR -4"_s << QStringList { u"VOR:124"_s };
    // The field counts 1, 2, 3, 4. The first three lie in the dead zone and send the neutral 128
    // again; the fourth sends 128 + 4 = 132.
    QTest::newRow("offset stepped up four times") << 1 << QStringList() << u"up offsetG 4"_s
                                                  << QStringList { u"VOG:128"_s, u"VOG:128"_s, u"VOG:128"_s,
                                                         u"VOG:132"_s };
}

void TestColorAdjustDialog::operatorActionsSend()
{
    QFETCH(int, index);
    QFETCH(QStringList, replies);
    QFETCH(QString, action);
    AdjustmentProjector projector(index);
    testing::setReplies(projector, replies);
    open(projector);

    const QStringList words = action.split(u' ');
    const QString &verb = words.at(0);
    if (verb == u"segment"_s) {
        child<QToolButton>(u"segment"_s + words.at(1))->click();
    } else if (verb == u"temperature"_s) {
        m_dialog->tabs()->setCurrentIndex(1);
        auto *mode = child<QComboBox>(u"temperatureMode"_s);
        // QComboBox emits activated only when the user picks an entry, not for setCurrentIndex(),
        // so the signal is emitted by hand on the next line.
        mode->setCurrentIndex(words.at(1).toInt());
        Q_EMIT mode->activated(mode->currentIndex());
    } else if (verb == u"slide"_s) {
        // Gain and offset rows are on the second tab; the matching rows are on the first, which is
        // open from the start.
        if (words.at(1).startsWith(u"gain"_s) || words.at(1).startsWith(u"offset"_s))
            m_dialog->tabs()->setCurrentIndex(1);
        testing::dragSlider(child<SliderFieldRow>(words.at(1))->slider(), words.at(2).toDouble(), 100.0);
    } else if (verb == u"kelvin"_s) {
        m_dialog->tabs()->setCurrentIndex(1);
        testing::dragSlider(child<panels::ValueSlider>(u"kelvinSlider"_s), words.at(1).toDouble(), 5000.0);
    } else if (verb == u"type"_s) {
        if (!words.at(1).startsWith(u"matching"_s))
            m_dialog->tabs()->setCurrentIndex(1);
        // The name may belong to a slider row, whose inner field is typed into, or to a field
        // standing alone, such as kelvinField. The row is looked up first.
        auto *row = child<SliderFieldRow>(words.at(1));
        auto *field = row ? row->field() : child<panels::NumberSpinnerField>(words.at(1));
        testing::typeInto(field, words.at(2));
    } else if (verb == u"up"_s) {
        m_dialog->tabs()->setCurrentIndex(1);
        auto *field = child<SliderFieldRow>(words.at(1))->field();
        // Waits for the command of one click before the next, so that the list gets one entry per
        // click even though the first three are equal.
        for (int i = 0; i < words.at(2).toInt(); ++i) {
            QTest::mouseClick(field->upArrow(), Qt::LeftButton);
            QTRY_COMPARE(projector.settings().size(), i + 1);
        }
        // The field keeps its own steps while the value stays in the dead zone.
        QCOMPARE(field->shownText(), words.at(2));
    }
    QFETCH(QStringList, sent);
    // Polling the count gives the command time to arrive; the comparison after it then checks
    // content and order.
    QTRY_COMPARE(projector.settings().size(), sent.size());
    QCOMPARE(projector.settings(), sent);
    // A command that was accepted must not leave a notice behind.
    QVERIFY(!m_dialog->session().problem());
}

// Used as an operator would: a drag, the other tab, then the close button, by the mouse.
void TestColorAdjustDialog::closesWithItsButtonAfterUse()
{
    AdjustmentProjector projector(2);
    open(projector);
    // Closing now deletes the dialog, which the last line observes as the holder's pointer
    // becoming null.
    m_dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto *slider = child<SliderFieldRow>(u"matching0R"_s)->slider();
    const int y = slider->height() / 2;
    // Red was read as 1980 out of 2048, so its handle stands close to the right end, where the
    // press lands.
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(slider->width() - 10, y));
    QTest::mouseMove(slider, QPoint(slider->width() / 2, y));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(slider->width() / 2, y));
    // The whole drag has to end in one command, not one for each movement.
    QTRY_COMPARE(projector.settings().size(), 1);
    QTabBar *tabs = m_dialog->tabs();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    QTRY_VERIFY(child<QComboBox>(u"temperatureMode"_s));
    QTest::mouseClick(m_dialog.child<widgets::CompactIconButton>(u"closeIcon"_s)->button(), Qt::LeftButton);
    // Deletion on close is deferred to the event loop, so the result has to be polled for.
    QTRY_VERIFY(!m_dialog.get());
}

void TestColorAdjustDialog::keyboardThroughEveryFieldSendsOnlyChanges_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("field"); // the field typed into at the end
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("sent");
    // The simulated projectors: 3-colour matching with a custom temperature, and User 1.
    QTest::newRow("3-colour matching") << 2 << 0 << u"matching0G"_s << u"1000"_s << u"VMR:1980,1000,0000"_s;
    QTest::newRow("custom temperature") << 2 << 1 << u"kelvinField"_s << u"12000"_s << u"OTE:12000"_s;
    // Gain is sent as typed. The offset in the row after it was read as -8, so even a value that
    // snaps to 0 is a change and sends 128.
    QTest::newRow("white balance") << 1 << 1 << u"gainG"_s << u"200"_s << u"VHG:200"_s;
    // The offset keeps 0 for what lies in its dead zone; the field still shows what was typed.
    QTest::newRow("white balance low, into the dead zone") << 1 << 1 << u"offsetB"_s << u"2"_s << u"VOB:128"_s;
}

void TestColorAdjustDialog::keyboardThroughEveryFieldSendsOnlyChanges()
{
    QFETCH(int, index);
    QFETCH(int, tab);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, sent);
    AdjustmentProjector projector(index);
    open(projector);
    // Key events and focus changes behave as for an operator only in an active window.
    QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
    m_dialog->tabs()->setCurrentIndex(tab);
    auto *row = child<SliderFieldRow>(field);
    panels::NumberSpinnerField *input = row ? row->field() : child<panels::NumberSpinnerField>(field);
    QVERIFY(input);

    // Moves the focus round the dialog and back to the field. Leaving a field that wasn't edited
    // must send nothing, which the next line checks.
    testing::roundTheDialog(m_dialog.get(), input);
    QCOMPARE(projector.settings(), QStringList());
    // A typo dropped with Esc goes nowhere; Enter then leaving the field sends once.
    testing::dropTypo(input);
    QCOMPARE(projector.settings(), QStringList());
    testing::typeEnterAndLeave(input, typed);
    QTRY_COMPARE(projector.settings(), QStringList { sent });
    // QTRY_COMPARE returns at the first match. The pause leaves time for a second send, caused by
    // the focus leaving the field, to show up in the last comparison.
    QTest::qWait(50);
    QCOMPARE(projector.settings(), QStringList { sent });
}

void TestColorAdjustDialog::refusedLoginSendsNothingUntilRetried()
{
    AdjustmentProjector projector(2, ProjectorMood::wrongPassword);
    open(projector);
    QCOMPARE(m_dialog->session().isLoginRefused(), true);
    // Kept as the base line: after this, the number of connections must not grow until the retry.
    const int refusedLogins = projector.connectionsSince();
    QCOMPARE(refusedLogins, 2); // once in each letter case
    auto *retry = m_dialog->notice()->retryButton();
    QVERIFY(retry->isVisible());

    // The controls take nothing, and a change that reaches the session anyway goes nowhere.
    auto *threeColour = child<QToolButton>(u"segment1"_s);
    QVERIFY(!threeColour->isEnabled());
    QTest::mouseClick(threeColour, Qt::LeftButton);
    // These calls go round the disabled controls, straight to the session, which has to refuse
    // them itself.
    m_dialog->session().setColorMatchingMode(2);
    m_dialog->session().chooseTemperature(panels::TempMode::user1);
    // Gives a wrongly opened connection time to be counted.
    QTest::qWait(100);
    QCOMPARE(projector.connectionsSince(), refusedLogins);

    // The projector's password is put right; the operator retries.
    projector.fake().setProtected(projector.node().login, projector.node().password);
    QTest::mouseClick(retry, Qt::LeftButton);
    // The state is worth comparing only when the reading is over and the problem is gone, so both
    // are waited for together.
    QTRY_VERIFY(!m_dialog->session().state().isLoading && !m_dialog->session().problem());
    QVERIFY(!m_dialog->notice()->isVisible());
    QVERIFY(child<QToolButton>(u"segment1"_s)->isEnabled());
    // Mode 1 rather than 2 also shows that the setColorMatchingMode(2) made while refused was
    // dropped and not kept for later.
    QCOMPARE(m_dialog->session().state().matchingMode, 1); // the projector's own, read again
    child<QToolButton>(u"segment2"_s)->click();
    QTRY_COMPARE(projector.settings(), QStringList { u"VXX:CMAI0=+00002"_s });
}

namespace {

// Whether a column of the picture holds the warm (orange) or the cold (blue) end of the kelvin bar.
QString kelvinTint(const QImage &image, int x)
{
    // Goes down the column and lets the first clearly coloured pixel decide, so the bar's height
    // and place in the widget need not be known.
    for (int y = 0; y < image.height(); ++y) {
        const QColor c = image.pixelColor(x, y);
        if (c.red() - c.blue() > 80)
            return u"warm"_s;
        // The cold end is a pale blue, so a difference of 30 is enough, but the blue must also be
        // bright. Otherwise a dark bluish edge could pass for it.
        if (c.blue() - c.red() > 30 && c.blue() > 200)
            return u"cold"_s;
    }
    return u"none"_s;
}

// The leftmost column where the header's text is drawn, left of its chevron and swatch.
int textStart(const QImage &image, int swatchSide)
{
    // The background is taken from the middle of the top row, so the search works with a light or
    // a dark palette.
    const QColor background = image.pixelColor(image.width() / 2, 0);
    for (int x = 0; x < image.width(); ++x) {
        // The sign says which side to leave out: 48 skips the 48 columns at the right end, and -48
        // would skip those at the left.
        if (swatchSide > 0 ? x >= image.width() - swatchSide : x < -swatchSide)
            continue;
        for (int y = 0; y < image.height(); ++y) {
            const QColor c = image.pixelColor(x, y);
            // Only a strong difference in lightness counts as text, so faint smoothing at the
            // edges of shapes is passed over.
            if (std::abs(c.lightness() - background.lightness()) > 60)
                return x;
        }
    }
    // With no text found, -1 fails the caller's check for the right half.
    return -1;
}

} // namespace

// In Arabic the low end of a slider is on the right: the kelvin bar's warm end goes with it, and a
// colour's name stays beside its swatch.
void TestColorAdjustDialog::rightToLeftKeepsColoursInPlace()
{
    AdjustmentProjector projector(2); // 3-colour matching, custom temperature
    open(projector);
    // Set on the dialog, the direction passes down to the children that have none of their own.
    m_dialog->setLayoutDirection(Qt::RightToLeft);
    m_dialog->tabs()->setCurrentIndex(0);
    auto *header = child<QAbstractButton>(u"section0"_s);
    QVERIFY(header);
    const QImage headerImage = header->grab().toImage();
    const int start = textStart(headerImage, 48);
    QVERIFY2(start > headerImage.width() / 2, qPrintable(QString::number(start)));

    m_dialog->tabs()->setCurrentIndex(1);
    auto *slider = child<panels::ValueSlider>(u"kelvinSlider"_s);
    QVERIFY(slider);
    const QImage image = slider->grab().toImage();
    // A twentieth of the width in from either end, for instance 15 of 300 pixels, so the sample
    // misses the outermost edge but still lies in the end colour.
    const int inset = image.width() / 20;
    QCOMPARE(kelvinTint(image, inset), u"cold"_s);
    QCOMPARE(kelvinTint(image, image.width() - 1 - inset), u"warm"_s);
    // The same slider is grabbed again after turning back, so its colours have to follow a change
    // of direction while it is shown.
    m_dialog->setLayoutDirection(Qt::LeftToRight);
    const QImage leftToRight = slider->grab().toImage();
    QCOMPARE(kelvinTint(leftToRight, inset), u"warm"_s);
    QCOMPARE(kelvinTint(leftToRight, leftToRight.width() - 1 - inset), u"cold"_s);
}

// The two ends of the range in both directions are where the disc comes nearest to the edges of
// its track, and so to the letter.
void TestColorAdjustDialog::handleLeavesTheChannelLetterFree_data()
{
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::addColumn<double>("value");
    QTest::newRow("left to right, minimum") << Qt::LeftToRight << 0.0;
    QTest::newRow("left to right, maximum") << Qt::LeftToRight << 2048.0;
    QTest::newRow("right to left, minimum") << Qt::RightToLeft << 0.0;
    QTest::newRow("right to left, maximum") << Qt::RightToLeft << 2048.0;
}

// The handle's disc, and its focus ring, stay clear of the channel letter at either end.
void TestColorAdjustDialog::handleLeavesTheChannelLetterFree()
{
    QFETCH(Qt::LayoutDirection, direction);
    QFETCH(double, value);
    // A bare page is enough here: the row needs neither the dialog nor a projector. The page owns
    // the row and the layout, which go with it.
    QWidget page;
    page.setLayoutDirection(direction);
    auto *column = new QVBoxLayout(&page);
    // Both callbacks are empty because only the drawing is looked at.
    SliderFieldRow *row = panels::makeChannelSliderRow(
        u"R"_s, Qt::red, { 0, 2048, 2048, 1, {} }, [](double) {}, [](double) {}, &page);
    column->addWidget(row);
    page.resize(360, 60);
    page.show();
    // Positions and the grabbed picture count only once the page has been shown and laid out.
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    row->setValue(value, QString::number(value));
    // Takes the first label in the row; the next line makes sure that it is the channel letter.
    auto *letter = row->findChild<QLabel *>();
    QVERIFY(letter && letter->text() == u"R"_s);
    // The letter drawn in no colour, the disc is what is red half-way up from the track.
    QPalette hidden = letter->palette();
    hidden.setColor(QPalette::WindowText, Qt::transparent);
    letter->setPalette(hidden);
    const QImage image = row->grab().toImage();
    // The slider's middle in the row's coordinates, then 5 pixels up. That is above the thin
    // track, which may be red as well, but still within the taller disc.
    const int y = row->slider()->mapTo(row, QPoint(0, row->slider()->height() / 2)).y() - 5;
    // The bounds start the wrong way round, so the first red pixel sets both, and discRight stays
    // at -1 if there is none.
    int discLeft = image.width(), discRight = -1;
    for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        // White and grey have plenty of red too, so green and blue must be low as well.
        if (c.red() > 200 && c.green() < 80 && c.blue() < 80) {
            discLeft = std::min(discLeft, x);
            discRight = std::max(discRight, x);
        }
    }
    QVERIFY(discRight >= 0);
    const QRect letterBox(letter->mapTo(row, QPoint(0, 0)), letter->size());
    // Two pixels of room for the focus ring round the disc. A disc ending at 34 needs the letter
    // to begin at 37 or later, since 34 + 2 must be less than its left edge.
    const int gap = 2;
    // Either side will do, because the letter changes sides with the layout direction.
    QVERIFY2(discRight + gap < letterBox.left() || discLeft - gap > letterBox.right(),
        qPrintable(u"disc %1..%2, letter %3..%4"_s.arg(discLeft).arg(discRight).arg(letterBox.left()).arg(letterBox.right())));
}

QTEST_MAIN(TestColorAdjustDialog)
#include "tst_ui_color_adjust_dialog.moc"
