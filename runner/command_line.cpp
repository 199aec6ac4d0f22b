/*
 * Turns the system layer's UTF-8 arguments into QStrings one for one, so an empty argument keeps
 * its place.
 */
#include "runner/command_line.h"

#include "runner/process_setup.h"

namespace runner {

QStringList commandLineArgumentsUtf8(int argc, char **argv)
{
    QStringList arguments;
    for (const std::string &argument : os::commandLineArgumentsUtf8(argc, argv))
        arguments.append(QString::fromUtf8(argument.data(), qsizetype(argument.size())));
    return arguments;
}

}  // namespace runner
