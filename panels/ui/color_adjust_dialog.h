#pragma once

#include "panels/color_adjust.h"
#include "panels/ui/adjustment_kit.h"

#include <QList>

#include <array>

class QAbstractButton;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QTabBar;
class QVBoxLayout;

namespace panels {

class ColorAdjustSession;
class NumberSpinnerField;
class SliderFieldRow;

// The gradient under the kelvin slider, warm to cold over 3200..13000 K.
void paintKelvinGradientBar(QPainter &painter, const QRectF &bar);

// Colour matching (three or seven colours) and colour temperature of one projector.
class ColorAdjustDialog : public AdjustmentDialog {
    Q_OBJECT
public:
    static constexpr int dialogWidth = 520;
    static constexpr int dialogHeight = 660;

    ColorAdjustDialog(const core::ProjectorNode &node, core::ProjectorLink link, QWidget *parent = nullptr);

    static void open(QWidget *parent, const core::ProjectorNode &node, core::ProjectorLink link);

    ColorAdjustSession &session() const { return *m_session; }
    QTabBar *tabs() const { return m_tabs; }

protected:
    void retranslate() override;

private:
    // What decides which controls a page holds. Each layout has a page of its own, built the
    // first time it is shown and kept, so switching back costs nothing.
    enum class MatchingLayout { off, three, seven };
    enum class TemperatureLayout { preset, custom, user };
    static constexpr int layoutCount = 3;

    struct MatchingPage {
        QWidget *page = nullptr;
        QLabel *offText = nullptr;
        QList<QAbstractButton *> sections;
        QList<SliderFieldRow *> rows; // three per colour
    };
    struct TemperaturePage {
        QWidget *page = nullptr;
        QLabel *customLabel = nullptr;
        NumberSpinnerField *kelvinField = nullptr;
        ValueSlider *kelvinSlider = nullptr;
        QLabel *gainHeading = nullptr;
        QLabel *offsetHeading = nullptr;
        QList<SliderFieldRow *> gainRows;
        QList<SliderFieldRow *> offsetRows;
    };

    void showState();
    MatchingPage &matchingPage(MatchingLayout layout);
    TemperaturePage &temperaturePage(TemperatureLayout layout);
    MatchingLayout matchingLayout() const;
    TemperatureLayout temperatureLayout() const;

    ColorAdjustSession *m_session;
    QTabBar *m_tabs;
    QStackedWidget *m_pages; // loading, matching, temperature

    SegmentedSelector *m_matchingMode;
    QStackedWidget *m_matchingBody;
    std::array<MatchingPage, layoutCount> m_matchingPages;

    QLabel *m_temperatureLabel;
    widgets::SettingDropDown *m_temperature;
    QStackedWidget *m_temperatureBody;
    std::array<TemperaturePage, layoutCount> m_temperaturePages;
};

} // namespace panels
