#include "widgets/focus_rules.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace Qt::StringLiterals;

namespace {

// A view that takes the keys, and beside it a scrolling panel with a drop-down and a button.
struct ViewWithPanel {
    // `focusOnShow`: the drop-down holds the focus when the window comes up, as a dialog's first
    // control does.
    explicit ViewWithPanel(bool focusOnShow = false)
    {
        auto *row = new QHBoxLayout(&window);
        view->setFocusPolicy(Qt::StrongFocus);
        view->setMinimumSize(200, 200);
        row->addWidget(view);
        auto *content = new QWidget;
        content->setMinimumHeight(1000);
        auto *column = new QVBoxLayout(content);
        combo->addItems({ u"A"_s, u"B"_s, u"C"_s, u"D"_s });
        column->addWidget(combo);
        column->addWidget(button);
        column->addStretch(1);
        panel->setWidget(content);
        panel->setFixedSize(200, 200);
        row->addWidget(panel);
        widgets::applyPanelFocusRules(panel);
        if (focusOnShow)
            combo->setFocus();
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            qWarning("the window did not become active");
        if (!focusOnShow)
            view->setFocus();
    }

    // One notch down over the target; true when the target took it, false when it is left to the
    // parents (the panel, which scrolls).
    bool wheelDownOver(QWidget *target)
    {
        const QPointF at = QRectF(target->rect()).center();
        QWheelEvent wheel(at, target->mapToGlobal(at), {}, QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
            Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &wheel);
        return wheel.isAccepted();
    }

    QWidget window;
    QWidget *view = new QWidget;
    QScrollArea *panel = new QScrollArea;
    QComboBox *combo = new QComboBox;
    QPushButton *button = new QPushButton(u"Send"_s);
};

} // namespace

class TestPanelFocusRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void wheelScrollsThePanelUnlessTheDropDownHasTheFocus();
    void wheelFollowsOnlyFocusTheOperatorGave_data();
    void wheelFollowsOnlyFocusTheOperatorGave();
    void pressedButtonLeavesTheKeysToTheView();
};

void TestPanelFocusRules::wheelScrollsThePanelUnlessTheDropDownHasTheFocus()
{
    ViewWithPanel t;
    QVERIFY(!t.wheelDownOver(t.combo));
    QCOMPARE(t.combo->currentIndex(), 0);
    QCOMPARE(QApplication::focusWidget(), t.view); // the wheel gave it no focus either

    QTest::mouseClick(t.combo, Qt::LeftButton); // opens its list
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    QCOMPARE(QApplication::focusWidget(), t.combo);
    QVERIFY(t.wheelDownOver(t.combo));
    QCOMPARE(t.combo->currentIndex(), 1);
}

void TestPanelFocusRules::wheelFollowsOnlyFocusTheOperatorGave_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("turns");
    QTest::newRow("Tab") << u"tab"_s << true;
    QTest::newRow("Backtab") << u"backtab"_s << true;
    QTest::newRow("moved by the program") << u"program"_s << false;
    QTest::newRow("held when the window came up") << u"shown"_s << false;
    // The same focus, back from the list or from another window.
    QTest::newRow("click, list closed") << u"click"_s << true;
    QTest::newRow("click, another window and back") << u"click, away"_s << true;
    QTest::newRow("moved by the program, another window and back") << u"program, away"_s << false;
}

void TestPanelFocusRules::wheelFollowsOnlyFocusTheOperatorGave()
{
    QFETCH(QString, how);
    QFETCH(bool, turns);
    ViewWithPanel t(how == u"shown"_s);
    if (how == u"tab"_s) {
        t.combo->setFocus(Qt::TabFocusReason);
    } else if (how == u"backtab"_s) {
        t.combo->setFocus(Qt::BacktabFocusReason);
    } else if (how.startsWith(u"program"_s)) {
        t.combo->setFocus(Qt::OtherFocusReason);
    } else if (how.startsWith(u"click"_s)) {
        QTest::mouseClick(t.combo, Qt::LeftButton); // opens its list
        QWidget *list = QApplication::activePopupWidget();
        QVERIFY(list);
        QTest::keyClick(list, Qt::Key_Escape);
    }
    if (how.endsWith(u"away"_s)) {
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        t.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&t.window));
    }
    QCOMPARE(QApplication::focusWidget(), t.combo);
    QCOMPARE(t.wheelDownOver(t.combo), turns);
    QCOMPARE(t.combo->currentIndex(), turns ? 1 : 0);
}

void TestPanelFocusRules::pressedButtonLeavesTheKeysToTheView()
{
    ViewWithPanel t;
    // A row the panel builds after the rules were set (a list rebuilt after an edit).
    auto *later = new QPushButton(u"Run"_s);
    t.panel->widget()->layout()->addWidget(later);
    later->show();
    for (QPushButton *button : { t.button, later }) {
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), t.view);
        // Tab still reaches it.
        QVERIFY(button->focusPolicy() & Qt::TabFocus);
    }
}

QTEST_MAIN(TestPanelFocusRules)
#include "tst_ui_panel_focus_rules.moc"
