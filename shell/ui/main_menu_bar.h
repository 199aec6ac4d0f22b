#pragma once

#include "shell/shell_screens.h"
#include "shell/theme.h"

#include <QWidget>

class QAction;
class QMenu;
class QMenuBar;

namespace shell {

class ShellActions;
class ThemePicker;

// The top row: File, Edit, View and Help menus, then the theme picker at the right end. The
// menus are refilled whenever one of their inputs changes, also while one is open.
class MainMenuBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 36;
    // The unread-replies badge beside Help and My feedback.
    static constexpr QRgb badgeColor = 0xFFEF4444;
    static constexpr int badgePixelSize = 10;
    static constexpr int badgeGap = 6;

    MainMenuBar(ShellActions &actions, ShellScreens screens, QWidget *parent = nullptr);

    QMenuBar *menuBar() const { return m_bar; }
    QMenu *fileMenu() const { return m_file; }
    QMenu *recentMenu() const { return m_recent; }
    QMenu *editMenu() const { return m_edit; }
    QMenu *viewMenu() const { return m_view; }
    QMenu *helpMenu() const { return m_help; }
    ThemePicker *themePicker() const { return m_themePicker; }
    // The number the badge shows; 0 while there is none.
    int unreadBadge() const { return m_unreadBadge; }

    // The badge beside the Help title, shown while there are unread replies.
    QWidget *titleBadge() const { return m_titleBadge; }
    // The same beside the My feedback item.
    QWidget *itemBadge() const { return m_itemBadge; }

protected:
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    void applyMargins();
    void fitItemsToTheBar();
    void fitItemsLater();
    void fillFile();
    void fillRecent();
    void fillEdit();
    void fillView();
    void fillHelp();
    void placeTitleBadge();
    void placeItemBadge();
    void placeLockButton();

    ShellActions &m_actions;
    ShellScreens m_screens;
    QMenuBar *m_bar = nullptr;
    QMenu *m_file = nullptr;
    QMenu *m_recent = nullptr;
    QMenu *m_edit = nullptr;
    QMenu *m_view = nullptr;
    QMenu *m_help = nullptr;
    QAction *m_about = nullptr;
    ThemePicker *m_themePicker = nullptr;
    int m_itemPadding = ThemeMetrics {}.menuBarItemPaddingY;
    bool m_fitPending = false;

    static constexpr int bottomLine = 1;
    int m_unreadBadge = 0;
    QWidget *m_titleBadge = nullptr;
    QWidget *m_itemBadge = nullptr;
    QWidget *m_lockButton = nullptr;
    QAction *m_myFeedbackItem = nullptr;
};

} // namespace shell
