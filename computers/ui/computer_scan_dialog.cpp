/*
 * Scans the local network for computers and hands the ticked ones to the caller. The constructor
 * builds the widgets, fills in the texts and starts listing the network adapters in the
 * background. A scan turns the typed range or the chosen adapter's subnet into addresses, probes
 * them in a coroutine and stores the hosts in m_results, with the ticks in m_selectedIps. After a
 * change of state, rebuild() brings the widgets in line with the members. Closing sets m_closed
 * and cancels the shared ScanCancel; the coroutines test the dialog's pointer and m_closed after a
 * wait before they touch the dialog.
 */
#include "computers/ui/computer_scan_dialog.h"

#include "computers/scan_addresses.h"
#include "core/detached_task.h"
#include "l10n/app_localizations.h"
#include "computers/scan_tools.h"
#include "widgets/busy_spinner.h"
#include "widgets/dialog_kit.h"
#include "widgets/form_field.h"
#include "widgets/icons.h"
#include "widgets/message_bar.h"
#include "widgets/theme_roles.h"

#include <climits>

#include <QCheckBox>
#include <QComboBox>
#include <QCoro/QCoroFuture>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

using namespace Qt::StringLiterals;

namespace computers {

namespace {

// These two numbers index the tab bar, the page stack and m_rangeErrors alike, so buildPages() has
// to add its tabs and pages in this order.
constexpr int rangeTab = 0;
constexpr int adapterTab = 1;
constexpr int titleIconSize = 22;
constexpr int buttonIconSize = 16;
constexpr int emptyIconSize = 48;
constexpr int smallSpinner = 14;
constexpr std::chrono::milliseconds failureNotice { 4000 };
constexpr std::chrono::milliseconds finishedNotice { 3000 };

const QString defaultStart = u"192.168.0.1"_s;
const QString defaultEnd = u"192.168.0.254"_s;

QColor green()
{
    return QColor::fromRgba(widgets::status::green);
}

// The label's size is in logical pixels and the parent's pixel ratio is handed to the drawing: at
// a ratio of 2, a 22 pixel icon covers 44 device pixels. The parent is read here, so it must not
// be null.
QLabel *iconLabel(const QString &icon, const QColor &color, int size, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(widgets::iconPixmap(icon, color, size, parent->devicePixelRatioF()));
    label->setFixedSize(size, size);
    return label;
}

// A label draws its text in the WindowText role, so that role alone is changed, on a copy of the
// widget's palette.
void setTextColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

// The orange "nothing found" notice with what to check.
class NoDevicesDialog : public QDialog {
public:
    NoDevicesDialog(const QString &scanLabel, QWidget *parent)
        : QDialog(parent)
    {
        setObjectName(u"noDevicesDialog"_s);
        setModal(true);
        const auto &texts = l10n::AppLocalizations::of(parent);
        setWindowTitle(texts.noDevicesFound());
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(24, 20, 24, 16);
        column->setSpacing(12);
        column->addWidget(iconLabel(u"search_off"_s, QColor::fromRgba(widgets::status::orange), emptyIconSize, this), 0,
            Qt::AlignHCenter);
        auto *heading = widgets::makeHeading(texts.noDevicesFound(), this);
        heading->setAlignment(Qt::AlignHCenter);
        column->addWidget(heading);
        auto *text = widgets::makePlainLabel(texts.noDevicesFoundCurrentRange(scanLabel), this);
        text->setObjectName(u"noDevicesText"_s);
        text->setWordWrap(true);
        column->addWidget(text);
        auto *confirm = widgets::makeButton(texts.confirm(), widgets::ButtonVariant::filled, this);
        confirm->setObjectName(u"confirm"_s);
        column->addWidget(confirm, 0, Qt::AlignRight);
        connect(confirm, &QPushButton::clicked, this, &QDialog::accept);
        widgets::setConfirmingButton(confirm);
        widgets::makeFixedSize(this);
    }
};

// One host found: the tick, the address in bold over the address and MAC, the latency badge.
QWidget *resultRow(const ComputerScanResult &result, bool ticked, const l10n::AppLocalizations &texts,
    std::function<void(bool)> onTick, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(u"result:"_s + result.ip);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 4, 8, 4);
    layout->setSpacing(10);
    auto *tick = new QCheckBox(row);
    tick->setObjectName(u"tick"_s);
    // Set before toggled is connected, so that building a row from the stored ticks does not
    // report a tick back to the dialog.
    tick->setChecked(ticked);
    QObject::connect(tick, &QCheckBox::toggled, row, [onTick = std::move(onTick)](bool on) { onTick(on); });
    layout->addWidget(tick);
    // Addresses read left to right even in a right-to-left window; the layout, not the text,
    // puts them on the reading side.
    auto *lines = new QVBoxLayout;
    lines->setSpacing(0);
    lines->addWidget(widgets::makePlainLabel(result.ip, row, 0, QFont::Bold), 0, Qt::AlignLeft);
    // A host without a known MAC address still gets its row, with the translated word for unknown
    // in its place.
    auto *detail = widgets::makePlainLabel(
        result.ip + u" | MAC: "_s + result.mac.value_or(texts.unknown()), row);
    detail->setObjectName(u"detail"_s);
    setTextColor(detail, widgets::ThemeRoles::of(parent).secondaryText);
    lines->addWidget(detail, 0, Qt::AlignLeft);
    layout->addLayout(lines, 1);
    auto *badge = widgets::makePlainLabel(texts.millisecondsValue(result.latencyMs), row, 0, QFont::DemiBold);
    badge->setObjectName(u"latency"_s);
    badge->setStyleSheet(u"QLabel { background: %1; color: white; border-radius: 8px; padding: 1px 8px; }"_s.arg(
        green().name()));
    layout->addWidget(badge);
    return row;
}

// The dialog's pages and results: as high as a long list of results wants, and lower on a small
// screen, where the results scroll.
class ScanContent : public QWidget {
public:
    using QWidget::QWidget;
    QSize sizeHint() const override { return { ComputerScanDialog::contentWidth, ComputerScanDialog::contentHeight }; }
    // A window asks a content with wrapped texts for its height at its width, which is the least
    // its texts need and leaves the results a line or two: this content asks for its own hint.
    bool hasHeightForWidth() const override { return false; }
};

} // namespace

ComputerScanDialog::ComputerScanDialog(ComputerScanSetup setup, AddCallback onAdd, QWidget *parent)
    : QDialog(parent)
    , m_setup(std::move(setup))
    , m_onAdd(std::move(onAdd))
    , m_cancel(std::make_shared<ScanCancel>())
{
    setObjectName(u"ComputerScanDialog"_s);
    setModal(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    column->addLayout(buildTitle());

    auto *content = new ScanContent(this);
    content->setFixedWidth(contentWidth);
    auto *contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    contentColumn->setSpacing(10);
    column->addWidget(content);
    buildPages(contentColumn);
    buildProgress(contentColumn);
    buildResults(contentColumn);
    column->addLayout(buildButtons());

    // Both calls use the members made by the build functions without testing them for null, so
    // they have to come after all of those.
    retranslate();
    rebuild();
    // The coroutine gets a guarded pointer instead of this, since the dialog may be deleted while
    // the adapters are still being listed.
    QPointer self = this;
    core::startDetached([self]() -> QCoro::Task<void> {
        if (self)
            co_await self->loadScanInterfaces();
    }, u"Listing the network adapters"_s);
}

// Translated texts are left out here and in the other build functions. retranslate() sets them
// once the widgets exist and again when the language changes, so a new label needs a line there
// too.
QLayout *ComputerScanDialog::buildTitle()
{
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(10);
    titleRow->addWidget(iconLabel(u"wifi_tethering"_s, widgets::ThemeRoles::of(this).primary, titleIconSize, this));
    m_title = widgets::makeHeading({}, this);
    titleRow->addWidget(m_title, 1);
    return titleRow;
}

void ComputerScanDialog::buildPages(QVBoxLayout *contentColumn)
{
    QWidget *content = contentColumn->parentWidget();
    m_tabs = new QTabBar(content);
    m_tabs->setObjectName(u"tabs"_s);
    m_tabs->setExpanding(true);
    m_tabs->addTab({});
    m_tabs->addTab({});
    contentColumn->addWidget(m_tabs);
    m_pages = new QStackedWidget(content);
    contentColumn->addWidget(m_pages);
    // Changing the tab only changes the page. Which source a scan uses is read from the tab bar
    // when scan() starts.
    connect(m_tabs, &QTabBar::currentChanged, m_pages, &QStackedWidget::setCurrentIndex);
    m_pages->addWidget(buildRangePage());
    m_pages->addWidget(buildAdapterPage());

    // A refused range is said under the fields it came from.
    for (int tab : { rangeTab, adapterTab }) {
        QLabel *error = widgets::makeFieldError(m_pages->widget(tab));
        error->setObjectName(u"rangeError"_s);
        // Each page must have a QVBoxLayout as its outer layout: with another kind the cast gives
        // null, and the next line would use it.
        auto *pageColumn = qobject_cast<QVBoxLayout *>(m_pages->widget(tab)->layout());
        pageColumn->addWidget(error);
        // The taller page sets the height; the other keeps its lines at the top, so that a
        // message appearing does not move the fields under the pointer.
        pageColumn->addStretch(1);
        m_rangeErrors[std::size_t(tab)] = error;
    }
    // textEdited is sent for the user's edits and not for setText(), so the message goes away as
    // soon as either end of the range is corrected by hand.
    connect(m_startIp->edit(), &QLineEdit::textEdited, this, [this] { showRangeError(rangeTab, {}); });
    connect(m_endIp->edit(), &QLineEdit::textEdited, this, [this] { showRangeError(rangeTab, {}); });
}

// Start and end side by side with an arrow between them.
QWidget *ComputerScanDialog::buildRangePage()
{
    const QColor secondaryText = widgets::ThemeRoles::of(this).secondaryText;
    auto *rangePage = new QWidget(m_pages);
    auto *rangeColumn = new QVBoxLayout(rangePage);
    rangeColumn->setContentsMargins(0, 0, 0, 0);
    rangeColumn->setSpacing(8);
    m_rangeInfo = widgets::makePlainLabel({}, rangePage);
    m_rangeInfo->setWordWrap(true);
    setTextColor(m_rangeInfo, secondaryText);
    rangeColumn->addWidget(m_rangeInfo);
    auto *fields = new QHBoxLayout;
    fields->setSpacing(10);
    m_startIp = new widgets::FormField(u"startIp"_s, {}, rangePage);
    m_endIp = new widgets::FormField(u"endIp"_s, {}, rangePage);
    m_startIp->edit()->setText(defaultStart);
    m_endIp->edit()->setText(defaultEnd);
    fields->addWidget(m_startIp, 1);
    auto *arrow = iconLabel(u"arrow_forward"_s, secondaryText, 18, rangePage);
    arrow->setObjectName(u"rangeArrow"_s);
    // From start to end, which lies on the left in a right-to-left window.
    if (isRightToLeft())
        arrow->setPixmap(QPixmap::fromImage(arrow->pixmap().toImage().mirrored(true, false)));
    fields->addWidget(arrow, 0, Qt::AlignBottom);
    fields->addWidget(m_endIp, 1);
    rangeColumn->addLayout(fields);
    return rangePage;
}

// While the adapters are listed, a spinner; then none found, or the choice and its range.
QWidget *ComputerScanDialog::buildAdapterPage()
{
    auto *adapterPage = new QWidget(m_pages);
    auto *adapterColumn = new QVBoxLayout(adapterPage);
    adapterColumn->setContentsMargins(0, 0, 0, 0);
    adapterColumn->setSpacing(8);
    m_autoInfo = widgets::makePlainLabel({}, adapterPage);
    m_autoInfo->setWordWrap(true);
    setTextColor(m_autoInfo, widgets::ThemeRoles::of(this).secondaryText);
    adapterColumn->addWidget(m_autoInfo);
    // rebuild() selects these pages by number, so the order in which they are added matters: 0 is
    // the spinner, 1 the text for no usable adapter, 2 the chooser.
    m_adapterState = new QStackedWidget(adapterPage);
    auto *detectingRow = new QWidget(m_adapterState);
    auto *detectingLayout = new QHBoxLayout(detectingRow);
    detectingLayout->setContentsMargins(0, 0, 0, 0);
    detectingLayout->addWidget(new widgets::BusySpinner(smallSpinner, detectingRow));
    m_detecting = widgets::makePlainLabel({}, detectingRow);
    detectingLayout->addWidget(m_detecting, 1);
    m_adapterState->addWidget(detectingRow);
    m_noAdapter = widgets::makePlainLabel({}, m_adapterState);
    m_noAdapter->setObjectName(u"noAdapter"_s);
    m_noAdapter->setWordWrap(true);
    m_adapterState->addWidget(m_noAdapter);
    auto *chooser = new QWidget(m_adapterState);
    auto *chooserColumn = new QVBoxLayout(chooser);
    chooserColumn->setContentsMargins(0, 0, 0, 0);
    chooserColumn->setSpacing(4);
    m_adapterLabel = widgets::makePlainLabel({}, chooser);
    chooserColumn->addWidget(m_adapterLabel);
    m_adapters = new QComboBox(chooser);
    m_adapters->setObjectName(u"adapter"_s);
    m_adapters->setMinimumHeight(30);
    chooserColumn->addWidget(m_adapters);
    m_scanRange = widgets::makePlainLabel({}, chooser);
    m_scanRange->setObjectName(u"scanRange"_s);
    chooserColumn->addWidget(m_scanRange);
    m_adapterState->addWidget(chooser);
    adapterColumn->addWidget(m_adapterState);
    // activated reports the user's choice alone, unlike currentIndexChanged, so the
    // setCurrentIndex() calls in fillAdapters() and selectInterface() do not come back here as a
    // new choice.
    connect(m_adapters, &QComboBox::activated, this, &ComputerScanDialog::selectInterface);
    return adapterPage;
}

// Progress while scanning; the number found afterwards.
void ComputerScanDialog::buildProgress(QVBoxLayout *contentColumn)
{
    QWidget *content = contentColumn->parentWidget();
    // This block and m_foundBlock take turns: rebuild() shows this one during a scan and the other
    // when no scan runs and there are results. With neither, both are hidden.
    m_progressBlock = new QWidget(content);
    auto *progressColumn = new QVBoxLayout(m_progressBlock);
    progressColumn->setContentsMargins(0, 0, 0, 0);
    progressColumn->setSpacing(4);
    m_progress = new QProgressBar(m_progressBlock);
    m_progress->setObjectName(u"progress"_s);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(6);
    progressColumn->addWidget(m_progress);
    auto *progressRow = new QHBoxLayout;
    progressRow->setSpacing(6);
    progressRow->addWidget(new widgets::BusySpinner(smallSpinner, m_progressBlock));
    m_progressText = widgets::makePlainLabel({}, m_progressBlock);
    m_progressText->setObjectName(u"progressText"_s);
    progressRow->addWidget(m_progressText, 1);
    progressColumn->addLayout(progressRow);
    contentColumn->addWidget(m_progressBlock);

    m_foundBlock = new QWidget(content);
    auto *foundRow = new QHBoxLayout(m_foundBlock);
    foundRow->setContentsMargins(0, 0, 0, 0);
    foundRow->setSpacing(6);
    foundRow->addWidget(iconLabel(u"devices"_s, green(), 18, m_foundBlock));
    m_foundText = widgets::makePlainLabel({}, m_foundBlock, 0, QFont::Bold);
    m_foundText->setObjectName(u"foundText"_s);
    setTextColor(m_foundText, green());
    foundRow->addWidget(m_foundText, 1);
    contentColumn->addWidget(m_foundBlock);
}

// The hosts found, or what to do while there are none.
void ComputerScanDialog::buildResults(QVBoxLayout *contentColumn)
{
    QWidget *content = contentColumn->parentWidget();
    // Page 0 is the hint and page 1 the list; rebuild() chooses between them by whether m_results
    // is empty.
    m_resultBox = new QStackedWidget(content);
    m_resultBox->setObjectName(u"results"_s);
    auto *empty = new QWidget(m_resultBox);
    auto *emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch(1);
    m_emptyIcon = new QLabel(empty);
    m_emptyIcon->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(m_emptyIcon);
    m_emptyText = widgets::makePlainLabel({}, empty);
    m_emptyText->setObjectName(u"emptyText"_s);
    m_emptyText->setAlignment(Qt::AlignCenter);
    setTextColor(m_emptyText, widgets::ThemeRoles::of(this).secondaryText);
    emptyColumn->addWidget(m_emptyText);
    emptyColumn->addStretch(1);
    m_resultBox->addWidget(empty);
    QScrollArea *scroll = widgets::makeScrollArea(m_resultBox);
    auto *list = new QWidget(scroll);
    list->setObjectName(u"resultList"_s);
    m_rows = new QVBoxLayout(list);
    m_rows->setContentsMargins(4, 4, 4, 4);
    m_rows->setSpacing(2);
    // This stretch keeps a short list at the top and must stay the last item of the layout.
    // rebuildRows() inserts in front of it and spares it when clearing, and rebuild() subtracts it
    // when counting the rows.
    m_rows->addStretch(1);
    scroll->setWidget(list);
    m_resultBox->addWidget(scroll);
    contentColumn->addWidget(m_resultBox, 1);
}

QLayout *ComputerScanDialog::buildButtons()
{
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_toggleAll = widgets::makeButton({}, widgets::ButtonVariant::text, this);
    m_toggleAll->setObjectName(u"toggleAll"_s);
    m_cancelButton = widgets::makeButton({}, widgets::ButtonVariant::text, this);
    m_cancelButton->setObjectName(u"cancel"_s);
    m_scanButton = widgets::makeButton({}, widgets::ButtonVariant::outlined, this);
    m_scanButton->setObjectName(u"scan"_s);
    m_addButton = widgets::makeButton({}, widgets::ButtonVariant::filled, this);
    m_addButton->setObjectName(u"add"_s);
    for (QPushButton *button : { m_toggleAll, m_cancelButton, m_scanButton, m_addButton })
        button->setIconSize(QSize(buttonIconSize, buttonIconSize));
    buttons->addWidget(m_toggleAll);
    buttons->addStretch(1);
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_scanButton);
    buttons->addWidget(m_addButton);
    connect(m_toggleAll, &QPushButton::clicked, this, &ComputerScanDialog::toggleAllScanResults);
    // reject() ends in done(), just as accept() does, so this button also stops a running scan.
    // For that reason rebuild() leaves it enabled while the scan button is disabled.
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_scanButton, &QPushButton::clicked, this, &ComputerScanDialog::runComputerScan);
    connect(m_addButton, &QPushButton::clicked, this, &ComputerScanDialog::addSelectedComputers);
    return buttons;
}

// Covers a dialog that is deleted without passing through done(). A scan still under way holds its
// own shared pointer to the ScanCancel, so the object outlives the dialog and the scan can still
// read it.
ComputerScanDialog::~ComputerScanDialog()
{
    m_cancel->cancel();
}

// A closed dialog may live on for a while, so the coroutines' test of the guarded pointer would
// not be enough and m_closed is tested as well. It is not set back, which means that a dialog once
// closed shows no further results: a new scan needs a new dialog.
void ComputerScanDialog::done(int result)
{
    // Closing ends the scan after its running batch; nothing more is shown.
    m_closed = true;
    m_cancel->cancel();
    QDialog::done(result);
}

// Fetches the adapters on a worker thread, then fills the chooser and preselects an entry. Nothing
// of the dialog is touched between the start of the wait and the test after it.
QCoro::Task<void> ComputerScanDialog::loadScanInterfaces()
{
    QPointer self = this;
    // Copied before the wait, so the worker does not reach into the dialog. If no lister was
    // given, the list stays empty and the page says that there is no usable adapter.
    const auto lister = m_setup.adapterAddresses;
    QList<core::NetworkAdapter> found;
    if (lister) {
        // Listing the adapters may take a moment on some systems; the window stays free.
        QFuture<QList<core::NetworkAdapter>> listing = QtConcurrent::run(lister);
        found = co_await std::move(listing);
    }
    if (!self || m_closed)
        co_return;
    m_interfaces = found;
    // Has to happen before the chooser is filled: selectInterface() uses the chooser's index
    // directly in m_interfaces, so both must hold the same adapters in the same order.
    m_interfaces.removeIf([](const core::NetworkAdapter &adapter) { return adapter.ipv4.isEmpty(); });
    m_loadingInterfaces = false;
    // The first adapter that is not wireless is preferred, otherwise the first of all. With a
    // wireless one at 0 and a wired one at 1, index 1 is selected; with the wireless one alone,
    // index 0.
    const auto wired = std::find_if(m_interfaces.cbegin(), m_interfaces.cend(),
        [](const core::NetworkAdapter &adapter) { return !adapter.isWireless(); });
    fillAdapters();
    if (!m_interfaces.isEmpty())
        selectInterface(wired != m_interfaces.cend() ? int(wired - m_interfaces.cbegin()) : 0);
    rebuild();
    Q_EMIT interfacesLoaded();
}

// Runs on a language change too, since the entries contain translated words. clear() resets the
// chooser's index and the first addItem() sets it to 0, so the old index is read first and put
// back last. On the first filling that index is -1, which leaves nothing chosen until
// selectInterface() is called.
void ComputerScanDialog::fillAdapters()
{
    const int current = m_adapters->currentIndex();
    m_adapters->clear();
    const auto &texts = l10n::AppLocalizations::of(this);
    for (const core::NetworkAdapter &adapter : std::as_const(m_interfaces)) {
        m_adapters->addItem(adapter.name + u" ("_s + adapter.address().text() + u") ["_s
            + (adapter.isWireless() ? texts.wireless() : texts.wired()) + u']');
    }
    m_adapters->setCurrentIndex(current);
}

// Keeps a copy of the adapter, which scan() and rebuild() read from then on. An index outside the
// list, such as -1, is ignored and the earlier choice stays.
void ComputerScanDialog::selectInterface(int index)
{
    if (index < 0 || index >= m_interfaces.size())
        return;
    m_selectedInterface = m_interfaces.at(index);
    m_adapters->setCurrentIndex(index);
    showRangeError(adapterTab, {});
    rebuild();
}

// Callers pass an empty text to take the message away. The tab number must be rangeTab or
// adapterTab, as it indexes m_rangeErrors.
void ComputerScanDialog::showRangeError(int tab, const QString &text)
{
    widgets::setFieldError(m_rangeErrors[std::size_t(tab)], text);
}

void ComputerScanDialog::runComputerScan()
{
    if (m_scanning)
        return;
    QPointer self = this;
    core::startDetached([self]() -> QCoro::Task<void> {
        if (self)
            co_await self->scan();
    }, u"Scanning for computers"_s);
}

// Works out the addresses, probes them, then shows the outcome. m_scanning is tested and set
// without a co_await in between, so two scans cannot overlap on the window's thread. A malformed
// or reversed range does not return early: it travels as a failure text through the same steps as
// a scan, with the probing left out.
QCoro::Task<void> ComputerScanDialog::scan()
{
    if (m_scanning)
        co_return;
    QPointer self = this;
    const auto &texts = l10n::AppLocalizations::of(this);
    // Read once at the start, because the user may switch tabs while the scan runs; the closing
    // notice must still name the kind of scan that was started.
    const bool useAdapter = m_tabs->currentIndex() == adapterTab;
    const int tab = useAdapter ? adapterTab : rangeTab;
    const QString scanLabel = useAdapter ? texts.autoScan() : texts.rangeScan();

    // Which addresses; a failure is said after the scan has visibly started, as any other.
    QString failure;
    ExpandedRange range;
    // The missing adapter is tested first, as the next branch dereferences m_selectedInterface.
    // When a failure is set here, range keeps its default value and no address is probed.
    if (useAdapter && !m_selectedInterface) {
        failure = texts.noAdapterSelectedAutoScan();
    } else if (useAdapter) {
        const auto hosts = subnetHostRange(*m_selectedInterface);
        if (!hosts)
            failure = texts.invalidIpAddress() + u": "_s + m_selectedInterface->address().text();
        else
            range = expandIpRange(hosts->first, hosts->second);
    } else {
        range = expandIpRange(m_startIp->text().trimmed(), m_endIp->text().trimmed());
    }
    if (failure.isEmpty() && range.error) {
        switch (*range.error) {
        case RangeError::malformedStart:
            failure = texts.invalidIpAddress() + u": "_s + m_startIp->text().trimmed();
            break;
        case RangeError::malformedEnd:
            failure = texts.invalidIpAddress() + u": "_s + m_endIp->text().trimmed();
            break;
        case RangeError::reversed:
            failure = texts.startIpMustLessEqual();
            break;
        // The one error that returns from here. m_results has not been cleared yet, so the hosts
        // of an earlier scan stay on screen, and scanEnded() is not emitted. The 64-bit count is
        // capped because the text takes an int: 4294967296 addresses would be shown as 2147483647.
        case RangeError::tooLarge:
            // Refused before anything starts, where the range was given.
            showRangeError(tab, texts.scanRangeTooLarge(int(std::min<qint64>(range.count, INT_MAX)), int(maxScanAddresses)));
            co_return;
        }
    }
    showRangeError(tab, {});

    m_scanning = true;
    // Hosts and ticks are cleared together, as a tick must belong to a host in the list. The
    // rebuild() below then removes the old rows. It compares only the number of rows, so without
    // this step a second scan that finds as many hosts as the first would leave the old rows
    // standing.
    m_results.clear();
    m_selectedIps.clear();
    m_progressDone = 0;
    m_progressTotal = int(range.addresses.size());
    rebuild();

    QList<ComputerScanResult> found;
    if (failure.isEmpty()) {
        // The factory may be unset. tools is then null, the cache is not cleared, and
        // scanComputers() is given the null pointer.
        const std::shared_ptr<ScanTools> tools = m_setup.scanTools ? m_setup.scanTools() : nullptr;
        // The coroutine keeps its own share of the cancel object, because the dialog that made it
        // may be gone before scanComputers() returns.
        const std::shared_ptr<const ScanCancel> cancel = m_cancel;
        if (tools) {
            // Needs administrator rights; without them older entries may give a MAC.
            co_await tools->clearArpCache();
            if (!self || m_closed)
                co_return;
        }
        // rebuild() touches widgets, so this has to be called on the window's thread. The dialog
        // may close between two calls, hence the test each time.
        auto onProgress = [self](int done, int total) {
            if (!self || self->m_closed)
                return;
            self->m_progressDone = done;
            self->m_progressTotal = total;
            self->rebuild();
        };
        found = co_await scanComputers(m_setup.options, range.addresses, tools, onProgress, cancel);
        if (!self || m_closed)
            co_return;
    }

    // m_scanning is cleared before rebuild() reads it, so that a single pass enables the scan
    // button, hides the progress and shows the number found.
    m_results = found;
    m_scanning = false;
    rebuild();
    if (!failure.isEmpty()) {
        // The failure stays on screen: a "finished" notice would replace it at once.
        widgets::showMessageBar(this, texts.scanFailed(failure), failureNotice, widgets::MessageTone::error);
    } else {
        widgets::showMessageBar(this, texts.scanFinishedDevicesFound(scanLabel, int(m_results.size())), finishedNotice,
            m_results.isEmpty() ? widgets::MessageTone::warning : widgets::MessageTone::success);
    }
    if (m_results.isEmpty())
        showNoDevices(scanLabel);
    Q_EMIT scanEnded();
}

// open() returns at once, so scanEnded() is emitted while this notice may still be on screen. The
// notice deletes itself when closed.
void ComputerScanDialog::showNoDevices(const QString &scanLabel)
{
    auto *dialog = new NoDevicesDialog(scanLabel, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

// Called from within the toggled signal of a row's check box, so that row must not be deleted
// here. It is not: the number of hosts stays the same, and rebuild() then leaves the rows alone
// and refreshes the buttons.
void ComputerScanDialog::setResultTicked(const QString &ip, bool ticked)
{
    const bool had = m_selectedIps.contains(ip);
    if (ticked == had)
        return;
    if (ticked)
        m_selectedIps.insert(ip);
    else
        m_selectedIps.remove(ip);
    rebuild();
}

void ComputerScanDialog::toggleAllScanResults()
{
    // Comparing sizes is enough because the ticks are taken from the current results. With three
    // hosts and two ticks the sizes differ and all three become ticked; the next press finds 3 and
    // 3 and clears them.
    if (m_selectedIps.size() == m_results.size()) {
        m_selectedIps.clear();
    } else {
        for (const ComputerScanResult &result : std::as_const(m_results))
            m_selectedIps.insert(result.ip);
    }
    // rebuild() would not renew the rows, as their number has not changed, and the check boxes
    // would go on showing the old ticks.
    rebuildRows();
    rebuild();
}

void ComputerScanDialog::addSelectedComputers()
{
    if (m_selectedIps.isEmpty())
        return;
    QList<core::ComputerNode> computers;
    const qint64 now = computerIdMicros();
    // Goes through the results and not the ticked addresses, so the computers are handed over in
    // the order of the list.
    for (const ComputerScanResult &result : std::as_const(m_results)) {
        if (m_selectedIps.contains(result.ip))
            computers.append(computerFromScanResult(result, now));
    }
    // The callback is foreign code that may delete the dialog, so the pointer is tested before
    // accept() is called on it.
    QPointer self = this;
    if (m_onAdd)
        m_onAdd(computers);
    if (self)
        accept();
}

// Replaces all the rows, taking each tick from m_selectedIps. As it deletes the check boxes, it
// must not be reached from a row's own signal.
void ComputerScanDialog::rebuildRows()
{
    while (m_rows->count() > 1) {
        // takeAt() gives up the layout item but deletes neither it nor its widget, so both are
        // deleted by hand. Removing only the item would leave the old row visible as a child of
        // the list.
        QLayoutItem *item = m_rows->takeAt(0);
        delete item->widget();
        delete item;
    }
    const auto &texts = l10n::AppLocalizations::of(this);
    QWidget *list = m_rows->parentWidget();
    for (const ComputerScanResult &result : std::as_const(m_results)) {
        QPointer self = this;
        const QString ip = result.ip;
        m_rows->insertWidget(m_rows->count() - 1,
            resultRow(result, m_selectedIps.contains(ip), texts,
                [self, ip](bool on) {
                    if (self)
                        self->setResultTicked(ip, on);
                },
                list));
    }
}

// Derives what the dialog shows from the members alone and changes none of them, so it can be
// called after any change and as often as needed. It is also what runs on each step of a scan's
// progress.
void ComputerScanDialog::rebuild()
{
    const auto &texts = l10n::AppLocalizations::of(this);
    const auto roles = widgets::ThemeRoles::of(this);
    m_adapterState->setCurrentIndex(m_loadingInterfaces ? 0 : (m_interfaces.isEmpty() ? 1 : 2));
    if (m_selectedInterface) {
        const auto hosts = subnetHostRange(*m_selectedInterface);
        m_scanRange->setText(hosts ? texts.scanRange(hosts->first, hosts->second) : QString());
    }
    m_scanRange->setVisible(m_selectedInterface.has_value());

    m_progressBlock->setVisible(m_scanning);
    // A range from 0 to 0 makes QProgressBar show a moving busy bar, which suits a scan with no
    // known total. With 254 addresses the range is 0 to 254, and 64 finished ones fill about a
    // quarter.
    m_progress->setRange(0, m_progressTotal < 1 ? 0 : m_progressTotal);
    m_progress->setValue(m_progressDone);
    m_progressText->setText(texts.scanningProgress(m_progressDone, m_progressTotal));
    m_foundBlock->setVisible(!m_scanning && !m_results.isEmpty());
    m_foundText->setText(texts.devicesFound(int(m_results.size())));

    // Rows are rebuilt only when the list of hosts changes, so a tick keeps the row's focus.
    const int shownRows = m_rows->count() - 1;
    // The stretch is not a row: with three hosts shown, count() is 4 and shownRows is 3.
    if (shownRows != m_results.size())
        rebuildRows();
    m_resultBox->setCurrentIndex(m_results.isEmpty() ? 0 : 1);
    m_emptyIcon->setPixmap(widgets::iconPixmap(
        m_scanning ? u"search"_s : u"inbox"_s, roles.secondaryText, emptyIconSize, devicePixelRatioF()));
    m_emptyText->setText(m_scanning ? texts.scanning() : texts.clickScanToStart());

    // The test for an empty list comes first, because with no hosts and no ticks the sizes 0 and 0
    // would count as all ticked.
    const bool allTicked = !m_results.isEmpty() && m_selectedIps.size() == m_results.size();
    m_toggleAll->setVisible(!m_results.isEmpty());
    widgets::setButtonText(m_toggleAll, allTicked ? texts.deselectAllAlt() : texts.selectAllLabel());
    m_toggleAll->setIcon(widgets::tintedIcon(allTicked ? u"deselect"_s : u"select_all"_s, roles.primary, buttonIconSize));
    m_scanButton->setEnabled(!m_scanning);
    widgets::setButtonText(m_scanButton, m_scanning ? texts.scanning() : texts.scan());
    m_scanButton->setIcon(
        widgets::tintedIcon(m_scanning ? u"hourglass"_s : u"search"_s, roles.onSurface, buttonIconSize));
    m_addButton->setEnabled(!m_selectedIps.isEmpty());
    widgets::setButtonText(m_addButton, texts.addCount(int(m_selectedIps.size())));
}

void ComputerScanDialog::retranslate()
{
    const auto &texts = l10n::AppLocalizations::of(this);
    setWindowTitle(texts.lanScanAlt());
    m_title->setText(texts.lanScanAlt());
    // A tab bar takes an ampersand as the mark of a shortcut letter, so one in a translated text
    // has to be escaped to be shown.
    m_tabs->setTabText(rangeTab, widgets::escapedMnemonic(texts.rangeScan()));
    m_tabs->setTabText(adapterTab, widgets::escapedMnemonic(texts.autoScan()));
    m_rangeInfo->setText(texts.preciselyScanSpecifiedIpRange());
    m_startIp->setLabel(texts.startIp());
    m_endIp->setLabel(texts.endIp());
    m_autoInfo->setText(texts.scanEveryAvailableIpSelected());
    m_detecting->setText(texts.detectingAdapters());
    m_noAdapter->setText(texts.noUsableAdapterFoundAuto());
    m_adapterLabel->setText(texts.selectAdapter());
    // The entries are made again for their translated words, and the chosen index survives it. The
    // texts that depend on the state, such as those of the scan and add buttons, are left to the
    // rebuild() at the end.
    fillAdapters();
    const auto roles = widgets::ThemeRoles::of(this);
    widgets::setButtonText(m_cancelButton, texts.cancel());
    m_cancelButton->setIcon(widgets::tintedIcon(u"close"_s, roles.primary, buttonIconSize));
    m_addButton->setIcon(widgets::tintedIcon(u"add"_s, roles.onPrimary, buttonIconSize));
    rebuild();
}

// Qt sends LanguageChange when a translator is installed or removed. The event still goes on to
// QDialog, so its own handling is kept.
void ComputerScanDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

} // namespace computers
