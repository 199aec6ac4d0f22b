#include "runner/process_setup.h"
#include "runner/win/command_line_win.h"
#include "runner/win/console.h"

namespace runner::os {

void prepareProcess()
{
    win::prepareProcess();
}

void finishProcess()
{
    win::finishProcess();
}

// argv is in the system's code page on Windows; the wide command line holds every character.
std::vector<std::string> commandLineArgumentsUtf8(int, char **)
{
    return win::commandLineArgumentsUtf8();
}

} // namespace runner::os
