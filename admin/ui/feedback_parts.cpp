/*
 * Builds the pieces that feedback dialogs are put together from: a button that swaps its text for
 * a turning arc, a badge painted in one colour, and free functions for fields, headers, scroll
 * areas and chips. In both painted widgets a setter stores the new state and asks for a repaint,
 * and paintEvent draws from what was stored. The free functions keep no state of their own and
 * work on the widgets, layouts and colours passed in.
 */
#include "admin/ui/feedback_parts.h"

#include "l10n/app_localizations.h"
#include "widgets/compact_icon_button.h"
#include "widgets/dialog_kit.h"
#include "widgets/theme_roles.h"

#include <QBoxLayout>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTextDocument>

#include <QPainter>
#include <QStyleOptionButton>

using namespace Qt::StringLiterals;

namespace admin {

namespace {
constexpr int arcSide = 14;
constexpr int turnStepMs = 40;
constexpr int badgePaddingX = 8;
constexpr int badgePaddingY = 3;
constexpr int badgePixelSize = 11;
} // namespace

void BusyButton::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    setEnabled(!busy);
    if (busy) {
        // Connected once for the life of the button. A second connection would run the step twice
        // per tick and double the speed.
        if (!m_turnConnected) {
            connect(&m_turn, &QTimer::timeout, this, [this] {
                // 30 degrees every 40 ms makes 12 steps, so a full turn takes 480 ms; after 330
                // the angle wraps to 0.
                m_angle = (m_angle + 30) % 360;
                update();
            });
            m_turnConnected = true;
        }
        m_turn.start(turnStepMs);
    } else {
        m_turn.stop();
    }
    update();
}

void BusyButton::paintEvent(QPaintEvent *event)
{
    if (!m_busy) {
        QPushButton::paintEvent(event);
        return;
    }
    // The frame of the button without its text, then the arc where the text was.
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    QPainter painter(this);
    style()->drawControl(QStyle::CE_PushButton, &option, &painter, this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::ButtonText), 2, Qt::SolidLine, Qt::RoundCap));
    const QRectF arc(width() / 2.0 - arcSide / 2.0, height() / 2.0 - arcSide / 2.0, arcSide, arcSide);
    // Qt counts arcs in sixteenths of a degree, counter-clockwise. The negated start makes the arc
    // turn clockwise, and the span of 270 * 16 = 4320 leaves a quarter of the circle open.
    painter.drawArc(arc, -m_angle * 16, 270 * 16);
}

StatusBadge::StatusBadge(QWidget *parent)
    : QWidget(parent)
{
    QFont bold = font();
    bold.setPixelSize(badgePixelSize);
    bold.setBold(true);
    setFont(bold);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void StatusBadge::set(const QString &text, const QColor &color)
{
    m_text = text;
    m_color = color;
    // The size policy is fixed, so the size follows sizeHint(); without this call a layout would
    // keep the width of the former text.
    updateGeometry();
    update();
}

QSize StatusBadge::sizeHint() const
{
    const QFontMetrics metrics(font());
    // Text 40 pixels wide in a font 14 high gives 40 + 16 = 56 by 14 + 6 = 20.
    return { metrics.horizontalAdvance(m_text) + 2 * badgePaddingX, metrics.height() + 2 * badgePaddingY };
}

void StatusBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards on each side keeps the one-pixel border inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(widgets::withOpacity(m_color, 0.40), 1));
    painter.setBrush(widgets::withOpacity(m_color, 0.12));
    painter.drawRoundedRect(box, 6, 6);
    painter.setPen(m_color);
    painter.drawText(box, Qt::AlignCenter, m_text);
}

void limitPlainText(QPlainTextEdit *field, int maxLength)
{
    QObject::connect(field, &QPlainTextEdit::textChanged, field, [field, maxLength] {
        const QString text = field->toPlainText();
        if (text.size() <= maxLength)
            return;
        // setPlainText() would emit textChanged and enter this handler again; while blocked, the
        // cut itself is not announced to other listeners either.
        const QSignalBlocker block(field);
        field->setPlainText(text.left(maxLength));
        // Replacing the text puts the cursor at the start, so it is moved back to where typing
        // goes on.
        field->moveCursor(QTextCursor::End);
    });
}

void setHeightInLines(QPlainTextEdit *field, int lines)
{
    const QFontMetrics metrics(field->font());
    // For 3 lines with a spacing of 16 and a document margin of 4 this is 48 + 8 + 4 = 60 pixels.
    field->setFixedHeight(metrics.lineSpacing() * lines + 2 * int(field->document()->documentMargin()) + 4);
}

DialogHeader addDialogHeader(QBoxLayout *column, QDialog *dialog, const QList<QWidget *> &extra)
{
    auto *header = new QHBoxLayout;
    header->setContentsMargins(24, 0, 16, 0);
    DialogHeader parts { widgets::makeHeading({}, dialog), nullptr };
    header->addWidget(parts.title, 1);
    for (QWidget *button : extra)
        header->addWidget(button);
    parts.close = new widgets::CompactIconButton(
        u"close"_s, l10n::AppLocalizations::of(dialog).closeLabel(), [dialog] { dialog->reject(); }, dialog);
    parts.close->setObjectName(u"close"_s);
    header->addWidget(parts.close);
    column->addLayout(header);
    column->addWidget(widgets::makeDivider(dialog));
    return parts;
}

QScrollArea *makeBodyScroll(QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return scroll;
}

QString feedbackChipStyle(bool selected, const QColor &primary, const QColor &outline)
{
    if (selected) {
        // HexArgb keeps the alpha of the tint, which a plain #RRGGBB name would drop.
        return u"QPushButton { background: %1; border: 1px solid %2; border-radius: 8px; padding: 5px 12px;"
               " font-weight: 600; color: %2; }"_s.arg(widgets::withOpacity(primary, 0.12).name(QColor::HexArgb),
                   primary.name(QColor::HexArgb));
    }
    return u"QPushButton { background: transparent; border: 1px solid %1; border-radius: 8px; padding: 5px 12px;"
           " font-weight: 400; }"_s.arg(outline.name(QColor::HexArgb));
}

} // namespace admin
