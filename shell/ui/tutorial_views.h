#pragma once

#include "shell/ui/tutorial_dialog.h"

#include <QAbstractButton>
#include <QDialog>
#include <QPixmap>
#include <QScrollArea>
#include <QWidget>

#include <functional>

namespace shell {

// A vertical scroller whose page takes the viewport's width and the height it needs at that
// width (its images grow with the width).
class TutorialPageScroller : public QScrollArea {
    Q_OBJECT
public:
    explicit TutorialPageScroller(QWidget *parent = nullptr);
    void setPage(QWidget *page);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fit();
};

// The guide's title row: book icon, title and subtitle, close button.
QWidget *makeTutorialHeader(
    const QString &title, const QString &subtitle, std::function<void()> onClose, QWidget *parent);

// One chapter in the list: a marker (current, done or later) and its title.
class TutorialStepItem : public QAbstractButton {
    Q_OBJECT
public:
    TutorialStepItem(const QString &title, bool isCurrent, bool isDone, QWidget *parent = nullptr);
    bool isCurrent() const { return m_current; }
    bool isDone() const { return m_done; }
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont titleFont() const;
    bool m_current;
    bool m_done;
};

// The body of one page: title, subtitle and the blocks in order.
QWidget *makeTutorialPageView(const TutorialPage &page, const QString &zoomLabel, QWidget *parent);

// A note with an information sign, or a warning triangle in the error colour.
QWidget *makeTutorialNoteBox(const QString &text, bool isWarning, QWidget *parent);

// An image at full width; the badge in its corner opens it full screen.
class TutorialImageBlock : public QWidget {
    Q_OBJECT
public:
    TutorialImageBlock(const QString &assetPath, const QString &zoomLabel, QWidget *parent = nullptr);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QRect badgeRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPixmap m_image;
    QString m_zoomLabel;
};

// The image over a dark backdrop; wheel zooms, dragging pans, a click closes.
class TutorialImageViewer : public QDialog {
    Q_OBJECT
public:
    TutorialImageViewer(const QPixmap &image, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPixmap m_image;
    qreal m_zoom = 1.0;
    QPointF m_offset;
    QPointF m_pressAt;
    bool m_dragged = false;
};

} // namespace shell
