#pragma once

#include "shell/shell_screens.h"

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

    MainMenuBar(ShellActions &actions, ShellScreens screens, QWidget *parent = nullptr);

    QMenuBar *menuBar() const { return m_bar; }
    QMenu *fileMenu() const { return m_file; }
    QMenu *recentMenu() const { return m_recent; }
    QMenu *editMenu() const { return m_edit; }
    QMenu *viewMenu() const { return m_view; }
    QMenu *helpMenu() const { return m_help; }
    ThemePicker *themePicker() const { return m_themePicker; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void rebuild();
    void applyMargins();
    void fillFile();
    void fillRecent();
    void fillEdit();
    void fillView();
    void fillHelp();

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
};

} // namespace shell
