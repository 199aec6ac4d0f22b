/*
 * Builds the tab's form once and then follows a scan: starting creates the scan object, each batch
 * appends results and rows, and the end or a cancel gives the object up. Whether a scan runs is
 * read from m_scan alone, so releasing it ends the scanning state. Results, selected addresses and
 * rows are filled and cleared together, and refresh() derives the buttons, the spinner and the
 * result page from them after a change. Adding turns the selected results into entries with the
 * port and credentials the form holds at that moment and passes them to the callback.
 */
#include "shell/ui/projector_scan_tab.h"

#include "core/ipv4_address.h"
#include "l10n/app_localizations.h"
#include "shell/ui/dialog_parts.h"
#include "widgets/dialog_kit.h"
#include "widgets/icons.h"
#include "widgets/message_bar.h"
#include "widgets/theme_roles.h"
#include "widgets/widget_lifetime.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;
using core::DiscoveryStatus;
using core::ProjectorEntry;

namespace shell {

using namespace addprojector;

namespace {

constexpr int spinnerSize = 16;
constexpr int spinnerStroke = 2;
// The arc moves 30 degrees a step, so twelve steps of 50 ms take it round once in 0.6 s.
constexpr int spinnerStepMs = 50;
constexpr int rowIconSize = 14;
constexpr int warningIconSize = 18;

} // namespace

// The existing addresses are stored in their comparable form, so a lookup in m_existingIps has to
// convert its address the same way first.
ProjectorScanTab::ProjectorScanTab(
    QSet<QString> existingIps, EntriesCallback onAdd, std::function<void()> onCancel, ScanSetup setup, QWidget *parent)
    : QWidget(parent)
    , m_existingIps(comparableAddresses(existingIps))
    , m_onAdd(std::move(onAdd))
    , m_setup(std::move(setup))
    , m_spinner(new QTimer(this))
{
    const auto &texts = l10n::AppLocalizations::of(parent ? static_cast<QObject *>(parent) : this);
    const auto roles = widgets::ThemeRoles::of(this);
    // Has to come before the layout: whether an adapter was found decides between the adapter and
    // port row and the warning.
    loadScanNetworkInterfaces();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(10);

    // Without an adapter neither the combo box nor the port field is made; m_adapters and m_port
    // then stay null, which portValue() allows for.
    if (!m_interfaces.isEmpty()) {
        auto *adapterBox = new QWidget(this);
        auto *adapterColumn = new QVBoxLayout(adapterBox);
        adapterColumn->setContentsMargins(0, 0, 0, 0);
        adapterColumn->setSpacing(4);
        adapterColumn->addWidget(widgets::makePlainLabel(texts.selectAdapter(), adapterBox));
        m_adapters = new QComboBox(adapterBox);
        m_adapters->setObjectName(u"adapter"_s);
        m_adapters->setMinimumHeight(30);
        for (const auto &interface : std::as_const(m_interfaces)) {
            const QString address = interface.address().text();
            // The item data holds the bare address, so the choice can be read back without taking
            // the shown name apart.
            m_adapters->addItem(interface.name + u"  "_s + address, address);
        }
        if (m_selectedAddress)
            m_adapters->setCurrentIndex(m_adapters->findData(*m_selectedAddress));
        // activated comes only from a choice by the user, so setting the index in code does not
        // run selectAddress().
        connect(m_adapters, &QComboBox::activated, this,
            [this](int index) { selectAddress(m_adapters->itemData(index).toString()); });
        adapterColumn->addWidget(m_adapters);
        adapterColumn->addStretch(1);
        m_port = makePortField(texts, this);
        column->addLayout(pairRow(adapterBox, m_port, 2, 1));
    } else {
        auto *warning = new QWidget(this);
        warning->setObjectName(u"noInterface"_s);
        auto *row = new QHBoxLayout(warning);
        row->setContentsMargins(0, 4, 0, 4);
        auto *icon = new QLabel(warning);
        icon->setPixmap(widgets::iconPixmap(
            u"warning"_s, QColor::fromRgba(widgets::status::orange), warningIconSize, devicePixelRatioF()));
        row->addWidget(icon);
        row->addWidget(widgets::makePlainLabel(texts.noActiveNetworkInterfaceFound(), warning), 1);
        column->addWidget(warning);
    }

    m_login = new FormField(u"username"_s, texts.username(), this);
    m_password = new FormField(u"password"_s, texts.password(), this);
    m_password->setPassword(true);
    column->addLayout(pairRow(m_login, m_password));
    column->addWidget(makeInfoLine(texts.projectorsUnprotectedModeNotRequire(), this));

    auto *scanRow = buttonRow();
    m_scanButton = widgets::makeButton(texts.scan(), widgets::ButtonVariant::filled, this);
    m_scanButton->setObjectName(u"scan"_s);
    m_scanButton->setIconSize(QSize(spinnerSize, spinnerSize));
    scanRow->addWidget(m_scanButton);
    column->addLayout(scanRow);
    // One button starts and cancels; refresh() changes its text and icon to match.
    connect(m_scanButton, &QPushButton::clicked, this, [this] {
        if (isScanning())
            stopProjectorScan();
        else
            startProjectorScan();
    });
    m_spinner->setInterval(spinnerStepMs);
    connect(m_spinner, &QTimer::timeout, this, [this] {
        ++m_spinnerStep;
        paintSpinnerFrame();
    });

    column->addWidget(widgets::makeDivider(this));
    column->addWidget(widgets::makePlainLabel(texts.discoveredProjectors(), this, 0, QFont::DemiBold));

    auto *box = new QFrame(this);
    box->setObjectName(u"resultBox"_s);
    // The selector by object name keeps the border to this frame; a bare rule would reach the
    // widgets inside it too. The layout margins of 1 leave the line visible.
    box->setStyleSheet(u"#resultBox { border: 1px solid %1; border-radius: 8px; }"_s.arg(roles.outline.name()));
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(1, 1, 1, 1);
    m_resultBox = new QStackedWidget(box);
    boxLayout->addWidget(m_resultBox);
    m_emptyText = widgets::makePlainLabel(texts.noProjectorsFoundClickScan(), m_resultBox);
    m_emptyText->setObjectName(u"emptyText"_s);
    m_emptyText->setAlignment(Qt::AlignCenter);
    // The empty text is page 0 and the list page 1. refresh() switches by these numbers, so the
    // order of the two addWidget() calls matters.
    m_resultBox->addWidget(m_emptyText);
    auto *scroll = makeScrollArea(m_resultBox);
    auto *list = new QWidget(scroll);
    list->setObjectName(u"resultList"_s);
    m_rows = new QVBoxLayout(list);
    m_rows->setContentsMargins(8, 4, 8, 4);
    m_rows->setSpacing(2);
    // The stretch has to stay the last item: it pushes the rows to the top, and appendRow()
    // inserts just before it.
    m_rows->addStretch(1);
    scroll->setWidget(list);
    m_resultBox->addWidget(scroll);
    column->addWidget(box, 1);

    auto *buttons = buttonRow();
    auto *cancel = widgets::makeButton(texts.cancel(), widgets::ButtonVariant::text, this);
    cancel->setObjectName(u"cancel"_s);
    // Made without a text because refresh() writes it, with the number of selected projectors in
    // it.
    m_addSelected = widgets::makeButton({}, widgets::ButtonVariant::filled, this);
    m_addSelected->setObjectName(u"addSelected"_s);
    widgets::setConfirmingButton(m_addSelected);
    buttons->addWidget(cancel);
    buttons->addWidget(m_addSelected);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, [onCancel = std::move(onCancel)] { onCancel(); });
    connect(m_addSelected, &QPushButton::clicked, this, &ProjectorScanTab::addSelectedScanResults);
    // Every widget refresh() touches exists by now; this gives the buttons their first text, icon
    // and enabled state.
    refresh();
}

ProjectorScanTab::~ProjectorScanTab() = default;

// Fills the adapter list and preselects the first usable adapter with its address. No lister, or
// one that throws, leaves the list empty and nothing selected, so the tab shows the warning and a
// scan cannot start.
void ProjectorScanTab::loadScanNetworkInterfaces()
{
    try {
        if (m_setup.listAdapters)
            m_interfaces = m_setup.listAdapters();
    } catch (...) {
        m_interfaces.clear();
    }
    // Only adapters with an address can be scanned.
    m_interfaces.removeIf([](const core::NetworkAdapter &adapter) { return adapter.ipv4.isEmpty(); });
    if (!m_interfaces.isEmpty()) {
        m_selectedInterface = m_interfaces.constFirst();
        m_selectedAddress = m_selectedInterface->address().text();
    }
}

// Makes the adapter that holds this address the one to scan. All the addresses of an adapter are
// compared; when none matches, the adapter chosen before stays.
void ProjectorScanTab::selectAddress(const QString &address)
{
    m_selectedAddress = address;
    for (const auto &interface : std::as_const(m_interfaces)) {
        const bool holds = std::any_of(interface.ipv4.cbegin(), interface.ipv4.cend(),
            [&address](const core::AdapterAddress &own) { return own.text() == address; });
        if (holds) {
            m_selectedInterface = interface;
            return;
        }
    }
}

int ProjectorScanTab::portValue() const
{
    // Without a port field an empty text is passed, the same as for a field left blank.
    return portOrDefault(m_port ? m_port->text() : QString());
}

void ProjectorScanTab::startProjectorScan()
{
    // With no adapter to scan nothing has been cleared yet, so earlier results stay on show.
    if (!m_selectedInterface || m_selectedInterface->ipv4.isEmpty())
        return;
    m_results.clear();
    m_selectedIps.clear();
    clearRows();
    const QStringList parts = m_selectedInterface->address().text().split(u'.');
    if (parts.size() != 4) {
        refresh();
        return;
    }
    // Port and credentials are read from the form now; edits made during the scan do not reach it.
    m_scan = core::scanSubnet(m_setup.link, parts.mid(0, 3).join(u'.'), portValue(), m_login->text(), m_password->text());
    connect(m_scan.get(), &core::ProjectorScan::batchDelivered, this, &ProjectorScanTab::receive);
    connect(m_scan.get(), &core::ProjectorScan::finished, this, &ProjectorScanTab::scanEnded);
    // m_scan is set by now, so this turns the button to cancelling and starts the spinner.
    refresh();
}

void ProjectorScanTab::stopProjectorScan()
{
    // Cancelled while still owned. The release that follows empties m_scan, so isScanning() is
    // already false when refresh() asks; with no scan held only the refresh is left.
    if (m_scan)
        m_scan->cancel();
    // Deleted later: this may run inside one of the scan's own signals.
    if (auto *scan = m_scan.release())
        scan->deleteLater();
    refresh();
}

// Batches add up. Projectors already in the project get neither a row nor a selection; the others
// start selected, which matches the ticked box appendRow() gives them.
void ProjectorScanTab::receive(const QList<core::ScanResult> &results)
{
    for (const core::ScanResult &result : results) {
        // Only this check uses the comparable form. m_selectedIps keeps the address as the scan
        // reported it, and the row and the final add look it up in that spelling.
        if (m_existingIps.contains(core::comparableAddress(result.ip)))
            continue;
        m_results.append(result);
        m_selectedIps.insert(result.ip);
        appendRow(result);
    }
    refresh();
}

// Results and selection survive the end of a scan; only the scan object goes.
void ProjectorScanTab::scanEnded()
{
    stopProjectorScan();
}

// Changes the set, not the checkbox: the toggled signal of a row leads here, and the refresh
// brings the count on the add button up to date.
void ProjectorScanTab::setSelected(const QString &ip, bool selected)
{
    if (selected)
        m_selectedIps.insert(ip);
    else
        m_selectedIps.remove(ip);
    refresh();
}

void ProjectorScanTab::appendRow(const core::ScanResult &result)
{
    const auto &texts = l10n::AppLocalizations::of(this);
    auto *list = m_rows->parentWidget();
    auto *row = new QWidget(list);
    row->setObjectName(u"result:"_s + result.ip);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(8);
    auto *check = new QCheckBox(row);
    // Ticked before the signal is connected, so building a row does not call setSelected().
    check->setChecked(true);
    // The address is captured by value, since the result belongs to the batch and may be gone when
    // the box is toggled.
    connect(check, &QCheckBox::toggled, this, [this, ip = result.ip](bool on) { setSelected(ip, on); });
    layout->addWidget(check, 0, Qt::AlignVCenter);

    auto *textColumn = new QVBoxLayout;
    textColumn->setSpacing(0);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(4);
    auto *title = widgets::makePlainLabel(result.name, row);
    QFont titleFont = title->font();
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    titleRow->addWidget(title);

    QString subtitle = result.ip + u" • "_s + texts.onlineLabel();
    QColor subtitleColor = palette().color(QPalette::WindowText);
    // authError gets an amber closed lock; whatever else is not online is shown as unprotected,
    // with a blue open lock. Both replace the online subtitle and its colour.
    if (result.status != DiscoveryStatus::online) {
        const bool refused = result.status == DiscoveryStatus::authError;
        const QColor color = QColor::fromRgba(refused ? widgets::status::amber : widgets::status::blue);
        auto *icon = new QLabel(row);
        icon->setPixmap(
            widgets::iconPixmap(refused ? u"lock"_s : u"lock_open"_s, color, rowIconSize, devicePixelRatioF()));
        icon->setToolTip(
            refused ? texts.projectorFoundButCredentialsIncorrect() : texts.projectorUnprotectedModeNoCredentials());
        titleRow->addWidget(icon);
        subtitle = refused ? texts.authErrorCheckUsernamePassword(result.ip) : texts.unprotectedMode(result.ip);
        subtitleColor = color;
    }
    titleRow->addStretch(1);
    textColumn->addLayout(titleRow);
    auto *sub = widgets::makePlainLabel(subtitle, row);
    sub->setObjectName(u"subtitle"_s);
    QPalette subPalette = sub->palette();
    subPalette.setColor(QPalette::WindowText, subtitleColor);
    sub->setPalette(subPalette);
    textColumn->addWidget(sub);
    layout->addLayout(textColumn, 1);
    // Inserted just before the stretch, so rows stand in order of arrival: with two rows the count
    // is 3 and the new one goes in at 2.
    m_rows->insertWidget(m_rows->count() - 1, row);
}

void ProjectorScanTab::clearRows()
{
    widgets::discardLayoutItems(m_rows, 1); // the stretch at the end stays
}

void ProjectorScanTab::refresh()
{
    const auto &texts = l10n::AppLocalizations::of(this);
    const bool scanning = isScanning();
    widgets::setButtonText(m_scanButton, scanning ? texts.cancelScan() : texts.scan());
    if (scanning) {
        // Batches refresh during a scan as well; starting a running timer again would restart its
        // interval and hold back the next frame.
        if (!m_spinner->isActive())
            m_spinner->start();
        paintSpinnerFrame();
    } else {
        m_spinner->stop();
        m_scanButton->setIcon(
            widgets::tintedIcon(u"search"_s, palette().color(QPalette::HighlightedText), spinnerSize));
    }
    // While a scan runs the list page shows even if it is still empty; the hint to scan returns
    // only when the scan ended without results.
    m_resultBox->setCurrentIndex(m_results.isEmpty() && !scanning ? 0 : 1);
    widgets::setButtonText(m_addSelected, texts.addSelected(int(m_selectedIps.size())));
    m_addSelected->setEnabled(!m_selectedIps.isEmpty() && !scanning);
}

// The pixmap is made in device pixels and then told its ratio, so the drawing below works in 16 by
// 16 units: at a ratio of 2 it holds 32 by 32 pixels.
void ProjectorScanTab::paintSpinnerFrame()
{
    const qreal ratio = devicePixelRatioF();
    QPixmap frame(QSize(spinnerSize, spinnerSize) * ratio);
    frame.setDevicePixelRatio(ratio);
    frame.fill(Qt::transparent);
    QPainter painter(&frame);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::HighlightedText), spinnerStroke, Qt::SolidLine, Qt::RoundCap));
    // Set in by the stroke width, which leaves a square of 12 units and keeps the line clear of
    // the pixmap's edge.
    const QRectF arc(spinnerStroke, spinnerStroke, spinnerSize - 2 * spinnerStroke, spinnerSize - 2 * spinnerStroke);
    constexpr int degrees = 16; // Qt measures arcs in sixteenths of a degree
    // Qt counts angles counter-clockwise, so the minus makes the arc turn clockwise. Step 13 gives
    // 390 % 360 = 30 degrees, the same as step 1.
    painter.drawArc(arc, -(m_spinnerStep * 30 % 360) * degrees, 270 * degrees);
    // The painter has to let go of the pixmap before the icon takes it.
    painter.end();
    m_scanButton->setIcon(QIcon(frame));
}

void ProjectorScanTab::addSelectedScanResults()
{
    const auto &texts = l10n::AppLocalizations::of(this);
    const int port = portValue();
    QList<ProjectorEntry> entries;
    // Walks the results, not the selected set, which has no order: the entries come out in the
    // order the projectors were found.
    for (const core::ScanResult &result : std::as_const(m_results)) {
        if (!m_selectedIps.contains(result.ip) || m_existingIps.contains(core::comparableAddress(result.ip)))
            continue;
        entries.append(
            ProjectorEntry { result.ip, result.name, port, m_login->text(), m_password->text(), result.status });
    }
    // The message counts the selected addresses that gave no entry: 5 selected and 3 entries
    // report 2. The callback runs afterwards, even with an empty list.
    if (entries.size() < m_selectedIps.size())
        widgets::showMessageBar(
            this, texts.skippedDuplicateIPsAlreadyProject(int(m_selectedIps.size() - entries.size())));
    m_onAdd(entries);
}

} // namespace shell
