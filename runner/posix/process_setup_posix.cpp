/*
 * Needs no setup or release here; the arguments are copied from argv, starting at 1 to skip the
 * program path.
 */
#include "runner/process_setup.h"

namespace runner::os {

void prepareProcess()
{
}

void finishProcess()
{
}

std::vector<std::string> commandLineArgumentsUtf8(int argc, char **argv)
{
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    return arguments;
}

} // namespace runner::os
