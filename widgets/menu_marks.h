#pragma once

#include <QColor>
#include <QMenu>

namespace widgets {

// A menu whose checked entries show a check mark at their trailing end, also the entries that
// carry an icon of their own (a style draws such an icon in place of the mark).
class CheckMarkMenu : public QMenu {
    Q_OBJECT
public:
    static constexpr int markSize = 16;

    CheckMarkMenu(const QString &title, const QColor &markColor, QWidget *parent = nullptr);

    // Where the mark of `action` is drawn; empty when it shows none.
    QRect markRect(const QAction *action) const;

protected:
    void actionEvent(QActionEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void makeRoomForMarks();

    QColor m_markColor;
    bool m_roomMade = false;
};

// Shows the destructive entry `action` of `menu` with its text in `color` as well as its icon.
void markDestructive(QMenu &menu, QAction *action, const QColor &color);

} // namespace widgets
