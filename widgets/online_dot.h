#pragma once

#include <QWidget>

namespace widgets {

// The small green "available" dot beside a counter.
class OnlineDot : public QWidget {
    Q_OBJECT
public:
    static constexpr QRgb color = 0xFF22C55E;
    static constexpr int diameter = 7;

    explicit OnlineDot(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace widgets
