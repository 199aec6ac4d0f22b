#pragma once

#include "core/ntcontrol_commands.h"
#include "core/user_file.h"
#include "panels/option_tables.h"
#include "panels/test_pattern_favorites.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <functional>

namespace panels {

// What the control panel remembers while the program runs; only the favourites are stored. The
// drop-downs start at these choices.
struct ProjectorControlPanelState {
    QString lensTypeCommand = core::ntcontrol::familyCommand(core::ntcontrol::lensTypePrefix, u"1");
    QString selectedTestPattern = core::ntcontrol::familyCommand(core::ntcontrol::testPatternPrefix, u"01");
    bool isBusy = false;
    QString pictureModeCommand = core::ntcontrol::familyCommand(core::ntcontrol::pictureModePrefix, u"STD");
    QString backColorCommand = core::ntcontrol::familyCommand(core::ntcontrol::backColorPrefix, u"0");
    QString startupLogoCommand = core::ntcontrol::familyCommand(core::ntcontrol::startupLogoPrefix, u"2");
    QString projectionMethodCommand = core::ntcontrol::familyCommand(core::ntcontrol::projectionMethodPrefix, u"0");
    QString shutterFadeInCommand = core::ntcontrol::familyCommand(core::ntcontrol::shutterFadeInPrefix, u"0.0");
    QString shutterFadeOutCommand = core::ntcontrol::familyCommand(core::ntcontrol::shutterFadeOutPrefix, u"0.0");
    TestPatternFavorites testPatternFavorites;
    bool shutterExpanded = false;
    bool osdExpanded = false;
    bool inputExpanded = false;
    bool lensShiftExpanded = false;
    bool focusExpanded = false;
    bool zoomExpanded = false;
    bool testPatternExpanded = false;

    bool operator==(const ProjectorControlPanelState &) const = default;
};

// The panel's state and its operations, apart from the widgets.
class ProjectorControlPanelNotifier : public QObject {
    Q_OBJECT
public:
    // Sends one command to the selected projectors; completes when every exchange has ended.
    using Dispatch = std::function<QCoro::Task<void>(QString command)>;
    using CommandField = QString ProjectorControlPanelState::*;
    using SectionFlag = bool ProjectorControlPanelState::*;

    // Reads the favourites from `favoritesPath` before anything can show them. A change of the
    // favourites holds while the program runs whatever the file does; `fileReports` hears when the
    // file could not be written or read whole.
    ProjectorControlPanelNotifier(Dispatch dispatch, QString favoritesPath,
        core::UserFileReports *fileReports = nullptr, QObject *parent = nullptr);

    const ProjectorControlPanelState &state() const { return m_state; }

    // A drop-down choice: replaces the field and sends nothing.
    void choose(CommandField field, const QString &command);
    void toggleSection(SectionFlag section);

    void storeFavorite(std::size_t index);
    void clearFavorite(std::size_t index);

    // Hands the command over without waiting for it.
    void send(const QString &command);
    // For the lens, focus and zoom arrows: while one of them is on its way, every further arrow
    // press is dropped, so a held or hammered arrow cannot queue up lens movement.
    void sendWithBusyGuard(const QString &command);

Q_SIGNALS:
    void changed();

private:
    void publish(ProjectorControlPanelState state);

    void storeFavorites();

    Dispatch m_dispatch;
    core::UserFile m_favoritesFile;
    ProjectorControlPanelState m_state;
};

} // namespace panels
