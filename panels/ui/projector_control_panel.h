#pragma once

#include "core/ntcontrol_commands.h"
#include "panels/projector_control_panel_state.h"
#include "panels/ui/test_pattern_favorite_slot.h"

#include <QList>
#include <QSet>
#include <QWidget>

#include <array>
#include <functional>

class QScrollArea;
class QStackedWidget;
class QTabBar;
class QVBoxLayout;

namespace core {
class ProjectorService;
class UserFileReports;
class WorkspaceNotifier;
struct WorkspaceChange;
} // namespace core
namespace l10n {
class AppLocalizations;
}

namespace panels {

// The column at the right of the controls view that sends commands to every selected projector:
// a commands tab, a settings tab and a third tab for the custom commands.
class ProjectorControlPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int panelWidth = 320;

    // `favoritesPath` is where the favourite test patterns are kept (testPatternFavoritesPath).
    // Watches the projectors' store and sends through `projectors`.
    ProjectorControlPanel(core::ProjectorService &projectors, const QString &favoritesPath,
        core::UserFileReports *fileReports = nullptr, QWidget *parent = nullptr);

    ProjectorControlPanelNotifier &panelState() { return *m_state; }
    // At least one projector is selected.
    bool commandsEnabled() const { return m_commandsEnabled; }
    // The body of the third tab, empty until the tab is first shown and `build` fills it.
    QWidget *customTab() const { return m_customTab; }
    void setCustomTabContent(std::function<void(QWidget *tab)> build);
    QTabBar *tabBar() const { return m_tabs; }
    // Empty until the test pattern section is first opened.
    const std::array<TestPatternFavoriteSlot *, testPatternFavoriteCount> &favoriteSlots() const { return m_slots; }
    // Tests stand in for the keyboard.
    void setControlKeyProbe(std::function<bool()> probe) { m_controlKeyPressed = std::move(probe); }

Q_SIGNALS:
    void commandsEnabledChanged(bool enabled);

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    using Refresher = std::function<void(const l10n::AppLocalizations &)>;

    QWidget *buildCommandsTab(QWidget *parent);
    QWidget *buildSettingsTab(QWidget *parent);
    QScrollArea *scrollColumn(QWidget *parent, QWidget *(ProjectorControlPanel::*build)(QWidget *));
    // Shows a tab, building it the first time.
    void showPage(int index);
    // Runs `build`, then brings what it registered to the current language, state and selection.
    void buildUpToDate(const std::function<void()> &build);
    QWidget *inputButtons(QWidget *parent);
    QWidget *lensShiftBody(QWidget *parent);
    QWidget *testPatternBody(QWidget *parent);

    // Building blocks; each registers what it needs to follow the state and the language.
    QWidget *subHeader(std::function<QString(const l10n::AppLocalizations &)> title, QWidget *parent);
    // The body is made the first time the section opens.
    QWidget *section(std::function<QString(const l10n::AppLocalizations &)> title,
        ProjectorControlPanelNotifier::SectionFlag flag, std::function<QWidget *(QWidget *box)> makeBody,
        QWidget *parent);
    QWidget *buttonPair(std::function<QString(const l10n::AppLocalizations &)> firstLabel, QString firstCommand,
        std::function<QString(const l10n::AppLocalizations &)> secondLabel, QString secondCommand, QWidget *parent);
    QWidget *lensArrow(core::ntcontrol::LensDirection iconDirection, core::ntcontrol::LensSpeed speed, QString command,
        QWidget *parent);
    QWidget *lensCross(QWidget *parent);
    QWidget *focusZoomPad(
        std::function<QString(const l10n::AppLocalizations &)> title, core::ntcontrol::LensItem item, QWidget *parent);
    // `name` names the drop-down and, followed by "Send", its button.
    QWidget *dropdownRow(const QString &name, std::function<QString(const l10n::AppLocalizations &)> label,
        std::function<OptionTable(const l10n::AppLocalizations &)> options,
        ProjectorControlPanelNotifier::CommandField field, int menuWidth, bool withIcons, QWidget *parent);
    QWidget *favoritesRow(QWidget *parent);
    // Disabled while no projector is selected.
    void sending(QWidget *control);

    void refresh();
    void followWorkspace(const core::WorkspaceChange &change);
    void retranslate();
    FavoriteSlotModel slotModel(std::size_t index, const l10n::AppLocalizations &messages) const;

    core::WorkspaceNotifier &m_workspace;
    ProjectorControlPanelNotifier *m_state;
    bool m_commandsEnabled = false;
    QSet<QString> m_selectedIds;
    std::function<bool()> m_controlKeyPressed;
    QTabBar *m_tabs = nullptr;
    QStackedWidget *m_pages = nullptr;
    QWidget *m_customTab = nullptr;
    std::array<QWidget *, 3> m_pageHolders {};
    std::array<std::function<void(QWidget *holder)>, 3> m_pageBuilders;
    QList<QWidget *> m_sendingControls;
    QList<Refresher> m_texts;
    QList<std::function<void()>> m_followers;
    std::array<TestPatternFavoriteSlot *, testPatternFavoriteCount> m_slots {};
};

} // namespace panels
