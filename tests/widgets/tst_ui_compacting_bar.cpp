#include "widgets/compacting_bar.h"
#include "widgets/dialog_kit.h"
#include "widgets/status_count_label.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// A bar as the program builds one: a row of buttons in a widget of its own, a counter and a
// tool button beside it.
struct Bar {
    Bar()
    {
        // As small as its window makes it, whatever its parts would need.
        bar.setMinimumWidth(1);
        auto *row = new QHBoxLayout(&bar);
        row->setContentsMargins(12, 0, 12, 0);
        row->setSpacing(0);
        auto *toolbar = new QWidget(&bar);
        auto *buttons = new QHBoxLayout(toolbar);
        buttons->setContentsMargins(0, 0, 0, 0);
        buttons->setSpacing(8);
        for (const QString &text : { u"Add Projector"_s, u"Manage Groups"_s, u"Scheduled Tasks"_s }) {
            auto *button = new QPushButton(toolbar);
            widgets::setButtonText(button, text);
            button->setIcon(QIcon(QPixmap(18, 18)));
            buttons->addWidget(button);
            pushButtons << button;
        }
        buttons->addStretch(1);
        row->addWidget(toolbar, 1);
        counter = new widgets::StatusCountLabel({}, Qt::green, 10, &bar);
        counter->setLabel(u"Online"_s);
        counter->setCount(12);
        row->addWidget(counter);
        view = new QToolButton(&bar);
        view->setText(u"Computer Management"_s);
        view->setIcon(QIcon(QPixmap(16, 16)));
        view->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        row->addWidget(view);

        compacting = new widgets::CompactingBar(&bar);
        compacting->addButton(view);
        QPointer<widgets::StatusCountLabel> shown = counter;
        compacting->add({ counter, [shown](bool compact) { return shown ? shown->widthFor(compact) : 0; },
            [shown](bool compact) {
                if (shown)
                    shown->setCompact(compact);
            } });
        for (auto it = pushButtons.crbegin(); it != pushButtons.crend(); ++it)
            compacting->addButton(*it);
    }

    void showAt(int width)
    {
        bar.resize(width, 48);
        bar.show();
        settle();
    }

    static void settle()
    {
        for (int turn = 0; turn < 5; ++turn) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    // Every part whole inside the bar, none squeezed below what its form needs.
    QString misplaced() const
    {
        QList<QWidget *> parts { view, counter };
        for (QPushButton *button : pushButtons)
            parts << button;
        for (QWidget *part : std::as_const(parts)) {
            const QRect placed(part->mapTo(&bar, QPoint(0, 0)), part->size());
            if (!bar.rect().contains(placed) || part->width() < part->sizeHint().width())
                return u"%1 at %2, %3 px of %4"_s.arg(part->toolTip()).arg(placed.x()).arg(part->width()).arg(
                    part->sizeHint().width());
        }
        return {};
    }

    QWidget bar;
    QList<QPushButton *> pushButtons;
    widgets::StatusCountLabel *counter = nullptr;
    QToolButton *view = nullptr;
    widgets::CompactingBar *compacting = nullptr;
};

} // namespace

class TestCompactingBar : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void partsGiveWayInTurn_data();
    void partsGiveWayInTurn();
    void aNewTextWhileShortReachesTheTooltipAndComesBack();
};

void TestCompactingBar::partsGiveWayInTurn_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("compacted"); // 0 none; 5 all
    Bar sample;
    sample.showAt(2000);
    const int full = sample.bar.layout()->sizeHint().width();
    QTest::newRow("room for all") << full + 40 << 0;
    QTest::newRow("just enough") << full << 0;
    QTest::newRow("one short") << full - 1 << 1;
    QTest::newRow("narrow") << full / 2 << -1;
    QTest::newRow("narrower than all icons") << 120 << 5;
}

// The tool button goes first, then the counter, then the buttons from the last to the first;
// whatever the width, each part stays whole in the bar, and a short part shows its text as its
// tooltip. With the room back, every part shows its text again.
void TestCompactingBar::partsGiveWayInTurn()
{
    QFETCH(int, width);
    QFETCH(int, compacted);
    Bar t;
    t.showAt(width);
    if (compacted >= 0)
        QCOMPARE(t.compacting->compactCount(), compacted);
    else
        QVERIFY(t.compacting->compactCount() > 1 && t.compacting->compactCount() < 5);
    if (t.compacting->compactCount() < 5)
        QCOMPARE(t.misplaced(), QString());
    const int count = t.compacting->compactCount();
    QCOMPARE(widgets::isButtonCompact(t.view), count >= 1);
    QCOMPARE(t.counter->isCompact(), count >= 2);
    for (int i = 0; i < 3; ++i) {
        QPushButton *button = t.pushButtons[i];
        const bool shortForm = count >= 5 - i;
        QCOMPARE(widgets::isButtonCompact(button), shortForm);
        QCOMPARE(button->text().isEmpty(), shortForm);
        QCOMPARE(button->toolTip(), shortForm ? widgets::fullButtonText(button) : QString());
    }
    QCOMPARE(t.counter->toolTip(), count >= 2 ? u"Online"_s : QString());

    t.bar.resize(t.bar.layout()->sizeHint().width() + 2000, 48);
    Bar::settle();
    QCOMPARE(t.compacting->compactCount(), 0);
    QCOMPARE(t.pushButtons[0]->text(), u"Add Projector"_s);
    QCOMPARE(t.view->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    QCOMPARE(t.misplaced(), QString());
}

// A language change while the bar is short: the tooltip says the new text, and the button
// shows it once it has room.
void TestCompactingBar::aNewTextWhileShortReachesTheTooltipAndComesBack()
{
    Bar t;
    t.showAt(120);
    QVERIFY(widgets::isButtonCompact(t.pushButtons[0]));
    widgets::setButtonText(t.pushButtons[0], u"Projektor & Gruppe"_s);
    QCOMPARE(t.pushButtons[0]->text(), QString());
    QCOMPARE(t.pushButtons[0]->toolTip(), u"Projektor & Gruppe"_s);
    t.bar.resize(3000, 48);
    Bar::settle();
    QCOMPARE(t.pushButtons[0]->text(), u"Projektor && Gruppe"_s);
    QCOMPARE(t.pushButtons[0]->toolTip(), QString());
}

QTEST_MAIN(TestCompactingBar)
#include "tst_ui_compacting_bar.moc"
