/*
 * Shows the stored custom commands as a list of row widgets and turns clicks and drops into store
 * calls, runs and dialogs. The store holds the truth: rebuild() throws the rows away and makes
 * them anew from its state, at construction, after the store's changed signal, on a language or
 * palette change and after a refused reorder. Rows only emit signals, which the panel answers.
 * eventFilter() switches dragging on or off at the mouse press, and a drop comes back through
 * rowsMoved to moveCommand().
 */
#include "automation/ui/custom_commands_panel.h"

#include "automation/custom_command_operations.h"
#include "automation/ui/custom_command_editor_dialog.h"
#include "core/custom_commands_notifier.h"
#include "core/detached_task.h"
#include "core/projector_service.h"
#include "l10n/app_localizations.h"
#include "widgets/compact_icon_button.h"
#include "widgets/confirm_dialog.h"
#include "widgets/dialog_kit.h"
#include "widgets/elided_label.h"
#include "widgets/outside_click.h"
#include "widgets/icons.h"
#include "widgets/theme_roles.h"

#include <QAbstractItemModel>
#include <QCoro/QCoroTask>
#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace automation {

// The row keeps its own copy of the command and sends it with each signal, so a receiver needs no
// look-up by index.
CustomCommandRow::CustomCommandRow(int index, core::CustomCommand command, bool commandsEnabled, QWidget *parent)
    : QWidget(parent)
    , m_index(index)
    , m_command(std::move(command))
    , m_handle(new QLabel(this))
    , m_run(new QPushButton(this))
{
    const auto &m = l10n::AppLocalizations::of(this);
    const widgets::ThemeRoles roles = widgets::ThemeRoles::of(this);
    m_edit = new widgets::CompactIconButton(
        u"pencil"_s, m.edit(), [this] { Q_EMIT editRequested(m_command); }, this);
    m_delete = new widgets::CompactIconButton(
        u"bin"_s, m.delete_(), [this] { Q_EMIT deleteRequested(m_command); }, this);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 4, 6, 4);
    row->setSpacing(6);
    m_handle->setPixmap(widgets::iconPixmap(u"unfold"_s, roles.secondaryText, 16, devicePixelRatioF()));
    m_handle->setCursor(Qt::OpenHandCursor);
    row->addWidget(m_handle);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    // Both texts take the width the buttons leave, and end in "…" with the whole as a tooltip
    // when that is too little.
    auto *name = new widgets::ElidedLabel(m_command.name, this);
    name->setObjectName(u"commandName"_s);
    QFont nameFont = name->font();
    nameFont.setWeight(QFont::DemiBold);
    name->setFont(nameFont);
    auto *raw = new widgets::ElidedLabel(m_command.command, this);
    raw->setObjectName(u"commandText"_s);
    raw->setFont(widgets::withRelativeSize(QFontDatabase::systemFont(QFontDatabase::FixedFont), nameFont, 0.85));
    raw->setStyleSheet(u"color: %1;"_s.arg(roles.secondaryText.name()));
    texts->addWidget(name);
    texts->addWidget(raw);
    row->addLayout(texts, 1);

    m_run->setText(m.run());
    m_run->setEnabled(commandsEnabled);
    m_run->setAutoDefault(false);
    m_run->setStyleSheet(u"QPushButton { background: %1; border: none; border-radius: 6px; padding: 3px 10px; }"_s.arg(
        roles.surfaceContainerHigh.name()));
    row->addWidget(m_run);
    row->addWidget(m_edit);
    row->addWidget(m_delete);
    connect(m_run, &QPushButton::clicked, this, [this] { Q_EMIT runRequested(m_command); });
}

CustomCommandsPanel::CustomCommandsPanel(
    const CustomCommandScreens &screens, core::ProjectorService &projectors, QWidget *parent)
    : QWidget(parent)
    , m_screens(screens)
    , m_projectors(projectors)
    , m_empty(new QLabel(this))
    , m_list(new QListWidget(this))
    , m_add(new QPushButton(this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    column->addWidget(m_empty, 1);
    m_list->setDragDropMode(QAbstractItemView::InternalMove);
    m_list->setDefaultDropAction(Qt::MoveAction);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setFrameShape(QFrame::NoFrame);
    // setDragDropMode() above has turned dragging on, so this must come after it; from then on
    // eventFilter() decides at each press.
    m_list->setDragEnabled(false);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->viewport()->installEventFilter(this);
    column->addWidget(m_list, 1);
    m_add->setAutoDefault(false);
    column->addWidget(m_add);

    connect(m_add, &QPushButton::clicked, this, [this] { openEditor(std::nullopt); });
    // Dragging the first of three rows to the end reports start 0 and row 3, which becomes
    // moveCommand(0, 2); dragging the last to the top reports 2 and 0, which pass unchanged.
    connect(m_list->model(), &QAbstractItemModel::rowsMoved, this,
        [this](const QModelIndex &, int start, int, const QModelIndex &, int row) {
            // `row` counts before the moved row is taken out.
            moveCommand(start, row > start ? row - 1 : row);
        });
    // Queued: the list is rebuilt after a drop has finished with its items.
    connect(&screens.commands, &core::CustomCommandsNotifier::changed, this, &CustomCommandsPanel::rebuild,
        Qt::QueuedConnection);
    retranslate();
    rebuild();
}

void CustomCommandsPanel::setCommandsEnabled(bool enabled)
{
    if (enabled == m_commandsEnabled)
        return;
    // Kept as well as applied, because rebuild() hands it to the rows it makes later.
    m_commandsEnabled = enabled;
    for (CustomCommandRow *row : rows())
        row->runButton()->setEnabled(enabled);
}

// Walks the items from top to bottom, so the result follows the order on screen. An item without a
// row widget is passed over.
QList<CustomCommandRow *> CustomCommandsPanel::rows() const
{
    QList<CustomCommandRow *> result;
    for (int i = 0; i < m_list->count(); ++i)
        if (auto *row = qobject_cast<CustomCommandRow *>(m_list->itemWidget(m_list->item(i))))
            result << row;
    return result;
}

void CustomCommandsPanel::rebuild()
{
    const QList<core::CustomCommand> &commands = m_screens.commands.state();
    m_empty->setVisible(commands.isEmpty());
    m_list->setVisible(!commands.isEmpty());
    // The items go and their row widgets with them, so pointers from an earlier rows() call must
    // not be kept across a rebuild.
    m_list->clear();
    for (int i = 0; i < commands.size(); ++i) {
        auto *item = new QListWidgetItem(m_list);
        item->setData(Qt::UserRole, commands[i].id);
        // Made without a parent: setItemWidget() below gives it to the list, which then owns it.
        auto *row = new CustomCommandRow(i, commands[i], m_commandsEnabled);
        // As wide as the list, whatever the name: the name gives way, not the buttons.
        item->setSizeHint(QSize(row->minimumSizeHint().width(), row->sizeHint().height()));
        m_list->setItemWidget(item, row);
        // The detached run can outlast this row and the panel, so its lambda holds the service by
        // reference and the text by value, and nothing of the panel. The service must live until
        // the run ends.
        connect(row, &CustomCommandRow::runRequested, this, [this](const core::CustomCommand &c) {
            // Nothing waits for the run: each projector's outcome goes to the event log.
            core::startDetached(
                [&projectors = m_projectors, command = c.command] { return projectors.sendToSelected(command); },
                u"Custom command"_s);
        });
        connect(row, &CustomCommandRow::editRequested, this, [this](const core::CustomCommand &c) { openEditor(c); });
        connect(row, &CustomCommandRow::deleteRequested, this, &CustomCommandsPanel::confirmDelete);
    }
}

// Turns the final position into the drop position the store expects: moving 0 to 2 passes 3,
// moving 2 to 0 passes 0. A row dropped where it was is not stored.
void CustomCommandsPanel::moveCommand(int from, int to)
{
    if (from == to)
        return;
    // The store counts the drop position before the command is taken out. When the file does not
    // take the new order, the list goes back to the stored one (the failure is reported).
    if (!m_screens.commands.reorderCustomCommands(from, to > from ? to + 1 : to))
        QMetaObject::invokeMethod(this, &CustomCommandsPanel::rebuild, Qt::QueuedConnection);
}

// Without a command the editor adds one, otherwise it changes the given one. open() does not wait,
// so the editor lives on the heap and deletes itself on closing.
void CustomCommandsPanel::openEditor(const std::optional<core::CustomCommand> &command)
{
    auto *editor = new CustomCommandEditorDialog(m_screens, command, this);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    widgets::closeOnOutsideClick(editor, widgets::OutsideClick::keepsEdits);
    editor->open();
}

// `command` may refer to a row's own copy, and a rebuild can delete that row while the question is
// open, so the lambda takes the id by value.
void CustomCommandsPanel::confirmDelete(const core::CustomCommand &command)
{
    const auto &m = l10n::AppLocalizations::of(this);
    auto *question = new widgets::ConfirmDialog(
        m.deleteCommand(), m.deleteNamedConfirm(command.name), m.cancel(), m.delete_(), this);
    question->setAttribute(Qt::WA_DeleteOnClose);
    core::CustomCommandsNotifier &store = m_screens.commands;
    connect(question, &QDialog::accepted, this, [&store, id = command.id] { deleteCustomCommand(store, id); });
    question->open();
}

// Runs before the list sees the press, so the drag setting is right in time. The press itself is
// passed on, and selecting a row works anywhere on it.
bool CustomCommandsPanel::eventFilter(QObject *watched, QEvent *event)
{
    // A drag starts only from a row's handle.
    if (watched == m_list->viewport() && event->type() == QEvent::MouseButtonPress) {
        const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
        bool onHandle = false;
        for (CustomCommandRow *row : rows()) {
            // The handle's corner is mapped to the viewport, the coordinates the press comes in,
            // so scrolled rows are matched where they show.
            const QRect handle(row->dragHandle()->mapTo(m_list->viewport(), QPoint()), row->dragHandle()->size());
            onHandle = onHandle || handle.contains(at);
        }
        m_list->setDragEnabled(onHandle);
    }
    return QWidget::eventFilter(watched, event);
}

void CustomCommandsPanel::retranslate()
{
    const auto &m = l10n::AppLocalizations::of(this);
    const widgets::ThemeRoles roles = widgets::ThemeRoles::of(this);
    m_empty->setText(m.noCustomCommandsYet());
    m_empty->setStyleSheet(u"color: %1;"_s.arg(roles.secondaryText.name()));
    m_add->setText(m.addCommand());
    m_add->setIcon(widgets::tintedIcon(u"add"_s, roles.onSurface, 16));
}

// Rows read their texts and colours only when they are made, so they are built again here.
void CustomCommandsPanel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange) {
        retranslate();
        rebuild();
    }
}

} // namespace automation
