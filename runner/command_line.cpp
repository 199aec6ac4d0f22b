#include "runner/command_line.h"

#ifdef Q_OS_WIN
#include "runner/win/command_line_win.h"
#endif

namespace runner {

QStringList commandLineArgumentsUtf8(int argc, char **argv)
{
    QStringList arguments;
#ifdef Q_OS_WIN
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    for (const std::string &argument : win::commandLineArgumentsUtf8())
        arguments.append(QString::fromUtf8(argument.data(), qsizetype(argument.size())));
#else
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromUtf8(argv[i]));
#endif
    return arguments;
}

}  // namespace runner
