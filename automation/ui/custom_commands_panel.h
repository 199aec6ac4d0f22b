#pragma once

#include "automation/ui/automation_screens.h"
#include "core/custom_command.h"

#include <QWidget>

class QLabel;
class QListWidget;
class QPushButton;

namespace core {
class ProjectorService;
}
namespace widgets {
class CompactIconButton;
}

namespace automation {

// One custom command in the list: drag handle, name over command, Run, edit and delete.
class CustomCommandRow : public QWidget {
    Q_OBJECT
public:
    CustomCommandRow(int index, core::CustomCommand command, bool commandsEnabled, QWidget *parent = nullptr);

    int index() const { return m_index; }
    const core::CustomCommand &command() const { return m_command; }
    QLabel *dragHandle() const { return m_handle; }
    QPushButton *runButton() const { return m_run; }
    widgets::CompactIconButton *editButton() const { return m_edit; }
    widgets::CompactIconButton *deleteButton() const { return m_delete; }

Q_SIGNALS:
    void runRequested(const core::CustomCommand &command);
    void editRequested(const core::CustomCommand &command);
    void deleteRequested(const core::CustomCommand &command);

private:
    int m_index;
    core::CustomCommand m_command;
    QLabel *m_handle;
    QPushButton *m_run;
    widgets::CompactIconButton *m_edit;
    widgets::CompactIconButton *m_delete;
};

// The operator's custom commands: run on the selected projectors, add, edit, delete, reorder.
class CustomCommandsPanel : public QWidget {
    Q_OBJECT
public:
    // `projectors` run a command on the selected projectors.
    CustomCommandsPanel(
        const CustomCommandScreens &screens, core::ProjectorService &projectors, QWidget *parent = nullptr);

    // True while at least one projector is selected.
    void setCommandsEnabled(bool enabled);

    QList<CustomCommandRow *> rows() const;
    QLabel *emptyText() const { return m_empty; }
    QPushButton *addButton() const { return m_add; }
    QListWidget *list() const { return m_list; }

    // Both return at once; the dialogs open over the panel.
    void openEditor(const std::optional<core::CustomCommand> &command);
    void confirmDelete(const core::CustomCommand &command);
    // A dropped row: its start position and the position it ends up at.
    void moveCommand(int from, int to);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void rebuild();
    void retranslate();

    CustomCommandScreens m_screens;
    core::ProjectorService &m_projectors;
    bool m_commandsEnabled = false;
    QLabel *m_empty;
    QListWidget *m_list;
    QPushButton *m_add;
};

} // namespace automation
