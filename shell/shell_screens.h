#pragma once

#include <QCoro/QCoroTask>

#include <functional>

class QObject;
class QWidget;

namespace shell {

// What the Help menu shows of the feedback service: its two entries only while the service
// answers, and the number of staff replies not yet seen. Empty functions count as unavailable
// and none unread.
struct FeedbackMenuState {
    std::function<bool()> available;
    std::function<int()> unreadReplies;
    // Calls `onChange` whenever either answer changes, for as long as `context` lives.
    std::function<void(QObject *context, std::function<void()> onChange)> watch;
};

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
    FeedbackMenuState feedbackState;
    Opener about;
    Opener scanComputers;
    Opener addComputer;
    std::function<QCoro::Task<void>()> refreshComputers;

    // The application lock: the menu bar's lock button, and the gate that wraps everything the
    // root shows: made under `parent`, it builds that content inside itself with `makeContent`.
    std::function<QWidget *(QWidget *parent)> lockButton;
    std::function<QWidget *(QWidget *parent, const std::function<QWidget *(QWidget *parent)> &makeContent)> lockGate;
};

} // namespace shell
