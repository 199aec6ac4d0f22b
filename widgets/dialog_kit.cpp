#include "widgets/dialog_kit.h"

#include "widgets/compacting_bar.h"
#include "widgets/icons.h"
#include "widgets/screen_fit.h"
#include "widgets/theme_roles.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace widgets {

namespace {
constexpr int headingPixelSize = 18;
constexpr int infoIconSize = 14;

constexpr char confirmingMark[] = "kestravaConfirming";
constexpr char enterWatchedMark[] = "kestravaEnterConfirms";
constexpr char ownEnterMark[] = "kestravaOwnEnter";

bool isEnterPress(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<const QKeyEvent *>(event);
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// Watches a dialog for the Enter that none of its widgets took (a field lets it go on).
class EnterConfirms : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!isEnterPress(event))
            return QObject::eventFilter(watched, event);
        auto *dialog = static_cast<QWidget *>(watched);
        QWidget *focused = QApplication::focusWidget();
        if (focused && dialog->isAncestorOf(focused)) {
            // The kit's buttons leave Enter alone; it presses the one the operator moved to.
            if (qobject_cast<QPushButton *>(focused) || qobject_cast<QToolButton *>(focused)) {
                if (focused->isEnabled())
                    static_cast<QAbstractButton *>(focused)->click();
                return true;
            }
        }
        const auto buttons = dialog->findChildren<QPushButton *>();
        for (QPushButton *button : buttons) {
            if (button->property(confirmingMark).toBool() && button->isVisibleTo(dialog)) {
                if (button->isEnabled())
                    button->click();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

void watchEnterIn(QWidget *window)
{
    if (window->property(enterWatchedMark).toBool())
        return;
    window->setProperty(enterWatchedMark, true);
    window->installEventFilter(new EnterConfirms(window));
}

// Lets the field act on Enter, then keeps the key from going on to its dialog.
class KeepsEnter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!isEnterPress(event))
            return QObject::eventFilter(watched, event);
        watched->event(event);
        event->accept();
        return true;
    }
};

// A button made before it was put into its dialog finds the dialog when it is first shown.
class ConfirmingShown : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            watchEnterIn(static_cast<QWidget *>(watched)->window());
        return QObject::eventFilter(watched, event);
    }
};
constexpr char fixedSizeMark[] = "kestravaFixedSize";
// Room in a title bar besides the title: the window's icon, its close button, the gaps. Title bars
// are drawn by the window manager in a font we do not know; the bold application font stands in.
constexpr int titleBarDecoration = 112;

// Keeps a dialog at its content's size within the bounds it set itself.
class FixedSizeFit : public QObject {
public:
    explicit FixedSizeFit(QDialog *dialog)
        : QObject(dialog)
        , m_dialog(dialog)
        , m_minimum(dialog->minimumSize())
        , m_maximum(dialog->maximumSize())
    {
    }

    void fit()
    {
        QLayout *layout = m_dialog->layout();
        if (!layout)
            return;
        layout->activate();
        const QSize content = layout->totalSizeHint();
        int width = std::clamp(content.width(), m_minimum.width(), m_maximum.width());
        width = std::max(width, titleBarWidth(m_dialog->windowTitle(), m_dialog));
        int height = layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : content.height();
        height = std::max(height, layout->totalMinimumSize().height());
        height = std::clamp(height, m_minimum.height(), m_maximum.height());
        // No larger than the screen has room for: the content scrolls instead.
        if (const QRect area = availableArea(*m_dialog); !area.isEmpty()) {
            const QSize room = largestClientSize(area.size(), windowDecoration(*m_dialog));
            width = std::min(width, room.width());
            height = std::min(height, room.height());
        }
        m_dialog->setFixedSize(width, height);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::LayoutRequest: // the layout has taken the change already
        case QEvent::Resize: // the layout grew the window for a child shown (a check message)
            fit();
            break;
        case QEvent::WindowTitleChange:
        case QEvent::LanguageChange:
        case QEvent::FontChange:
            // After the dialog has taken the change itself.
            QMetaObject::invokeMethod(this, &FixedSizeFit::fit, Qt::QueuedConnection);
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QDialog *m_dialog;
    QSize m_minimum;
    QSize m_maximum;
};
} // namespace

QString escapedMnemonic(QString text)
{
    return text.replace(u'&', u"&&"_s);
}

QPushButton *makeButton(const QString &text, ButtonVariant variant, QWidget *parent)
{
    auto *button = new QPushButton(escapedMnemonic(text), parent);
    button->setAutoDefault(false);
    setButtonVariant(button, variant);
    return button;
}

void setButtonVariant(QPushButton *button, ButtonVariant variant)
{
    switch (variant) {
    case ButtonVariant::outlined:
        button->setProperty("variant", QVariant());
        break;
    case ButtonVariant::text:
        button->setProperty("variant", u"text"_s);
        break;
    case ButtonVariant::filled:
        button->setProperty("variant", u"filled"_s);
        break;
    case ButtonVariant::danger:
        button->setProperty("variant", u"danger"_s);
        break;
    }
    // A button already styled takes its new variant only when polished again.
    if (button->testAttribute(Qt::WA_WState_Polished)) {
        button->style()->unpolish(button);
        button->style()->polish(button);
    }
}

void setConfirmingButton(QPushButton *button)
{
    if (button->property(confirmingMark).toBool())
        return;
    button->setProperty(confirmingMark, true);
    if (qobject_cast<QDialog *>(button->window()))
        watchEnterIn(button->window());
    else
        button->installEventFilter(new ConfirmingShown(button));
}

void keepEnterInField(QWidget *field)
{
    if (field->property(ownEnterMark).toBool())
        return;
    field->setProperty(ownEnterMark, true);
    field->installEventFilter(new KeepsEnter(field));
}

void makeFixedSize(QDialog *dialog)
{
    if (dialog->property(fixedSizeMark).toBool())
        return;
    dialog->setProperty(fixedSizeMark, true);
    // Windows draws a fixed dialog's thin border from this hint; window managers that read the
    // size hints see the minimum equal to the maximum and offer neither maximising nor resizing.
    dialog->setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, true);
    auto *fit = new FixedSizeFit(dialog);
    dialog->installEventFilter(fit);
    fit->fit();
}

int titleBarWidth(const QString &title, const QWidget *dialog)
{
    QFont font = dialog->font();
    font.setWeight(QFont::DemiBold);
    return QFontMetrics(font).horizontalAdvance(title) + titleBarDecoration;
}

void setButtonText(QAbstractButton *button, const QString &text)
{
    // A button that shows its icon alone keeps the text for when it has room again.
    if (isButtonCompact(button)) {
        setButtonCompact(button, false);
        button->setText(escapedMnemonic(text));
        setButtonCompact(button, true);
        return;
    }
    button->setText(escapedMnemonic(text));
}

void setButtonColors(QPushButton *button, const QColor &background, const QColor &text)
{
    const auto css = [](const QColor &color, qreal opacity) {
        return u"rgba(%1, %2, %3, %4)"_s.arg(color.red())
            .arg(color.green())
            .arg(color.blue())
            .arg(qRound(color.alphaF() * opacity * 255));
    };
    button->setStyleSheet(u"QPushButton { background: %1; color: %2; border: 1px solid %1; font-weight: 600; }"
                          " QPushButton:hover { background: %3; }"
                          " QPushButton:disabled { background: %4; color: %5; border-color: transparent; }"_s.arg(
                              css(background, 1), css(text, 1), css(background.lighter(112), 1),
                              css(background, 0.38), css(text, 0.6)));
}

Divider::Divider(QWidget *parent, Qt::Orientation orientation)
    : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
    if (orientation == Qt::Horizontal) {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        setFixedWidth(1);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
}

void Divider::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    QPainter(this).fillRect(rect(), ThemeRoles::of(this).line);
}

QFrame *makeDivider(QWidget *parent)
{
    return new Divider(parent);
}

QLabel *makePlainLabel(const QString &text, QWidget *parent, int pixelSize, QFont::Weight weight)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    if (pixelSize > 0 || weight != QFont::Normal) {
        QFont font = label->font();
        if (pixelSize > 0)
            font.setPixelSize(pixelSize);
        font.setWeight(weight);
        label->setFont(font);
    }
    return label;
}

QLabel *makeHeading(const QString &text, QWidget *parent)
{
    return makePlainLabel(text, parent, headingPixelSize, QFont::DemiBold);
}

QScrollArea *makeScrollArea(QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The fields and buttons inside take the keys; the area itself would be an invisible stop
    // that swallows what the operator types first and one press of Tab.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setStyleSheet(u"QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"_s);
    return scroll;
}

QWidget *makeInfoLine(const QString &text, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    const auto roles = ThemeRoles::of(parent);
    auto *icon = new QLabel(row);
    icon->setPixmap(iconPixmap(u"info"_s, roles.secondaryText, infoIconSize, parent->devicePixelRatioF()));
    icon->setFixedSize(infoIconSize, infoIconSize);
    auto *label = makePlainLabel(text, row);
    label->setObjectName(u"infoText"_s);
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, roles.secondaryText);
    label->setPalette(palette);
    layout->addWidget(icon, 0, Qt::AlignTop);
    layout->addWidget(label, 1);
    return row;
}

QFont withRelativeSize(QFont font, const QFont &reference, qreal factor)
{
    if (reference.pixelSize() > 0)
        font.setPixelSize(std::max(1, qRound(reference.pixelSize() * factor)));
    else if (reference.pointSizeF() > 0)
        font.setPointSizeF(reference.pointSizeF() * factor);
    return font;
}

} // namespace widgets
