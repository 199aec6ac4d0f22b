/*
 * Shows the state of the computer list in one bar (counts, selection, refresh progress) and starts
 * actions on the selected computers. Changes of the store and of the refresh flag both lead to
 * rebuild, which compares the store's counts with the copy from the last call and passes on the
 * differences. An action button opens a confirmation first, and the store is called once that is
 * accepted. Texts and colours are kept apart from the counts, so a change of language or palette
 * renews them alone.
 */
#include "computers/ui/computer_manager_header.h"

#include "computers/computer_list_notifier.h"
#include "computers/computers_refreshing_notifier.h"
#include "core/detached_task.h"
#include "l10n/app_localizations.h"
#include "widgets/compacting_bar.h"
#include "widgets/confirm_dialog.h"
#include "widgets/dialog_kit.h"
#include "widgets/icons.h"
#include "widgets/repaint_pacer.h"
#include "widgets/status_count_label.h"
#include "widgets/theme_roles.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

using namespace Qt::StringLiterals;
using core::ComputerConnectionStatus;

namespace computers {

namespace {

constexpr int counterGap = 16;
// A probe round changes the counters once per result: they are repainted at most this often.
constexpr std::chrono::milliseconds counterRepaintPause { 100 };
constexpr int buttonGap = 8;
constexpr int iconSide = 16;
constexpr int dotSide = 10;
constexpr QSize progressSize { 140, 6 };
constexpr int dividerHeight = 20;
constexpr int compactProgressWidth = 48;
// Wide enough that the title bar shows the whole title in every language.
constexpr int confirmationMinWidth = 360;

// Takes a status colour as it is, without asking the theme. fromRgba keeps the alpha byte, which
// the plain QColor constructor would ignore.
QColor fixed(QRgb rgb)
{
    return QColor::fromRgba(rgb);
}

} // namespace

// Holds references to the store and the refresh notifier, so both must exist for as long as the
// header is used.
ComputerManagerHeader::ComputerManagerHeader(
    computers::ComputerListNotifier &store, computers::ComputersRefreshingNotifier &refreshing, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_refreshing(refreshing)
{
    setObjectName(u"ComputerManagerHeader"_s);
    setFixedHeight(height);
    auto *row = new QHBoxLayout(this);
    // The top margin of 1 keeps the widgets off the line that paintEvent draws there.
    row->setContentsMargins(16, 1, 16, 0);
    row->setSpacing(0);

    // In a narrow window or a long language the counters show their counts alone first, then
    // the selection box and the action buttons their icons alone: nothing is cut or scrolls.
    auto *summary = new QWidget(this);
    summary->setObjectName(u"summary"_s);
    auto *summaryRow = new QHBoxLayout(summary);
    summaryRow->setContentsMargins(0, 0, 0, 0);
    summaryRow->setSpacing(0);

    // Created under the header, but adding a widget to summaryRow makes it a child of summary. The
    // same goes for the divider, the counters, the progress bar and the selection text.
    m_selectAll = new QCheckBox(this);
    m_selectAll->setObjectName(u"selectAll"_s);
    m_selectAll->setStyleSheet(u"QCheckBox { spacing: 4px; }"_s);
    m_selectAll->setCursor(Qt::PointingHandCursor);
    // Connected to clicked and not to toggled: setChecked, called here and in rebuild, does not
    // emit clicked, so showing the state never changes the selection.
    connect(m_selectAll, &QCheckBox::clicked, this, [this] {
        // The store's counts decide, not the box. With 3 of 5 computers selected a click selects
        // the rest; with 5 of 5 it clears them.
        if (m_store.counts().allSelected())
            m_store.deselectAllComputers();
        else
            m_store.selectAllComputers();
        // The box shows the list, not the click: an empty list stays clear.
        m_selectAll->setChecked(m_store.counts().allSelected());
    });
    summaryRow->addWidget(m_selectAll);
    summaryRow->addSpacing(12);
    auto *divider = new widgets::Divider(this, Qt::Vertical);
    divider->setFixedHeight(dividerHeight);
    summaryRow->addWidget(divider);
    summaryRow->addSpacing(12);

    const auto roles = widgets::ThemeRoles::of(this);
    m_total = new widgets::StatusCountLabel(u"computer"_s, roles.primary, iconSide, this);
    m_online = new widgets::StatusCountLabel({}, fixed(widgets::status::green), dotSide, this);
    m_booting = new widgets::StatusCountLabel({}, fixed(widgets::status::amber), dotSide, this);
    m_shuttingDown = new widgets::StatusCountLabel({}, fixed(widgets::status::amber), dotSide, this);
    m_offline = new widgets::StatusCountLabel({}, fixed(widgets::status::red), dotSide, this);
    // Both arrays follow the order on screen and are matched by index, so a new counter needs an
    // entry in each.
    const std::array counters { m_total, m_online, m_booting, m_shuttingDown, m_offline };
    const std::array names { u"totalCount"_s, u"onlineCount"_s, u"bootingCount"_s, u"shuttingDownCount"_s,
        u"offlineCount"_s };
    for (std::size_t i = 0; i < counters.size(); ++i) {
        counters[i]->setObjectName(names[i]);
        if (i > 0)
            summaryRow->addSpacing(counterGap);
        summaryRow->addWidget(counters[i]);
    }

    summaryRow->addSpacing(counterGap);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(u"refreshProgress"_s);
    // An equal minimum and maximum make this a busy indicator, as the refresh reports no
    // percentage.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedSize(progressSize);
    summaryRow->addWidget(m_progress);
    summaryRow->addSpacing(counterGap);
    m_selectedText = widgets::makePlainLabel({}, this);
    m_selectedText->setObjectName(u"selectedText"_s);
    summaryRow->addWidget(m_selectedText);
    summaryRow->addStretch(1);
    // The summary takes the spare width. Together with the stretch at its end this keeps the
    // counters on the left and the buttons on the right.
    row->addWidget(summary, 1);
    row->addSpacing(buttonGap);

    const auto actionButton = [this, row](const QString &name, Action action) {
        auto *button = new QPushButton(this);
        button->setObjectName(name);
        button->setAutoDefault(false);
        button->setIconSize(QSize(iconSide, iconSide));
        button->setCursor(Qt::PointingHandCursor);
        connect(button, &QPushButton::clicked, this, [this, action] { confirm(action); });
        // The gap goes between two buttons only. Before the first one the last item of the row is
        // a spacer, whose widget() is null, so nothing is added to the gap already there.
        if (row->count() > 0 && qobject_cast<QPushButton *>(row->itemAt(row->count() - 1)->widget()))
            row->addSpacing(buttonGap);
        row->addWidget(button);
        return button;
    };
    m_wake = actionButton(u"powerOn"_s, Action::wake);
    m_shutDown = actionButton(u"shutDown"_s, Action::shutDown);
    m_delete = actionButton(u"delete"_s, Action::remove);

    auto *compacting = new widgets::CompactingBar(this);
    // The counters are added ahead of the selection box and the buttons, in line with the order of
    // shrinking described above, not in the order on screen.
    for (widgets::StatusCountLabel *counter : { m_shuttingDown, m_booting, m_offline, m_online, m_total }) {
        // A callback that runs after its counter is destroyed answers width 0 or does nothing.
        QPointer<widgets::StatusCountLabel> guarded = counter;
        compacting->add({ counter, [guarded](bool compact) { return guarded ? guarded->widthFor(compact) : 0; },
            [guarded](bool compact) {
                if (guarded)
                    guarded->setCompact(compact);
            } });
    }
    QPointer<QProgressBar> progress = m_progress;
    compacting->add({ m_progress,
        [](bool compact) { return compact ? compactProgressWidth : progressSize.width(); },
        [progress](bool compact) {
            if (progress)
                progress->setFixedWidth(compact ? compactProgressWidth : progressSize.width());
        } });
    compacting->addButton(m_selectAll);
    for (QPushButton *button : { m_delete, m_shutDown, m_wake })
        compacting->addButton(button);

    // Paces the repainting of the five counters; rebuild tells it when their numbers are about to
    // change.
    m_counterPaint = new widgets::RepaintPacer(
        { m_total, m_online, m_booting, m_shuttingDown, m_offline }, counterRepaintPause, this);
    // Either signal may come first or repeat: rebuild reads the whole state afresh and takes
    // nothing from the signal.
    connect(&m_store, &computers::ComputerListNotifier::changed, this, &ComputerManagerHeader::rebuild);
    connect(&m_refreshing, &computers::ComputersRefreshingNotifier::changed, this, &ComputerManagerHeader::rebuild);
    applyColors();
    retranslate();
    rebuild();
    // Called outright because rebuild calls it just for a changed selection count. Without this, a
    // list that opens with nothing selected could leave the action buttons enabled.
    showSelected();
}

// The store keeps its counts as its computers change: a probe result costs the bar a look at
// six numbers, whatever the size of the list. Only what differs is touched.
void ComputerManagerHeader::rebuild()
{
    const ComputerCounts counts = m_store.counts();
    m_selectAll->setChecked(counts.allSelected());
    // The pacer has to hear of the change before the labels get their new numbers. The selection
    // count is left out, as its label is not among the paced ones.
    if (counts.total != m_counts.total || counts.online != m_counts.online || counts.booting != m_counts.booting
        || counts.shuttingDown != m_counts.shuttingDown || counts.offline != m_counts.offline)
        m_counterPaint->changing();
    m_total->setCount(counts.total);
    m_online->setCount(counts.online);
    m_booting->setCount(counts.booting);
    m_shuttingDown->setCount(counts.shuttingDown);
    m_offline->setCount(counts.offline);
    m_progress->setVisible(m_refreshing.state());
    // Worked out before m_counts is overwritten, while showSelected has to run afterwards, since
    // it reads m_counts. Going from 2 to 3 selected, it would otherwise still show 2.
    const bool selectionChanged = counts.selected != m_counts.selected;
    m_counts = counts;
    if (selectionChanged)
        showSelected();
}

// Keeps the selection text and the three action buttons in step: with nothing selected the text is
// hidden and no action can be started.
void ComputerManagerHeader::showSelected()
{
    m_selectedText->setVisible(m_counts.selected > 0);
    m_selectedText->setText(l10n::AppLocalizations::of(this).selectedCount(m_counts.selected));
    for (QPushButton *button : { m_wake, m_shutDown, m_delete })
        button->setEnabled(m_counts.selected > 0);
}

// Runs once from the constructor and again on each language change. The selection text contains a
// number, so it is built anew from m_counts rather than merely relabelled.
void ComputerManagerHeader::retranslate()
{
    const auto &texts = l10n::AppLocalizations::of(this);
    widgets::setButtonText(m_selectAll, texts.selectAllLabel());
    m_total->setLabel(texts.computers());
    m_online->setLabel(texts.online());
    m_booting->setLabel(texts.starting());
    m_shuttingDown->setLabel(texts.shuttingDown());
    m_offline->setLabel(texts.offline());
    widgets::setButtonText(m_wake, texts.powerOn());
    widgets::setButtonText(m_shutDown, texts.shutDown());
    widgets::setButtonText(m_delete, texts.deleteLabel());
    m_selectedText->setText(texts.selectedCount(m_counts.selected));
}

// Runs from the constructor and on palette changes. The icons are drawn in a given colour and the
// progress bar's style sheet holds literal colours, so both are made again here. The four status
// counters keep the colours they got in the constructor.
void ComputerManagerHeader::applyColors()
{
    const QColor white(Qt::white);
    const QColor black(Qt::black);
    widgets::setButtonColors(m_wake, fixed(widgets::status::green), white);
    widgets::setButtonColors(m_shutDown, fixed(widgets::status::red), white);
    widgets::setButtonColors(m_delete, fixed(widgets::status::amber), black);
    m_wake->setIcon(widgets::tintedIcon(u"power"_s, white, iconSide));
    m_shutDown->setIcon(widgets::tintedIcon(u"power_off"_s, white, iconSide));
    m_delete->setIcon(widgets::tintedIcon(u"bin"_s, black, iconSide));
    const auto roles = widgets::ThemeRoles::of(this);
    m_total->setColor(roles.primary);
    // The track is the chunk's green at a quarter of its opacity. It needs the HexArgb form,
    // because the default name() drops the alpha.
    m_progress->setStyleSheet(u"QProgressBar { border: none; border-radius: 3px; background: %1; }"
                              " QProgressBar::chunk { border-radius: 3px; background: %2; }"_s.arg(
                                  widgets::withOpacity(QColor::fromRgba(widgets::status::green), 0.25).name(QColor::HexArgb),
                                  QColor::fromRgba(widgets::status::green).name()));
}

// Asks before acting. The number in the question is fixed when the dialog opens, while the store
// is told just which action to run and gets no list of computers from here.
void ComputerManagerHeader::confirm(Action action)
{
    const auto &texts = l10n::AppLocalizations::of(this);
    // The count the operator saw on the bar.
    const int count = m_counts.selected;
    QString title;
    QString text;
    switch (action) {
    case Action::wake:
        title = texts.confirmPowerOn();
        text = texts.wakeSelectedComputersConfirm(count);
        break;
    case Action::shutDown:
        title = texts.confirmShutdown();
        text = texts.shutDownSelectedComputersConfirm(count);
        break;
    case Action::remove:
        title = texts.confirmDelete();
        text = texts.deleteSelectedComputersConfirm(count);
        break;
    }
    auto *dialog = new widgets::ConfirmDialog(title, text, texts.cancel(), texts.confirm(), window());
    dialog->setObjectName(u"computerConfirmation"_s);
    dialog->setMinimumWidth(confirmationMinWidth);
    // The dialog is on the heap and no pointer to it is kept, so it deletes itself once closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (action == Action::wake) {
        // Waking harms nothing: the ordinary filled button.
        dialog->confirmButton()->setStyleSheet({});
        widgets::setButtonVariant(dialog->confirmButton(), widgets::ButtonVariant::filled);
    }
    // The dialog can stay open for any length of time, so the store is held by a guarded pointer
    // and checked again on acceptance. With the header as context, the connection also ends if the
    // header is destroyed first.
    QPointer<computers::ComputerListNotifier> store = &m_store;
    connect(dialog, &QDialog::accepted, this, [store, action] {
        if (!store)
            return;
        // Not awaited: the store reports through the list and the event log.
        switch (action) {
        case Action::wake:
            core::startDetached([store] { return store->wakeSelectedComputers(); }, u"Waking computers"_s);
            break;
        case Action::shutDown:
            core::startDetached([store] { return store->shutdownSelectedComputers(); }, u"Shutting down computers"_s);
            break;
        case Action::remove:
            store->removeSelectedComputers();
            break;
        }
    });
    // open() returns at once and does not wait for the answer, which is why the handler captures
    // the store pointer and the action by value.
    dialog->open();
}

// Draws a one-pixel separator along the top edge. Its colour is looked up at each paint, so it
// follows the theme without help from applyColors.
void ComputerManagerHeader::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.fillRect(QRect(0, 0, width(), 1), widgets::ThemeRoles::of(this).line);
}

// Both event types are also passed on to the base class, so its own handling still takes place.
void ComputerManagerHeader::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    if (event->type() == QEvent::PaletteChange)
        applyColors();
    QWidget::changeEvent(event);
}

} // namespace computers
