#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QPushButton;

namespace widgets {
class HoverTooltip;
}

namespace panels {

// What one favourite button shows and does; an absent action means the press cannot do it.
struct FavoriteSlotModel {
    std::optional<QString> code;
    // The localised name of `code`.
    std::optional<QString> label;
    // The name of the pattern a press would store; only while storing is possible.
    std::optional<QString> storeLabel;
    std::function<void()> onSend;
    std::function<void()> onStore;
    std::function<void()> onClear;
};

// One of the four favourite test-pattern buttons: a press on a filled slot sends its pattern,
// or clears the slot while Control is held; a press on an empty slot stores the chosen pattern.
class TestPatternFavoriteSlot : public QWidget {
    Q_OBJECT
public:
    TestPatternFavoriteSlot(std::function<bool()> controlKeyPressed, QWidget *parent = nullptr);

    void apply(FavoriteSlotModel model);
    const FavoriteSlotModel &model() const { return m_model; }
    QPushButton *button() const { return m_button; }
    widgets::HoverTooltip *tooltip() const { return m_tooltip; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void onPressed();
    void render();

    std::function<bool()> m_controlKeyPressed;
    QPushButton *m_button;
    widgets::HoverTooltip *m_tooltip;
    FavoriteSlotModel m_model;
};

} // namespace panels
