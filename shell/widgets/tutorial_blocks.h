#pragma once

#include <QColor>
#include <QDialog>
#include <QFrame>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QToolButton;

namespace widgets {

enum class TutorialBlockKind { bullet, heading, image, tip };

struct TutorialBlock {
    TutorialBlockKind kind = TutorialBlockKind::bullet;
    QString text;
    QString secondText; // headings: a note after the title
    QString imageAssetPath;
    bool isWarning = false;
};

struct TutorialPage {
    QString title;
    QString subtitle;
    QList<TutorialBlock> blocks;
};

// Title row of the tutorial: book icon, title, subtitle and a close button.
class TutorialHeader : public QWidget {
    Q_OBJECT
public:
    TutorialHeader(
        const QString &title, const QString &subtitle, std::function<void()> onClose, QWidget *parent = nullptr);
    QToolButton *closeButton() const { return m_close; }

private:
    QToolButton *m_close;
};

// One entry of the step list: a marker (current, done or later) and the page title.
class TutorialStepItem : public QWidget {
    Q_OBJECT
public:
    enum class Marker { current, done, later };

    TutorialStepItem(
        const QString &title, bool isCurrent, bool isDone, std::function<void()> onTap, QWidget *parent = nullptr);
    Marker marker() const { return m_marker; }
    QString title() const { return m_title; }
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QFont titleFont() const;

    QString m_title;
    Marker m_marker;
    std::function<void()> m_onTap;
};

// The pages' titles as steps, with "3 / 5" under them.
class TutorialStepList : public QFrame {
    Q_OBJECT
public:
    TutorialStepList(
        const QList<TutorialPage> &pages, int current, std::function<void(int)> onSelect, QWidget *parent = nullptr);
    QList<TutorialStepItem *> items() const { return m_items; }
    QString progressText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<TutorialStepItem *> m_items;
    QLabel *m_progress;
};

// A tip or warning: accent line, icon and text.
class TutorialNoteBox : public QWidget {
    Q_OBJECT
public:
    TutorialNoteBox(const QString &text, bool isWarning, QWidget *parent = nullptr);
    QString iconName() const;
    QColor accent() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_warning;
};

// A guide image, full width, with a badge that opens it in the viewer.
class TutorialImageBlock : public QWidget {
    Q_OBJECT
public:
    TutorialImageBlock(const QString &assetPath, const QString &zoomLabel, QWidget *parent = nullptr);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QRect badgeRect() const;
    void openViewer();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPixmap m_image;
    QString m_zoomLabel;
};

// The image over a dark backdrop, fitted with a 32 px margin; the wheel zooms, a drag pans,
// a click closes it.
class ImageViewer : public QDialog {
    Q_OBJECT
public:
    ImageViewer(const QPixmap &image, QWidget *parent = nullptr);
    qreal scale() const { return m_scale; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QRectF fittedRect() const;

    QPixmap m_image;
    qreal m_scale = 1.0;
    QPointF m_pan;
    QPointF m_pressPos;
    QPointF m_lastPos;
    bool m_dragged = false;
};

// One block of a page, by its kind.
QWidget *createTutorialBlockView(const TutorialBlock &block, const QString &zoomLabel, QWidget *parent = nullptr);

// A scrolling page: title, subtitle and the blocks.
class TutorialPageView : public QWidget {
    Q_OBJECT
public:
    TutorialPageView(const TutorialPage &page, const QString &zoomLabel, QWidget *parent = nullptr);
};

// Back (only when there is a page before) and Next.
class TutorialFooter : public QWidget {
    Q_OBJECT
public:
    TutorialFooter(const QString &backLabel, const QString &nextLabel, bool showBack, std::function<void()> onBack,
        std::function<void()> onNext, QWidget *parent = nullptr);
    QPushButton *backButton() const { return m_back; }
    QPushButton *nextButton() const { return m_next; }

private:
    QPushButton *m_back = nullptr;
    QPushButton *m_next;
};

} // namespace widgets
