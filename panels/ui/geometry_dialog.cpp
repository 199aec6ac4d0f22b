/*
 * Builds a dialog in which a drop-down picks a geometry correction mode and a stack shows the
 * controls for it. User input goes to the GeometrySession, whose changed signal leads to
 * showState(); that selects the page and pane, and renderRows() then writes the session's values
 * back into the controls. Panes are built by paneFor() when first needed and kept, so pointers to
 * their controls are tested for null before use. Labels are created empty and registered in
 * m_labels, and retranslate() fills them in, which is why it runs again after each pane is built.
 */
#include "panels/ui/geometry_dialog.h"

#include "core/ntcontrol_adjustments.h"
#include "l10n/app_localizations.h"
#include "panels/geometry_session.h"
#include "panels/spinner_number.h"
#include "panels/ui/corner_drag_canvas.h"
#include "panels/ui/number_spinner_field.h"
#include "panels/ui/slider_field_row.h"
#include "widgets/dialog_kit.h"
#include "widgets/hover_tooltip.h"
#include "widgets/icons.h"
#include "widgets/setting_wheel.h"
#include "widgets/theme_roles.h"
#include "widgets/toggle_switch.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace panels {

namespace {

using l10n::Messages;

constexpr int previewIconSize = 36;
constexpr int resetIconSize = 20;
constexpr int canvasInset = 12;
constexpr int preferredWidth = 780;
constexpr int preferredHeight = 620;

// The modes in the drop-down's order, with their catalogue names.
constexpr std::array<QString (Messages::*)() const, 4> modeNames { &Messages::off, &Messages::keystone,
    &Messages::curved, &Messages::corner };

// QString::number ignores the locale, so 2 is shown as "2.0" with a dot everywhere.
QString ratioText(double ratio)
{
    return QString::number(ratio, 'f', 1);
}

} // namespace

GeometryDialog::GeometryDialog(
    const core::ProjectorNode &node, core::ProjectorLink link, QWidget *parent, const core::Clock *clock)
    : AdjustmentDialog(true, parent)
    , m_session(new GeometrySession(node, std::move(link), this))
    , m_clock(clock)
    , m_pages(new QStackedWidget(this))
    , m_modeLabel(new QLabel(this))
    , m_mode(new widgets::SettingDropDown(this))
    , m_panes(new QStackedWidget(this))
{
    setObjectName(u"geometryDialog"_s);
    // The projector is asked first, so building the controls overlaps its answer.
    auto reading = m_session->readGeometryMode();
    // The result is not waited for. The changed signal is connected further down, and the
    // showState() call at the end of the constructor picks up any state set before that.
    Q_UNUSED(reading);
    setMinimumWidth(minWidth);
    setMaximumWidth(maxWidth);
    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    // The height limit is a share of the parent window's height, or of the screen's available
    // height without a parent, or of 800 when there is no screen either. A limit below
    // preferredHeight also lowers the opening height: with a limit of 540 the dialog opens at 540,
    // not 620.
    const int windowHeight = parent ? parent->window()->height() : (screen ? screen->availableGeometry().height() : 800);
    const int heightLimit = int(windowHeight * maxHeightShare);
    setMaximumHeight(heightLimit);
    resize(preferredWidth, std::min(preferredHeight, heightLimit));

    // The order of adding matters: showState() selects page 0 for loading and page 1 for the
    // controls.
    m_pages->addWidget(loadingArea(120, m_pages));
    auto *controls = new QWidget(m_pages);
    auto *column = new QVBoxLayout(controls);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    m_modeLabel->setTextFormat(Qt::PlainText);
    m_modeLabel->setForegroundRole(QPalette::PlaceholderText);
    m_mode->setObjectName(u"correctionMode"_s);
    // Blank entries fix the number and order of the items; retranslate() sets their texts by
    // index.
    for (std::size_t i = 0; i < geometryModes.size(); ++i)
        m_mode->addItem(QString());
    column->addWidget(m_modeLabel);
    column->addWidget(m_mode);
    auto *divider = new widgets::Divider(controls);
    column->addWidget(divider);
    m_panes->setObjectName(u"panes"_s);
    // Index 0 is reserved for the loading area. The mode panes follow in the order they are first
    // shown, so they are selected by widget and not by index.
    m_panes->addWidget(loadingArea(120, m_panes));
    column->addWidget(m_panes, 1);
    m_pages->addWidget(controls);
    body()->addWidget(m_pages, 1);

    // The chosen index is looked up in geometryModes, while showState() turns the mode's enum
    // value straight into an index. The two agree as long as geometryModes lists the modes in enum
    // order.
    connect(m_mode, &widgets::SettingDropDown::chosen, this,
        [this](int index) { m_session->chooseMode(geometryModes.at(std::size_t(index))); });
    connect(m_session, &AdjustmentSession::changed, this, &GeometryDialog::showState);
    follow(m_session, m_pages);

    retranslate();
    showState();
}

void GeometryDialog::open(QWidget *parent, const core::ProjectorNode &node, core::ProjectorLink link)
{
    present(new GeometryDialog(node, std::move(link), parent), parent);
}

QWidget *GeometryDialog::paneFor(GeometryMode mode)
{
    // A reference into the cache, so assigning `pane` in the switch also stores it for the next
    // call.
    QWidget *&pane = m_paneOf.at(std::size_t(mode));
    if (pane)
        return pane;
    switch (mode) {
    case GeometryMode::off: {
        m_offText = dimmedText(m_panes);
        m_offText->setObjectName(u"geometryOff"_s);
        pane = m_offText;
        break;
    }
    case GeometryMode::keystone:
    case GeometryMode::curved:
        pane = buildItemPane(mode);
        break;
    case GeometryMode::corner:
        pane = buildCornerPane();
        break;
    }
    m_panes->addWidget(pane);
    // The labels of the new pane are still empty; this gives them their texts before the pane is
    // shown.
    retranslate();
    return pane;
}

// Builds a scrolling column with a label and a slider for each row, plus the extra fields of the
// given mode. The callbacks and m_rows keep the address of each GeometryRow, so `rows` must be a
// list that outlives the dialog and is not modified, never a temporary.
QWidget *GeometryDialog::itemColumn(GeometryMode mode, const QList<GeometryRow> &rows, QWidget *parent)
{
    QVBoxLayout *column = nullptr;
    QScrollArea *scroll = scrollingColumn(parent, column, { 12, 8, 12, 8 });
    QWidget *content = scroll->widget();
    column->setSpacing(4);
    for (const GeometryRow &row : rows) {
        auto *label = new QLabel(content);
        label->setTextFormat(Qt::PlainText);
        QFont font = label->font();
        font.setPixelSize(13);
        label->setFont(font);
        m_labels.append({ label, row.label });
        // Corner rows are given 0 divisions, while the other modes use the row's own count; the
        // step is passed either way.
        const bool continuous = mode == GeometryMode::corner;
        // The value travels through moveItem(), the first callback. endItem() is told just which
        // row has finished.
        auto *widget = new SliderFieldRow({ row.min, row.max, continuous ? 0 : row.divisions(), row.step(), {} },
            [this, mode, &row](double value) { m_session->moveItem(mode, row, value); },
            [this, mode, &row](double) { m_session->endItem(mode, row); }, content);
        widget->setObjectName(QString(row.item));
        column->addWidget(label);
        column->addWidget(widget);
        column->addSpacing(6);
        m_rows.append({ mode, &row, label, widget });
    }
    // Keystone and curved each have a throw ratio of their own; the corner mode has none.
    if (mode != GeometryMode::corner) {
        auto *label = new QLabel(content);
        label->setTextFormat(Qt::PlainText);
        m_labels.append({ label, &Messages::lensThrowRatio });
        auto *field = new NumberSpinnerField(
            ratioText(defaultThrowRatio), { minThrowRatio, maxThrowRatio, 0.1 },
            [this, mode](const QString &text) {
                // Text that does not parse as a number is dropped, and nothing is committed.
                if (const auto ratio = parseSpinnerNumber(text))
                    m_session->commitThrowRatio(mode, *ratio);
            },
            content);
        field->setObjectName(u"throwRatio"_s);
        // Slot 0 belongs to keystone and slot 1 to curved; renderRows() reads them in the same
        // order.
        m_throwRatio.at(mode == GeometryMode::keystone ? 0 : 1) = field;
        column->addWidget(label);
        column->addWidget(field);
    }
    if (mode == GeometryMode::curved) {
        column->addSpacing(10);
        auto *row = new QHBoxLayout;
        QLabel *label = boldLabel({}, content);
        m_labels.append({ label, &Messages::maintainAspectRatio });
        auto *keep = new widgets::ToggleSwitch(content);
        keep->setObjectName(u"keepAspect"_s);
        // Uses clicked and not toggled: renderRows() calls setChecked(), which emits toggled but
        // not clicked, so showing the session's state does not send it back as a user's choice.
        connect(keep, &QAbstractButton::clicked, m_session, &GeometrySession::setKeepAspect);
        m_keepAspect = keep;
        row->addWidget(label, 1);
        row->addWidget(keep);
        column->addLayout(row);
    }
    column->addStretch(1);
    return scroll;
}

// Serves both keystone and curved, which differ here in object name and rows. The left side holds
// a notice in place of a preview, and the two sides share the width 5 to 4, as in the corner pane.
QWidget *GeometryDialog::buildItemPane(GeometryMode mode)
{
    auto *pane = new QWidget(m_panes);
    pane->setObjectName(mode == GeometryMode::keystone ? u"keystonePane"_s : u"curvedPane"_s);
    auto *split = new QHBoxLayout(pane);
    split->setContentsMargins(0, 0, 0, 0);
    split->setSpacing(0);

    auto *preview = new QWidget(pane);
    auto *previewColumn = new QVBoxLayout(preview);
    previewColumn->addStretch(1);
    auto *eye = new QLabel(preview);
    eye->setPixmap(widgets::iconPixmap(
        u"eye_off"_s, widgets::ThemeRoles::of(this).secondaryText, previewIconSize, devicePixelRatioF()));
    eye->setAlignment(Qt::AlignCenter);
    auto *text = dimmedText(preview);
    m_labels.append({ text, &Messages::previewNotAvailable });
    previewColumn->addWidget(eye);
    previewColumn->addWidget(text);
    previewColumn->addStretch(1);

    split->addWidget(preview, 5);
    split->addWidget(new widgets::Divider(pane, Qt::Vertical));
    split->addWidget(itemColumn(mode, mode == GeometryMode::keystone ? keystoneRows() : curvedRows(), pane), 4);
    return pane;
}

QWidget *GeometryDialog::buildCornerPane()
{
    auto *pane = new QWidget(m_panes);
    pane->setObjectName(u"cornerPane"_s);
    auto *split = new QHBoxLayout(pane);
    split->setContentsMargins(0, 0, 0, 0);
    split->setSpacing(0);

    m_cornerLeft = new QWidget(pane);
    // Lets eventFilter() see presses on the empty parts of this column, such as the margin around
    // the canvas.
    m_cornerLeft->installEventFilter(this);
    auto *left = new QVBoxLayout(m_cornerLeft);
    left->setContentsMargins(0, 4, 0, 0);
    auto *reset = new QToolButton(m_cornerLeft);
    reset->setObjectName(u"resetAllCorners"_s);
    reset->setIconSize(QSize(resetIconSize, resetIconSize));
    reset->setIcon(widgets::tintedIcon(u"restart"_s, widgets::ThemeRoles::of(this).onSurface, resetIconSize));
    reset->setCursor(Qt::PointingHandCursor);
    connect(reset, &QToolButton::clicked, m_session, [this] {
        auto resetting = m_session->resetCornerGeometry();
        Q_UNUSED(resetting);
    });
    m_resetTooltip = new widgets::HoverTooltip(QString(), reset, widgets::TooltipPlacement::top, m_cornerLeft);
    auto *resetRow = new QHBoxLayout;
    resetRow->addStretch(1);
    resetRow->addWidget(m_resetTooltip);
    left->addLayout(resetRow);
    // The canvas works directly on the session's corner record, so there is no copy to keep in
    // step. The first callback tells the session that the record changed, and the second hands it
    // the pairs to send.
    m_canvas = new CornerDragCanvas(
        m_session->corner(), [this] { m_session->cornerChanged(); },
        [this](QList<GeometryPair> pairs) { return m_session->sendGeometryPairs(std::move(pairs)); }, m_cornerLeft,
        m_clock);
    auto *inset = new QHBoxLayout;
    inset->setContentsMargins(canvasInset, canvasInset, canvasInset, canvasInset);
    inset->addWidget(m_canvas);
    left->addLayout(inset, 1);

    auto *right = new QWidget(pane);
    auto *rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, 8, 0, 0);
    auto *switchRow = new QHBoxLayout;
    switchRow->setContentsMargins(12, 0, 12, 0);
    QLabel *title = boldLabel({}, right);
    title->setWordWrap(true);
    m_labels.append({ title, &Messages::linearityPincushion });
    m_linearityMode = new SegmentedSelector(2, right);
    m_linearityMode->setObjectName(u"linearityMode"_s);
    // Segment 0 is automatic and 1 is manual, in the order retranslate() passes the labels.
    connect(m_linearityMode, &SegmentedSelector::chosen, m_session,
        [this](int index) { m_session->setLinearityManual(index == 1); });
    switchRow->addWidget(title, 1);
    switchRow->addWidget(m_linearityMode);
    rightColumn->addLayout(switchRow);
    rightColumn->addWidget(itemColumn(GeometryMode::corner, cornerLinearityRows(), right), 1);

    split->addWidget(m_cornerLeft, 5);
    split->addWidget(new widgets::Divider(pane, Qt::Vertical));
    split->addWidget(right, 4);
    return pane;
}

bool GeometryDialog::eventFilter(QObject *watched, QEvent *event)
{
    // A tap in the corner pane's left column, beside the handles, lets go of the selection.
    if (watched == m_cornerLeft && event->type() == QEvent::MouseButtonPress && m_canvas)
        m_canvas->controller().clearSelection();
    // The press is passed on and not swallowed. The canvas accepts left presses itself, so those
    // do not propagate to this column and leave the selection to the controller.
    return AdjustmentDialog::eventFilter(watched, event);
}

void GeometryDialog::retranslate()
{
    const auto &texts = l10n::AppLocalizations::of(this);
    setTitle(texts.geometryCorrectionTitle(m_session->node().ipAddress));
    m_modeLabel->setText(texts.correctionMode());
    for (std::size_t i = 0; i < modeNames.size(); ++i)
        m_mode->setItemText(int(i), (texts.*modeNames.at(i))());
    if (m_offText)
        m_offText->setText(texts.geometryCorrectionDisabledSelectMode());
    // Each entry pairs a label with a pointer to a Messages member function, so the text is
    // fetched again from the current catalogue on every call.
    for (const auto &[label, text] : std::as_const(m_labels))
        label->setText((texts.*text)());
    if (m_linearityMode)
        m_linearityMode->setLabels({ texts.auto_(), texts.manual() });
    if (m_resetTooltip)
        m_resetTooltip->setMessage(texts.resetAllCorners());
}

void GeometryDialog::showState()
{
    const GeometryDialogState &state = m_session->state();
    m_pages->setCurrentIndex(state.isLoading ? 0 : 1);
    // Returns before paneFor(), so no pane is built until the first answer has been handled.
    if (state.isLoading)
        return;
    // Setting the index here shows the session's mode; with signals blocked it cannot come back
    // through chosen as a new choice.
    const QSignalBlocker blockMode(m_mode);
    m_mode->setCurrentIndex(int(state.mode));
    if (state.isLoadingMode)
        m_panes->setCurrentIndex(0);
    else
        m_panes->setCurrentWidget(paneFor(state.mode));
    // Runs after paneFor(), so a pane built just now gets its values in the same pass.
    renderRows();
}

// Updates the controls of each pane built so far, not just the visible one, so a kept pane is
// already current when the user switches back to it.
void GeometryDialog::renderRows()
{
    const GeometryDialogState &state = m_session->state();
    const bool manual = state.corner.linearityManual();
    for (const ItemRow &row : std::as_const(m_rows)) {
        const GeometryItems &items = row.mode == GeometryMode::keystone ? state.keystone.items
            : row.mode == GeometryMode::curved                         ? state.curved.items
                                                                       : state.corner.items;
        const double value = items.value(QString(row.row->item));
        row.widget->setValue(value, formatSpinnerNumber(value));
        // Corner rows can be changed only while linearity is manual; rows of the other modes are
        // not locked here.
        if (row.mode == GeometryMode::corner)
            row.widget->setLocked(!manual);
    }
    if (m_throwRatio[0])
        m_throwRatio[0]->setText(ratioText(state.keystone.throwRatio));
    if (m_throwRatio[1])
        m_throwRatio[1]->setText(ratioText(state.curved.throwRatio));
    if (m_keepAspect)
        m_keepAspect->setChecked(state.curved.GMCIA);
    if (m_linearityMode) {
        const int switchValue = state.corner.value(QString(core::ntcontrol::geometry::linearityManual));
        // A value other than 0 or 1 selects no segment: 0 and 1 pass through unchanged, while 2
        // becomes -1.
        m_linearityMode->setSelected(switchValue == 0 || switchValue == 1 ? switchValue : -1);
    }
    if (m_canvas)
        m_canvas->refresh();
}

} // namespace panels
