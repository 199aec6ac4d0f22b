#include "admin/web_transfer.h"

#include "admin/web_transfer_lookup.h"
#include "admin/web_transfer_module.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QLoggingCategory>

#include <string>

using namespace Qt::StringLiterals;

namespace admin {

namespace {

Q_LOGGING_CATEGORY(logWeb, "kestrava.web")

WebModule failed(const QString &path, const QString &why)
{
    return { nullptr, u"the web module %1 cannot be used: %2"_s.arg(QDir::toNativeSeparators(path), why) };
}

WebModule fromEntry(WebModuleEntry entry, const QString &path)
{
    const WebModuleTable *table = entry();
    if (!table)
        return failed(path, u"its entry gave no table"_s);
    if (table->abiVersion != webModuleAbiVersion)
        return failed(path,
            u"it is of version %1, this program needs version %2"_s.arg(table->abiVersion).arg(webModuleAbiVersion));
    if (!table->transfer)
        return failed(path, u"its table has no transfer"_s);
    return { table, {} };
}

// The program's module, found or loaded on the first transfer; a failure stays for the life of
// the process, and is logged once.
const WebModule &programWebModule()
{
    static const WebModule module = [] {
        const QString folder = QCoreApplication::applicationDirPath();
        WebModule found = folder.isEmpty()
            ? failed(webModuleFileName(), u"the program's folder is not known"_s)
            : findWebModule(folder);
        if (!found.table) {
            qCWarning(logWeb).noquote() << found.error;
            reportWebModuleProblem(found.error);
        }
        return found;
    }();
    return module;
}

std::function<void(const QString &)> &problemReport()
{
    static std::function<void(const QString &)> report;
    return report;
}

} // namespace

void setWebModuleProblemReport(std::function<void(const QString &problem)> report)
{
    problemReport() = std::move(report);
}

void reportWebModuleProblem(const QString &problem)
{
    if (const auto &report = problemReport())
        report(problem);
}

QString webModuleFileName()
{
#ifdef Q_OS_WIN
    return u"kestrava_web.dll"_s;
#else
    return u"libkestrava_web.so"_s;
#endif
}

WebModule loadWebModule(const QString &path)
{
    const QFileInfo file(path);
    if (!file.isAbsolute())
        return failed(path, u"not a full path"_s);
    if (!file.exists())
        return failed(path, u"no such file"_s);
#ifdef Q_OS_WIN
    const QByteArray fullPath = file.absoluteFilePath().toUtf8();
#else
    const QByteArray fullPath = QFile::encodeName(file.absoluteFilePath());
#endif
    std::string why;
    void *library = openModuleFile(fullPath.constData(), why);
    if (!library)
        return failed(path, u"it does not load (%1)"_s.arg(QString::fromLocal8Bit(why)));
    const auto entry = reinterpret_cast<WebModuleEntry>(moduleFileEntry(library, webModuleEntryName));
    if (!entry) {
        closeModuleFile(library);
        return failed(path, u"it has no entry %1"_s.arg(QLatin1StringView(webModuleEntryName)));
    }
    WebModule module = fromEntry(entry, path);
    // Kept for the life of the process once its table is taken: transfers run its code.
    if (!module.table)
        closeModuleFile(library);
    return module;
}

WebModule findWebModule(const QString &folder)
{
    const QString fileName = webModuleFileName();
    const QByteArray moduleFile = fileName.toLatin1();
    if (void *linked = loadedModuleEntry(moduleFile.constData(), webModuleEntryName))
        return fromEntry(reinterpret_cast<WebModuleEntry>(linked), fileName);
    return loadWebModule(QDir(folder).filePath(fileName));
}

QCoro::Task<WebOutcome> webTransfer(WebRequest request, WebHeadCheck checkHead, WebChunkSink sink)
{
    const WebModule &module = programWebModule();
    if (!module.table) {
        // Another attempt would meet the same module: no retry.
        WebOutcome outcome;
        outcome.error = module.error;
        outcome.refused = true;
        co_return outcome;
    }
    // Built beforehand: GCC 12 may destroy temporaries of an awaited expression twice.
    QCoro::Task<WebOutcome> transfer = module.table->transfer(std::move(request), std::move(checkHead), std::move(sink));
    WebOutcome outcome = co_await std::move(transfer);
    co_return outcome;
}

} // namespace admin
