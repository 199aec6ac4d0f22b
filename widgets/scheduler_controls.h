#pragma once

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

class QVariantAnimation;

namespace widgets {

// Fill and border ease between two looks; the label changes at once.
class AnimatedBox : public QWidget {
    Q_OBJECT
public:
    static constexpr int animationMs = 130;

    explicit AnimatedBox(QWidget *parent = nullptr);

protected:
    struct Look {
        QColor fill;
        QColor border;
        qreal borderWidth = 1;
    };
    // Moves to `look`, animated when the box is already on screen.
    void setLook(const Look &look);
    void paintBox(QPainter &painter, qreal radius) const;

private:
    Look m_from;
    Look m_to;
    qreal m_progress = 1;
    QVariantAnimation *m_animation;
};

// A 40 x 40 on/off square for one weekday. It never changes `selected` itself: a tap runs the
// owner's action, and the owner sets the new state.
class DayToggle : public AnimatedBox {
    Q_OBJECT
public:
    static constexpr int side = 40;

    DayToggle(const QString &label, bool selected, std::function<void()> onTap, QWidget *parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QString label() const { return m_label; }
    QSize sizeHint() const override { return { side, side }; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void restyle();
    QString m_label;
    bool m_selected;
    std::function<void()> m_onTap;
};

// One of a row of exclusive choices. Active only when enabled and given an action; an inactive
// one looks disabled and ignores taps, but still shows its tooltip.
class ChoiceButton : public AnimatedBox {
    Q_OBJECT
public:
    ChoiceButton(const QString &label, bool selected, bool enabled, std::function<void()> onTap,
        std::optional<QString> tooltip = std::nullopt, QWidget *parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    bool isActive() const { return m_enabled && bool(m_onTap); }
    QString label() const { return m_label; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void restyle();
    QFont labelFont() const;
    QString m_label;
    bool m_selected;
    bool m_enabled;
    std::function<void()> m_onTap;
};

} // namespace widgets
