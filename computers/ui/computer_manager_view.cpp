/*
 * Puts the computer table above its header bar and turns a few keys into calls on the computer
 * store. Keys reach handleKey() by two ways: through the event filter when the table has the
 * focus, and through event() when they are sent to the page itself or passed up unhandled by a
 * child. handleKey() asks bindingFor() for the matching action and runs it on the key press alone.
 * Editing goes through a dialog that writes back to the store when saved.
 */
#include "computers/ui/computer_manager_view.h"

#include "computers/computer_list_notifier.h"
#include "computers/ui/computer_edit_dialog.h"
#include "computers/ui/computer_manager_header.h"
#include "computers/ui/computer_table.h"
#include "core/detached_task.h"

#include <QKeyEvent>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace computers {

ComputerManagerView::ComputerManagerView(
    computers::ComputerListNotifier &store, computers::ComputersRefreshingNotifier &refreshing, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
{
    setObjectName(u"ComputerManagerView"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_table = new ComputerTable(
        store, [this](const core::ComputerNode &computer) { editComputer(computer); }, this);
    m_header = new ComputerManagerHeader(store, refreshing, this);
    column->addWidget(m_table, 1);
    column->addWidget(m_header);
    // The page's keys go to the table, and the shortcuts are read on their way there.
    setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(m_table);
    // Installed on the table because the focus proxy sends the page's focus there; the page's own
    // event() would see only the keys the table leaves unhandled.
    m_table->installEventFilter(this);
}

void ComputerManagerView::editComputer(const core::ComputerNode &computer)
{
    // The dialog stays open after this method returns, so its callback keeps a guarded pointer to
    // the store and a copy of the id, not the reference to the computer.
    QPointer<computers::ComputerListNotifier> store = &m_store;
    const QString id = computer.id;
    auto *dialog = ComputerEditDialog::forEditing(
        { computer.name, computer.ipAddress, computer.macAddress, computer.notes },
        [store, id](const ComputerFormValues &values) {
            if (store)
                store->updateComputer(id, values.name, values.ipAddress, values.macAddress, values.notes);
        },
        window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

// Returns an empty function for a key that is not handled here, which handleKey() takes as a sign
// to pass the event on.
std::function<void()> ComputerManagerView::bindingFor(const QKeyEvent &event)
{
    // The keypad flag is dropped so that Delete on the keypad counts as plain. The other modifiers
    // must match exactly: Ctrl+Shift+A selects nothing.
    const auto mods = event.modifiers() & ~Qt::KeypadModifier;
    const bool plain = mods == Qt::NoModifier;
    const bool ctrlOrMeta = mods == Qt::ControlModifier || mods == Qt::MetaModifier;
    QPointer<computers::ComputerListNotifier> store = &m_store;
    switch (event.key()) {
    case Qt::Key_A:
        if (ctrlOrMeta)
            return [store] { store->selectAllComputers(); };
        break;
    case Qt::Key_Delete:
        // At once: the header's delete button is the one that asks first.
        if (plain)
            return [store] { store->removeSelectedComputers(); };
        break;
    case Qt::Key_F5:
        if (plain) {
            return [store] {
                core::startDetached(
                    [store]() -> QCoro::Task<void> {
                        if (store)
                            co_await store->refreshAllComputers();
                    },
                    u"Refreshing the computers"_s);
            };
        }
        break;
    default:
        break;
    }
    return nullptr;
}

// One press of F5 comes here twice: accepting the ShortcutOverride makes Qt deliver the key as a
// KeyPress instead of firing a shortcut, and the KeyPress then runs the action. Running it on both
// would refresh twice.
bool ComputerManagerView::handleKey(QEvent *event)
{
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    const auto binding = bindingFor(*key);
    if (!binding)
        return false;
    // Claimed before the window's shortcuts (F5 there refreshes the projectors), then run.
    if (event->type() == QEvent::KeyPress)
        binding();
    event->accept();
    return true;
}

bool ComputerManagerView::event(QEvent *event)
{
    if (handleKey(event))
        return true;
    return QWidget::event(event);
}

bool ComputerManagerView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_table && handleKey(event))
        return true;
    return QWidget::eventFilter(watched, event);
}

} // namespace computers
