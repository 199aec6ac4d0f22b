#pragma once

#include "automation/ui/automation_screens.h"
#include "core/scheduled_task.h"

#include <QDialog>
#include <QList>

class QAbstractButton;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace widgets {
class CompactIconButton;
}

namespace automation {

// One row of the scheduled tasks panel: on/off switch, name, edit and delete.
class ScheduledTaskTile : public QWidget {
    Q_OBJECT
public:
    ScheduledTaskTile(core::ScheduledTask task, QWidget *parent = nullptr);

    const core::ScheduledTask &task() const { return m_task; }
    QAbstractButton *enabledSwitch() const { return m_switch; }
    QLabel *nameLabel() const { return m_name; }
    widgets::CompactIconButton *editButton() const { return m_edit; }
    widgets::CompactIconButton *deleteButton() const { return m_delete; }

Q_SIGNALS:
    void toggleRequested(const QString &id);
    void editRequested(const core::ScheduledTask &task);
    void deleteRequested(const core::ScheduledTask &task);

protected:
    void changeEvent(QEvent *event) override;

private:
    void restyle();

    core::ScheduledTask m_task;
    QAbstractButton *m_switch;
    QLabel *m_name;
    widgets::CompactIconButton *m_edit;
    widgets::CompactIconButton *m_delete;
};

// The scheduled tasks of the open project; follows the task store as it changes.
class ScheduledTasksPanel : public QDialog {
    Q_OBJECT
public:
    static constexpr QSize panelSize { 540, 560 };

    ScheduledTasksPanel(const ScheduleScreens &screens, QWidget *parent = nullptr);

    // Opens the panel as a modal window over `parent` and returns once it is closed.
    static void open(QWidget *parent, const ScheduleScreens &screens);

    QList<ScheduledTaskTile *> tiles() const;
    QPushButton *addButton() const { return m_add; }
    QPushButton *closeButton() const { return m_close; }
    QWidget *emptyView() const { return m_empty; }

    // The editor over the panel, for a new task or the given one; returns at once.
    void openEditor(const std::optional<core::ScheduledTask> &task);
    // The question before deleting; returns at once.
    void confirmDelete(const core::ScheduledTask &task);

protected:
    void changeEvent(QEvent *event) override;

private:
    void rebuild();
    void retranslate();

    ScheduleScreens m_screens;
    QLabel *m_title;
    QPushButton *m_add;
    QWidget *m_empty;
    QLabel *m_emptyIcon;
    QLabel *m_emptyText;
    QLabel *m_emptyHint;
    QScrollArea *m_scroll;
    QLabel *m_noteIcon;
    QLabel *m_note;
    QPushButton *m_close;
};

} // namespace automation
