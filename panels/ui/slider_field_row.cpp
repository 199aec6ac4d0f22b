/*
 * Joins a slider and a number field over one range, so that a value can be dragged or typed. Both
 * report through the same two callbacks, onMove while the value changes and onEnd once it is
 * settled. Nothing here copies a value from one control to the other: the owner answers a report
 * by calling setValue, which writes both. Locking disables the slider but only fades the field,
 * and an event filter then keeps input from it.
 */
#include "panels/ui/slider_field_row.h"

#include "panels/spinner_number.h"
#include "panels/ui/adjustment_kit.h"
#include "panels/ui/number_spinner_field.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace panels {

namespace {
constexpr int fieldGap = 16;
constexpr int letterSlot = 14;
constexpr qreal lockedOpacity = 0.38;
} // namespace

SliderFieldRow::SliderFieldRow(const SliderFieldSpec &spec, Report onMove, Report onEnd, QWidget *parent)
    : QWidget(parent)
    , m_row(new QHBoxLayout(this))
    , m_slider(new ValueSlider(this))
{
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(0);
    m_slider->setScale(spec.min, spec.max, spec.divisions);
    if (spec.tint.isValid())
        m_slider->setTint(spec.tint);
    m_slider->setValueLabel([](double value) { return formatSpinnerNumber(value); });
    m_field = new NumberSpinnerField(
        QString(), { spec.min, spec.max, spec.step },
        [onMove, onEnd](const QString &text) {
            // Text that does not parse as a number is dropped without a report. A typed value has
            // no drag, so it counts as a move and its end at once.
            if (const auto value = parseSpinnerNumber(text)) {
                onMove(*value);
                onEnd(*value);
            }
        },
        this);
    m_row->addWidget(m_slider, 1);
    m_row->addSpacing(fieldGap);
    m_row->addWidget(m_field);
    connect(m_slider, &ValueSlider::moved, this, onMove);
    connect(m_slider, &ValueSlider::released, this, onEnd);
}

void SliderFieldRow::setValue(double value, const QString &fieldText)
{
    m_slider->setShownValue(value);
    m_field->setText(fieldText);
}

void SliderFieldRow::setLocked(bool locked)
{
    // A repeated lock must stop here: it would record the NoFocus set by the first one as the
    // policy to restore, and unlocking would leave the field out of the Tab order.
    if (locked == m_locked)
        return;
    m_locked = locked;
    m_slider->setEnabled(!locked);
    if (locked) {
        auto *fade = new QGraphicsOpacityEffect(m_field);
        fade->setOpacity(lockedOpacity);
        m_field->setGraphicsEffect(fade);
        m_field->editor()->clearFocus();
        // The field and its parts swallow what would change them, and Tab goes past them: in
        // the field, the keyboard would stop, since it takes no key.
        QList<QWidget *> parts { m_field };
        // The search is recursive, so the editor and other nested widgets are filtered too; a
        // filter on the field alone would not see events sent to its children.
        parts << m_field->findChildren<QWidget *>();
        m_unlockedFocus.clear();
        for (QWidget *part : std::as_const(parts)) {
            part->installEventFilter(this);
            m_unlockedFocus.append({ part, part->focusPolicy() });
            part->setFocusPolicy(Qt::NoFocus);
        }
    } else {
        // The widget owns its effect, so passing null also deletes the fade.
        m_field->setGraphicsEffect(nullptr);
        for (const auto &[part, policy] : std::as_const(m_unlockedFocus)) {
            part->removeEventFilter(this);
            part->setFocusPolicy(policy);
        }
        m_unlockedFocus.clear();
    }
}

bool SliderFieldRow::eventFilter(QObject *watched, QEvent *event)
{
    // The faded field still looks like a field, so it swallows what would change it. The wheel
    // goes on to the page, which scrolls.
    if (m_locked) {
        switch (event->type()) {
        case QEvent::Wheel:
            // Returning true keeps the wheel from the field, while the ignored event lets Qt offer
            // it to the parent.
            event->ignore();
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::FocusIn:
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

SliderFieldRow *makeChannelSliderRow(const QString &letter, const QColor &colour, SliderFieldSpec spec,
    SliderFieldRow::Report onMove, SliderFieldRow::Report onEnd, QWidget *parent)
{
    spec.tint = colour;
    auto *row = new SliderFieldRow(spec, std::move(onMove), std::move(onEnd), parent);
    QLabel *channel = boldLabel(letter, row, 11);
    channel->setFixedWidth(letterSlot);
    // A palette, not a style sheet: a sheet per label makes building a page of rows slow.
    QPalette palette = channel->palette();
    palette.setColor(QPalette::WindowText, colour);
    channel->setPalette(palette);
    // Index 0 puts the letter before the slider, and its fixed width lines up the sliders of
    // stacked rows.
    row->row()->insertWidget(0, channel);
    return row;
}

} // namespace panels
