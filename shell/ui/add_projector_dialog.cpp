#include "shell/ui/add_projector_dialog.h"

#include "core/ipv4_address.h"
#include "core/providers.h"
#include "core/workspace_notifier.h"
#include "shell/ui/dialog_parts.h"
#include "widgets/dialog_kit.h"
#include "widgets/icons.h"
#include "widgets/message_bar.h"
#include "widgets/theme_roles.h"

#include <QButtonGroup>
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
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using core::DiscoveryStatus;
using core::ProjectorEntry;

namespace shell {

namespace {

constexpr int fieldGap = 16;
constexpr int spinnerSize = 16;
constexpr int spinnerStroke = 2;
constexpr int spinnerStepMs = 50;
constexpr int rowIconSize = 14;
constexpr int warningIconSize = 18;

QSet<QString> comparableAddresses(const QSet<QString> &addresses)
{
    QSet<QString> result;
    for (const QString &address : addresses)
        result.insert(core::comparableIpv4(address));
    return result;
}

int portOrDefault(const QString &text)
{
    bool ok = false;
    const int port = text.toInt(&ok, 10);
    return ok ? port : core::ProjectorNode::defaultPort;
}

QHBoxLayout *buttonRow()
{
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch(1);
    return row;
}

QHBoxLayout *pairRow(QWidget *left, QWidget *right, int leftStretch = 1, int rightStretch = 1)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(fieldGap);
    row->addWidget(left, leftStretch, Qt::AlignTop);
    row->addWidget(right, rightStretch, Qt::AlignTop);
    return row;
}

FormField *makePortField(const l10n::AppLocalizations &texts, QWidget *parent)
{
    auto *field = new FormField(u"port"_s, texts.port(), parent);
    field->setDigitsOnly();
    field->edit()->setText(QString::number(core::ProjectorNode::defaultPort));
    return field;
}

} // namespace

QString validateProjectorIp(const QString &text, const l10n::AppLocalizations &texts)
{
    if (text.isEmpty())
        return texts.ipAddressIsRequired();
    if (!core::matchesIpv4Pattern(text))
        return texts.invalidIpAddressFormat();
    return {};
}

QString validateProjectorPort(const QString &text, const l10n::AppLocalizations &texts)
{
    if (text.isEmpty())
        return texts.portIsRequired();
    bool ok = false;
    const int port = text.toInt(&ok, 10);
    if (ok && port >= core::ProjectorNode::minPort && port <= core::ProjectorNode::maxPort)
        return {};
    return texts.invalidPortRange();
}

// --- Manual tab ---

ManualAddForm::ManualAddForm(QSet<QString> existingIps, std::function<void(const ProjectorEntry &)> onAddOne,
    EntriesCallback onAddMany, std::function<void()> onCancel, QWidget *parent)
    : QWidget(parent)
    , m_existingIps(comparableAddresses(existingIps))
    , m_onAddOne(std::move(onAddOne))
    , m_onAddMany(std::move(onAddMany))
    , m_mode(new QButtonGroup(this))
{
    const auto &texts = l10n::AppLocalizations::of(parent ? static_cast<QObject *>(parent) : this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = makeScrollArea(this);
    auto *content = new QWidget(scroll);
    scroll->setWidget(content);
    outer->addWidget(scroll);

    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(12);

    auto *segments = new QHBoxLayout;
    segments->setSpacing(0);
    const QList<std::pair<QString, QString>> modes { { texts.singleProjector(), u"first"_s },
        { texts.ipRange(), u"last"_s } };
    for (int i = 0; i < modes.size(); ++i) {
        auto *segment = new QToolButton(content);
        segment->setText(widgets::escapedMnemonic(modes.at(i).first));
        segment->setCheckable(true);
        segment->setProperty("segment", modes.at(i).second);
        segment->setObjectName(i == 0 ? u"singleMode"_s : u"rangeMode"_s);
        m_mode->addButton(segment, i);
        segments->addWidget(segment);
    }
    m_mode->setExclusive(true);
    m_mode->button(0)->setChecked(true);
    segments->addStretch(1);
    column->addLayout(segments);
    connect(m_mode, &QButtonGroup::idClicked, this, [this](int id) { setRange(id == 1); });

    m_single = new FormField(u"ipAddress"_s, texts.ipAddress(), content);
    column->addWidget(m_single);

    m_rangeRow = new QWidget(content);
    m_start = new FormField(u"startIp"_s, texts.startIp(), m_rangeRow);
    m_end = new FormField(u"endIp"_s, texts.endIp(), m_rangeRow);
    auto *range = pairRow(m_start, m_end);
    range->setContentsMargins(0, 0, 0, 0);
    m_rangeRow->setLayout(range);
    m_rangeRow->hide();
    column->addWidget(m_rangeRow);

    m_port = makePortField(texts, content);
    column->addWidget(m_port);

    m_login = new FormField(u"username"_s, texts.username(), content);
    m_password = new FormField(u"password"_s, texts.password(), content);
    m_password->setPassword(true);
    column->addWidget(m_login);
    column->addWidget(m_password);
    column->addWidget(makeInfoLine(texts.projectorsUnprotectedModeNotRequire(), content));
    column->addStretch(1);

    auto *buttons = buttonRow();
    buttons->setContentsMargins(24, 8, 24, 16);
    auto *cancel = widgets::makeButton(texts.cancel(), widgets::ButtonVariant::text, this);
    cancel->setObjectName(u"cancel"_s);
    auto *add = widgets::makeButton(texts.add(), widgets::ButtonVariant::filled, this);
    add->setObjectName(u"add"_s);
    buttons->addWidget(cancel);
    buttons->addWidget(add);
    outer->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, [onCancel = std::move(onCancel)] { onCancel(); });
    connect(add, &QPushButton::clicked, this, &ManualAddForm::submitManualAdd);
}

void ManualAddForm::setRange(bool range)
{
    m_isRange = range;
    m_mode->button(range ? 1 : 0)->setChecked(true);
    m_single->setVisible(!range);
    m_rangeRow->setVisible(range);
}

void ManualAddForm::submitManualAdd()
{
    const auto &texts = l10n::AppLocalizations::of(this);
    bool valid = true;
    const auto check = [&](FormField *field, const QString &message) {
        field->setError(message);
        valid = valid && message.isEmpty();
    };
    if (m_isRange) {
        check(m_start, validateProjectorIp(m_start->text(), texts));
        check(m_end, validateProjectorIp(m_end->text(), texts));
    } else {
        check(m_single, validateProjectorIp(m_single->text(), texts));
    }
    check(m_port, validateProjectorPort(m_port->text(), texts));
    if (!valid)
        return;

    const int port = portOrDefault(m_port->text());
    const QString login = m_login->text();
    const QString password = m_password->text();
    const auto entryFor = [&](const QString &ip) {
        return ProjectorEntry { ip, std::nullopt, port, login, password, DiscoveryStatus::offline };
    };

    if (!m_isRange) {
        // Checked above, so the canonical form exists.
        const QString ip = core::canonicalIpv4(m_single->text()).value_or(m_single->text());
        if (m_existingIps.contains(ip)) {
            widgets::showMessageBar(this, texts.ipAddressAlreadyExistsProject());
            return;
        }
        m_onAddOne(entryFor(ip));
        return;
    }

    // Octets compare as numbers, so "010" and "10" are the same subnet.
    const QStringList start = core::canonicalIpv4(m_start->text()).value_or(QString()).split(u'.');
    const QStringList end = core::canonicalIpv4(m_end->text()).value_or(QString()).split(u'.');
    const QString prefix = start.mid(0, 3).join(u'.');
    if (prefix != end.mid(0, 3).join(u'.')) {
        widgets::showMessageBar(this, texts.startEndIpMustSame());
        return;
    }
    const int first = start.value(3).toInt();
    const int last = end.value(3).toInt();
    if (last < first) {
        widgets::showMessageBar(this, texts.startIpMustLessEqual());
        return;
    }
    QList<ProjectorEntry> entries;
    int skipped = 0;
    for (int host = first; host <= last; ++host) {
        const QString ip = prefix + u'.' + QString::number(host);
        if (m_existingIps.contains(ip))
            ++skipped;
        else
            entries.append(entryFor(ip));
    }
    if (skipped > 0)
        widgets::showMessageBar(this, texts.skippedDuplicateIPs(skipped));
    if (!entries.isEmpty())
        m_onAddMany(entries);
}

// --- Scan tab ---

ProjectorScanTab::ProjectorScanTab(
    QSet<QString> existingIps, EntriesCallback onAdd, std::function<void()> onCancel, ScanSetup setup, QWidget *parent)
    : QWidget(parent)
    , m_existingIps(comparableAddresses(existingIps))
    , m_onAdd(std::move(onAdd))
    , m_setup(std::move(setup))
    , m_link(m_setup.linkTimeouts)
    , m_spinner(new QTimer(this))
{
    const auto &texts = l10n::AppLocalizations::of(parent ? static_cast<QObject *>(parent) : this);
    const auto roles = widgets::ThemeRoles::of(this);
    loadScanNetworkInterfaces();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(10);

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
            const QString address = interface.ipv4Addresses.constFirst();
            m_adapters->addItem(interface.name + u"  "_s + address, address);
        }
        if (m_selectedAddress)
            m_adapters->setCurrentIndex(m_adapters->findData(*m_selectedAddress));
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
    auto *heading = widgets::makePlainLabel(texts.discoveredProjectors(), this);
    QFont headingFont = heading->font();
    headingFont.setWeight(QFont::DemiBold);
    heading->setFont(headingFont);
    column->addWidget(heading);

    auto *box = new QFrame(this);
    box->setObjectName(u"resultBox"_s);
    box->setStyleSheet(u"#resultBox { border: 1px solid %1; border-radius: 8px; }"_s.arg(roles.outline.name()));
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(1, 1, 1, 1);
    m_resultBox = new QStackedWidget(box);
    boxLayout->addWidget(m_resultBox);
    m_emptyText = widgets::makePlainLabel(texts.noProjectorsFoundClickScan(), m_resultBox);
    m_emptyText->setObjectName(u"emptyText"_s);
    m_emptyText->setAlignment(Qt::AlignCenter);
    m_resultBox->addWidget(m_emptyText);
    auto *scroll = makeScrollArea(m_resultBox);
    auto *list = new QWidget(scroll);
    list->setObjectName(u"resultList"_s);
    m_rows = new QVBoxLayout(list);
    m_rows->setContentsMargins(8, 4, 8, 4);
    m_rows->setSpacing(2);
    m_rows->addStretch(1);
    scroll->setWidget(list);
    m_resultBox->addWidget(scroll);
    column->addWidget(box, 1);

    auto *buttons = buttonRow();
    auto *cancel = widgets::makeButton(texts.cancel(), widgets::ButtonVariant::text, this);
    cancel->setObjectName(u"cancel"_s);
    m_addSelected = widgets::makeButton({}, widgets::ButtonVariant::filled, this);
    m_addSelected->setObjectName(u"addSelected"_s);
    buttons->addWidget(cancel);
    buttons->addWidget(m_addSelected);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, [onCancel = std::move(onCancel)] { onCancel(); });
    connect(m_addSelected, &QPushButton::clicked, this, &ProjectorScanTab::addSelectedScanResults);
    refresh();
}

ProjectorScanTab::~ProjectorScanTab() = default;

void ProjectorScanTab::loadScanNetworkInterfaces()
{
    try {
        if (m_setup.interfaces)
            m_interfaces = m_setup.interfaces->list();
    } catch (...) {
        m_interfaces.clear();
    }
    // Only adapters with an address can be scanned.
    m_interfaces.removeIf([](const platform::NetworkInterfaceInfo &i) { return i.ipv4Addresses.isEmpty(); });
    if (!m_interfaces.isEmpty()) {
        m_selectedInterface = m_interfaces.constFirst();
        m_selectedAddress = m_selectedInterface->ipv4Addresses.constFirst();
    }
}

void ProjectorScanTab::selectAddress(const QString &address)
{
    m_selectedAddress = address;
    for (const auto &interface : std::as_const(m_interfaces)) {
        if (interface.ipv4Addresses.contains(address)) {
            m_selectedInterface = interface;
            return;
        }
    }
}

int ProjectorScanTab::portValue() const
{
    return portOrDefault(m_port ? m_port->text() : QString());
}

void ProjectorScanTab::startProjectorScan()
{
    if (!m_selectedInterface || m_selectedInterface->ipv4Addresses.isEmpty())
        return;
    m_results.clear();
    m_selectedIps.clear();
    clearRows();
    const QStringList parts = m_selectedInterface->ipv4Addresses.constFirst().split(u'.');
    if (parts.size() != 4) {
        refresh();
        return;
    }
    m_scan = core::scanSubnet(m_link, parts.mid(0, 3).join(u'.'), portValue(), m_login->text(), m_password->text());
    connect(m_scan.get(), &core::ProjectorScan::batchDelivered, this, &ProjectorScanTab::receive);
    connect(m_scan.get(), &core::ProjectorScan::finished, this, &ProjectorScanTab::scanEnded);
    refresh();
}

void ProjectorScanTab::stopProjectorScan()
{
    if (m_scan)
        m_scan->cancel();
    // Deleted later: this may run inside one of the scan's own signals.
    if (auto *scan = m_scan.release())
        scan->deleteLater();
    refresh();
}

void ProjectorScanTab::receive(const QList<core::ScanResult> &results)
{
    for (const core::ScanResult &result : results) {
        if (m_existingIps.contains(core::comparableIpv4(result.ip)))
            continue;
        m_results.append(result);
        m_selectedIps.insert(result.ip);
        appendRow(result);
    }
    refresh();
}

void ProjectorScanTab::scanEnded()
{
    stopProjectorScan();
}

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
    check->setChecked(true);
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
    m_rows->insertWidget(m_rows->count() - 1, row);
}

void ProjectorScanTab::clearRows()
{
    while (m_rows->count() > 1) {
        QLayoutItem *item = m_rows->takeAt(0);
        delete item->widget();
        delete item;
    }
}

void ProjectorScanTab::refresh()
{
    const auto &texts = l10n::AppLocalizations::of(this);
    const bool scanning = isScanning();
    widgets::setButtonText(m_scanButton, scanning ? texts.cancelScan() : texts.scan());
    if (scanning) {
        if (!m_spinner->isActive())
            m_spinner->start();
        paintSpinnerFrame();
    } else {
        m_spinner->stop();
        m_scanButton->setIcon(
            widgets::tintedIcon(u"search"_s, palette().color(QPalette::HighlightedText), spinnerSize));
    }
    m_resultBox->setCurrentIndex(m_results.isEmpty() && !scanning ? 0 : 1);
    widgets::setButtonText(m_addSelected, texts.addSelected(int(m_selectedIps.size())));
    m_addSelected->setEnabled(!m_selectedIps.isEmpty() && !scanning);
}

void ProjectorScanTab::paintSpinnerFrame()
{
    const qreal ratio = devicePixelRatioF();
    QPixmap frame(QSize(spinnerSize, spinnerSize) * ratio);
    frame.setDevicePixelRatio(ratio);
    frame.fill(Qt::transparent);
    QPainter painter(&frame);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::HighlightedText), spinnerStroke, Qt::SolidLine, Qt::RoundCap));
    const QRectF arc(spinnerStroke, spinnerStroke, spinnerSize - 2 * spinnerStroke, spinnerSize - 2 * spinnerStroke);
    constexpr int degrees = 16; // Qt measures arcs in sixteenths of a degree
    painter.drawArc(arc, -(m_spinnerStep * 30 % 360) * degrees, 270 * degrees);
    painter.end();
    m_scanButton->setIcon(QIcon(frame));
}

void ProjectorScanTab::addSelectedScanResults()
{
    const auto &texts = l10n::AppLocalizations::of(this);
    const int port = portValue();
    QList<ProjectorEntry> entries;
    for (const core::ScanResult &result : std::as_const(m_results)) {
        if (!m_selectedIps.contains(result.ip) || m_existingIps.contains(core::comparableIpv4(result.ip)))
            continue;
        entries.append(
            ProjectorEntry { result.ip, result.name, port, m_login->text(), m_password->text(), result.status });
    }
    if (entries.size() < m_selectedIps.size())
        widgets::showMessageBar(
            this, texts.skippedDuplicateIPsAlreadyProject(int(m_selectedIps.size() - entries.size())));
    m_onAdd(entries);
}

// --- Dialog ---

AddProjectorDialog::AddProjectorDialog(
    QSet<QString> existingIps, EntriesCallback onAdd, ScanSetup setup, QWidget *parent)
    : QDialog(parent)
    , m_tabs(new QTabWidget(this))
{
    setObjectName(u"AddProjectorDialog"_s);
    setModal(true);
    resize(width, height);
    const auto &texts = l10n::AppLocalizations::of(parent ? static_cast<QObject *>(parent) : this);
    setWindowTitle(texts.addProjector());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    column->addWidget(m_tabs);
    m_tabs->setDocumentMode(true);

    // Each tab hands over its list and the dialog closes; an empty list only closes it.
    auto finish = [this, onAdd = std::move(onAdd)](const QList<ProjectorEntry> &entries) {
        QPointer self = this;
        if (!entries.isEmpty())
            onAdd(entries);
        if (self)
            accept();
    };
    const auto cancel = [this] { reject(); };
    m_manual = new ManualAddForm(
        existingIps, [finish](const ProjectorEntry &entry) { finish({ entry }); }, finish, cancel, this);
    m_scanTab = new ProjectorScanTab(existingIps, finish, cancel, std::move(setup), this);
    m_tabs->addTab(m_manual, widgets::escapedMnemonic(texts.manualAdd()));
    m_tabs->addTab(m_scanTab, widgets::escapedMnemonic(texts.autoDiscovery()));
}

void AddProjectorDialog::open(QWidget *parent, core::Providers &providers)
{
    core::WorkspaceNotifier &store = providers.workspaceProvider();
    QSet<QString> existing;
    for (const auto &node : store.state())
        existing.insert(node.ipAddress);
    const auto clock = providers.environment().clock;
    QPointer<core::WorkspaceNotifier> target = &store;
    ScanSetup setup { providers.environment().linkTimeouts, std::make_shared<platform::SystemNetworkInterfaces>() };
    AddProjectorDialog dialog(
        existing,
        [target, clock](const QList<ProjectorEntry> &entries) {
            if (target)
                core::importScanResults(*target, *clock, entries);
        },
        std::move(setup), parent);
    dialog.exec();
}

} // namespace shell
