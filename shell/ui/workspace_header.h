#pragma once

#include "core/enums.h"
#include "shell/shell_screens.h"

#include <QWidget>

#include <array>

class QButtonGroup;
class QToolButton;

namespace widgets {
class CompactingBar;
class ElidedLabel;
}

namespace shell {

class ShellActions;

// The bar under the menu: the current view's toolbar and the view switch at the right. When the
// window is narrow, buttons show their icons alone, their texts as tooltips.
class WorkspaceHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 48;

    WorkspaceHeader(ShellActions &actions, ShellScreens screens, QWidget *parent = nullptr);

    QWidget *toolbar() const { return m_toolbar; }
    QToolButton *viewButton(core::WorkspaceView view) const { return m_viewButtons[std::size_t(view)]; }
    widgets::CompactingBar *compactingBar() const { return m_compacting; }
    // Shown while a project file is being opened.
    QWidget *openingMark() const { return m_openingMark; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyView();
    void retranslate();
    void tintIcons();
    void showOpening();

    ShellActions &m_actions;
    ShellScreens m_screens;
    widgets::CompactingBar *m_compacting = nullptr;
    QWidget *m_toolbar = nullptr;
    bool m_computerToolbar = false;
    QWidget *m_openingMark = nullptr;
    widgets::ElidedLabel *m_openingText = nullptr;
    std::array<QToolButton *, 3> m_viewButtons {};
};

} // namespace shell
