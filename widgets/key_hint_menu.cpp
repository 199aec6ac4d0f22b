#include "widgets/key_hint_menu.h"

#include "widgets/theme_roles.h"

#include <QActionEvent>
#include <QPainter>
#include <QStyleOptionMenuItem>

#include <algorithm>

namespace widgets {

namespace {
const char hintProperty[] = "_kestrava_key_hint";
// From the entry's trailing edge, like the entry's own text padding.
constexpr int hintInset = 16;
} // namespace

KeyHintMenu::KeyHintMenu(int minimumWidth, QWidget *parent)
    : QMenu(parent)
    , m_minimumWidth(minimumWidth)
{
    setMinimumWidth(m_minimumWidth);
    // The entries are laid out when the menu opens; each hint needs room beside its label.
    connect(this, &QMenu::aboutToShow, this, &KeyHintMenu::makeRoomForHints);
}

void KeyHintMenu::setKeyHint(QAction *action, const QString &hint)
{
    action->setProperty(hintProperty, hint);
}

QString KeyHintMenu::keyHint(const QAction *action)
{
    return action->property(hintProperty).toString();
}

QFont KeyHintMenu::hintFont() const
{
    QFont font = this->font();
    font.setPixelSize(hintPixelSize);
    return font;
}

void KeyHintMenu::makeRoomForHints()
{
    if (m_roomMade)
        return;
    m_roomMade = true;
    ensurePolished();
    const QFontMetrics hintMetrics(hintFont());
    int widest = 0;
    for (QAction *action : actions()) {
        const QString hint = keyHint(action);
        if (hint.isEmpty() || !action->isVisible())
            continue;
        // The entry as the style measures it, label and paddings in the style sheet's font.
        QStyleOptionMenuItem option;
        initStyleOption(&option, action);
        const QSize label(option.fontMetrics.horizontalAdvance(option.text), option.fontMetrics.height());
        const QSize entry = style()->sizeFromContents(QStyle::CT_MenuItem, &option, label, this);
        widest = std::max(widest, entry.width() + hintGap + hintMetrics.horizontalAdvance(hint));
    }
    const int frame = 2 * (style()->pixelMetric(QStyle::PM_MenuPanelWidth, nullptr, this)
                              + style()->pixelMetric(QStyle::PM_MenuHMargin, nullptr, this));
    setMinimumWidth(std::max(m_minimumWidth, widest + frame));
}

void KeyHintMenu::actionEvent(QActionEvent *event)
{
    QMenu::actionEvent(event);
    if (m_roomMade) {
        m_roomMade = false;
        setMinimumWidth(m_minimumWidth);
    }
}

QRect KeyHintMenu::hintRect(const QAction *action) const
{
    const QString hint = keyHint(action);
    if (hint.isEmpty() || !action->isVisible())
        return {};
    const QRect entry = actionGeometry(const_cast<QAction *>(action));
    if (entry.isEmpty())
        return {};
    const int width = QFontMetrics(hintFont()).horizontalAdvance(hint);
    const int x = isRightToLeft() ? entry.left() + hintInset : entry.right() + 1 - hintInset - width;
    return QRect(x, entry.top(), width, entry.height());
}

void KeyHintMenu::paintEvent(QPaintEvent *event)
{
    QMenu::paintEvent(event);
    QPainter painter(this);
    painter.setFont(hintFont());
    const QColor text = ThemeRoles::of(this).onSurface;
    for (const QAction *action : actions()) {
        const QRect area = hintRect(action);
        if (area.isEmpty())
            continue;
        // Never brighter than its label, which a disabled entry dims to the same degree.
        painter.setPen(withOpacity(text, action->isEnabled() ? hintOpacity : 0.38));
        // Key names read left to right in every language.
        painter.drawText(area, Qt::AlignCenter | Qt::TextForceLeftToRight, keyHint(action));
    }
}

} // namespace widgets
