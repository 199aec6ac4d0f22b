#pragma once

#include <QComboBox>
#include <QObject>

#include <chrono>

class QTimer;

namespace widgets {

struct WheelTimings {
    // How long the wheel stays still before a turn counts as finished.
    std::chrono::milliseconds rest { 350 };
};

// The wheel over a control whose change reaches a projector or a computer. Unless the operator
// gave the control the keyboard focus (a click on it, Tab), it leaves the wheel to the page under
// it, which scrolls, and nothing changes; focus that the program moved there (a tab's page shown,
// a dialog opened) does not count. With the focus it turns, and the turn is finished once the
// wheel rests, as a drag is at its release. A live picture then changes only when the operator
// means it, not while a page is scrolled past a slider.
class SettingWheel : public QObject {
    Q_OBJECT
public:
    // Watches `control`, which owns the watcher.
    static SettingWheel *watch(QWidget *control, WheelTimings timings = {});

    // From the first notch of a turn until it rests (or is dropped).
    bool turning() const { return m_turning; }
    // The turn ends unreported: a drag took over and reports for itself.
    void drop();
    // The turn ends now, as if the wheel had rested (its window closes).
    void finish();

Q_SIGNALS:
    // The first notch of a turn, before the control takes it.
    void started();
    // The wheel came to rest after a turn of the focused control.
    void rested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    SettingWheel(QWidget *control, WheelTimings timings);

    QTimer *m_rest;
    bool m_turning = false;
};

// The same rule for a control whose change sends nothing by itself (a choice that a Send button
// sends): the wheel turns it only while it has the focus the operator gave it.
void takeWheelOnlyWithFocus(QWidget *control);

// A drop-down whose choice is sent. `chosen` reports a choice by click or key at once, and a
// choice by the wheel once, when the wheel rests on an entry other than where it started. Escape
// with its list open closes only the list, also in a dialog that Escape closes.
class SettingDropDown : public QComboBox {
    Q_OBJECT
public:
    explicit SettingDropDown(QWidget *parent = nullptr, WheelTimings timings = {});

    void hidePopup() override;

Q_SIGNALS:
    void chosen(int index);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    SettingWheel *m_wheel;
    int m_turnStart = -1;
    bool m_listClosing = false;
};

} // namespace widgets
