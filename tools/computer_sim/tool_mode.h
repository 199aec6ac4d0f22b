#pragma once

#include <QStringList>

// kestrava-computer-sim tool --control <host:port> [--wording en|zh] <program> <arguments...>
// Answers as ping, arp, ip, netsh or shutdown would on Windows (English or Chinese wording) or
// Linux, asking a running simulator about the host. Returns the program's exit code.
int runToolMode(const QStringList &arguments);
