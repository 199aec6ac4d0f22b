#pragma once

#include <QDialog>

class QLabel;

namespace widgets {
class CompactIconButton;
}

namespace admin {

// The About entry of the menu bar: the product, its running version and what it is for.
// Clicking outside the panel closes it.
class AboutPanel : public QDialog {
    Q_OBJECT
public:
    static constexpr int panelWidth = 460;
    static constexpr qreal maxHeightShare = 0.88;
    static constexpr int iconSide = 52;

    explicit AboutPanel(QWidget *parent = nullptr);

    // Opens the panel centred over `parent`'s window.
    static void openAbout(QWidget *parent);

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void retranslate();

    QLabel *m_title = nullptr;
    widgets::CompactIconButton *m_close = nullptr;
    QLabel *m_version = nullptr;
    QLabel *m_subtitle = nullptr;
    QLabel *m_description = nullptr;
};

} // namespace admin
