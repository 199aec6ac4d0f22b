#include "shell/main_shell.h"

#include <QVBoxLayout>

namespace shell {

MainShell::MainShell(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("MainShell"));
    new QVBoxLayout(this);
}

} // namespace shell
