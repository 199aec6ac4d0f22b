#pragma once

#include "panels/adjustment_link.h"
#include "panels/adjustment_session.h"

#include "widgets/frameless_popup.h"

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QSlider>
#include <QWidget>

#include <functional>
#include <optional>

class QButtonGroup;
class QPushButton;
class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;

namespace widgets {
class CompactIconButton;
class SettingDropDown;
class SettingWheel;
} // namespace widgets

namespace panels {

// A slider over a real range with a fixed number of positions. It reports every move while
// the operator drags and the value once more when a change ends (release, key, click, the
// wheel at rest); a gesture that ends where it began reports nothing. The wheel turns it only while it has the focus (else the page scrolls).
// While dragged, a bubble above the handle shows the value label.
class ValueSlider : public QSlider {
    Q_OBJECT
public:
    using Label = std::function<QString(double)>;
    using TrackPainter = std::function<void(QPainter &, const QRectF &)>;

    explicit ValueSlider(QWidget *parent = nullptr);
    ~ValueSlider() override;

    // `divisions` positions from min to max; 0 gives a fine continuous scale.
    void setScale(double min, double max, int divisions);
    double minimumValue() const { return m_min; }
    double maximumValue() const { return m_max; }
    int divisions() const { return maximum(); }
    // Shown clamped to the range; reports nothing.
    void setShownValue(double value);
    double shownValue() const;
    void setTint(const QColor &tint);
    void setValueLabel(Label label) { m_label = std::move(label); }
    // Draws the track instead of the plain line (the gradient of the kelvin slider).
    void setTrackPainter(TrackPainter painter) { m_trackPainter = std::move(painter); }
    QLabel *bubble() const { return m_bubble; }

Q_SIGNALS:
    void moved(double value);
    void released(double value);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    double valueAt(int position) const;
    void showBubble();
    void hideBubble();

    double m_min = 0;
    double m_max = 1;
    QColor m_tint;
    Label m_label;
    TrackPainter m_trackPainter;
    QPointer<QLabel> m_bubble;
    widgets::SettingWheel *m_wheel;
    int m_turnStart = 0;
    int m_pressStart = 0;
};

// A row of joined buttons of which one (or, for an unknown value, none) is chosen.
class SegmentedSelector : public QWidget {
    Q_OBJECT
public:
    explicit SegmentedSelector(int count, QWidget *parent = nullptr);
    void setLabels(const QStringList &labels);
    // -1 chooses none.
    void setSelected(int index);
    int selected() const;

Q_SIGNALS:
    void chosen(int index);

protected:
    void changeEvent(QEvent *event) override;

private:
    void placeRoundedEnds();

    QButtonGroup *m_group;
};

// A one-line warning under a dialog's title: the projector does not answer or refuses. A
// refused login offers to try again.
class LinkNoticeLine : public QWidget {
    Q_OBJECT
public:
    explicit LinkNoticeLine(QWidget *parent = nullptr);
    void setProblem(const std::optional<LinkProblem> &problem);
    QString text() const;
    QPushButton *retryButton() const { return m_retry; }

Q_SIGNALS:
    void retryRequested();

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    std::optional<LinkProblem> m_problem;
    QLabel *m_icon;
    QLabel *m_text;
    QPushButton *m_retry;
};

// The frame of the per-projector dialogs: a title row, a divider, the notice line and the body.
// It opens as a popup, so a click beside it closes it; the opener waits for nothing.
class AdjustmentDialog : public widgets::FramelessPopup {
    Q_OBJECT
public:
    LinkNoticeLine *notice() const { return m_notice; }
    QLabel *titleLabel() const { return m_title; }

    // Shows the dialog centred over the window of `parent`; it deletes itself when closed.
    static void present(AdjustmentDialog *dialog, QWidget *parent);

protected:
    // `closeIcon`: a close icon in the title row (else the dialog brings its own Close button).
    AdjustmentDialog(bool closeIcon, QWidget *parent);

    QVBoxLayout *body() const { return m_body; }
    // Shows the session's problems in the notice line and offers its retry; `controls` take no
    // input while the projector is known to refuse the login.
    void follow(AdjustmentSession *session, QWidget *controls);
    void setTitle(const QString &title);
    void closeLater();
    virtual void retranslate() = 0;

    void changeEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QLabel *m_title;
    widgets::CompactIconButton *m_close = nullptr;
    LinkNoticeLine *m_notice;
    QVBoxLayout *m_body;
};

// A bold label in the body.
QLabel *boldLabel(const QString &text, QWidget *parent, int pixelSize = 13);
// The centred, dimmed text of a switched-off pane.
QLabel *dimmedText(QWidget *parent);
// The centred progress ring in an area of at least `height`.
QWidget *loadingArea(int height, QWidget *parent);
// A vertically scrolling column on the dialog's own surface; `column` receives its layout.
QScrollArea *scrollingColumn(QWidget *parent, QVBoxLayout *&column, const QMargins &margins);

} // namespace panels
