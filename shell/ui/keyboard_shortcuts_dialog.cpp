/*
 * Shows a legend of keyboard and mouse shortcuts in a modal window. shortcutSections() supplies
 * the legend as plain data, the dialog's constructor turns each section into a title and a run of
 * rows, and keyArea() lays out the painted caps of one row. Nothing here binds a key: the table is
 * written by hand, so a binding changed elsewhere has to be changed here as well. Everything is
 * built once per dialog, and open() makes a new dialog each time.
 */
#include "shell/ui/keyboard_shortcuts_dialog.h"

#include "l10n/app_localizations.h"
#include "shell/ui/dialog_parts.h"
#include "widgets/compact_icon_button.h"
#include "widgets/dialog_kit.h"
#include "widgets/elided_text.h"
#include "widgets/outside_click.h"
#include "widgets/theme_roles.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace shell {

namespace {

constexpr int keyAreaWidth = 220;
constexpr int capGap = 4;
constexpr int capPixelSize = 12;
constexpr int capPaddingX = 7;
constexpr int capPaddingY = 3;
constexpr int capRadius = 5;
constexpr int descriptionPixelSize = 13;
constexpr int sectionPixelSize = 11;
constexpr qreal sectionLetterSpacing = 0.8;
constexpr int sectionGap = 20;
constexpr int rowPadding = 3;
constexpr int keyToText = 12;

QFont capFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(capPixelSize);
    font.setWeight(QFont::DemiBold);
    return font;
}

// Caps left to right, wrapping inside the key area.
QWidget *keyArea(const QStringList &keys, QWidget *parent)
{
    auto *area = new QWidget(parent);
    area->setFixedWidth(keyAreaWidth);
    auto *grid = new QGridLayout(area);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(capGap);
    int row = 0;
    // Width taken by the caps of the current row, with the gaps between them.
    int used = 0;
    int column = 0;
    for (const QString &key : keys) {
        auto *cap = new ShortcutKeyCap(key, area);
        const int w = cap->sizeHint().width();
        // With 180 px used, a 36 px cap still fits (180 + 4 + 36 = 220) and a 40 px one wraps. The
        // first cap of a row is exempt, so one wider than the whole area does not leave an empty
        // row above it.
        if (column > 0 && used + capGap + w > keyAreaWidth) {
            ++row;
            column = 0;
            used = 0;
        }
        grid->addWidget(cap, row, column++, Qt::AlignLeft);
        // The column was already advanced by the line above, so more than 1 means that this cap
        // has a neighbour before it. Caps of 40 and 50 px give 40, then 40 + 4 + 50 = 94.
        used += (column > 1 ? capGap : 0) + w;
    }
    // Caps use columns up to keys.size() - 1 at most, so this column stays empty; it takes the
    // spare width and keeps the caps together at the leading edge.
    grid->setColumnStretch(int(keys.size()), 1);
    return area;
}

} // namespace

// Key names are literals while titles and descriptions come from the translations. The order here
// is the order on screen.
QList<ShortcutSection> shortcutSections(const l10n::AppLocalizations &t)
{
    const QString ctrl = u"Ctrl"_s;
    // One string, so the four arrows share a single cap.
    const QString arrows = u"↑ ↓ ← →"_s;
    return {
        { t.project(),
            { { { ctrl, u"N"_s }, t.newProjectLabel() }, { { ctrl, u"O"_s }, t.openProjectLabel() },
                { { ctrl, u"S"_s }, t.saveLabel() }, { { ctrl, u"Shift"_s, u"S"_s }, t.saveAs() },
                { { ctrl, u"Q"_s }, t.exit() }, { { u"F5"_s }, t.refreshAlt() } } },
        { t.canvasNavigation(),
            { { { u"Middle drag"_s }, t.panCanvas() }, { { ctrl, u"Scroll"_s }, t.zoomRange() },
                { { u"Click"_s, u"empty space"_s }, t.deselectAllLabel() } } },
        { t.selection(),
            { { { u"Click"_s }, t.selectProjectorClearsOtherSelection() },
                { { ctrl, u"Click"_s }, t.toggleProjectorSelection() }, { { ctrl, u"Drag"_s }, t.marqueeSelect() },
                { { ctrl, u"A"_s }, t.selectAllProjectors() }, { { ctrl, u"D"_s }, t.deselectAllProjectors() } } },
        { t.projectorControl(),
            { { { u"I"_s }, t.closeShutterSelectedProjectors() }, { { u"O"_s }, t.openShutterSelectedProjectors() },
                { { u"Delete"_s }, t.deleteSelectedProjectorsLabel() } } },
        { t.edit(), { { { ctrl, u"Z"_s }, t.undoLabel() }, { { ctrl, u"Y"_s }, t.redoLabel() } } },
        { t.view(), { { { ctrl, u"1"_s }, t.controls() }, { { ctrl, u"2"_s }, t.monitoring() } } },
        { t.lensShift(),
            { { { arrows }, t.lensShiftNormalSpeed() }, { { u"Shift"_s, arrows }, t.lensShiftFast() },
                { { ctrl, arrows }, t.lensShiftSlow() } } },
    };
}

// The font is set here because sizeHint() and paintEvent() both read it back through font(), and
// keyArea() measures a cap right after creating it. The fixed policy keeps the layout from
// stretching a cap.
ShortcutKeyCap::ShortcutKeyCap(const QString &key, QWidget *parent)
    : QWidget(parent)
    , m_key(key)
{
    setFont(capFont());
    setObjectName(u"keyCap"_s);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// A text 20 px wide and 15 px high gives 20 + 14 = 34 by 15 + 6 + 1 = 22.
QSize ShortcutKeyCap::sizeHint() const
{
    const QFontMetrics metrics(font());
    // One pixel more below for the shadow.
    return { metrics.horizontalAdvance(m_key) + 2 * capPaddingX, metrics.height() + 2 * capPaddingY + 1 };
}

void ShortcutKeyCap::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto roles = widgets::ThemeRoles::of(this);
    // The half pixels centre the 1 px outline on whole pixels, so it stays sharp under
    // antialiasing. In a 22 px high cap the box ends at 20.5 and the shadow, 1 px lower, at 21.5,
    // still inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -1.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 40));
    // Drawn before the cap, which then covers all of the shadow but its lower edge.
    painter.drawRoundedRect(box.translated(0, 1), capRadius, capRadius);
    painter.setBrush(roles.surfaceContainerHigh);
    painter.setPen(QPen(roles.outline, 1));
    painter.drawRoundedRect(box, capRadius, capRadius);
    painter.setPen(roles.onSurface);
    painter.drawText(box, Qt::AlignCenter, m_key);
}

KeyboardShortcutsDialog::KeyboardShortcutsDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"KeyboardShortcutsDialog"_s);
    setModal(true);
    // These are the class's own constants, which hide QWidget::width() and height(). They set the
    // opening size only; the window can still be resized.
    resize(width, height);
    const auto &texts = l10n::AppLocalizations::of(this);
    setWindowTitle(texts.keyboardShortcuts());
    const auto roles = widgets::ThemeRoles::of(this);

    auto *column = new QVBoxLayout(this);
    // No side margins, so the divider and the scroll area reach the window's edges; the header and
    // the page bring their own 24 px.
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(8);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(24, 0, 16, 0);
    header->addWidget(widgets::makeHeading(texts.keyboardShortcuts(), this), 1);
    auto *close = new widgets::CompactIconButton(
        u"close"_s, texts.closeLabel(), [this] { reject(); }, this);
    close->setObjectName(u"close"_s);
    header->addWidget(close);
    column->addLayout(header);
    column->addWidget(widgets::makeDivider(this));

    auto *scroll = makeScrollArea(this);
    // Only text inside: the page itself takes the keys that scroll it.
    scroll->setFocusPolicy(Qt::StrongFocus);
    auto *body = new QWidget(scroll);
    auto *sections = new QVBoxLayout(body);
    sections->setContentsMargins(24, 8, 24, 8);
    sections->setSpacing(0);
    for (const ShortcutSection &section : shortcutSections(texts)) {
        auto *title = widgets::makePlainLabel(section.title.toUpper(), body);
        title->setObjectName(u"sectionTitle"_s);
        QFont titleFont = title->font();
        titleFont.setPixelSize(sectionPixelSize);
        titleFont.setBold(true);
        titleFont.setLetterSpacing(QFont::AbsoluteSpacing, sectionLetterSpacing);
        // font() and palette() return copies, so the changes take effect only when set back on the
        // label.
        title->setFont(titleFont);
        QPalette titlePalette = title->palette();
        titlePalette.setColor(QPalette::WindowText, roles.primary);
        title->setPalette(titlePalette);
        sections->addWidget(title);
        sections->addSpacing(4);
        for (const ShortcutRow &shortcut : section.rows) {
            auto *row = new QWidget(body);
            row->setObjectName(u"shortcutRow"_s);
            auto *layout = new QHBoxLayout(row);
            layout->setContentsMargins(0, rowPadding, 0, rowPadding);
            layout->setSpacing(keyToText);
            // The key area has a fixed width and the description takes the rest, so all
            // descriptions start at the same place, 220 + 12 = 232 px into the row, however many
            // caps a row has.
            layout->addWidget(keyArea(shortcut.keys, row));
            auto *description = widgets::makePlainLabel(widgets::withoutOrphan(shortcut.description), row);
            description->setObjectName(u"description"_s);
            description->setWordWrap(true);
            QFont descriptionFont = description->font();
            descriptionFont.setPixelSize(descriptionPixelSize);
            description->setFont(descriptionFont);
            layout->addWidget(description, 1);
            sections->addWidget(row);
        }
        sections->addSpacing(sectionGap);
    }
    // Takes the spare height of a tall window, so the rows stay packed at the top instead of
    // spreading.
    sections->addStretch(1);
    // The scroll area takes ownership of the page. The page gets its layout before this call, as
    // QScrollArea requires for the page to be sized and shown properly.
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
}

void KeyboardShortcutsDialog::open(QWidget *parent)
{
    KeyboardShortcutsDialog dialog(parent);
    // Has to come before exec(), which does not return until the dialog is closed. The result of
    // exec() is ignored because the legend has nothing to save.
    widgets::closeOnOutsideClick(&dialog);
    dialog.exec();
}

} // namespace shell
