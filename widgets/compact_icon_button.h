#pragma once

#include <QWidget>

#include <functional>

class QToolButton;

namespace widgets {

class HoverTooltip;

// A small icon button (14 px icon, at least 28 x 28) with our hover tooltip above it.
// Without an action it is disabled.
class CompactIconButton : public QWidget {
    Q_OBJECT
public:
    CompactIconButton(
        const QString &icon, const QString &tooltip, std::function<void()> onPressed, QWidget *parent = nullptr);

    QToolButton *button() const { return m_button; }
    HoverTooltip *tooltip() const { return m_tooltip; }

protected:
    void changeEvent(QEvent *event) override;

private:
    QString m_icon;
    QToolButton *m_button;
    HoverTooltip *m_tooltip;
};

} // namespace widgets
