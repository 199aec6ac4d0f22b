/*
 * Declares the two header toolbars, whose buttons depend on which openers the given ShellScreens
 * holds. Both take ShellActions by reference and do not own it, so it has to outlive them.
 */
#pragma once

#include "shell/shell_screens.h"

#include <QWidget>

class QPushButton;

namespace shell {

class ShellActions;
class ToolbarRefreshButton;

// Left part of the header in the controls and monitoring views.
class ProjectorToolbar : public QWidget {
    Q_OBJECT
public:
    ProjectorToolbar(ShellActions &actions, const ShellScreens &screens, QWidget *parent = nullptr);

    ToolbarRefreshButton *refreshButton() const { return m_refresh; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    // Null when ShellScreens has no opener for the screen; the same goes for m_manageGroups and
    // m_scheduledTasks.
    QPushButton *m_addProjector = nullptr;
    QPushButton *m_manageGroups = nullptr;
    ToolbarRefreshButton *m_refresh = nullptr;
    QPushButton *m_scheduledTasks = nullptr;
};

// Left part of the header in the computer manager view.
class ComputerToolbar : public QWidget {
    Q_OBJECT
public:
    ComputerToolbar(ShellActions &actions, const ShellScreens &screens, QWidget *parent = nullptr);

    QPushButton *shutDownButton() const { return m_shutDown; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    void confirmShutdown();

    ShellActions &m_actions;
    QPushButton *m_scan = nullptr;
    QPushButton *m_addComputer = nullptr;
    // Null when ShellScreens has no refreshComputers function.
    ToolbarRefreshButton *m_refresh = nullptr;
    QPushButton *m_shutDown = nullptr;
};

} // namespace shell
