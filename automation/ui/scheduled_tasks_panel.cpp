/*
 * Shows the scheduled tasks as a list of tiles in a modal panel and passes the operator's actions
 * on to the task store. A tile holds a copy of its task and only emits requests; the panel answers
 * them by toggling the task in the store, opening the editor or asking before a deletion. The
 * panel does not edit its own list: the store's changed signal leads to rebuild, which makes new
 * tiles from the store's state. Tiles are therefore short-lived, and work that outlasts a signal
 * must not hold references into them.
 */
#include "automation/ui/scheduled_tasks_panel.h"

#include "automation/scheduler.h"
#include "automation/ui/schedule_editor_dialog.h"
#include "core/scheduled_tasks_notifier.h"
#include "l10n/app_localizations.h"
#include "widgets/compact_icon_button.h"
#include "widgets/confirm_dialog.h"
#include "widgets/dialog_kit.h"
#include "widgets/outside_click.h"
#include "widgets/icons.h"
#include "widgets/theme_roles.h"
#include "widgets/toggle_switch.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace automation {

// The label reads its name from m_task because the parameter has been moved from, so m_task has to
// be initialised before m_name. The edit and delete buttons send the whole task, the switch just
// its id.
ScheduledTaskTile::ScheduledTaskTile(core::ScheduledTask task, QWidget *parent)
    : QWidget(parent)
    , m_task(std::move(task))
    , m_switch(new widgets::ToggleSwitch(this))
    , m_name(new QLabel(m_task.name, this))
{
    const auto &m = l10n::AppLocalizations::of(this);
    m_edit = new widgets::CompactIconButton(
        u"pencil"_s, m.edit(), [this] { Q_EMIT editRequested(m_task); }, this);
    m_delete = new widgets::CompactIconButton(
        u"bin"_s, m.delete_(), [this] { Q_EMIT deleteRequested(m_task); }, this);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 12, 8);
    row->setSpacing(12);
    m_switch->setChecked(m_task.enabled);
    row->addWidget(m_switch);
    // Plain text shows a name containing markup characters exactly as it is stored, instead of
    // reading it as rich text.
    m_name->setTextFormat(Qt::PlainText);
    m_name->setWordWrap(true);
    QFont font = m_name->font();
    font.setWeight(QFont::Medium);
    m_name->setFont(font);
    row->addWidget(m_name, 1);
    row->addWidget(m_edit);
    row->addWidget(m_delete);
    // The switch shows the store's flag; the new flag arrives with the rebuilt list.
    connect(m_switch, &QAbstractButton::clicked, this, [this] {
        // The click has already flipped the switch, so it is put back first. This comes before the
        // signal because the signal can lead to a rebuild that discards this tile; setChecked does
        // not emit clicked, so there is no loop.
        m_switch->setChecked(m_task.enabled);
        Q_EMIT toggleRequested(m_task.id);
    });
    restyle();
}

void ScheduledTaskTile::restyle()
{
    // Beside the switch, at the start of the row in the window's reading order, whichever way
    // the name itself reads: a Latin name in an Arabic window stays by its switch.
    m_name->setAlignment(Qt::AlignAbsolute | Qt::AlignVCenter
        | (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
    const widgets::ThemeRoles roles = widgets::ThemeRoles::of(this);
    const QColor colour = m_task.enabled ? roles.onSurface : widgets::withOpacity(roles.onSurface, 0.45);
    // A disabled task is drawn at 0.45 opacity, and HexArgb is needed to carry that into the style
    // sheet: plain name() drops the alpha.
    m_name->setStyleSheet(u"color: %1;"_s.arg(colour.name(QColor::HexArgb)));
}

void ScheduledTaskTile::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LayoutDirectionChange)
        restyle();
}

// The empty notice and the scroll area both take the stretch between header and footer, and
// rebuild shows one of them at a time. Texts, icons and colours are left to retranslate, so it has
// to run once before the panel is shown.
ScheduledTasksPanel::ScheduledTasksPanel(const ScheduleScreens &screens, QWidget *parent)
    : QDialog(parent)
    , m_screens(screens)
    , m_title(widgets::makeHeading({}, this))
    , m_add(new QPushButton(this))
    , m_empty(new QWidget(this))
    , m_emptyIcon(new QLabel(m_empty))
    , m_emptyText(new QLabel(m_empty))
    , m_emptyHint(new QLabel(m_empty))
    , m_scroll(new QScrollArea(this))
    , m_noteIcon(new QLabel(this))
    , m_note(new QLabel(this))
    , m_close(new QPushButton(this))
{
    setModal(true);
    setFixedSize(panelSize);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(20, 14, 16, 14);
    header->addWidget(m_title, 1);
    // Push buttons in a dialog are auto-default, so Enter could press this one without the
    // operator meaning it.
    m_add->setAutoDefault(false);
    widgets::setButtonVariant(m_add, widgets::ButtonVariant::filled);
    m_add->setCursor(Qt::PointingHandCursor);
    header->addWidget(m_add);
    column->addLayout(header);
    column->addWidget(widgets::makeDivider(this));

    auto *emptyColumn = new QVBoxLayout(m_empty);
    emptyColumn->addStretch();
    for (QLabel *label : { m_emptyIcon, m_emptyText, m_emptyHint }) {
        label->setAlignment(Qt::AlignCenter);
        emptyColumn->addWidget(label);
    }
    emptyColumn->addStretch();
    column->addWidget(m_empty, 1);

    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    column->addWidget(m_scroll, 1);

    column->addWidget(widgets::makeDivider(this));
    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(20, 10, 16, 10);
    footer->setSpacing(6);
    footer->addWidget(m_noteIcon);
    footer->addWidget(m_note, 1);
    m_close->setObjectName(u"close"_s);
    m_close->setAutoDefault(false);
    m_close->setFlat(true);
    footer->addWidget(m_close);
    column->addLayout(footer);

    connect(m_add, &QPushButton::clicked, this, [this] { openEditor(std::nullopt); });
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    connect(&screens.tasks, &core::ScheduledTasksNotifier::changed, this, &ScheduledTasksPanel::rebuild);
    retranslate();
    rebuild();
}

// Blocks until the panel is closed. The parent can be destroyed while exec runs its event loop and
// take the panel with it; the QPointer is then null and the delete does nothing.
void ScheduledTasksPanel::open(QWidget *parent, const ScheduleScreens &screens)
{
    QPointer panel = new ScheduledTasksPanel(screens, parent);
    widgets::closeOnOutsideClick(panel);
    panel->exec();
    delete panel.data();
}

QList<ScheduledTaskTile *> ScheduledTasksPanel::tiles() const
{
    // The search is limited to the scroll area's current widget, so tiles of a replaced list that
    // still await deletion are not returned.
    return m_scroll->widget() ? m_scroll->widget()->findChildren<ScheduledTaskTile *>() : QList<ScheduledTaskTile *> {};
}

// Builds the complete list anew instead of updating tiles. Dividers go between tiles: three tasks
// get two, and one task gets none. With no tasks an empty body is still set, hidden behind the
// notice.
void ScheduledTasksPanel::rebuild()
{
    const QList<core::ScheduledTask> &tasks = m_screens.tasks.state();
    m_empty->setVisible(tasks.isEmpty());
    m_scroll->setVisible(!tasks.isEmpty());

    auto *body = new QWidget;
    auto *list = new QVBoxLayout(body);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    for (qsizetype i = 0; i < tasks.size(); ++i) {
        if (i > 0)
            list->addWidget(widgets::makeDivider(body));
        auto *tile = new ScheduledTaskTile(tasks[i], body);
        core::ScheduledTasksNotifier &store = m_screens.tasks;
        // The lambda refers to the store itself, not to the tile or the loop's local name. With
        // the panel as context, the connection ends when either the tile or the panel is
        // destroyed.
        connect(tile, &ScheduledTaskTile::toggleRequested, this,
            [&store](const QString &id) { toggleScheduledTask(store, id); });
        connect(tile, &ScheduledTaskTile::editRequested, this,
            [this](const core::ScheduledTask &task) { openEditor(task); });
        connect(tile, &ScheduledTaskTile::deleteRequested, this, &ScheduledTasksPanel::confirmDelete);
        list->addWidget(tile);
    }
    list->addStretch();
    // The old list goes with the scroll area's previous widget. A tile's own signal may be what
    // led here, so it is deleted later.
    if (QWidget *old = m_scroll->takeWidget())
        old->deleteLater();
    // setWidget deletes at once whatever widget is still set, which is why the old one is taken
    // out first. The body already has its layout by now, so it is sized to its contents.
    m_scroll->setWidget(body);
    // setWidget turns background filling on for its widget, so switching it off only works after
    // that call.
    body->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
}

// An empty task opens the editor for a new one. open() returns immediately, and the editor deletes
// itself on closing; a saved task reaches the list through the store's changed signal, so no
// result is read here.
void ScheduledTasksPanel::openEditor(const std::optional<core::ScheduledTask> &task)
{
    auto *editor = new ScheduleEditorDialog(m_screens, task, this);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    widgets::closeOnOutsideClick(editor, widgets::OutsideClick::keepsEdits);
    editor->open();
}

void ScheduledTasksPanel::confirmDelete(const core::ScheduledTask &task)
{
    const auto &m = l10n::AppLocalizations::of(this);
    auto *question
        = new widgets::ConfirmDialog(m.deleteTask(), m.deleteNamedConfirmAlt(task.name), m.cancel(), m.delete_(), this);
    question->setAttribute(Qt::WA_DeleteOnClose);
    core::ScheduledTasksNotifier &store = m_screens.tasks;
    // The question stays open after this method returns, and the task belongs to a tile that a
    // rebuild may delete meanwhile. The id is therefore copied, and the store is captured instead
    // of the task.
    connect(question, &QDialog::accepted, this, [&store, id = task.id] { removeScheduledTask(store, id); });
    question->open();
}

// Also runs on a palette change, because the icons are pixmaps already coloured and the style
// sheets contain fixed colour values; neither follows the palette by itself.
void ScheduledTasksPanel::retranslate()
{
    const auto &m = l10n::AppLocalizations::of(this);
    const widgets::ThemeRoles roles = widgets::ThemeRoles::of(this);
    setWindowTitle(m.scheduledTasksTitle());
    m_title->setText(m.scheduledTasksTitle());
    m_add->setText(m.addTask());
    m_add->setIcon(widgets::tintedIcon(u"add"_s, roles.onPrimary, 16));
    m_emptyIcon->setPixmap(
        widgets::iconPixmap(u"schedule"_s, widgets::withOpacity(roles.onSurface, 0.3), 48, devicePixelRatioF()));
    m_emptyText->setText(m.noScheduledTasks());
    m_emptyText->setStyleSheet(u"color: %1; font-size: 15px;"_s.arg(roles.secondaryText.name()));
    m_emptyHint->setText(m.clickAddTaskCreateOne());
    m_emptyHint->setStyleSheet(
        u"color: %1; font-size: 12px;"_s.arg(widgets::withOpacity(roles.secondaryText, 0.7).name(QColor::HexArgb)));
    m_noteIcon->setPixmap(widgets::iconPixmap(u"info"_s, roles.secondaryText, 14, devicePixelRatioF()));
    m_note->setText(m.tasksRunOnlyWhileApp());
    m_note->setStyleSheet(u"color: %1; font-size: 12px;"_s.arg(roles.secondaryText.name()));
    m_close->setText(m.close());
}

void ScheduledTasksPanel::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange) {
        retranslate();
        // Tiles take their button texts when they are constructed and do not react to a language
        // change, so new ones are made.
        rebuild();
    }
}

} // namespace automation
