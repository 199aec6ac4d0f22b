#include "widgets/menu_marks.h"

#include "widgets/icons.h"

#include <QActionEvent>
#include <QPainter>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace widgets {

namespace {
// From the entry's trailing edge, like the entry's own text padding.
constexpr int markInset = 12;
// Between the longest text and the mark.
constexpr int markRoom = markInset + CheckMarkMenu::markSize + 4;
} // namespace

CheckMarkMenu::CheckMarkMenu(const QString &title, const QColor &markColor, QWidget *parent)
    : QMenu(title, parent)
    , m_markColor(markColor)
{
    // The entries are laid out when the menu opens; the mark needs room beside the longest text.
    connect(this, &QMenu::aboutToShow, this, &CheckMarkMenu::makeRoomForMarks);
}

void CheckMarkMenu::makeRoomForMarks()
{
    if (m_roomMade)
        return;
    m_roomMade = true;
    const auto list = actions();
    if (std::none_of(list.cbegin(), list.cend(), [](const QAction *action) { return action->isCheckable(); }))
        return;
    ensurePolished();
    setMinimumWidth(sizeHint().width() + markRoom);
}

void CheckMarkMenu::actionEvent(QActionEvent *event)
{
    QMenu::actionEvent(event);
    if (m_roomMade) {
        m_roomMade = false;
        setMinimumWidth(0);
    }
}

QRect CheckMarkMenu::markRect(const QAction *action) const
{
    if (!action->isCheckable() || !action->isChecked() || !action->isVisible())
        return {};
    const QRect entry = actionGeometry(const_cast<QAction *>(action));
    if (entry.isEmpty())
        return {};
    const int x = isRightToLeft() ? entry.left() + markInset : entry.right() + 1 - markInset - markSize;
    return QRect(x, entry.center().y() + 1 - markSize / 2, markSize, markSize);
}

void CheckMarkMenu::paintEvent(QPaintEvent *event)
{
    QMenu::paintEvent(event);
    QPainter painter(this);
    for (const QAction *action : actions()) {
        if (const QRect mark = markRect(action); !mark.isEmpty())
            paintIcon(painter, mark, u"check"_s, m_markColor);
    }
}

void markDestructive(QMenu &menu, QAction *action, const QColor &color)
{
    // A style sheet colours menu entries by state, not one by one; the "default" state picks out
    // this entry alone (in a context menu the default entry means nothing else).
    menu.setDefaultAction(action);
    menu.setStyleSheet(menu.styleSheet() + u"QMenu::item:default { color: %1; }"_s.arg(color.name()));
}

} // namespace widgets
