#pragma once

#include "core/custom_command.h"
#include "core/enums.h"
#include "core/projector_group.h"
#include "core/scheduled_task.h"

#include <QDialog>
#include <QList>
#include <QSet>

#include <optional>

class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace core {
class Providers;
}
namespace l10n {
class AppLocalizations;
}

namespace automation {

class ScheduleDateField;
class TwoDigitField;

struct ScheduleAction {
    QString label;
    QString command;

    bool operator==(const ScheduleAction &) const = default;
};

struct ScheduleActionGroup {
    QString heading;
    QList<ScheduleAction> actions;
};

// Power, shutter and input commands, with the texts of the given language.
QList<ScheduleActionGroup> presetScheduleActions(const l10n::AppLocalizations &messages);
// The presets, then the operator's custom commands under their own heading when there are any.
QList<ScheduleActionGroup> scheduleActionGroups(
    const l10n::AppLocalizations &messages, const QList<core::CustomCommand> &customCommands);

// "08:05".
QString formatTimeOfDay(int hour, int minute);
// "2030-12-31".
QString formatIsoDate(const QDate &date);
QString targetGroupName(const QList<core::ProjectorGroup> &groups, const std::optional<QString> &groupId,
    const l10n::AppLocalizations &messages);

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
        core::Providers &providers, std::optional<core::ScheduledTask> task, QWidget *parent = nullptr);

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
    void fillActionPicker();
    void fillGroupPicker();
    void chooseAction(const QString &value);
    void chooseTarget(core::ScheduleTarget target);
    void chooseType(core::ScheduleType type);
    void toggleWeekday(int weekday);
    void refresh();
    QString actionLabel() const;
    QString whenText() const;

    core::Providers &m_providers;
    std::optional<core::ScheduledTask> m_task;
    QList<ScheduleActionGroup> m_groupsOfActions;

    bool m_useFreeText = false;
    std::optional<ScheduleAction> m_selectedAction;
    core::ScheduleTarget m_selectedTarget = core::ScheduleTarget::all;
    std::optional<QString> m_selectedGroupId;
    core::ScheduleType m_selectedType = core::ScheduleType::daily;
    std::optional<QDateTime> m_selectedDate;
    int m_selectedHour = 8;
    int m_selectedMinute = 0;
    QSet<int> m_selectedWeekdays { 1, 2, 3, 4, 5 };
    bool m_actionError = false;
    bool m_nameError = false;
    bool m_commandError = false;
    bool m_groupError = false;
    bool m_dateError = false;
    bool m_weekdayError = false;

    QLabel *m_title = nullptr;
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
