#include "panels/ui/number_spinner_field.h"

#include "widgets/theme_roles.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScopedValueRollback>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace panels {

namespace {
constexpr int fieldWidth = 60;
constexpr int fieldHeight = 26;
constexpr int arrowColumnWidth = 16;
constexpr int arrowGlyphSize = 14;
constexpr qreal cornerRadius = 6;
constexpr int valuePixelSize = 12;

QToolButton *arrowButton(Qt::ArrowType type, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setArrowType(type);
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRaise(true);
    button->setIconSize(QSize(arrowGlyphSize, arrowGlyphSize));
    button->setFixedWidth(arrowColumnWidth);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    return button;
}
} // namespace

NumberSpinnerField::NumberSpinnerField(const QString &text, SpinnerRange range,
    std::function<void(const QString &)> onCommitted, QWidget *parent, SpinnerTimings timings)
    : QWidget(parent)
    , m_text(text)
    , m_committed(text)
    , m_range(range)
    , m_onCommitted(std::move(onCommitted))
    , m_timings(timings)
    , m_edit(new QLineEdit(text, this))
    , m_up(arrowButton(Qt::UpArrow, this))
    , m_down(arrowButton(Qt::DownArrow, this))
    , m_repeatDelayTimer(new QTimer(this))
    , m_repeatTimer(new QTimer(this))
{
    setFixedSize(fieldWidth, fieldHeight);
    m_edit->setAlignment(Qt::AlignCenter);
    m_edit->setFrame(false);
    // One sheet for the field's parts rather than one each: a page of fields builds much faster.
    setStyleSheet(u"QToolButton { padding: 0px; border: none; border-radius: 0px; }"
                  " QLineEdit { background: transparent; border: none; padding: 0px; }"_s);
    m_edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    QFont font = m_edit->font();
    font.setPixelSize(valuePixelSize);
    m_edit->setFont(font);
    m_edit->installEventFilter(this);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(1, 1, 1, 1);
    row->setSpacing(1); // the divider shows through
    row->addWidget(m_edit, 1);
    auto *arrows = new QVBoxLayout;
    arrows->setSpacing(1);
    arrows->addWidget(m_up);
    arrows->addWidget(m_down);
    row->addLayout(arrows);

    m_repeatDelayTimer->setSingleShot(true);
    m_repeatDelayTimer->setInterval(m_timings.repeatDelay);
    m_repeatTimer->setInterval(m_timings.repeatInterval);
    connect(m_repeatDelayTimer, &QTimer::timeout, m_repeatTimer, qOverload<>(&QTimer::start));
    connect(m_repeatTimer, &QTimer::timeout, this, [this] { stepValue(m_holdDirection); });
    connect(m_up, &QToolButton::pressed, this, [this] { startHold(+1); });
    connect(m_down, &QToolButton::pressed, this, [this] { startHold(-1); });
    // Released, or slid off the arrow: either way the hold ends.
    connect(m_up, &QToolButton::released, this, &NumberSpinnerField::stopHold);
    connect(m_down, &QToolButton::released, this, &NumberSpinnerField::stopHold);
    connect(m_edit, &QLineEdit::returnPressed, this, &NumberSpinnerField::commitText);
}

void NumberSpinnerField::setText(const QString &text)
{
    const bool changed = text != m_text;
    m_text = text;
    if (!changed)
        return;
    // What the owner made of a value handed to it (an offset in its dead zone kept at 0) is its
    // answer to that value: the field keeps counting the value as handed on.
    if (!m_reporting)
        m_committed = text;
    if (!m_edit->hasFocus())
        m_edit->setText(text);
}

QString NumberSpinnerField::shownText() const
{
    return m_edit->text();
}

void NumberSpinnerField::report(const QString &text)
{
    m_edit->setText(text);
    m_committed = text;
    if (m_onCommitted) {
        const QScopedValueRollback reporting(m_reporting, true);
        m_onCommitted(text);
    }
}

// The same number, however it is written ("2" and "2.0").
bool NumberSpinnerField::isCommitted(const QString &text) const
{
    const auto value = parseSpinnerNumber(text);
    const auto committed = parseSpinnerNumber(m_committed);
    return value && committed ? *value == *committed : text == m_committed;
}

void NumberSpinnerField::stepValue(int direction)
{
    const bool hadFocus = m_edit->hasFocus();
    report(stepSpinnerText(m_edit->text(), m_range, direction));
    // Losing the focus commits what is now shown, after the step.
    if (hadFocus)
        m_edit->clearFocus();
}

void NumberSpinnerField::commitText()
{
    // What does not parse gives way to the value the owner has.
    const QString text = commitSpinnerText(m_edit->text(), m_range).value_or(m_committed);
    if (isCommitted(text))
        m_edit->setText(text);
    else
        report(text);
}

void NumberSpinnerField::startHold(int direction)
{
    m_holdDirection = direction;
    stepValue(direction);
    m_repeatTimer->stop();
    m_repeatDelayTimer->start();
}

void NumberSpinnerField::stopHold()
{
    m_repeatDelayTimer->stop();
    m_repeatTimer->stop();
}

bool NumberSpinnerField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit) {
        if (event->type() == QEvent::FocusIn) {
            m_focused = true;
            update();
            // After this frame, so that the click that gave the focus does not undo the selection.
            QTimer::singleShot(0, m_edit, [edit = QPointer(m_edit)] {
                if (edit && edit->isVisible() && edit->hasFocus())
                    edit->selectAll();
            });
        } else if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape
            && !isCommitted(m_edit->text())) {
            // Dropped, not sent; the Esc goes no further, so a second one closes the dialog.
            m_edit->setText(m_committed);
            m_edit->selectAll();
            return true;
        } else if (event->type() == QEvent::FocusOut) {
            m_focused = false;
            update();
            commitText();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void NumberSpinnerField::paintEvent(QPaintEvent *)
{
    const auto roles = widgets::ThemeRoles::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor border
        = m_focused ? widgets::withOpacity(roles.primary, 0.5) : widgets::withOpacity(roles.onSurface, 0.12);
    painter.setPen(QPen(border, 1));
    painter.setBrush(roles.surfaceContainerHigh);
    painter.drawRoundedRect(box, cornerRadius, cornerRadius);
    // Dividers: beside the arrow column, on the text's side (its left, or its right in a
    // right-to-left layout), and between the two arrows.
    const QRect arrows = m_up->geometry();
    const qreal x = isRightToLeft() ? arrows.right() + 1.5 : arrows.left() - 0.5;
    painter.drawLine(QPointF(x, 1), QPointF(x, height() - 1));
    const qreal y = m_down->geometry().top() - 0.5;
    painter.drawLine(QPointF(arrows.left() - 0.5, y), QPointF(arrows.right() + 1.5, y));
}

} // namespace panels
