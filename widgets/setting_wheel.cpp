#include "widgets/setting_wheel.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

namespace widgets {

namespace {

// Not WheelFocus: the wheel would give the control the focus before it turns it.
void noFocusFromTheWheel(QWidget *control)
{
    if ((control->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus)
        control->setFocusPolicy(Qt::StrongFocus);
}

constexpr char operatorFocusMark[] = "kestravaOperatorFocus";

// The operator gives a control the focus with a click on it or with Tab. Focus that the program
// moves (to the first control of a page a tab shows, into a dialog that opens, away from a
// control that is hidden) is no such act.
bool givenByOperator(Qt::FocusReason reason)
{
    return reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
}

// Focus that comes back from a drop-down's list or from another window is the focus the control
// had before.
bool comesBack(Qt::FocusReason reason)
{
    return reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason;
}

// Decided where the focus arrives: the reasons Qt gives as it leaves are not the operator's (a
// list that opens takes it for "other" reasons).
void noteOperatorFocus(QWidget *control, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        // A click on the control that already has the focus, moved there by the program.
        control->setProperty(operatorFocusMark, true);
    } else if (event->type() == QEvent::FocusIn) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        if (!comesBack(reason))
            control->setProperty(operatorFocusMark, givenByOperator(reason));
    }
}

// Ignoring the wheel in a filter hands it on to the parents, as a widget that ignores it would.
bool leftToThePage(QObject *watched, QEvent *event)
{
    auto *control = static_cast<QWidget *>(watched);
    noteOperatorFocus(control, event);
    if (event->type() == QEvent::Wheel && !(control->hasFocus() && control->property(operatorFocusMark).toBool())) {
        event->ignore();
        return true;
    }
    return false;
}

class WheelOnlyWithFocus : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        return leftToThePage(watched, event) || QObject::eventFilter(watched, event);
    }
};

constexpr char guardedMark[] = "kestravaWheelOnlyWithFocus";

} // namespace

SettingWheel::SettingWheel(QWidget *control, WheelTimings timings)
    : QObject(control)
    , m_rest(new QTimer(this))
{
    m_rest->setSingleShot(true);
    m_rest->setInterval(timings.rest);
    connect(m_rest, &QTimer::timeout, this, &SettingWheel::finish);
    noFocusFromTheWheel(control);
    control->setProperty(guardedMark, true);
    control->installEventFilter(this);
}

SettingWheel *SettingWheel::watch(QWidget *control, WheelTimings timings)
{
    return new SettingWheel(control, timings);
}

void SettingWheel::drop()
{
    m_rest->stop();
    m_turning = false;
}

void SettingWheel::finish()
{
    if (!m_turning)
        return;
    drop();
    Q_EMIT rested();
}

bool SettingWheel::eventFilter(QObject *watched, QEvent *event)
{
    if (leftToThePage(watched, event))
        return true;
    if (event->type() == QEvent::Wheel) {
        if (!m_turning) {
            m_turning = true;
            Q_EMIT started();
        }
        m_rest->start();
    }
    return QObject::eventFilter(watched, event);
}

void takeWheelOnlyWithFocus(QWidget *control)
{
    noFocusFromTheWheel(control);
    if (control->property(guardedMark).toBool())
        return;
    control->setProperty(guardedMark, true);
    control->installEventFilter(new WheelOnlyWithFocus(control));
}

SettingDropDown::SettingDropDown(QWidget *parent, WheelTimings timings)
    : QComboBox(parent)
    , m_wheel(SettingWheel::watch(this, timings))
{
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (!m_wheel->turning())
            Q_EMIT chosen(index);
    });
    connect(m_wheel, &SettingWheel::started, this, [this] { m_turnStart = currentIndex(); });
    connect(m_wheel, &SettingWheel::rested, this, [this] {
        if (currentIndex() != m_turnStart && currentIndex() >= 0)
            Q_EMIT chosen(currentIndex());
    });
}

} // namespace widgets

namespace widgets {

void SettingDropDown::hidePopup()
{
    // Escape closes the list before its key press is delivered; the press then comes to the
    // drop-down, and from there would go on to close the dialog around it (one that is itself a
    // popup). It ends here, with this turn of the event loop.
    m_listClosing = view()->isVisible();
    if (m_listClosing)
        QTimer::singleShot(0, this, [this] { m_listClosing = false; });
    QComboBox::hidePopup();
}

void SettingDropDown::keyPressEvent(QKeyEvent *event)
{
    if (m_listClosing && event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

} // namespace widgets
