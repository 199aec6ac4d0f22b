#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

namespace widgets {

// The canvas's zoom buttons with the percentage between them. It holds no zoom of its
// own: the canvas hands it the value and receives the requested one.
class ZoomControl : public QWidget {
    Q_OBJECT
public:
    explicit ZoomControl(QWidget *parent = nullptr);

    void setZoom(double zoom);
    double zoom() const { return m_zoom; }
    QString percentText() const;

    QToolButton *zoomOutButton() const { return m_out; }
    QToolButton *zoomInButton() const { return m_in; }

Q_SIGNALS:
    // The requested zoom; at a limit it equals the present one.
    void changed(double zoom);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refreshIcons();

    double m_zoom = 1.0;
    QToolButton *m_out = nullptr;
    QToolButton *m_in = nullptr;
    QLabel *m_percent = nullptr;
};

} // namespace widgets
