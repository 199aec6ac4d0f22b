/*
 * Keeps what follows the last slash or backslash; with neither, both searches give -1 and the
 * whole path returns.
 */
#include "shell/project_store.h"

namespace shell {

QString projectFileName(const QString &path)
{
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

} // namespace shell
