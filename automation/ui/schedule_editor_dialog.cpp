/*
 * Builds the form for adding or changing a scheduled task and hands the result to the task store.
 * The choices live in m_entries and the failed checks in m_errors: handlers change these two and,
 * where the form has to look different, call refresh(), which sets texts, selection, visibility
 * and style from them. saveScheduledTask() checks the entries, stops on an error, and otherwise
 * builds the task, adds or updates it and closes the dialog. The action groups have to be loaded
 * before the entries and the picker that use them.
 */
#include "automation/ui/schedule_editor_dialog.h"

#include "automation/scheduler.h"
#include "automation/ui/dialog_parts.h"
#include "automation/ui/schedule_fields.h"
#include "core/custom_commands_notifier.h"
#include "core/scheduled_tasks_notifier.h"
#include "core/workspace_notifier.h"
#include "l10n/app_localizations.h"
#include "widgets/dialog_kit.h"
#include "widgets/eliding_combo_box.h"
#include "widgets/icons.h"
#include "widgets/theme_roles.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace automation {

namespace {

// Values of heading rows start with this, which lets chooseAction() turn them away with one test;
// customHeadingValue starts the same way.
const QString headingPrefix = u"__grp_"_s;
const QString customHeadingValue = u"__grp_custom_header__"_s;
// One width for the section labels, so the controls beside them start on one line.
constexpr int labelWidth = 100;

// A picker as wide as its row, whatever the length of the names in it (a custom command's or a
// group's): a long name is cut in the field and in the list, and never widens the dialog.
QComboBox *picker(QWidget *parent)
{
    auto *combo = new widgets::ElidingComboBox(parent);
    // The width hint now comes from the 12-character minimum below, not from the longest item; the
    // row's stretch then widens the field.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(12);
    combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return combo;
}

// Starts explicitly hidden, which isHidden() reports even before the dialog is on screen;
// shownErrors() relies on that.
QLabel *errorLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setVisible(false);
    return label;
}

constexpr int dayChipSide = 40;

// A checkable button flips itself on a click, even when it was the chosen one. The click handlers
// end in refresh(), which sets the checked state again from m_entries, so no button group is
// needed to keep one chip chosen.
QPushButton *chip(QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setCheckable(true);
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

constexpr int groupDotSide = 10;

// Grows or shrinks an optional part of the form over a moment, so the rows below do not jump;
// before the dialog is on screen the part simply shows or hides.
void revealOrHide(QWidget *part, bool shown)
{
    constexpr int durationMs = 200;
    // A change of mind halfway starts again from the part's full size.
    for (auto *running : part->findChildren<QPropertyAnimation *>(Qt::FindDirectChildrenOnly))
        running->stop();
    // Stopping an animation before its end does not emit finished, so the limit an interrupted run
    // left behind has to be lifted here.
    part->setMaximumHeight(QWIDGETSIZE_MAX);
    // A part that is still shrinking counts as shown, because hide() comes only at the end. Asking
    // for it again therefore returns below, with the part at full size.
    const bool wasShown = !part->isHidden();
    if (shown == wasShown)
        return;
    if (!part->window()->isVisible()) {
        part->setVisible(shown);
        return;
    }
    // With the part as parent, the next call finds a running animation among its direct children
    // and can stop it.
    auto *grow = new QPropertyAnimation(part, "maximumHeight", part);
    grow->setDuration(durationMs);
    grow->setEasingCurve(QEasingCurve::OutCubic);
    if (shown) {
        // Limited to zero before show(), so the part does not flash at full height first.
        part->setMaximumHeight(0);
        part->show();
        grow->setStartValue(0);
        grow->setEndValue(part->sizeHint().height());
        // Once the part is open the limit goes, so it can still grow, for example when an error
        // label appears in it.
        QObject::connect(
            grow, &QPropertyAnimation::finished, part, [part] { part->setMaximumHeight(QWIDGETSIZE_MAX); });
    } else {
        grow->setStartValue(part->height());
        grow->setEndValue(0);
        // Hidden first, freed of the limit second; the other way round the part would spring back
        // to full height.
        QObject::connect(grow, &QPropertyAnimation::finished, part, [part] {
            part->hide();
            part->setMaximumHeight(QWIDGETSIZE_MAX);
        });
    }
    grow->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace

// The order counts: the action groups come first because fromTask() takes them, and m_entries is
// filled before build(), which hands its hour, minute and date to the fields. Without a task
// m_entries keeps its defaults. The closing refresh() puts the remaining state on the form.
ScheduleEditorDialog::ScheduleEditorDialog(
    const ScheduleScreens &screens, std::optional<core::ScheduledTask> task, QWidget *parent)
    : QDialog(parent)
    , m_screens(screens)
    , m_task(std::move(task))
{
    const auto &messages = l10n::AppLocalizations::of(this);
    m_groupsOfActions = scheduleActionGroups(messages, screens.customCommands.state());
    if (m_task)
        m_entries = ScheduleEntries::fromTask(*m_task, m_groupsOfActions);
    build();
    // setText() emits textChanged, whose handlers write the same text back into m_entries;
    // textEdited stays silent.
    if (m_entries.useFreeText) {
        m_name->setText(m_entries.freeTextName);
        m_command->setText(m_entries.freeTextCommand);
    }
    // Only the groups show here.
    connect(&screens.workspace, &core::WorkspaceNotifier::changesPublished, this,
        [this](const core::WorkspaceChange &change) {
            // A change told after the picker was filled may already be in it.
            if (!change.groupsChanged || m_screens.workspace.groups() == m_pickerGroups)
                return;
            // Refilling drops the selection; refresh() looks it up again by m_entries.groupId.
            fillGroupPicker();
            refresh();
        });
    refresh();
}

namespace {

// `parts` one above the other, without margins, in a box of their own.
QWidget *stacked(QWidget *parent, std::initializer_list<QWidget *> parts)
{
    auto *box = new QWidget(parent);
    auto *boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(0, 0, 0, 0);
    boxColumn->setSpacing(4);
    for (QWidget *w : parts) {
        w->setParent(box);
        boxColumn->addWidget(w);
    }
    return box;
}

} // namespace

// The sections must exist before the two pickers are filled, and the pickers must be filled before
// the constructor's refresh() looks for the chosen entries in them.
void ScheduleEditorDialog::build()
{
    setModal(true);
    setMaximumWidth(maximumWidth);
    // With 500 pixels available the limit is 440, and the resize to 520 at the end is cut to that.
    if (QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
        setMaximumHeight(int(screen->availableGeometry().height() * 0.88));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 16, 0, 12);
    column->setSpacing(10);
    m_title = widgets::makeHeading({}, this);
    m_title->setContentsMargins(20, 0, 20, 0);
    column->addWidget(m_title);
    column->addWidget(widgets::makeDivider(this));
    // The title and the buttons lie outside the scrolling part, so Save stays in view on a low
    // screen.
    column->addWidget(buildSections(), 1);
    column->addWidget(widgets::makeDivider(this));
    column->addLayout(buildButtons());

    fillActionPicker();
    fillGroupPicker();
    resize(maximumWidth, 520);
}

QWidget *ScheduleEditorDialog::buildSections()
{
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_body = new QWidget(scroll);
    m_sections = new QVBoxLayout(m_body);
    m_sections->setContentsMargins(20, 4, 20, 4);
    m_sections->setSpacing(14);
    // setWidget() turns on the body's background fill, so switching it off has to come after this
    // call.
    scroll->setWidget(m_body);
    // The sections lie on the dialog's own surface.
    m_body->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);

    // refresh() gives the labels their texts by position: command 0, name 1, string 2, target 3,
    // schedule 4, time 5, date 6. These calls must keep that order, and a new section needs its
    // text at the matching place. The date section has to stay last, because refresh() hides the
    // last label for a daily task.
    buildCommandSection();
    buildFreeTextSection();
    buildTargetSection();
    buildTypeSection();
    buildTimeSection();
    buildDateSection();
    m_sections->addStretch();
    return scroll;
}

// The label is made empty and recorded in m_sectionLabels; refresh() writes its text, in the order
// of recording.
QHBoxLayout *ScheduleEditorDialog::sectionRow(QWidget *control)
{
    auto *row = new QHBoxLayout;
    auto *label = new QLabel(m_body);
    label->setFixedWidth(labelWidth);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setContentsMargins(0, 6, 0, 0);
    m_sectionLabels.append(label);
    row->addWidget(label);
    row->addWidget(control, 1);
    return row;
}

void ScheduleEditorDialog::addSection(QWidget *control)
{
    m_sections->addLayout(sectionRow(control));
}

void ScheduleEditorDialog::buildCommandSection()
{
    m_actionPicker = picker(m_body);
    m_actionErrorLabel = errorLabel(m_body);
    addSection(stacked(m_body, { m_actionPicker, m_actionErrorLabel }));
    // activated fires for the operator's choice only. With currentIndexChanged, the
    // setCurrentIndex() in refresh() would come back here as a choice.
    connect(m_actionPicker, &QComboBox::activated, this,
        [this](int index) { chooseAction(m_actionPicker->itemData(index, valueRole).toString()); });
}

void ScheduleEditorDialog::buildFreeTextSection()
{
    m_name = new QLineEdit(m_body);
    m_nameErrorLabel = errorLabel(m_body);
    m_command = new QLineEdit(m_body);
    m_commandErrorLabel = errorLabel(m_body);
    // Both rows lie in the free-text area so they hide together.
    m_freeText = new QWidget(m_body);
    auto *free = new QVBoxLayout(m_freeText);
    free->setContentsMargins(0, 0, 0, 0);
    free->addLayout(sectionRow(stacked(m_body, { m_name, m_nameErrorLabel })));
    free->addLayout(sectionRow(stacked(m_body, { m_command, m_commandErrorLabel })));
    m_sections->addWidget(m_freeText);

    // textChanged also covers setText() and clear(), so m_entries follows when chooseAction()
    // empties the fields.
    connect(m_name, &QLineEdit::textChanged, this, [this](const QString &text) { m_entries.freeTextName = text; });
    connect(
        m_command, &QLineEdit::textChanged, this, [this](const QString &text) { m_entries.freeTextCommand = text; });
    // textEdited fires for typing only. The first keystroke takes the error mark away; the test
    // spares a full refresh() on the ones after it.
    connect(m_name, &QLineEdit::textEdited, this, [this] {
        if (m_errors.name) {
            m_errors.name = false;
            refresh();
        }
    });
    connect(m_command, &QLineEdit::textEdited, this, [this] {
        if (m_errors.command) {
            m_errors.command = false;
            refresh();
        }
    });
}

void ScheduleEditorDialog::buildTargetSection()
{
    m_allChip = chip(m_body);
    m_groupChip = chip(m_body);
    m_groupPicker = picker(m_body);
    m_groupErrorLabel = errorLabel(m_body);
    // The group picker and its error share one area, so refresh() can reveal or hide them
    // together.
    m_groupArea = stacked(m_body, { m_groupPicker, m_groupErrorLabel });
    auto *targetBox = new QWidget(m_body);
    auto *targetColumn = new QVBoxLayout(targetBox);
    targetColumn->setContentsMargins(0, 0, 0, 0);
    auto *chips = new QHBoxLayout;
    chips->addWidget(m_allChip);
    chips->addWidget(m_groupChip);
    chips->addStretch();
    targetColumn->addLayout(chips);
    m_groupArea->setParent(targetBox);
    targetColumn->addWidget(m_groupArea);
    addSection(targetBox);

    connect(m_allChip, &QPushButton::clicked, this, [this] { chooseTarget(core::ScheduleTarget::all); });
    connect(m_groupChip, &QPushButton::clicked, this, [this] { chooseTarget(core::ScheduleTarget::group); });
    connect(m_groupPicker, &QComboBox::activated, this, [this](int index) {
        m_entries.groupId = m_groupPicker->itemData(index).toString();
        m_errors.group = false;
        refresh();
    });
}

void ScheduleEditorDialog::buildTypeSection()
{
    auto *typeBox = new QWidget(m_body);
    auto *typeRow = new QHBoxLayout(typeBox);
    typeRow->setContentsMargins(0, 0, 0, 0);
    typeRow->setSpacing(0);
    // refresh() and typeButton() find a button by int(type), so this order has to match the enum's
    // values: once 0, daily 1, weekly 2.
    for (core::ScheduleType type :
        { core::ScheduleType::once, core::ScheduleType::daily, core::ScheduleType::weekly }) {
        QPushButton *button = chip(typeBox);
        m_typeButtons.append(button);
        typeRow->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, type] { chooseType(type); });
    }
    typeRow->addStretch();
    addSection(typeBox);
}

void ScheduleEditorDialog::buildTimeSection()
{
    auto *timeBox = new QWidget(m_body);
    // A time reads hours first, from the left, in every language; the fields keep to the
    // section's leading edge all the same.
    auto *timeFields = new QWidget(timeBox);
    timeFields->setLayoutDirection(Qt::LeftToRight);
    auto *fieldsRow = new QHBoxLayout(timeFields);
    fieldsRow->setContentsMargins(0, 0, 0, 0);
    auto *timeRow = new QHBoxLayout(timeBox);
    timeRow->setContentsMargins(0, 0, 0, 0);
    m_hour = new TwoDigitField(m_entries.hour, 23, u"HH"_s, timeFields);
    m_minute = new TwoDigitField(m_entries.minute, 59, u"MM"_s, timeFields);
    fieldsRow->addWidget(m_hour);
    fieldsRow->addWidget(new QLabel(u":"_s, timeFields));
    fieldsRow->addWidget(m_minute);
    timeRow->addWidget(timeFields);
    timeRow->addStretch();
    addSection(timeBox);
    connect(m_hour, &TwoDigitField::valueChanged, this, [this](int h) { m_entries.hour = h; });
    connect(m_minute, &TwoDigitField::valueChanged, this, [this](int m) { m_entries.minute = m; });
}

// A date for once, weekday chips for weekly, nothing for daily.
void ScheduleEditorDialog::buildDateSection()
{
    // refresh() picks the page by number: 0 is the empty one for daily, 1 the date, 2 the
    // weekdays. The addWidget() calls must keep that order.
    m_dateArea = new QStackedWidget(m_body);
    m_dateArea->setMinimumHeight(80);
    m_dateArea->addWidget(new QWidget(m_dateArea));

    m_dateField = new ScheduleDateField(m_screens.clock, m_entries.date, m_dateArea);
    auto *dateHolder = new QWidget(m_dateArea);
    auto *holder = new QVBoxLayout(dateHolder);
    holder->setContentsMargins(0, 0, 0, 0);
    holder->addWidget(m_dateField);
    holder->addStretch();
    m_dateArea->addWidget(dateHolder);
    connect(m_dateField, &ScheduleDateField::dateChanged, this, [this](const QDateTime &date) {
        m_entries.date = date;
        m_errors.date = false;
        refresh();
    });

    m_weekdayArea = new QWidget(m_dateArea);
    auto *weekColumn = new QVBoxLayout(m_weekdayArea);
    weekColumn->setContentsMargins(0, 0, 0, 0);
    auto *days = new QHBoxLayout;
    days->setSpacing(4);
    // Weekdays count from 1 in m_entries and chips from 0: the chip at 0 toggles day 1, the one at
    // 6 toggles day 7.
    for (int day = 1; day <= 7; ++day) {
        QPushButton *dayChip = chip(m_weekdayArea);
        dayChip->setFixedSize(dayChipSide, dayChipSide);
        m_dayChips.append(dayChip);
        days->addWidget(dayChip);
        connect(dayChip, &QPushButton::clicked, this, [this, day] { toggleWeekday(day); });
    }
    days->addStretch();
    weekColumn->addLayout(days);
    m_weekdayErrorLabel = errorLabel(m_weekdayArea);
    weekColumn->addWidget(m_weekdayErrorLabel);
    weekColumn->addStretch();
    m_dateArea->addWidget(m_weekdayArea);
    addSection(m_dateArea);
}

QLayout *ScheduleEditorDialog::buildButtons()
{
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(20, 0, 20, 0);
    buttons->addStretch();
    m_cancel = new QPushButton(this);
    m_cancel->setObjectName(u"cancel"_s);
    m_save = new QPushButton(this);
    m_cancel->setAutoDefault(false);
    m_save->setAutoDefault(false);
    widgets::setButtonVariant(m_save, widgets::ButtonVariant::filled);
    widgets::setConfirmingButton(m_save);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    // Cancel leaves the store untouched; what was entered is held in this dialog alone.
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, [this] { saveScheduledTask(); });
    return buttons;
}

void ScheduleEditorDialog::fillActionPicker()
{
    const auto &m = l10n::AppLocalizations::of(this);
    auto *model = new QStandardItemModel(m_actionPicker);
    const auto heading = [&](const QString &text, const QString &value) {
        auto *item = new QStandardItem(text.toUpper());
        // Without flags the row is disabled, so the operator cannot choose a heading.
        item->setFlags(Qt::NoItemFlags);
        QFont font = widgets::withRelativeSize(m_actionPicker->font(), m_actionPicker->font(), 0.85);
        font.setBold(true);
        item->setFont(font);
        item->setData(value, valueRole);
        model->appendRow(item);
    };
    const auto entry = [&](const QString &text, const QString &value) {
        auto *item = new QStandardItem(text);
        item->setData(value, valueRole);
        model->appendRow(item);
    };
    for (const ScheduleActionGroup &group : m_groupsOfActions) {
        heading(group.heading, headingPrefix + group.heading);
        for (const ScheduleAction &action : group.actions)
            entry(action.label, action.command);
    }
    // "Custom command…" closes the custom commands' group when there is one, under the same heading.
    const bool customGroupShown
        = !m_groupsOfActions.isEmpty() && m_groupsOfActions.constLast().heading == m.custom();
    // The test above compares translated texts, so m_groupsOfActions has to be in the current
    // language; changeEvent() renews it before calling this method.
    if (!customGroupShown)
        heading(m.custom(), customHeadingValue);
    entry(m.customCommand(), customInlineValue);
    // The picker is the model's parent. Setting a model can move the current row, so refresh() has
    // to follow, as it does after build() and in changeEvent().
    m_actionPicker->setModel(model);
}

void ScheduleEditorDialog::fillGroupPicker()
{
    // This copy is what the workspace handler compares with, to skip a refill that would bring
    // nothing new.
    m_pickerGroups = m_screens.workspace.groups();
    const auto &groups = m_pickerGroups;
    m_groupPicker->clear();
    for (const core::ProjectorGroup &g : groups)
        m_groupPicker->addItem(widgets::colourDotIcon(g.color, groupDotSide), g.name, g.id);
}

void ScheduleEditorDialog::chooseAction(const QString &value)
{
    if (value.startsWith(headingPrefix))
        return;
    // Free text and a listed action exclude each other: this branch drops the action, the other
    // one empties the text fields.
    if (value == customInlineValue) {
        m_entries.useFreeText = true;
        m_entries.action.reset();
        m_errors.action = false;
    } else {
        for (const ScheduleActionGroup &group : m_groupsOfActions) {
            const auto found = std::find_if(group.actions.cbegin(), group.actions.cend(),
                [&](const ScheduleAction &a) { return a.command == value; });
            // An action is known by its command alone: the first match is copied and the search
            // ends. With no match the former action stays.
            if (found != group.actions.cend()) {
                m_entries.action = *found;
                break;
            }
        }
        m_entries.useFreeText = false;
        // Through textChanged, clear() also empties the two texts in m_entries, so a later return
        // to free text starts blank.
        m_name->clear();
        m_command->clear();
        m_errors.name = m_errors.command = m_errors.action = false;
    }
    refresh();
}

// The chosen group id is kept, so switching to all projectors and back shows the same group again.
void ScheduleEditorDialog::chooseTarget(core::ScheduleTarget target)
{
    m_entries.target = target;
    m_errors.group = false;
    refresh();
}

// The date and the weekdays outlast a change of type; just their error marks are dropped, as they
// may belong to a page no longer shown.
void ScheduleEditorDialog::chooseType(core::ScheduleType type)
{
    m_entries.type = type;
    m_errors.date = m_errors.weekdays = false;
    refresh();
}

void ScheduleEditorDialog::toggleWeekday(int weekday)
{
    // remove() tells whether the day was there, so one call both tests and removes. With days 1
    // and 3 chosen, a click on 3 leaves 1; a click on 1 then leaves none, which shows the error at
    // once, without waiting for Save.
    if (!m_entries.weekdays.remove(weekday))
        m_entries.weekdays.insert(weekday);
    m_errors.weekdays = m_entries.weekdays.isEmpty();
    refresh();
}

QPushButton *ScheduleEditorDialog::typeButton(core::ScheduleType type) const
{
    // value() gives null for a number outside the list.
    return m_typeButtons.value(int(type));
}

QString ScheduleEditorDialog::scheduleTaskName() const
{
    // The namespace is spelled out because this member hides the free function of the same name.
    return automation::scheduleTaskName(m_entries, m_screens.workspace.groups(), l10n::AppLocalizations::of(this));
}

// Returns false and leaves the dialog open when a check fails. refresh() runs before that test, so
// marks of checks that now pass disappear too.
bool ScheduleEditorDialog::saveScheduledTask()
{
    m_errors = checkScheduleEntries(m_entries);
    refresh();
    if (m_errors.any())
        return false;

    core::ScheduledTasksNotifier &store = m_screens.tasks;
    // A changed task keeps its id; a new one gets an id made from the clock and the tasks already
    // in the store.
    const QString id = m_task ? m_task->id : newScheduledTaskId(m_screens.clock, store.state());
    core::ScheduledTask task = buildScheduledTask(m_entries, id, scheduleTaskName(), m_task);
    if (m_task)
        updateScheduledTask(store, task);
    else
        addScheduledTask(store, std::move(task));
    accept();
    return true;
}

// Lists the errors from the top of the form down. It asks isHidden() because isVisible() is false
// for each label until the dialog itself is shown. The date field keeps its own error text, which
// counts for a one-time task only.
QStringList ScheduleEditorDialog::shownErrors() const
{
    QStringList shown;
    for (const QLabel *label : { m_actionErrorLabel, m_nameErrorLabel, m_commandErrorLabel, m_groupErrorLabel })
        if (!label->isHidden())
            shown << label->text();
    if (m_entries.type == core::ScheduleType::once && !m_dateField->errorText().isEmpty())
        shown << m_dateField->errorText();
    if (!m_weekdayErrorLabel->isHidden())
        shown << m_weekdayErrorLabel->text();
    return shown;
}

// Sets the form anew from m_entries and m_errors, so it can run after any change. It may be called
// from the handlers: setChecked() emits no clicked and setCurrentIndex() no activated, so what is
// set here does not come back as a choice. The free texts are not written, which leaves the cursor
// alone while the operator types.
void ScheduleEditorDialog::refresh()
{
    const auto &m = l10n::AppLocalizations::of(this);
    const widgets::ThemeRoles roles = widgets::ThemeRoles::of(this);
    setWindowTitle(m_task ? m.editTask() : m.newScheduledTask());
    m_title->setText(windowTitle());
    const QStringList sectionTexts { m.commandAlt(), m.name(), m.string(), m.target(), m.schedule(), m.time(),
        m.date() };
    for (int i = 0; i < m_sectionLabels.size(); ++i)
        m_sectionLabels[i]->setText(sectionTexts.value(i));

    const QString errorStyle = errorTextStyle(roles);
    const QString errorBorder = u"border: 1px solid %1; border-radius: 4px;"_s.arg(roles.error.name());
    // Text and style are set on hidden labels as well, so a language or theme change reaches them
    // before they next show.
    const auto showError = [&](QLabel *label, bool on, const QString &text) {
        label->setText(text);
        label->setStyleSheet(errorStyle);
        label->setVisible(on);
    };

    // Command picker
    m_actionPicker->setPlaceholderText(m.selectACommand());
    // -1 shows the placeholder. It stays when nothing is chosen, and findData() gives it too when
    // the command is not in the list.
    int pickerIndex = -1;
    const QString pickerValue
        = m_entries.useFreeText ? customInlineValue : (m_entries.action ? m_entries.action->command : QString());
    if (!pickerValue.isEmpty())
        pickerIndex = m_actionPicker->findData(pickerValue, valueRole);
    m_actionPicker->setCurrentIndex(pickerIndex);
    m_actionPicker->setStyleSheet(
        m_errors.action ? u"QComboBox { %1 padding: 3px 6px; }"_s.arg(errorBorder) : QString());
    showError(m_actionErrorLabel, m_errors.action, m.pleaseSelectACommand());

    revealOrHide(m_freeText, m_entries.useFreeText);
    m_name->setPlaceholderText(m.commandName());
    m_command->setPlaceholderText(m.commandString());
    showError(m_nameErrorLabel, m_errors.name, m.nameCannotBeEmpty());
    showError(m_commandErrorLabel, m_errors.command, m.commandCannotBeEmpty());

    // Target
    const bool hasGroups = !m_screens.workspace.groups().isEmpty();
    m_allChip->setText(m.allProjectors());
    m_groupChip->setText(m.specificGroup());
    m_allChip->setChecked(m_entries.target == core::ScheduleTarget::all);
    m_groupChip->setChecked(m_entries.target == core::ScheduleTarget::group);
    // With no groups the chip is disabled and its tooltip says why.
    m_groupChip->setEnabled(hasGroups);
    m_groupChip->setToolTip(hasGroups ? QString() : m.thereNoGroupsProject());
    revealOrHide(m_groupArea, m_entries.target == core::ScheduleTarget::group);
    m_groupPicker->setPlaceholderText(m.selectAGroup());
    m_groupPicker->setCurrentIndex(m_entries.groupId ? m_groupPicker->findData(*m_entries.groupId) : -1);
    m_groupPicker->setStyleSheet(m_errors.group ? u"QComboBox { %1 padding: 3px 6px; }"_s.arg(errorBorder) : QString());
    showError(m_groupErrorLabel, m_errors.group, m.pleaseSelectAGroup());

    // Schedule and date
    const QStringList typeTexts { m.once(), m.daily(), m.weekly() };
    for (int i = 0; i < m_typeButtons.size(); ++i) {
        m_typeButtons[i]->setText(typeTexts.value(i));
        m_typeButtons[i]->setChecked(i == int(m_entries.type));
    }
    m_hour->setValue(m_entries.hour);
    m_minute->setValue(m_entries.minute);
    m_dateArea->setCurrentIndex(m_entries.type == core::ScheduleType::once ? 1
            : m_entries.type == core::ScheduleType::weekly                 ? 2
                                                                           : 0);
    // The last label is the date section's; for a daily task the page beside it is empty.
    m_sectionLabels.last()->setVisible(m_entries.type != core::ScheduleType::daily);
    m_dateField->setValue(m_entries.date);
    m_dateField->setShowError(m_errors.date);
    const QStringList days = weekdayNames(m);
    // The chip at i stands for weekday i + 1, so days 1 and 7 check the chips at 0 and 6. A name
    // up to 28 pixels wide keeps the 40-pixel square (28 + 12); one of 60 pixels makes the chip 72
    // wide.
    for (int i = 0; i < m_dayChips.size(); ++i) {
        QPushButton *dayChip = m_dayChips[i];
        dayChip->setText(days.value(i));
        dayChip->setChecked(m_entries.weekdays.contains(i + 1));
        // Square for the short names; as wide as the name where the language writes the whole
        // word, as Arabic does.
        dayChip->setFixedWidth(std::max(dayChipSide, dayChip->fontMetrics().horizontalAdvance(dayChip->text()) + 12));
    }
    showError(m_weekdayErrorLabel, m_errors.weekdays, m.selectLeastOneDay());

    m_cancel->setText(m.cancel());
    m_save->setText(m_task ? m.saveChanges() : m.saveTask());
    const QString chipStyle
        = u"QPushButton { border: 1px solid %1; border-radius: 6px; padding: 5px 12px; }"
          " QPushButton:checked { background: %2; color: %3; border-color: %2; }"
          " QPushButton:disabled { color: %4; }"_s.arg(roles.outline.name(), roles.primary.name(),
              roles.onPrimary.name(), widgets::withOpacity(roles.onSurface, 0.38).name(QColor::HexArgb));
    for (QPushButton *b : m_typeButtons)
        b->setStyleSheet(chipStyle);
    // The later rule overrides the padding. With 12 pixels at each side and the 1-pixel borders, a
    // 40-pixel chip would have only 14 left for the day's name.
    for (QPushButton *b : m_dayChips)
        b->setStyleSheet(chipStyle + u" QPushButton { padding: 0; }"_s);
    m_allChip->setStyleSheet(chipStyle);
    m_groupChip->setStyleSheet(chipStyle);
}

// The picker is refilled before refresh(), which finds the chosen action again by its command and
// not by its label, so the selection holds when the labels change language.
void ScheduleEditorDialog::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange) {
        // Preset labels follow the language; a chosen one keeps the label it was chosen with.
        m_groupsOfActions = scheduleActionGroups(l10n::AppLocalizations::of(this), m_screens.customCommands.state());
        fillActionPicker();
        refresh();
    }
}

} // namespace automation
