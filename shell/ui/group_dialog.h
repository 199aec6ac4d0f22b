#pragma once

#include "core/projector_group.h"

#include <QAbstractButton>
#include <QDialog>
#include <QHash>

#include <array>
#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace core {
class Clock;
class WorkspaceNotifier;
struct WorkspaceChange;
} // namespace core

namespace widgets {
class FormField;
}

namespace shell {

using FormField = widgets::FormField;

// The colours offered for a projector group (ARGB); the first is the default.
inline constexpr std::array<quint32, 16> groupColorPalette { 0xFFF44336, 0xFFE91E63, 0xFF9C27B0, 0xFF673AB7, 0xFF3F51B5,
    0xFF2196F3, 0xFF03A9F4, 0xFF00BCD4, 0xFF009688, 0xFF4CAF50, 0xFF8BC34A, 0xFFCDDC39, 0xFFFFC107, 0xFFFF9800,
    0xFFFF5722, 0xFF795548 };

// One palette circle; the checked one carries a check mark and a ring.
class ColorSwatch : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int diameter = 28;

    ColorSwatch(quint32 color, QWidget *parent = nullptr);
    quint32 color() const { return m_color; }
    QSize sizeHint() const override { return { diameter, diameter }; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    quint32 m_color;
};

// Name, colour and OSC address of one group, new or edited. Saving adds or updates the group in
// the store; the dialog then ends with that group.
class GroupDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int width = 380;

    GroupDialog(core::WorkspaceNotifier &store, const core::Clock &clock, std::optional<core::ProjectorGroup> edited,
        QWidget *parent = nullptr);

    // The address the group will get with the name typed so far.
    QString oscAddressPreview() const;
    quint32 selectedColor() const { return m_selectedColor; }
    void setSelectedColor(quint32 color);
    QString nameError() const;
    std::optional<core::ProjectorGroup> savedGroup() const { return m_saved; }

    void saveGroupFromDialog();

private:
    void nameEdited();

    core::WorkspaceNotifier &m_store;
    const core::Clock &m_clock;
    std::optional<core::ProjectorGroup> m_edited;
    quint32 m_selectedColor;
    std::optional<core::ProjectorGroup> m_saved;
    FormField *m_name;
    QLabel *m_preview;
    QList<ColorSwatch *> m_swatches;
};

// Opens the group dialog modally: the saved group, or none when cancelled.
std::optional<core::ProjectorGroup> showGroupDialog(QWidget *parent, core::WorkspaceNotifier &store,
    const core::Clock &clock, std::optional<core::ProjectorGroup> group = std::nullopt);

// Lists the groups with their member counts and OSC addresses; adds, edits and deletes them.
class GroupsManagerDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int width = 460;
    static constexpr int height = 480;

    // Opens the group dialog (none for a new group) and waits for it.
    using GroupEditor = std::function<void(std::optional<core::ProjectorGroup>)>;
    // Asks before a delete (title, text); true only for an explicit yes.
    using Confirm = std::function<bool(const QString &, const QString &)>;

    GroupsManagerDialog(
        core::WorkspaceNotifier &store, GroupEditor editGroup, Confirm confirm = {}, QWidget *parent = nullptr);

    void deleteGroup(const QString &groupId);

    // The Edit menu and the toolbar's Groups button.
    static void open(QWidget *parent, core::WorkspaceNotifier &store, const core::Clock &clock);

private:
    void rebuild();
    // Rows show the groups and their member counts: a status read leaves them as they are.
    void follow(const core::WorkspaceChange &change);
    QHash<QString, qsizetype> memberCounts() const;

    core::WorkspaceNotifier &m_store;
    // What the rows show.
    QList<core::ProjectorGroup> m_shownGroups;
    QHash<QString, qsizetype> m_shownCounts;
    GroupEditor m_editGroup;
    Confirm m_confirm;
    QLabel *m_empty;
    QWidget *m_list;
    QVBoxLayout *m_rows;
};

} // namespace shell
