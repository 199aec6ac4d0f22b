#include "tests/support/temporary_folders.h"

#include <QCoreApplication>
#include <QDir>

namespace testing {

QString binaryDir()
{
    const QString fromCtest = qEnvironmentVariable("KESTRAVA_BINARY_DIR");
    if (!fromCtest.isEmpty())
        return fromCtest;
    // Run by hand from tests/<area>/: the build folder is two levels up.
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../.."));
}

}  // namespace testing
