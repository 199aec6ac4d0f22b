#pragma once

#include <QCoro/QCoroTask>

#include <functional>

class QWidget;

namespace shell {

// The screens that the menu bar and the toolbars open. A screen whose opener is empty has no
// entry at all, so the window never offers a command that does nothing.
struct ShellScreens {
    using Opener = std::function<void(QWidget *parent)>;

    Opener addProjector;
    Opener manageGroups;
    Opener scheduledTasks;
    Opener preferences;
    Opener keyboardShortcuts;
    Opener userGuide;
    Opener oscReference;
    Opener feedback;
    Opener myFeedback;
    Opener about;
    Opener scanComputers;
    Opener addComputer;
    std::function<QCoro::Task<void>()> refreshComputers;

    // The application lock: the menu bar's lock button, and the gate that wraps everything the
    // root shows and returns the widget to show in its place.
    std::function<QWidget *(QWidget *parent)> lockButton;
    std::function<QWidget *(QWidget *content)> lockGate;
};

} // namespace shell
