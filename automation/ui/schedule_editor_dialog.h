#pragma once

#include "automation/schedule_form.h"
#include "automation/ui/automation_screens.h"
#include "core/enums.h"
#include "core/projector_group.h"
#include "core/scheduled_task.h"

#include <QDialog>
#include <QList>

#include <optional>

class QAbstractButton;
class QComboBox;
class QHBoxLayout;
class QLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace automation {

class ScheduleDateField;
class TwoDigitField;

// Creates a scheduled task, or edits the one it is given; it saves through the task store and
// closes itself.
class ScheduleEditorDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int maximumWidth = 520;
    static inline const QString customInlineValue = QStringLiteral("__custom_inline__");
    // Where the action picker keeps each entry's value.
    static constexpr int valueRole = Qt::UserRole + 1;

    ScheduleEditorDialog(
        const ScheduleScreens &screens, std::optional<core::ScheduledTask> task, QWidget *parent = nullptr);

    // Checks the entries; when they are complete, stores the task and closes. False when a
    // message is shown instead.
    bool saveScheduledTask();
    // The display name the task would get now.
    QString scheduleTaskName() const;

    QComboBox *actionPicker() const { return m_actionPicker; }
    QLineEdit *nameField() const { return m_name; }
    QLineEdit *commandField() const { return m_command; }
    QWidget *freeTextArea() const { return m_freeText; }
    QPushButton *allChip() const { return m_allChip; }
    QPushButton *groupChip() const { return m_groupChip; }
    QComboBox *groupPicker() const { return m_groupPicker; }
    QPushButton *typeButton(core::ScheduleType type) const;
    TwoDigitField *hourField() const { return m_hour; }
    TwoDigitField *minuteField() const { return m_minute; }
    ScheduleDateField *dateField() const { return m_dateField; }
    QWidget *weekdayArea() const { return m_weekdayArea; }
    QPushButton *dayChip(int weekday) const { return m_dayChips.value(weekday - 1); }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }
    // The error messages now shown, top to bottom.
    QStringList shownErrors() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void build();
    QWidget *buildSections();
    // A section's row: its label, then `control`.
    QHBoxLayout *sectionRow(QWidget *control);
    void addSection(QWidget *control);
    void buildCommandSection();
    void buildFreeTextSection();
    void buildTargetSection();
    void buildTypeSection();
    void buildTimeSection();
    void buildDateSection();
    QLayout *buildButtons();
    void fillActionPicker();
    void fillGroupPicker();
    void chooseAction(const QString &value);
    void chooseTarget(core::ScheduleTarget target);
    void chooseType(core::ScheduleType type);
    void toggleWeekday(int weekday);
    void refresh();

    ScheduleScreens m_screens;
    std::optional<core::ScheduledTask> m_task;
    QList<ScheduleActionGroup> m_groupsOfActions;

    ScheduleEntries m_entries;
    ScheduleEntryErrors m_errors;

    QLabel *m_title = nullptr;
    QWidget *m_body = nullptr;
    QVBoxLayout *m_sections = nullptr;
    QComboBox *m_actionPicker = nullptr;
    QLabel *m_actionErrorLabel = nullptr;
    QWidget *m_freeText = nullptr;
    QLineEdit *m_name = nullptr;
    QLabel *m_nameErrorLabel = nullptr;
    QLineEdit *m_command = nullptr;
    QLabel *m_commandErrorLabel = nullptr;
    QPushButton *m_allChip = nullptr;
    QPushButton *m_groupChip = nullptr;
    QWidget *m_groupArea = nullptr;
    QComboBox *m_groupPicker = nullptr;
    // The groups the picker offers.
    QList<core::ProjectorGroup> m_pickerGroups;
    QLabel *m_groupErrorLabel = nullptr;
    QList<QPushButton *> m_typeButtons;
    TwoDigitField *m_hour = nullptr;
    TwoDigitField *m_minute = nullptr;
    QStackedWidget *m_dateArea = nullptr;
    ScheduleDateField *m_dateField = nullptr;
    QWidget *m_weekdayArea = nullptr;
    QList<QPushButton *> m_dayChips;
    QLabel *m_weekdayErrorLabel = nullptr;
    QList<QLabel *> m_sectionLabels;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_save = nullptr;
};

} // namespace automation
