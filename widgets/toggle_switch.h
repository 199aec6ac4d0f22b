#pragma once

#include <QAbstractButton>

namespace widgets {

// An on/off switch: a pill in the primary colour when on, with its knob at the trailing end; a
// right-to-left layout mirrors it, and keyboard focus draws a ring around it.
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int switchWidth = 40;
    static constexpr int switchHeight = 22;

    explicit ToggleSwitch(QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace widgets
