#pragma once

// The web module: the one place that uses Qt's network library, a shared library of its own
// (libkestrava_web.so, kestrava_web.dll) loaded when the web is first used, so that the program
// starts without that library. It exports a single C entry that returns a table; the plain structs of
// web_transfer.h are all that cross it.

#include "admin/web_transfer.h"

#include <functional>

#include <QString>

namespace admin {

// Raised whenever anything that crosses the entry changes: this table or a struct of
// web_transfer.h. A module of another version is refused, never called.
inline constexpr int webModuleAbiVersion = 1;

struct WebModuleTable {
    int abiVersion; // first, so that it can be read whatever follows
    QCoro::Task<WebOutcome> (*transfer)(WebRequest request, WebHeadCheck checkHead, WebChunkSink sink);
};

using WebModuleEntry = const WebModuleTable *(*)();
inline constexpr char webModuleEntryName[] = "kestrava_web_entry";

// The module's file name on this system.
QString webModuleFileName();

struct WebModule {
    const WebModuleTable *table = nullptr;
    QString error; // when there is no table: what went wrong, naming the file
};

// The module in the file at `path`, a full path: loaded from there and nowhere else, never
// through a search path. It stays loaded for the life of the process.
WebModule loadWebModule(const QString &path);

// The module when it is already in the process (linked by tests and benchmarks), else the one in
// `folder` (the program's own folder).
WebModule findWebModule(const QString &folder);

// Where the program says that its web module cannot be used: told once, on the first transfer
// that finds it so, with what is wrong. The composition root puts it in the event log; nothing
// is told while no one listens (an empty function).
void setWebModuleProblemReport(std::function<void(const QString &problem)> report);
void reportWebModuleProblem(const QString &problem);

} // namespace admin
