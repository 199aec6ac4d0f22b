#pragma once

#include "core/enums.h"
#include "widgets/height_capped_panel.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>

class QStackedWidget;

namespace core {
class AppSettingsNotifier;
}

namespace shell {

// The event-log panel gets the content's height less 150, kept between 100 and 240.
int logPanelHeightFor(int availableHeight);

// The pieces of the three views; an empty factory leaves a quiet placeholder in its place.
struct WorkspaceViews {
    using Factory = std::function<QWidget *(QWidget *parent)>;
    Factory summaryBar;
    Factory groupBar;
    Factory canvas;
    Factory controlPanel;
    Factory statusTable;
    Factory computerManager;
    // The strip between the menu bar and the header (the update banner), when there is one.
    Factory updateBanner;
    // The event-log panel, made with its first height cap while the log is switched on.
    std::function<widgets::HeightCappedPanel *(QWidget *parent, int maxHeight)> logPanel;
};

// The three workspace views, each built the first time it is shown and then kept alive while
// another one is shown, and the event-log panel under them while it is switched on. The
// monitoring view is built ahead, in a turn of its own once the window is laid out, so that the
// first switch to it only shows it.
class WorkspaceContent : public QWidget {
    Q_OBJECT
public:
    // Shows the view and the log panel that the settings ask for.
    WorkspaceContent(core::AppSettingsNotifier &settings, const WorkspaceViews &views, QWidget *parent = nullptr);

    // The focus scope of each view: "workspace-controls", "workspace-monitoring",
    // "workspace-computer-manager".
    QWidget *focusScope(core::WorkspaceView view) const;
    core::WorkspaceView currentView() const;
    widgets::HeightCappedPanel *logPanel() const { return m_logPanel; }
    // Gives the keys to the view shown.
    void focusCurrentView();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applySettings();
    // Builds a view's parts the first time it is shown.
    void build(core::WorkspaceView view);

    core::AppSettingsNotifier &m_settings;
    QStackedWidget *m_stack = nullptr;
    std::array<QWidget *, 3> m_scopes {};
    std::array<std::function<void()>, 3> m_builders;
    decltype(WorkspaceViews::logPanel) m_makeLogPanel;
    QPointer<widgets::HeightCappedPanel> m_logPanel;
    core::WorkspaceView m_shownView = core::WorkspaceView::controls;
    bool m_laidOut = false;
};

} // namespace shell
