/*
 * Two modal dialogs work on the groups of one workspace store: one creates or edits a single
 * group, the other lists the groups and reaches the first through a callback. In the group dialog,
 * typing refreshes the address preview, and saving checks the name, writes to the store, then
 * reads the stored group back as the result. The manager draws its rows from a snapshot of groups
 * and member counts, and redraws after its own edits or when a published change no longer matches
 * that snapshot. Both keep a reference to the store, which must outlive them.
 */
#include "shell/ui/group_dialog.h"

#include "core/clock.h"
#include "core/record_ids.h"
#include "core/workspace_notifier.h"
#include "l10n/app_localizations.h"
#include "shell/ui/dialog_parts.h"
#include "widgets/compact_icon_button.h"
#include "widgets/confirm_dialog.h"
#include "widgets/dialog_kit.h"
#include "widgets/outside_click.h"
#include "widgets/elided_label.h"
#include "widgets/icons.h"
#include "widgets/theme_roles.h"
#include "widgets/widget_lifetime.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using core::ProjectorGroup;

namespace shell {

namespace {

constexpr int swatchGap = 6;
constexpr int swatchColumns = 9; // as many as fit the dialog's width
constexpr int checkSize = 16;
constexpr qreal ringWidth = 2.5;
constexpr int oscPixelSize = 12;
constexpr int hintPixelSize = 11;
constexpr int dotSize = 16;
constexpr quint32 idRandomBound = 99999; // 0 up to, not including, 99999

// Stored names go through this before the duplicate check, so " Stage " and "stage" count as the
// same name.
QString trimmedLowerName(const QString &name)
{
    return name.trimmed().toLower();
}

// The colour is read from the theme once, at the call, and then fixed in the label's own palette.
void setSecondary(QLabel *label, int pixelSize)
{
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, widgets::ThemeRoles::of(label).secondaryText);
    label->setPalette(palette);
}

} // namespace

// --- Swatch ---

ColorSwatch::ColorSwatch(quint32 color, QWidget *parent)
    : QAbstractButton(parent)
    , m_color(color)
{
    setCheckable(true);
    setFixedSize(diameter, diameter);
    setCursor(Qt::PointingHandCursor);
    // The colour is written as eight hex digits padded with zeros, so 0x0a0b0c0d gives
    // "swatch:0a0b0c0d".
    setObjectName(u"swatch:%1"_s.arg(color, 8, 16, QChar(u'0')));
}

// Unchecked, the disc fills the whole widget. Checked, it shrinks by the ring width on each side,
// and the ring and check mark are drawn in a second pass.
void ColorSwatch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle = QRectF(rect()).adjusted(ringWidth, ringWidth, -ringWidth, -ringWidth);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(m_color));
    painter.drawEllipse(isChecked() ? circle : QRectF(rect()));
    if (!isChecked())
        return;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(palette().color(QPalette::WindowText), ringWidth));
    // A pen is centred on its path, so an inset of 1.25 makes the 2.5 wide stroke run from the
    // widget's edge exactly to where the shrunken disc begins.
    painter.drawEllipse(QRectF(rect()).adjusted(ringWidth / 2, ringWidth / 2, -ringWidth / 2, -ringWidth / 2));
    const QRectF mark((width() - checkSize) / 2.0, (height() - checkSize) / 2.0, checkSize, checkSize);
    widgets::paintIcon(painter, mark, u"check"_s, Qt::white);
}

// --- Group dialog ---

GroupDialog::GroupDialog(
    core::WorkspaceNotifier &store, const core::Clock &clock, std::optional<ProjectorGroup> edited, QWidget *parent)
    : QDialog(parent)
    , m_store(store)
    , m_clock(clock)
    , m_edited(std::move(edited))
    , m_selectedColor(m_edited ? m_edited->color : groupColorPalette.front())
{
    setObjectName(u"GroupDialog"_s);
    setModal(true);
    setFixedWidth(width);
    const auto &texts = l10n::AppLocalizations::of(this);
    const QString title = m_edited ? texts.editGroup() : texts.newGroup();
    setWindowTitle(title);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(10);
    column->addWidget(widgets::makeHeading(title, this));
    column->addWidget(widgets::makeDivider(this));

    m_name = new FormField(u"groupName"_s, texts.groupName(), this);
    // The text is set before textChanged is connected: nameEdited() writes to the preview label,
    // which does not exist yet. The call at the end of the constructor fills the preview instead.
    if (m_edited)
        m_name->edit()->setText(m_edited->name);
    column->addWidget(m_name);
    connect(m_name->edit(), &QLineEdit::textChanged, this, &GroupDialog::nameEdited);

    column->addWidget(widgets::makePlainLabel(texts.oscAddress(), this));
    m_preview = widgets::makePlainLabel({}, this);
    m_preview->setObjectName(u"oscPreview"_s);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(oscPixelSize);
    m_preview->setFont(mono);
    // The address can be marked with the mouse and copied, though it cannot be edited.
    m_preview->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long name makes a long address: it goes on to a second line at its hyphens instead of
    // running out of the fixed-width dialog.
    m_preview->setWordWrap(true);
    const auto roles = widgets::ThemeRoles::of(this);
    m_preview->setStyleSheet(
        u"QLabel { background: %1; border: 1px solid %2; border-radius: 6px; padding: 6px 8px; }"_s.arg(
            roles.surfaceContainerLow.name(), roles.outline.name()));
    column->addWidget(m_preview);
    auto *hint = widgets::makePlainLabel(texts.usedOscControlFixedAfter(), this);
    setSecondary(hint, hintPixelSize);
    hint->setWordWrap(true);
    column->addWidget(hint);

    column->addSpacing(4);
    column->addWidget(widgets::makePlainLabel(texts.color(), this));
    auto *grid = new QGridLayout;
    grid->setSpacing(swatchGap);
    grid->setContentsMargins(0, 0, 0, 0);
    for (std::size_t i = 0; i < groupColorPalette.size(); ++i) {
        auto *swatch = new ColorSwatch(groupColorPalette.at(i), this);
        // Swatches fill row by row: with nine columns, index 10 lands in row 1, column 1.
        grid->addWidget(swatch, int(i) / swatchColumns, int(i) % swatchColumns);
        connect(swatch, &QAbstractButton::clicked, this, [this, color = swatch->color()] { setSelectedColor(color); });
        m_swatches.append(swatch);
    }
    // The empty column after the last swatch takes the spare width, so the swatches stay packed
    // together instead of spreading out.
    grid->setColumnStretch(swatchColumns, 1);
    column->addLayout(grid);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    auto *cancel = widgets::makeButton(texts.cancel(), widgets::ButtonVariant::text, this);
    cancel->setObjectName(u"cancel"_s);
    auto *save = widgets::makeButton(m_edited ? texts.save() : texts.create(), widgets::ButtonVariant::filled, this);
    save->setObjectName(u"save"_s);
    widgets::setConfirmingButton(save);
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    column->addSpacing(8);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, &GroupDialog::saveGroupFromDialog);

    // Checks the matching swatch. An edited group whose colour is not in the palette leaves every
    // swatch unchecked, yet m_selectedColor still holds that colour and saving writes it back.
    setSelectedColor(m_selectedColor);
    nameEdited();
    m_name->edit()->setFocus();
    widgets::makeFixedSize(this);
}

// Both the preview and the save take the address from here, so the one shown is the one handed to
// the store. A new group, or one whose stored address is not valid, gets an address made from the
// typed name.
QString GroupDialog::oscAddressPreview() const
{
    // A valid stored address is kept for good: controllers may already use it.
    if (m_edited && core::isValidGroupOscAddress(m_edited->oscAddress))
        return m_edited->oscAddress;
    QStringList taken;
    for (const ProjectorGroup &group : m_store.groups()) {
        // The edited group's own address is left out, or it would count as a clash with itself.
        if (!m_edited || group.id != m_edited->id)
            taken.append(group.oscAddress);
    }
    return core::uniqueGroupOscAddress(m_name->text().trimmed(), taken);
}

// A click on a checkable button toggles it first, so clicking the selected swatch would uncheck
// it. Setting every swatch again restores the check and clears the previous one. setChecked() does
// not emit clicked, so this does not call itself.
void GroupDialog::setSelectedColor(quint32 color)
{
    m_selectedColor = color;
    for (ColorSwatch *swatch : std::as_const(m_swatches))
        swatch->setChecked(swatch->color() == color);
}

QString GroupDialog::nameError() const
{
    return m_name->error();
}

// An error shown by a failed save goes away at the next change of the text; the name is not
// checked again until the next save.
void GroupDialog::nameEdited()
{
    m_name->setError({});
    m_preview->setText(oscAddressPreview());
}

// A rejected name shows its error and returns before the store is touched, leaving the dialog open
// for another try.
void GroupDialog::saveGroupFromDialog()
{
    const auto &texts = l10n::AppLocalizations::of(this);
    // Trimming comes first, so a name of spaces alone is refused as empty.
    const QString name = m_name->text().trimmed();
    if (name.isEmpty()) {
        m_name->setError(texts.groupNameCannotEmpty());
        return;
    }
    const QString key = name.toLower();
    for (const ProjectorGroup &group : m_store.groups()) {
        // The edited group is skipped, so it can be saved under its unchanged name or with only
        // the case altered, such as "Stage" to "STAGE".
        if ((!m_edited || group.id != m_edited->id) && trimmedLowerName(group.name) == key) {
            m_name->setError(texts.groupNameAlreadyExists());
            return;
        }
    }
    ProjectorGroup group;
    if (m_edited) {
        // Renaming does not move a valid address: oscAddressPreview() returns the stored one
        // whatever the new name is.
        group = m_edited->withName(name).withColor(m_selectedColor).withOscAddress(oscAddressPreview());
        m_store.updateGroup(group);
    } else {
        // The id joins the clock's microseconds and a random number with an underscore, for
        // instance "1700000000000000_4821". The random part tells apart ids made at the same clock
        // reading.
        group.id
            = u"%1_%2"_s.arg(core::epochMicroseconds(m_clock)).arg(QRandomGenerator::global()->bounded(idRandomBound));
        group.name = name;
        group.color = m_selectedColor;
        group.oscAddress = oscAddressPreview();
        m_store.addGroup(group);
    }
    // The store has the last word on the address.
    m_saved = group;
    // If no stored group has this id, m_saved keeps the values that were sent.
    for (const ProjectorGroup &stored : m_store.groups()) {
        if (stored.id == group.id)
            m_saved = stored;
    }
    // Closing comes last because showGroupDialog() reads the saved group as soon as exec()
    // returns.
    accept();
}

// Blocks until the dialog closes. Cancelling never reaches the assignment of m_saved, so the
// result tells the caller whether anything was saved.
std::optional<ProjectorGroup> showGroupDialog(
    QWidget *parent, core::WorkspaceNotifier &store, const core::Clock &clock, std::optional<ProjectorGroup> group)
{
    GroupDialog dialog(store, clock, std::move(group), parent);
    widgets::closeOnOutsideClick(&dialog, widgets::OutsideClick::keepsEdits);
    dialog.exec();
    return dialog.savedGroup();
}

// --- Groups manager ---

GroupsManagerDialog::GroupsManagerDialog(
    core::WorkspaceNotifier &store, GroupEditor editGroup, Confirm confirm, QWidget *parent)
    : QDialog(parent)
    , m_store(store)
    , m_editGroup(std::move(editGroup))
    , m_confirm(std::move(confirm))
{
    setObjectName(u"GroupsManagerDialog"_s);
    setModal(true);
    resize(width, height);
    const auto &texts = l10n::AppLocalizations::of(this);
    setWindowTitle(texts.manageGroupsTitle());
    // An empty callback selects the built-in question. The texts are looked up when it is asked,
    // not when the manager is built.
    if (!m_confirm) {
        m_confirm = [this](const QString &title, const QString &text) {
            const auto &t = l10n::AppLocalizations::of(this);
            return widgets::confirmDestructive(this, title, text, t.cancel(), t.deleteLabel());
        };
    }

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 16, 0, 12);
    column->setSpacing(8);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(24, 0, 24, 0);
    header->addWidget(widgets::makeHeading(texts.manageGroupsTitle(), this), 1);
    auto *add = widgets::makeButton(texts.newGroup(), widgets::ButtonVariant::filled, this);
    add->setObjectName(u"newGroup"_s);
    add->setIcon(widgets::tintedIcon(u"add"_s, palette().color(QPalette::HighlightedText), 16));
    header->addWidget(add);
    column->addLayout(header);
    column->addWidget(widgets::makeDivider(this));

    m_empty = widgets::makePlainLabel(texts.noGroupsYet(), this);
    m_empty->setObjectName(u"noGroups"_s);
    m_empty->setAlignment(Qt::AlignCenter);
    // The empty notice and the scroll area both take the stretch, but rebuild() shows just one of
    // them at a time.
    column->addWidget(m_empty, 1);
    auto *scroll = makeScrollArea(this);
    m_list = new QWidget(scroll);
    m_list->setObjectName(u"groupList"_s);
    m_rows = new QVBoxLayout(m_list);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    // The list already has its layout here, as QScrollArea needs. The call also moves the list
    // under the viewport, which rebuild() relies on to find the scroll area.
    scroll->setWidget(m_list);
    column->addWidget(scroll, 1);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(24, 0, 24, 0);
    buttons->addStretch(1);
    auto *close = widgets::makeButton(texts.closeLabel(), widgets::ButtonVariant::text, this);
    close->setObjectName(u"close"_s);
    buttons->addWidget(close);
    column->addLayout(buttons);

    connect(add, &QPushButton::clicked, this, [this] {
        // The editor can run its own event loop, during which the manager may be destroyed. The
        // guarded pointer is tested before any member is used again.
        QPointer self = this;
        m_editGroup(std::nullopt);
        if (self)
            rebuild();
    });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // Member counts follow the projector list while the manager is open.
    connect(&m_store, &core::WorkspaceNotifier::changesPublished, this, &GroupsManagerDialog::follow);
    rebuild();
}

// Projectors without a group are skipped, and a group without projectors has no entry rather than
// a zero.
QHash<QString, qsizetype> GroupsManagerDialog::memberCounts() const
{
    QHash<QString, qsizetype> counts;
    for (const core::ProjectorNode &node : m_store.state()) {
        if (node.groupId)
            ++counts[*node.groupId];
    }
    return counts;
}

// Changes told after the rows were built may already be shown in them.
void GroupsManagerDialog::follow(const core::WorkspaceChange &)
{
    // The rows show only counts, so two projectors trading groups need no redraw. Leaving matching
    // rows alone also keeps their widgets from being replaced for nothing.
    if (m_store.groups() != m_shownGroups || memberCounts() != m_shownCounts)
        rebuild();
}

void GroupsManagerDialog::rebuild()
{
    const auto &texts = l10n::AppLocalizations::of(this);
    // A row's own edit or delete button may be what led here.
    widgets::discardLayoutItems(m_rows);
    // These two snapshots record what the rows are about to show; follow() compares the store
    // against them, so they must be renewed with every redraw.
    m_shownCounts = memberCounts();
    m_shownGroups = m_store.groups();
    const QList<ProjectorGroup> &groups = m_shownGroups;
    m_empty->setVisible(groups.isEmpty());
    // The list's parent is the viewport and the viewport's parent is the scroll area, so this
    // hides the whole scroll area and not just its contents.
    m_list->parentWidget()->parentWidget()->setVisible(!groups.isEmpty());
    const auto roles = widgets::ThemeRoles::of(this);
    for (qsizetype i = 0; i < groups.size(); ++i) {
        const ProjectorGroup &group = groups.at(i);
        // The divider goes before each row but the first, so three groups get two dividers and
        // none trails at the end.
        if (i > 0) {
            auto *divider = new QWidget(m_list);
            auto *dividerLayout = new QHBoxLayout(divider);
            dividerLayout->setContentsMargins(16, 0, 16, 0);
            dividerLayout->addWidget(widgets::makeDivider(divider));
            m_rows->addWidget(divider);
        }
        // A group missing from the counts yields 0 here.
        const qsizetype members = m_shownCounts.value(group.id);
        auto *row = new QWidget(m_list);
        row->setObjectName(u"group:"_s + group.id);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(24, 8, 16, 8);
        layout->setSpacing(12);
        auto *dot = new QLabel(row);
        // The pixmap is sized in device pixels but drawn in logical ones: at a ratio of 2 it holds
        // 32 by 32 pixels, while the circle is still drawn as 16 by 16. Without this the dot would
        // be blurred on dense screens.
        QPixmap circle(QSize(dotSize, dotSize) * devicePixelRatioF());
        circle.setDevicePixelRatio(devicePixelRatioF());
        // A new pixmap starts with undefined contents, so the corners around the circle must be
        // cleared.
        circle.fill(Qt::transparent);
        {
            // The inner block ends the painter before the pixmap is handed to the label.
            QPainter painter(&circle);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor::fromRgba(group.color));
            painter.drawEllipse(QRectF(0, 0, dotSize, dotSize));
        }
        dot->setPixmap(circle);
        layout->addWidget(dot);
        auto *lines = new QVBoxLayout;
        lines->setSpacing(2);
        // Long names and addresses are cut, not the row: its buttons stay inside the dialog.
        auto *name = new widgets::ElidedLabel(group.name, row);
        name->setObjectName(u"name"_s);
        QFont nameFont = name->font();
        nameFont.setWeight(QFont::Medium);
        name->setFont(nameFont);
        QString second = texts.projectorCount(int(members));
        // The address is isolated as left-to-right text: in an Arabic line its leading slash
        // would otherwise move to the other end of it.
        if (!group.oscAddress.isEmpty())
            second += u"  ·  "_s + QChar(0x2066) + group.oscAddress + QChar(0x2069);
        auto *detail = new widgets::ElidedLabel(second, row);
        detail->setObjectName(u"detail"_s);
        QPalette detailPalette = detail->palette();
        detailPalette.setColor(QPalette::WindowText, roles.secondaryText);
        detail->setPalette(detailPalette);
        lines->addWidget(name);
        lines->addWidget(detail);
        layout->addLayout(lines, 1);
        // The lambda holds its own copy of the group, since the next rebuild() replaces the list
        // that the loop's reference points into.
        auto *edit = new widgets::CompactIconButton(
            u"pencil"_s, texts.editLabel(),
            [this, group] {
                QPointer self = this;
                m_editGroup(group);
                if (self)
                    rebuild();
            },
            row);
        edit->setObjectName(u"edit"_s);
        // Only the id is kept: deleteGroup() looks the group up again, so its question shows the
        // current name and count.
        auto *remove = new widgets::CompactIconButton(
            u"bin"_s, texts.deleteLabel(), [this, id = group.id] { deleteGroup(id); }, row);
        remove->setObjectName(u"delete"_s);
        layout->addWidget(edit);
        layout->addWidget(remove);
        m_rows->addWidget(row);
    }
    // The stretch takes the height left over, keeping a short list at the top.
    m_rows->addStretch(1);
}

void GroupsManagerDialog::deleteGroup(const QString &groupId)
{
    const auto &texts = l10n::AppLocalizations::of(this);
    std::optional<ProjectorGroup> group;
    for (const ProjectorGroup &g : m_store.groups()) {
        if (g.id == groupId)
            group = g;
    }
    // The group may have gone since the row was built; then nothing is asked or removed.
    if (!group)
        return;
    // A projector without a group holds an empty optional, which never equals an id, so it is not
    // counted.
    const auto members = std::count_if(m_store.state().cbegin(), m_store.state().cend(),
        [&](const core::ProjectorNode &n) { return n.groupId == groupId; });
    // An empty group gets the plain question; one with three projectors gets the wording that
    // names the group and the number 3.
    const QString text = members == 0 ? texts.deleteQuotedConfirmAlt(group->name)
                                      : texts.deleteGroupConfirm(group->name, int(members));
    QPointer self = this;
    // The order matters: the question runs first, and only afterwards is it tested whether the
    // manager survived it.
    if (!m_confirm(texts.deleteGroup(), text) || !self)
        return;
    m_store.removeGroup(groupId);
    // The rows are redrawn at once; a change notice arriving later finds the snapshots equal and
    // does nothing.
    rebuild();
}

void GroupsManagerDialog::open(QWidget *parent, core::WorkspaceNotifier &store, const core::Clock &clock)
{
    // The editor callback must exist before the manager that receives it, so it captures this
    // variable by reference. Once the manager is built the variable points to it, and group
    // dialogs open over the manager rather than over its parent.
    QWidget *over = parent;
    const auto editGroup
        = [&store, &clock, &over](std::optional<ProjectorGroup> group) { showGroupDialog(over, store, clock, group); };
    // The empty braces leave the confirmation to the manager's default. The locals captured by the
    // callback are declared before the dialog, so they outlive it.
    GroupsManagerDialog dialog(store, editGroup, {}, parent);
    over = &dialog;
    widgets::closeOnOutsideClick(&dialog);
    dialog.exec();
}

} // namespace shell
