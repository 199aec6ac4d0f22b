#pragma once

#include <QAbstractButton>
#include <QFont>

class QFrame;
class QLabel;
class QWidget;

namespace admin {

// A one-pixel line in the theme's line colour.
QFrame *dividerLine(QWidget *parent);

// A label for plain text (never read as markup) in the given size and weight.
QLabel *plainLabel(QWidget *parent, int pixelSize = 0, QFont::Weight weight = QFont::Normal);

// An on/off switch: a pill in the primary colour when on, with its knob at the end.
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

} // namespace admin
