/*
 * Declares the dialog for a projector's light output: a LightOutputSession holds the values,
 * showState copies them into the widgets and retranslate sets the texts.
 */
#pragma once

#include "panels/ui/adjustment_kit.h"

class QLabel;
class QPushButton;
class QStackedWidget;

namespace panels {

class LightOutputSession;

// The operating mode and the two light-output levels of one projector, in percent.
class LightOutputDialog : public AdjustmentDialog {
    Q_OBJECT
public:
    static constexpr int contentWidth = 460;
    // Height of the page shown until the first reading is in.
    static constexpr int loadingHeight = 120;

    LightOutputDialog(const core::ProjectorNode &node, core::ProjectorLink link, QWidget *parent = nullptr);

    // The card menu's opener.
    static void open(QWidget *parent, const core::ProjectorNode &node, core::ProjectorLink link);

    LightOutputSession &session() const { return *m_session; }

protected:
    void retranslate() override;

private:
    void showState();

    LightOutputSession *m_session;
    // Page 0 is the loading area and page 1 the controls; showState switches between them by
    // index.
    QStackedWidget *m_pages;
    QLabel *m_modeLabel;
    widgets::SettingDropDown *m_mode;
    QLabel *m_lightLabel;
    QLabel *m_lightValue;
    ValueSlider *m_light;
    QLabel *m_maxLabel;
    QLabel *m_maxValue;
    ValueSlider *m_max;
    QLabel *m_hint;
    QPushButton *m_closeButton;
};

} // namespace panels
