#pragma once

#include <QDialog>

namespace widgets {

// A dialog without a window frame that a click beside it closes. Having no border of its own, it
// paints its surface with a one-pixel outline; its layout keeps `frameWidth` clear of the edge.
class FramelessPopup : public QDialog {
    Q_OBJECT
public:
    static constexpr int frameWidth = 1;

    // Shows `popup` centred over the window of `parent` (when there is one); it deletes itself
    // when closed.
    static void showCentredOver(FramelessPopup *popup, QWidget *parent);

protected:
    explicit FramelessPopup(QWidget *parent = nullptr);

    void paintEvent(QPaintEvent *event) override;
};

} // namespace widgets
