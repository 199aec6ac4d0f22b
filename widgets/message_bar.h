#pragma once

#include <QString>

#include <chrono>

class QWidget;

namespace widgets {

struct MessageBarTimes {
    static constexpr std::chrono::milliseconds notice { 4000 };
    static constexpr std::chrono::milliseconds brief { 2000 };
};

// The neutral notice follows the theme; the others say how something ended, in the status
// colours.
enum class MessageTone { neutral, success, warning, error };

// A short notice at the bottom of the main window, above any dialog open over it. It belongs to
// the outermost window, so it stays on screen after the dialog that raised it has closed; a new
// notice replaces the last.
void showMessageBar(QWidget *anywhere, const QString &text,
    std::chrono::milliseconds duration = MessageBarTimes::notice, MessageTone tone = MessageTone::neutral);

// The notice currently shown in the window of `anywhere`, or an empty text.
QString currentMessageBarText(QWidget *anywhere);

} // namespace widgets
