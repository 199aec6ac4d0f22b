#pragma once

#include <QWidget>

namespace shell {

// The main window's content: menu bar, header, the three views and the event log.
class MainShell : public QWidget {
    Q_OBJECT
public:
    explicit MainShell(QWidget *parent = nullptr);
};

} // namespace shell
