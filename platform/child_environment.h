#pragma once

#include <QByteArray>
#include <QProcessEnvironment>

namespace platform {

// Sets a variable of this process's environment for this process alone: the programs it starts
// get the environment it was started with. For a choice of Qt's that the program makes for
// itself (its event loop), which a child built on Qt must not take over.
void setOwnEnvironmentVariable(const char *name, const QByteArray &value);

// The environment for a program this process starts: its own, less what it set for itself alone.
QProcessEnvironment childProcessEnvironment();

} // namespace platform
