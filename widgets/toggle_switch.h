#pragma once

#include <QAbstractButton>

namespace automation {

// An on/off switch: a rounded track with a round thumb, filled in the primary colour while on.
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget *parent = nullptr);

    QSize sizeHint() const override { return { 40, 22 }; }

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace automation
