#pragma once

#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <array>

class QVariantAnimation;

namespace shell {

// The row of colour swatches at the right end of the menu bar, one per theme variant.
class ThemePicker : public QWidget {
    Q_OBJECT
public:
    struct Metrics {
        int gap = 8;
        int area = 24;
        int swatch = 14;
        int currentSwatch = 16;
        int animationMs = 150;
        int tooltipDelayMs = 150;
    };

    explicit ThemePicker(QWidget *parent = nullptr);

    int currentVariant() const { return m_current; }
    void setCurrentVariant(int variantIndex);
    // The tooltip of each swatch, in variant order.
    void setVariantNames(const QStringList &names);
    QString variantName(int variantIndex) const;
    QRect swatchArea(int variantIndex) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    // Emitted on every click, also on the current variant.
    void variantChosen(int variantIndex);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    int variantAt(const QPoint &pos) const;
    void setHovered(int variantIndex);

    Metrics m_metrics;
    int m_current = 0;
    int m_hovered = -1;
    int m_pressed = -1;
    QStringList m_names;
    std::array<qreal, 5> m_emphasis {}; // 0 plain swatch, 1 current swatch; animated
    QVariantAnimation *m_animation = nullptr;
    std::array<qreal, 5> m_from {};
    QTimer m_tooltipTimer;
};

} // namespace shell
