#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

#include <functional>
#include <utility>

class QHBoxLayout;
class QLabel;

namespace panels {

class NumberSpinnerField;
class ValueSlider;

struct SliderFieldSpec {
    double min = 0;
    double max = 1;
    int divisions = 0; // 0: continuous
    double step = 1; // of the field's arrows and of the grid it snaps to
    QColor tint; // invalid: the theme's primary colour
};

// A slider with a number field beside it, both over one value that the owner keeps. Moving
// the slider reports each move and then the change's end; a field commit that parses reports a
// move and an end with its number.
class SliderFieldRow : public QWidget {
    Q_OBJECT
public:
    using Report = std::function<void(double)>;

    SliderFieldRow(const SliderFieldSpec &spec, Report onMove, Report onEnd, QWidget *parent = nullptr);

    // The slider shows the value clamped to its range, the field the text as given.
    void setValue(double value, const QString &fieldText);
    // A locked row shows its value but takes no input: the slider is disabled, the field faded.
    void setLocked(bool locked);

    ValueSlider *slider() const { return m_slider; }
    NumberSpinnerField *field() const { return m_field; }
    QHBoxLayout *row() const { return m_row; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QHBoxLayout *m_row;
    ValueSlider *m_slider;
    NumberSpinnerField *m_field;
    bool m_locked = false;
    // The focus policies the field's widgets had before it was locked.
    QList<std::pair<QWidget *, Qt::FocusPolicy>> m_unlockedFocus;
};

// The channel letter ("R", "G", "B") before a slider row, in the channel's colour.
SliderFieldRow *makeChannelSliderRow(const QString &letter, const QColor &colour, SliderFieldSpec spec,
    SliderFieldRow::Report onMove, SliderFieldRow::Report onEnd, QWidget *parent);

} // namespace panels
