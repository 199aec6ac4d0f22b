#include "adjustment_fixture.h"

#include "core/detached_task.h"
#include "panels/color_adjust_session.h"
#include "panels/geometry_session.h"
#include "panels/light_output_session.h"
#include "panels/ui/color_adjust_dialog.h"
#include "panels/ui/geometry_dialog.h"
#include "panels/ui/light_output_dialog.h"
#include "panels/ui/number_spinner_field.h"
#include "panels/ui/slider_field_row.h"
#include "tests/support/wheel_turn.h"
#include "widgets/setting_wheel.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTabBar>

using namespace Qt::StringLiterals;
using testing::AdjustmentProjector;

namespace {

QScrollArea *pageAround(QWidget *widget)
{
    for (QWidget *w = widget->parentWidget(); w; w = w->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(w))
            return area;
    }
    return nullptr;
}

// What the operator sees of a control: a slider's position, a drop-down's entry, a field's text.
QString shownBy(QWidget *control)
{
    if (auto *slider = qobject_cast<QAbstractSlider *>(control))
        return QString::number(slider->value());
    if (auto *combo = qobject_cast<QComboBox *>(control))
        return combo->currentText();
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        return edit->text();
    return {};
}

} // namespace

// A wheel over a control that sets a projector: without the focus the page under it scrolls and
// nothing changes; with the focus the control turns and sends once, when the wheel rests.
class TestWheelOverControls : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup();

    void wheelTurnsOnlyTheFocusedControl_data();
    void wheelTurnsOnlyTheFocusedControl();
    void closingRightAfterATurnSendsIt();
    void tabShownGivesItsFirstControlNoWheel();
    void turnThereAndBackSendsNothing_data();
    void turnThereAndBackSendsNothing();

private:
    template<typename Dialog> void turnIn(testing::DialogUnderTest<Dialog> &dialog, QSize size);
    QWidget *control(QWidget *dialog, const QString &name) const;

    testing::DialogUnderTest<panels::LightOutputDialog> m_light;
    testing::DialogUnderTest<panels::ColorAdjustDialog> m_colour;
    testing::DialogUnderTest<panels::GeometryDialog> m_geometry;
};

void TestWheelOverControls::cleanup()
{
    m_light.stop();
    m_colour.stop();
    m_geometry.stop();
}

QWidget *TestWheelOverControls::control(QWidget *dialog, const QString &name) const
{
    // "<row> field": the number field beside a slider row; "<row>": its slider; else by name.
    const QStringList words = name.split(u' ');
    for (auto *row : dialog->findChildren<panels::SliderFieldRow *>(words.first())) {
        if (!row->isVisible())
            continue;
        if (words.size() > 1)
            return row->field()->editor();
        return row->slider();
    }
    for (auto *widget : dialog->findChildren<QWidget *>(name)) {
        if (!widget->isVisible())
            continue;
        if (auto *field = qobject_cast<panels::NumberSpinnerField *>(widget))
            return field->editor();
        return widget;
    }
    return nullptr;
}

void TestWheelOverControls::wheelTurnsOnlyTheFocusedControl_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<int>("index"); // of the simulated projector
    QTest::addColumn<QStringList>("replies"); // query=reply lines that replace the simulated ones
    QTest::addColumn<int>("tab"); // of the colour dialog
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("focus"); // none, moved there by the program, or given by the operator (Tab)
    QTest::addColumn<int>("notches");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<bool>("scrolls"); // the page under the control

    const QStringList seven { u"QVX:CMAI0=00CMAI0=+00002"_s };
    struct Control {
        const char *name;
        QString dialog;
        int index;
        QStringList replies;
        int tab;
        QString control;
        int notches;
        QStringList sentWhenFocused;
        bool onScrollingPage;
    };
    const QList<Control> controls {
        { "operating mode", u"light"_s, 0, {}, 0, u"operatingMode"_s, -3, { u"VXX:OPEI1=+00101"_s }, false },
        { "light output", u"light"_s, 0, {}, 0, u"lightOutputSlider"_s, -3, { u"VXX:LOPI2=+00910"_s }, false },
        { "maximum light output", u"light"_s, 1, {}, 0, u"maxLightOutputSlider"_s, 2, { u"VXX:LOPI3=+00910"_s },
            false },
        { "7-colour green G", u"colour"_s, 0, seven, 0, u"matching1G"_s, -3, { u"VXX:C7CS1=0000,2039,0000"_s }, true },
        { "7-colour green G field", u"colour"_s, 0, seven, 0, u"matching1G field"_s, -3, {}, true },
        { "temperature mode", u"colour"_s, 0, {}, 1, u"temperatureMode"_s, -2, { u"OTE:09"_s }, false },
        { "gain G", u"colour"_s, 1, {}, 1, u"gainG"_s, 2, { u"VHG:134"_s }, false },
        { "kelvin", u"colour"_s, 2, {}, 1, u"kelvinSlider"_s, -1, { u"OTE:6900"_s }, false },
        { "correction mode", u"geometry"_s, 2, {}, 0, u"correctionMode"_s, -1, { u"VXX:GMMI0=+00002"_s }, false },
        { "vertical keystone", u"geometry"_s, 2, {}, 0, u"GMKS8"_s, -3, { u"VXX:GMKS8=+2.8"_s }, true },
        { "throw ratio field", u"geometry"_s, 2, {}, 0, u"throwRatio"_s, -3, {}, true },
    };
    // A field locked while the corner's linearity is automatic takes nothing, not even the wheel.
    QTest::newRow("locked linearity field, not focused")
        << u"geometry"_s << 1 << QStringList() << 0 << u"GMFI5 field"_s << u"none"_s << -3 << QStringList() << true;
    for (const Control &c : controls) {
        // Focus the program moved there (a page shown, a dialog opened) is not the operator's.
        for (const QString &focus : { u"none"_s, u"program"_s, u"operator"_s }) {
            const bool takes = focus == u"operator"_s;
            QTest::addRow("%s, focus: %s", c.name, qPrintable(focus))
                << c.dialog << c.index << c.replies << c.tab << c.control << focus << c.notches
                << (takes ? c.sentWhenFocused : QStringList())
                // A number field never takes the wheel: the page scrolls either way.
                << (c.onScrollingPage && (!takes || c.sentWhenFocused.isEmpty()));
        }
    }
}

void TestWheelOverControls::wheelTurnsOnlyTheFocusedControl()
{
    QFETCH(QString, dialog);
    if (dialog == u"light"_s)
        turnIn(m_light, {});
    else if (dialog == u"colour"_s)
        turnIn(m_colour, {});
    else
        turnIn(m_geometry, QSize(780, 420));
}

template<typename Dialog> void TestWheelOverControls::turnIn(testing::DialogUnderTest<Dialog> &dialog, QSize size)
{
    QFETCH(int, index);
    QFETCH(QStringList, replies);
    QFETCH(int, tab);
    QFETCH(QString, control);
    QFETCH(QString, focus);
    QFETCH(int, notches);
    QFETCH(QStringList, sent);
    QFETCH(bool, scrolls);

    dialog.start();
    AdjustmentProjector projector(index);
    testing::setReplies(projector, replies);
    QVERIFY(dialog.open(projector, size));
    if constexpr (std::is_same_v<Dialog, panels::ColorAdjustDialog>)
        dialog->tabs()->setCurrentIndex(tab);
    if constexpr (std::is_same_v<Dialog, panels::GeometryDialog>) {
        // The pane of the mode read is made once its items have been read.
        const auto &state = dialog->session().state();
        QTRY_VERIFY_WITH_TIMEOUT(state.isLoaded(state.mode), testing::patienceMs);
    }
    QWidget *target = this->control(dialog.get(), control);
    QVERIFY2(target, qPrintable(control));
    QVERIFY(target->isEnabled());

    if (focus == u"operator"_s) {
        target->setFocus(Qt::TabFocusReason);
    } else if (focus == u"program"_s) {
        target->setFocus(Qt::OtherFocusReason);
    } else if (QWidget *other = QApplication::focusWidget()) {
        other->clearFocus();
    }
    QCOMPARE(target->hasFocus(), focus != u"none"_s);
    QScrollArea *page = pageAround(target);
    if (scrolls) {
        QVERIFY(page);
        QVERIFY(page->verticalScrollBar()->maximum() > 0);
    }
    const int pageBefore = page ? page->verticalScrollBar()->value() : 0;
    const QString shownBefore = shownBy(target);

    testing::turnWheel(target, notches);

    QCOMPARE(page ? page->verticalScrollBar()->value() != pageBefore : false, scrolls);
    QCOMPARE(shownBy(target) != shownBefore, !sent.isEmpty());
    // Nothing goes out while the wheel turns.
    QCOMPARE(core::detachedTasksRunning(), 0);
    QCOMPARE(projector.settings(), QStringList());
    // Once it rests, the value now shown goes out once.
    if (!sent.isEmpty())
        QTRY_COMPARE(projector.settings().size(), sent.size());
    QTRY_COMPARE(core::detachedTasksRunning(), 0);
    QCOMPARE(projector.settings(), sent);
}

void TestWheelOverControls::closingRightAfterATurnSendsIt()
{
    m_light.start();
    AdjustmentProjector projector;
    QVERIFY(m_light.open(projector));
    QWidget *slider = control(m_light.get(), u"lightOutputSlider"_s);
    slider->setFocus(Qt::TabFocusReason);
    testing::turnWheel(slider, -3);
    // As the card menu opens it: gone once closed.
    m_light->setAttribute(Qt::WA_DeleteOnClose);
    m_light->close();
    QTRY_VERIFY(!m_light.get());
    QTRY_COMPARE(projector.settings().size(), 1);
    QTRY_COMPARE(core::detachedTasksRunning(), 0);
    QCOMPARE(projector.settings(), QStringList { u"VXX:LOPI2=+00910"_s });
}

// The operator clicks a colour slider's handle, then the other tab: Qt hands the focus to the
// first control of the page it shows, which takes no wheel for it.
void TestWheelOverControls::tabShownGivesItsFirstControlNoWheel()
{
    m_colour.start();
    AdjustmentProjector projector;
    testing::setReplies(projector, { u"QVX:CMAI0=00CMAI0=+00002"_s });
    QVERIFY(m_colour.open(projector));
    auto *slider = qobject_cast<QSlider *>(control(m_colour.get(), u"matching1G"_s));
    QVERIFY(slider);
    QTest::mouseClick(slider, Qt::LeftButton, {}, testing::handleCentre(slider));
    QVERIFY(slider->hasFocus());
    QTabBar *tabs = m_colour->tabs();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    QCOMPARE(tabs->currentIndex(), 1);
    QWidget *mode = control(m_colour.get(), u"temperatureMode"_s);
    QVERIFY(mode);
    QVERIFY(!slider->hasFocus());
    const QString before = shownBy(mode);

    testing::turnWheel(mode, -1);
    QCOMPARE(shownBy(mode), before);
    // A click on it gives it the wheel.
    QTest::mouseClick(mode, Qt::LeftButton); // opens its list
    QWidget *list = QApplication::activePopupWidget();
    QVERIFY(list && list != m_colour.get());
    QTest::keyClick(list, Qt::Key_Escape);
    QVERIFY(m_colour->isVisible());
    QVERIFY(mode->hasFocus());
    testing::turnWheel(mode, -1);
    QVERIFY(shownBy(mode) != before);
    QTRY_COMPARE(projector.settings().size(), 1);
    QTRY_COMPARE(core::detachedTasksRunning(), 0);
}

void TestWheelOverControls::turnThereAndBackSendsNothing_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("control");
    QTest::newRow("operating mode") << u"light"_s << u"operatingMode"_s;
    QTest::newRow("light output") << u"light"_s << u"lightOutputSlider"_s;
    QTest::newRow("temperature mode") << u"colour"_s << u"temperatureMode"_s;
}

void TestWheelOverControls::turnThereAndBackSendsNothing()
{
    QFETCH(QString, dialog);
    QFETCH(QString, control);
    AdjustmentProjector projector;
    QWidget *opened = nullptr;
    if (dialog == u"light"_s) {
        m_light.start();
        opened = m_light.open(projector);
    } else {
        m_colour.start();
        opened = m_colour.open(projector);
        m_colour->tabs()->setCurrentIndex(1);
    }
    QVERIFY(opened);
    QWidget *target = this->control(opened, control);
    QVERIFY(target);
    target->setFocus(Qt::TabFocusReason);
    const QString before = shownBy(target);
    testing::turnWheel(target, -1);
    QVERIFY(shownBy(target) != before);
    testing::turnWheel(target, 1);
    QCOMPARE(shownBy(target), before);
    // The wheel rests where it began: nothing goes out.
    auto *wheel = target->findChild<widgets::SettingWheel *>();
    QVERIFY(wheel && wheel->turning());
    QTRY_VERIFY(!wheel->turning());
    QCOMPARE(core::detachedTasksRunning(), 0);
    QCOMPARE(projector.settings(), QStringList());
}

QTEST_MAIN(TestWheelOverControls)
#include "tst_ui_wheel_over_controls.moc"
