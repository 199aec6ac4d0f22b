/*
 * Prints its arguments as one compact JSON array, so that empty strings, spaces and quotes can be
 * read back unambiguously.
 */
#include "runner/command_line.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cstdio>

int main(int argc, char *argv[])
{
    const QStringList arguments = runner::commandLineArgumentsUtf8(argc, argv);
    const QByteArray json = QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact);
    std::fwrite(json.constData(), 1, std::size_t(json.size()), stdout);
    return 0;
}
