#pragma once

#include "admin/ui/update_screens.h"

#include "widgets/frameless_popup.h"

class QLabel;
class QPushButton;

namespace widgets {
class CompactIconButton;
class ToggleSwitch;
}

namespace admin {

class UpdateStatusChip;

// The About entry of the menu bar: the product, its running version and what it is for, the
// state of the update check with its buttons, and the switch of the automatic check. Opening it
// checks for an update. Clicking outside the panel closes it.
class AboutPanel : public widgets::FramelessPopup {
    Q_OBJECT
public:
    static constexpr int panelWidth = 460;
    static constexpr qreal maxHeightShare = 0.88;
    static constexpr int iconSide = 52;

    AboutPanel(UpdateScreens screens, QWidget *parent = nullptr);

    // Opens the panel centred over `parent`'s window.
    static void openAbout(QWidget *parent, const UpdateScreens &screens);

    UpdateStatusChip *statusChip() const { return m_chip; }
    // Why the last check failed; hidden otherwise.
    QLabel *checkFailureReason() const { return m_checkFailure; }
    QPushButton *checkButton() const { return m_check; }
    QPushButton *updateNowButton() const { return m_updateNow; }
    widgets::ToggleSwitch *automaticSwitch() const { return m_automatic; }

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildUpdateBox(QWidget *parent);
    QLayout *buildAutomaticRow(QWidget *parent);
    void retranslate();
    void rebuildUpdate();
    void fitHeight();

    UpdateScreens m_screens;
    bool m_checkedOnOpen = false;
    UpdateStatusChip *m_chip = nullptr;
    QLabel *m_updateTitle = nullptr;
    QLabel *m_currentVersion = nullptr;
    QLabel *m_checkFailure = nullptr;
    QPushButton *m_check = nullptr;
    QPushButton *m_updateNow = nullptr;
    QLabel *m_automaticTitle = nullptr;
    QLabel *m_automaticNote = nullptr;
    widgets::ToggleSwitch *m_automatic = nullptr;

    QLabel *m_title = nullptr;
    widgets::CompactIconButton *m_close = nullptr;
    QLabel *m_version = nullptr;
    QLabel *m_subtitle = nullptr;
    QLabel *m_description = nullptr;
    QLayout *m_header = nullptr;
    QWidget *m_body = nullptr;
    int m_heightLimit = QWIDGETSIZE_MAX;
};

} // namespace admin
