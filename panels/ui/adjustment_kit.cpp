/*
 * Supplies the shared controls of the projector setting dialogs: a slider over real numbers, a row
 * of joined buttons, a warning line and the dialog frame around them. The slider keeps a
 * whole-number position and converts it to a value on the way out; a drag or wheel turn sends
 * moved as it goes and released at its end. Writing a value into the slider or the button row
 * reports nothing, so a dialog can copy its state back without causing a new request. The frame
 * ties a session to the warning line and to the controls that a refused login disables.
 */
#include "panels/ui/adjustment_kit.h"

#include "l10n/app_localizations.h"
#include "widgets/busy_spinner.h"
#include "widgets/compact_icon_button.h"
#include "widgets/dialog_kit.h"
#include "widgets/icons.h"
#include "widgets/setting_wheel.h"
#include "widgets/theme_roles.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QPainter>
#include <QScrollArea>
#include <QStyleOptionSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace panels {

namespace {

constexpr int continuousPositions = 1000;
constexpr qreal trackHeight = 4;
constexpr qreal handleRadius = 8;
constexpr int sliderHeight = 28;
constexpr int noticeIconSize = 16;
constexpr int segmentHeight = 30;

QLabel *labelWith(QWidget *parent, int pixelSize, QFont::Weight weight)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    label->setFont(font);
    return label;
}

} // namespace

// ---- ValueSlider ----

ValueSlider::ValueSlider(QWidget *parent)
    : QSlider(Qt::Horizontal, parent)
    , m_wheel(widgets::SettingWheel::watch(this))
{
    setFixedHeight(sliderHeight);
    setMinimumWidth(80);
    setCursor(Qt::PointingHandCursor);
    setScale(0, 1, 0);
    // What follows moved depends on the cause of the change. During a drag the bubble is refreshed
    // and released waits for the mouse button; during a turn of the wheel it waits until the wheel
    // rests; a key press is complete in itself and is released at once.
    connect(this, &QSlider::valueChanged, this, [this](int position) {
        const double value = valueAt(position);
        Q_EMIT moved(value);
        if (isSliderDown())
            showBubble();
        else if (!m_wheel->turning())
            Q_EMIT released(value);
    });
    // The start is noted as a position, so the comparison at rest is between whole numbers. Three
    // steps up and three down end at the noted position and release nothing.
    connect(m_wheel, &widgets::SettingWheel::started, this, [this] { m_turnStart = value(); });
    connect(m_wheel, &widgets::SettingWheel::rested, this, [this] {
        if (value() != m_turnStart)
            Q_EMIT released(shownValue());
    });
    // A drag reports at its own release, and only a value it changed: a click on the handle
    // that does not move it sends nothing.
    connect(this, &QSlider::sliderPressed, m_wheel, &widgets::SettingWheel::drop);
    // This is the position from before the gesture. That holds for a press on the track too,
    // because mousePressEvent calls setSliderDown, which emits this signal, ahead of
    // setSliderPosition.
    connect(this, &QSlider::sliderPressed, this, [this] {
        m_pressStart = value();
        showBubble();
    });
    connect(this, &QSlider::sliderReleased, this, [this] {
        hideBubble();
        if (value() != m_pressStart)
            Q_EMIT released(shownValue());
    });
}

// The bubble is a child of the window and would outlive a slider that is removed alone. If the
// window has already deleted it, the QPointer is null and the delete does nothing.
ValueSlider::~ValueSlider()
{
    delete m_bubble;
}

// Signals are blocked because setRange clamps the old position and would report that as a change.
// The position is not converted to the new scale: 500 of 1000 becomes 10 of 10, the maximum, so
// setShownValue belongs after this call.
void ValueSlider::setScale(double min, double max, int divisions)
{
    m_min = min;
    m_max = std::max(max, min);
    const int positions = divisions > 0 ? divisions : continuousPositions;
    const QSignalBlocker blocker(this);
    setRange(0, positions);
    setSingleStep(1);
    setPageStep(std::max(1, positions / 10));
}

// Rounds to the nearest position, so shownValue can differ from what was set: from 0 to 100 with
// 20 divisions, 37 gives the share 0.37, then 7.4, then position 7, which reads back as 35. A span
// of zero is caught before the division and shows the low end.
void ValueSlider::setShownValue(double value)
{
    const double span = m_max - m_min;
    const double share = span > 0 ? (std::clamp(value, m_min, m_max) - m_min) / span : 0.0;
    const QSignalBlocker blocker(this);
    setValue(int(std::round(share * maximum())));
}

double ValueSlider::shownValue() const
{
    return valueAt(value());
}

// Multiplies before dividing, in floating point: from -20 to 20 with 40 divisions, position 30
// gives -20 + 40 * 30 / 40 = 10.
double ValueSlider::valueAt(int position) const
{
    return maximum() > 0 ? m_min + (m_max - m_min) * position / maximum() : m_min;
}

void ValueSlider::setTint(const QColor &tint)
{
    m_tint = tint;
    update();
}

void ValueSlider::showBubble()
{
    if (!m_label || !window())
        return;
    // As a child of the window the bubble can reach beyond the slider and is not clipped by a
    // scroll area around it. It lets mouse events through, so it cannot come between the pointer
    // and the drag.
    if (!m_bubble) {
        m_bubble = labelWith(window(), 12, QFont::DemiBold);
        m_bubble->setObjectName(u"sliderBubble"_s);
        m_bubble->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    const widgets::ThemeRoles roles = widgets::ThemeRoles::of(this);
    m_bubble->setStyleSheet(u"QLabel { background: %1; color: %2; border-radius: 4px; padding: 2px 6px; }"_s.arg(
        roles.inverseSurface.name(), roles.onInverseSurface.name()));
    m_bubble->setText(m_label(shownValue()));
    m_bubble->adjustSize();
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    const QPoint above = mapTo(window(), QPoint(handle.center().x(), handle.top()));
    m_bubble->move(above.x() - m_bubble->width() / 2, above.y() - m_bubble->height() - 4);
    m_bubble->raise();
    m_bubble->show();
}

void ValueSlider::hideBubble()
{
    if (m_bubble)
        m_bubble->hide();
}

void ValueSlider::mousePressEvent(QMouseEvent *event)
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    if (event->button() != Qt::LeftButton || handle.contains(event->position().toPoint()) || isSliderDown())
        return QSlider::mousePressEvent(event);
    // A press on the track puts the handle under the pointer and drags it from there, instead of
    // paging towards the pointer: a level is reached in one gesture.
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    // The distance of the handle's left edge from the groove's, with the pointer at the handle's
    // middle. For a groove at 0, 216 wide, and a handle of 16, a press at x = 108 gives 100 of 200
    // pixels of travel, the middle of the range.
    const int along = int(event->position().x()) - groove.left() - handle.width() / 2;
    // Must come before the handle moves. The other way round, the jump would count as a finished
    // key step and be released at once, and the press would note the new position as its start.
    setSliderDown(true);
    setSliderPosition(QStyle::sliderValueFromPosition(
        minimum(), maximum(), along, groove.width() - handle.width(), option.upsideDown));
    QSlider::mousePressEvent(event);
}

void ValueSlider::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const widgets::ThemeRoles roles = widgets::ThemeRoles::of(this);
    const QColor tint = !isEnabled() ? widgets::withOpacity(roles.onSurface, 0.38)
        : m_tint.isValid()           ? m_tint
                                     : roles.primary;

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal centreY = groove.center().y() + 0.5;
    const qreal start = groove.left() + handle.width() / 2.0;
    const qreal end = groove.right() - handle.width() / 2.0;
    const qreal handleX = handle.center().x() + 0.5;

    if (m_trackPainter) {
        // Longer than the travel of the handle's centre by one radius at each end, so the handle
        // lies on the track at both extremes.
        const QRectF track(start - handleRadius, centreY - 5, end - start + 2 * handleRadius, 10);
        painter.save();
        // The track runs from the low end, which a right-to-left layout puts on the right.
        if (option.upsideDown) {
            // Together these map x to 2c - x, a mirror about the track's centre c. With a track
            // from 20 to 120, c is 70 and 20 lands on 120.
            painter.translate(2 * track.center().x(), 0);
            painter.scale(-1, 1);
        }
        m_trackPainter(painter, track);
        painter.restore();
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(widgets::withOpacity(tint, 0.24));
        painter.drawRoundedRect(QRectF(start, centreY - trackHeight / 2, end - start, trackHeight), 2, 2);
        // The filled part runs from the low end, which a right-to-left layout puts on the right.
        const qreal low = isRightToLeft() ? end : start;
        painter.setBrush(tint);
        painter.drawRoundedRect(
            QRectF(std::min(low, handleX), centreY - trackHeight / 2, std::abs(handleX - low), trackHeight), 2, 2);
    }

    const QPointF centre(handleX, centreY);
    if (hasFocus()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(widgets::withOpacity(tint, 0.2));
        painter.drawEllipse(centre, handleRadius + 5, handleRadius + 5);
    }
    painter.setPen(QPen(m_trackPainter ? roles.onSurface : roles.surface, 2));
    painter.setBrush(m_trackPainter ? roles.surface : tint);
    painter.drawEllipse(centre, handleRadius, handleRadius);
}

// ---- SegmentedSelector ----

SegmentedSelector::SegmentedSelector(int count, QWidget *parent)
    : QWidget(parent)
    , m_group(new QButtonGroup(this))
{
    // An exclusive group would refuse to uncheck its checked button, which setSelected(-1) needs.
    // In return a click toggles a segment, and the click handler below has to put that right.
    m_group->setExclusive(false);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int i = 0; i < count; ++i) {
        auto *segment = new QToolButton(this);
        segment->setCheckable(true);
        segment->setCursor(Qt::PointingHandCursor);
        segment->setObjectName(u"segment%1"_s.arg(i));
        // The theme rounds the outer ends with a radius of half this height; a lower button
        // would lose them.
        segment->setFixedHeight(segmentHeight);
        m_group->addButton(segment, i);
        row->addWidget(segment);
    }
    row->addStretch(1);
    placeRoundedEnds();
    // A click on the segment already chosen has just unchecked it; setSelected checks it again and
    // clears the others. chosen goes out for such a repeated click as well.
    connect(m_group, &QButtonGroup::idClicked, this, [this](int id) {
        setSelected(id);
        Q_EMIT chosen(id);
    });
}

void SegmentedSelector::setLabels(const QStringList &labels)
{
    for (int i = 0; i < labels.size(); ++i) {
        if (QAbstractButton *segment = m_group->button(i))
            segment->setText(widgets::escapedMnemonic(labels.at(i)));
    }
}

// setChecked raises no click, so chosen stays silent. An index that matches no segment leaves them
// all unchecked, and selected() then returns -1.
void SegmentedSelector::setSelected(int index)
{
    for (QAbstractButton *segment : m_group->buttons())
        segment->setChecked(m_group->id(segment) == index);
}

int SegmentedSelector::selected() const
{
    return m_group->checkedId();
}

void SegmentedSelector::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        placeRoundedEnds();
}

void SegmentedSelector::placeRoundedEnds()
{
    // The style rounds the "first" segment on its left; in a right-to-left row that is the last one.
    const auto buttons = m_group->buttons();
    const bool mirrored = layoutDirection() == Qt::RightToLeft;
    for (QAbstractButton *segment : buttons) {
        const int id = m_group->id(segment);
        const bool leading = id == 0;
        const bool trailing = id == int(buttons.size()) - 1;
        QString place = u"middle"_s;
        // In a row of three, ids 0, 1 and 2 become first, middle and last, or mirrored last,
        // middle and first. A single segment is both leading and trailing and stays middle.
        if (leading != trailing)
            place = (leading != mirrored) ? u"first"_s : u"last"_s;
        segment->setProperty("segment", place);
        // Style sheet rules that test a property are matched when a widget is polished, so setting
        // the property alone would leave the old corners.
        segment->style()->unpolish(segment);
        segment->style()->polish(segment);
    }
}

// ---- LinkNoticeLine ----

LinkNoticeLine::LinkNoticeLine(QWidget *parent)
    : QWidget(parent)
    , m_icon(new QLabel(this))
    , m_text(labelWith(this, 12, QFont::Normal))
    , m_retry(new QPushButton(this))
{
    setObjectName(u"linkNotice"_s);
    setAttribute(Qt::WA_StyledBackground);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    m_icon->setFixedSize(noticeIconSize, noticeIconSize);
    // A warning's colour is the same in every theme.
    const QColor warning = QColor::fromRgba(widgets::status::orange);
    // The rule names this object so that the background does not pass down to the children.
    // HexArgb keeps the alpha, which the default format of name() drops.
    setStyleSheet(u"#linkNotice { background: %1; border-radius: 6px; }"_s.arg(
        widgets::withOpacity(warning, 0.14).name(QColor::HexArgb)));
    m_icon->setPixmap(widgets::iconPixmap(u"warning"_s, warning, noticeIconSize, devicePixelRatioF()));
    m_text->setObjectName(u"linkNoticeText"_s);
    m_text->setWordWrap(true);
    row->addWidget(m_icon, 0, Qt::AlignTop);
    row->addWidget(m_text, 1);
    m_retry->setObjectName(u"retryLogin"_s);
    widgets::setButtonVariant(m_retry, widgets::ButtonVariant::text);
    m_retry->setAutoDefault(false);
    m_retry->hide();
    row->addWidget(m_retry, 0, Qt::AlignVCenter);
    connect(m_retry, &QPushButton::clicked, this, &LinkNoticeLine::retryRequested);
    hide();
}

// The problem is stored first because retranslate reads it, and the line is shown last, with its
// new text in place. An empty optional clears the text and hides the line.
void LinkNoticeLine::setProblem(const std::optional<LinkProblem> &problem)
{
    m_problem = problem;
    retranslate();
    m_retry->setVisible(problem && problem->kind == LinkProblem::Kind::wrongLogin);
    setVisible(problem.has_value());
}

QString LinkNoticeLine::text() const
{
    return m_problem ? m_text->text() : QString();
}

void LinkNoticeLine::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

void LinkNoticeLine::retranslate()
{
    if (!m_problem) {
        m_text->clear();
        return;
    }
    const auto &texts = l10n::AppLocalizations::of(this);
    m_retry->setText(widgets::escapedMnemonic(texts.retry()));
    switch (m_problem->kind) {
    case LinkProblem::Kind::noAnswer:
        m_text->setText(texts.adjustNoAnswer());
        break;
    case LinkProblem::Kind::wrongLogin:
        m_text->setText(texts.adjustWrongLogin());
        break;
    case LinkProblem::Kind::readRefused:
        m_text->setText(texts.adjustReadRefused(m_problem->code));
        break;
    case LinkProblem::Kind::changeRefused:
        m_text->setText(texts.adjustChangeRefused(m_problem->code));
        break;
    case LinkProblem::Kind::outOfRange:
        m_text->setText(texts.adjustOutOfRange(m_problem->code));
        break;
    }
}

// ---- AdjustmentDialog ----

AdjustmentDialog::AdjustmentDialog(bool closeIcon, QWidget *parent)
    : widgets::FramelessPopup(parent)
    , m_title(labelWith(this, 16, QFont::DemiBold))
    , m_notice(new LinkNoticeLine(this))
    , m_body(new QVBoxLayout)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(frameWidth, frameWidth, frameWidth, frameWidth);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(20, 12, 12, 12);
    m_title->setObjectName(u"dialogTitle"_s);
    m_title->setMinimumHeight(28);
    header->addWidget(m_title, 1);
    if (closeIcon) {
        m_close = new widgets::CompactIconButton(
            u"close"_s, l10n::AppLocalizations::of(this).closeLabel(), [this] { closeLater(); }, this);
        m_close->setObjectName(u"closeIcon"_s);
        header->addWidget(m_close);
    }
    column->addLayout(header);
    auto *divider = new widgets::Divider(this);
    divider->setObjectName(u"titleDivider"_s);
    column->addWidget(divider);

    auto *noticeRow = new QHBoxLayout;
    noticeRow->setContentsMargins(16, 10, 16, 0);
    noticeRow->addWidget(m_notice);
    column->addLayout(noticeRow);

    m_body->setContentsMargins(20, 12, 20, 16);
    m_body->setSpacing(8);
    column->addLayout(m_body, 1);
}

// The lambda runs at each later change and once right away, since the session may have met a
// problem before this connection existed. The notice line sits outside the controls, so its retry
// button still works while they are disabled.
void AdjustmentDialog::follow(AdjustmentSession *session, QWidget *controls)
{
    const auto show = [this, session, controls] {
        m_notice->setProblem(session->problem());
        controls->setEnabled(!session->isLoginRefused());
    };
    connect(session, &AdjustmentSession::problemChanged, this, show);
    connect(m_notice, &LinkNoticeLine::retryRequested, session, &AdjustmentSession::retry);
    show();
}

void AdjustmentDialog::present(AdjustmentDialog *dialog, QWidget *parent)
{
    showCentredOver(dialog, parent);
}

void AdjustmentDialog::closeLater()
{
    // Asked from a button of the dialog, which must not vanish inside its own click.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void AdjustmentDialog::setTitle(const QString &title)
{
    m_title->setText(title);
}

void AdjustmentDialog::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

// Hiding is the common end of the close icon, closeLater and a click beside the dialog, so a turn
// still under way is caught here for each of them, while the controls still exist.
void AdjustmentDialog::hideEvent(QHideEvent *event)
{
    // Closed right after a turn of the wheel: what the dialog shows still goes out.
    for (widgets::SettingWheel *wheel : findChildren<widgets::SettingWheel *>())
        wheel->finish();
    QDialog::hideEvent(event);
}

QLabel *boldLabel(const QString &text, QWidget *parent, int pixelSize)
{
    QLabel *label = labelWith(parent, pixelSize, QFont::Bold);
    label->setText(text);
    return label;
}

QLabel *dimmedText(QWidget *parent)
{
    QLabel *label = labelWith(parent, 13, QFont::Normal);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

QWidget *loadingArea(int height, QWidget *parent)
{
    auto *area = new QWidget(parent);
    area->setObjectName(u"loading"_s);
    area->setMinimumHeight(height);
    auto *column = new QVBoxLayout(area);
    column->addWidget(new widgets::BusySpinner(28, area), 0, Qt::AlignCenter);
    return area;
}

// The layout is installed before setWidget, as QScrollArea requires. The scroll area then owns the
// content, and callers reach it through scroll->widget() to give their rows a parent.
QScrollArea *scrollingColumn(QWidget *parent, QVBoxLayout *&column, const QMargins &margins)
{
    QScrollArea *scroll = widgets::makeScrollArea(parent);
    auto *content = new QWidget(scroll);
    column = new QVBoxLayout(content);
    column->setContentsMargins(margins);
    scroll->setWidget(content);
    return scroll;
}

} // namespace panels
